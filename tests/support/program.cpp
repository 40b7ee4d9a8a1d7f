#include "program.h"

#include "messages.h"

namespace txrtest {

LRESULT CALLBACK QuitOnDestroyProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

int RunProgram(const Program& p, HINSTANCE inst, int show) {
    if (p.instance) *p.instance = inst;
    WNDCLASS wc{};
    wc.style = p.classStyle;
    wc.lpfnWndProc = p.proc;
    wc.hInstance = inst;
    wc.hIcon = p.applicationIcon ? LoadIcon(0, IDI_APPLICATION) : 0;
    wc.hCursor = p.arrowCursor ? LoadCursor(0, IDC_ARROW) : 0;
    wc.hbrBackground = p.background;
    wc.lpszMenuName = p.menu;
    wc.lpszClassName = p.className;
    if (!RegisterClass(&wc)) return 1;
    HWND main = CreateWindow(p.className, p.title, p.style, p.place.x, p.place.y, p.place.width, p.place.height, 0, 0,
                             inst, nullptr);
    if (p.main) *p.main = main;
    if (!main) return 1;
    if (p.created && !p.created(inst, main)) return 1;
    ShowWindow(main, show);
    if (p.shown) p.shown(main);
    const int quit = RunMessageLoop(main, p.accelerators ? *p.accelerators : 0);
    return p.exitCode ? *p.exitCode : quit;
}

}  // namespace txrtest
