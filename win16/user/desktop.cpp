// The desktop window: the whole screen behind every top-level window, painted
// in COLOR_BACKGROUND. It is in no window list, so nothing enumerates,
// activates or destroys it; a whole-screen picture starts from its surface.
#include "display/display.h"
#include "user/user_internal.h"
#include "user/window_internal.h"

namespace w16::user::detail {
namespace {

// The desktop is never closed; a double click on it opens the Task List.
LRESULT CALLBACK DesktopProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CLOSE || (msg == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE)) return 0;
    if (msg == WM_LBUTTONDBLCLK) {
        SendMessage(hwnd, WM_SYSCOMMAND, SC_TASKLIST, 0);
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

WindowClass& DesktopClass() {
    static WindowClass cls = [] {
        WindowClass c;
        c.name = "#32769";
        c.proc = DesktopProc;
        c.style = CS_DBLCLKS;
        c.background = static_cast<HBRUSH>(COLOR_BACKGROUND + 1);
        return c;
    }();
    return cls;
}

void PaintDesktop(Window& w) {
    RECT all{0, 0, w.width(), w.height()};
    HBRUSH brush = CreateSolidBrush(GetSysColor(COLOR_BACKGROUND));
    HDC dc = GetDC(w.handle);
    if (dc) {
        FillRect(dc, &all, brush);
        ReleaseDC(w.handle, dc);
    }
    DeleteObject(brush);
}

}  // namespace

HWND DesktopWindow() {
    static HWND desktop = 0;
    const SIZE screen = display::Current().ScreenSize();
    if (Window* w = Find(desktop)) {
        // The screen can change size when a display starts.
        if (w->width() != screen.cx || w->height() != screen.cy) {
            w->rect = RECT{0, 0, screen.cx, screen.cy};
            ComputeLayout(*w);
            ResizeSurface(*w);
            PaintDesktop(*w);
        }
        return desktop;
    }
    auto window = std::make_unique<Window>();
    window->handle = AllocateHandle();
    if (!window->handle) return 0;
    window->cls = &DesktopClass();
    window->style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN;
    window->rect = RECT{0, 0, screen.cx, screen.cy};
    window->proc = DesktopProc;
    window->created = window->ncCreated = true;
    window->sizePending = false;
    window->ncDirty = false;
    window->surface = std::make_unique<gdi::Surface>();
    ComputeLayout(*window);
    ResizeSurface(*window);
    Window& w = *window;
    desktop = AdoptWindow(std::move(window));
    PaintDesktop(w);
    return desktop;
}

}  // namespace w16::user::detail
