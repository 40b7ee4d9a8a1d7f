// A program for the single-instance and end-of-session tests; what it does
// depends on its command line, and it reports what it saw on stdout, one
// line at a time.
//   first   shows a minimised window and waits until another task restores it
//   slow    the same, but the restore keeps the task busy for 5 seconds
//   second  does what a program's start-up does when hPrevInstance is set
//   single  a program that runs once: a later start hands over and ends
//   session reports the end of the session (a signal, the display's loss)
//   hold    the same, and takes 3 seconds to answer whether it may end
//   late    the same as session, but busy for 300 ms after saying it is ready,
//           before it first waits for a message
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

static BOOL bWasIconic = FALSE;
static BOOL bSlow = FALSE;
static BOOL bHold = FALSE;

static void Say(const char* text) {
    std::printf("%s\n", text);
    std::fflush(stdout);
}

LRESULT FAR PASCAL ProbeWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SIZE:
        if (wParam == SIZE_MINIMIZED)
            bWasIconic = TRUE;
        else if (wParam == SIZE_RESTORED && bWasIconic) {
            if (bSlow) std::this_thread::sleep_for(std::chrono::seconds(5));
            Say("restored");
            SetTimer(hWnd, 1, 300, NULL);
        }
        return 0;
    case WM_TIMER:
        KillTimer(hWnd, 1);
        std::printf("top=%d iconic=%d\n", GetTopWindow(0) == hWnd, IsIconic(hWnd));
        std::fflush(stdout);
        PostQuitMessage(0);
        return 0;
    case WM_QUERYENDSESSION:
        Say("query");
        if (bHold) std::this_thread::sleep_for(std::chrono::seconds(3));
        return 1;
    case WM_ENDSESSION:
        std::printf("endsession %d\n", (int)wParam);
        std::fflush(stdout);
        return 0;
    case WM_DESTROY: Say("destroyed"); return 0;
    }
    return DefWindowProc(hWnd, message, wParam, lParam);
}

static int HandOver(HINSTANCE hPrevInstance) {
    HWND prevhWnd = FindWindow("ProbeClass", NULL);
    int iconic = prevhWnd ? IsIconic(prevhWnd) : -1;
    if (prevhWnd && iconic) ShowWindow(prevhWnd, SW_RESTORE);
    BOOL top = prevhWnd ? BringWindowToTop(prevhWnd) : FALSE;
    std::printf("prev=%d found=%d iconic=%d top=%d\n", hPrevInstance != 0, prevhWnd != 0, iconic, top);
    return 0;
}

int PASCAL WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow) {
    (void)nCmdShow;
    if (std::strcmp(lpCmdLine, "second") == 0 || (std::strcmp(lpCmdLine, "single") == 0 && hPrevInstance))
        return HandOver(hPrevInstance);
    bSlow = std::strcmp(lpCmdLine, "slow") == 0;
    bHold = std::strcmp(lpCmdLine, "hold") == 0;
    const BOOL bLate = std::strcmp(lpCmdLine, "late") == 0;
    const BOOL bShown = std::strcmp(lpCmdLine, "first") != 0 && !bSlow;
    WNDCLASS wc;
    std::memset(&wc, 0, sizeof wc);
    wc.lpfnWndProc = ProbeWndProc;
    wc.hInstance = hInstance;
    wc.lpszClassName = "ProbeClass";
    if (!RegisterClass(&wc)) return 1;
    HWND hWnd = CreateWindow("ProbeClass", "Probe", WS_OVERLAPPEDWINDOW, 10, 10, 200, 100, 0, 0, hInstance, NULL);
    ShowWindow(hWnd, bShown ? SW_SHOWNORMAL : SW_SHOWMINNOACTIVE);
    std::printf("ready prev=%d\n", hPrevInstance != 0);
    std::fflush(stdout);
    if (bLate) std::this_thread::sleep_for(std::chrono::milliseconds(300));
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return (int)msg.wParam;
}
