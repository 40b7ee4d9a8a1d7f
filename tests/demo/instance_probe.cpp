// A program for the single-instance test. Started with "first" it shows a
// minimised window and waits until another task restores it; started with
// "second" it does what a program's start-up does when hPrevInstance is set.
// Each reports what it saw on stdout, one line at a time.
#include <windows.h>

#include <cstdio>
#include <cstring>

static BOOL bWasIconic = FALSE;

LRESULT FAR PASCAL ProbeWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SIZE:
        if (wParam == SIZE_MINIMIZED)
            bWasIconic = TRUE;
        else if (wParam == SIZE_RESTORED && bWasIconic) {
            std::printf("restored\n");
            std::fflush(stdout);
            SetTimer(hWnd, 1, 300, NULL);
        }
        return 0;
    case WM_TIMER:
        KillTimer(hWnd, 1);
        std::printf("top=%d iconic=%d\n", GetTopWindow(0) == hWnd, IsIconic(hWnd));
        std::fflush(stdout);
        PostQuitMessage(0);
        return 0;
    case WM_DESTROY:
        std::printf("destroyed\n");
        std::fflush(stdout);
        return 0;
    }
    return DefWindowProc(hWnd, message, wParam, lParam);
}

int PASCAL WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow)
{
    (void)nCmdShow;
    if (std::strcmp(lpCmdLine, "second") == 0) {
        HWND prevhWnd = FindWindow("ProbeClass", NULL);
        int iconic = prevhWnd ? IsIconic(prevhWnd) : -1;
        if (prevhWnd && iconic) ShowWindow(prevhWnd, SW_RESTORE);
        BOOL top = prevhWnd ? BringWindowToTop(prevhWnd) : FALSE;
        std::printf("prev=%d found=%d iconic=%d top=%d\n", hPrevInstance != 0, prevhWnd != 0, iconic, top);
        return 0;
    }
    WNDCLASS wc;
    std::memset(&wc, 0, sizeof wc);
    wc.lpfnWndProc = ProbeWndProc;
    wc.hInstance = hInstance;
    wc.lpszClassName = "ProbeClass";
    if (!RegisterClass(&wc)) return 1;
    HWND hWnd = CreateWindow("ProbeClass", "Probe", WS_OVERLAPPEDWINDOW, 10, 10, 200, 100, 0, 0, hInstance, NULL);
    ShowWindow(hWnd, SW_SHOWMINNOACTIVE);
    std::printf("ready prev=%d\n", hPrevInstance != 0);
    std::fflush(stdout);
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return (int)msg.wParam;
}
