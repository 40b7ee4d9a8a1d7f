// A small program of the platform (not the product): a window with a menu,
// a one-second timer that counts, and a painted client area. It runs under
// the headless display from a script and shows that what it drew reaches the
// dump and the screenshot.
//
// "&Count!" adds ten to the count; "&Reset" in the File menu is greyed, so
// choosing it must change nothing.
#include <windows.h>

#include "demo.h"

static HINSTANCE hInst;
static HWND hMainWnd;
static int nCount;
static BOOL bTimerSet;

// The painted rectangle's colour, which the screenshot test looks for.
#define DEMO_BOX_COLOR RGB(0, 128, 255)

static void ShowCount(HWND hWnd) {
    char szTitle[64];

    wsprintf(szTitle, "Demo - count %d", nCount);
    SetWindowText(hWnd, szTitle);
    InvalidateRect(hWnd, NULL, TRUE);
}

static void PaintDemo(HWND hWnd) {
    PAINTSTRUCT ps;
    HDC hDC;
    HBRUSH hBrush;
    RECT rcBox;
    char szText[32];
    int nLen;

    hDC = BeginPaint(hWnd, &ps);
    nLen = wsprintf(szText, "Count: %d", nCount);
    SetBkMode(hDC, TRANSPARENT);
    SetTextColor(hDC, GetSysColor(COLOR_WINDOWTEXT));
    TextOut(hDC, 10, 10, szText, nLen);

    SetRect(&rcBox, 10, 40, 110, 90);
    hBrush = CreateSolidBrush(DEMO_BOX_COLOR);
    FillRect(hDC, &rcBox, hBrush);
    DeleteObject(hBrush);
    EndPaint(hWnd, &ps);
}

LRESULT CALLBACK DemoWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: bTimerSet = SetTimer(hWnd, ID_TIMER, 1000, NULL) != 0; return 0;

    case WM_TIMER:
        nCount++;
        ShowCount(hWnd);
        return 0;

    case WM_COMMAND:
        switch (wParam) {
        case IDM_COUNT:
            nCount += 10;
            ShowCount(hWnd);
            break;
        case IDM_RESET:
            nCount = 0;
            ShowCount(hWnd);
            break;
        case IDM_EXIT: DestroyWindow(hWnd); break;
        }
        return 0;

    case WM_PAINT: PaintDemo(hWnd); return 0;

    case WM_DESTROY:
        if (bTimerSet) {
            KillTimer(hWnd, ID_TIMER);
            bTimerSet = FALSE;
        }
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProc(hWnd, message, wParam, lParam);
}

int PASCAL WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow) {
    WNDCLASS wc;
    MSG msg;

    (void)lpCmdLine;
    hInst = hInstance;
    /* A previous instance is another process here, whose class this one
       cannot share: register it in every instance. */
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = DemoWndProc;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = 0;
    wc.hInstance = hInstance;
    wc.hIcon = LoadIcon(0, IDI_APPLICATION);
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    wc.lpszMenuName = "DemoMenu";
    wc.lpszClassName = "W16Demo";
    if (!RegisterClass(&wc) && !hPrevInstance) return 1;

    hMainWnd = CreateWindow("W16Demo", "Demo - count 0", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 320, 200, 0,
                            0, hInstance, NULL);
    if (!hMainWnd) return 1;
    ShowWindow(hMainWnd, nCmdShow);
    UpdateWindow(hMainWnd);

    while (GetMessage(&msg, 0, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return (int)msg.wParam;
}
