/*
 * txrem.cpp - TarvexRemote: start-up, the window classes, the main window,
 * the list box subclass, the column header and the settings file.
 */

#include <string.h>

#include "txr.h"

#define LISTBOX_STYLE (WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | LBS_NOTIFY | LBS_SORT | \
                       LBS_HASSTRINGS | LBS_USETABSTOPS | LBS_NOINTEGRALHEIGHT)
#define HEADER_STYLE  (WS_CHILD | WS_VISIBLE)
#define TIMER_ID      0
#define TIMER_PERIOD  1000

static void ComputeTabStops(HWND hWnd);
static void LayOutChildren(HWND hWnd, LPARAM lParam);
static void ShutDown(HWND hWnd);

/* ---------------------------------------------------------------- start-up */

int PASCAL WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow)
{
    HWND prevhWnd;
    MSG msg;

    hInst = hInstance;

    /* one instance per edition: hand over to the running one */
    if (hPrevInstance) {
        prevhWnd = FindWindow(szClass, NULL);
        if (prevhWnd) {
            if (IsIconic(prevhWnd))
                ShowWindow(prevhWnd, SW_RESTORE);
            BringWindowToTop(prevhWnd);
        }
        return 0;
    }

    if (!BLDRegisterClass(hInstance))
        return 0;

    /* before the main window: its WM_CREATE reads the settings */
    SetIniPath(hInstance);

    MainhWnd = BLDCreateWindow(hInstance);
    if (!MainhWnd)
        return 0;

    hAccel = LoadAccelerators(hInst, szAccelName);

    /* the list is filled before the window is first shown */
    BuildViewServerList();

    if (hWndClient) {
        lpfnListProc = MakeProcInstance(LISTPROC, hInst);
        lpfnOldList = (FARPROC)GetWindowLong(hWndClient, GWL_WNDPROC);
        SetWindowLong(hWndClient, GWL_WNDPROC, (LONG)lpfnListProc);
    }

    ShowWindow(MainhWnd, nCmdShow);

    msg.wParam = 0;
    while (GetMessage(&msg, 0, 0, 0)) {
        if (TranslateAccelerator(MainhWnd, hAccel, &msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return (int)msg.wParam;
}

BOOL BLDRegisterClass(HINSTANCE hInstance)
{
    WNDCLASS WndClass;

    WndClass.style = 0;
    WndClass.lpfnWndProc = BLDMAINWNDPROC;
    WndClass.cbClsExtra = 0;
    WndClass.cbWndExtra = 0;
    WndClass.hInstance = hInstance;
    WndClass.hIcon = LoadIcon(hInstance, szIconName);
    WndClass.hCursor = LoadCursor(0, IDC_ARROW);
    WndClass.hbrBackground = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
    WndClass.lpszMenuName = szMenuName;
    WndClass.lpszClassName = szClass;
    if (!RegisterClass(&WndClass))
        return FALSE;

    WndClass.style = CS_DBLCLKS;
    WndClass.lpfnWndProc = HEADERWNDPROC;
    WndClass.cbClsExtra = 0;
    WndClass.cbWndExtra = 0;
    WndClass.hInstance = hInstance;
    WndClass.hIcon = 0;
    WndClass.hCursor = 0;
    WndClass.hbrBackground = (HBRUSH)GetStockObject(LTGRAY_BRUSH);
    WndClass.lpszMenuName = NULL;
    WndClass.lpszClassName = szHeaderClass;
    if (!RegisterClass(&WndClass))
        return FALSE;

    return TRUE;
}

HWND BLDCreateWindow(HINSTANCE hInstance)
{
    HWND hWnd;

    hWnd = CreateWindow(szClass, szAppName, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, 0, CW_USEDEFAULT, 0,
                        0, 0, hInstance, NULL);
    if (!hWnd)
        return 0;

    hWndClient = CreateWindow("listbox", NULL, LISTBOX_STYLE, 0, 0, 0, 0, hWnd, (HMENU)IDC_STATIONLIST,
                              hInstance, NULL);
    hWndHeader = CreateWindow(szHeaderClass, NULL, HEADER_STYLE, 0, 0, 0, 0, hWnd, (HMENU)0, hInstance, NULL);
    return hWnd;
}

/* ---------------------------------------------------------------- settings */

/* szIniPath: "txr.ini" in the program file's folder. When that path cannot
 * be had whole, the bare name, which the profile calls look for in the
 * Windows directory. */
void SetIniPath(HINSTANCE hInstance)
{
    char *pTmp;
    int nLen;

    /* the whole buffer, so that a name of 127 characters is known whole:
     * only a name that fills it may have been cut short */
    szIniPath[0] = '\0';
    nLen = GetModuleFileName(hInstance, szIniPath, sizeof(szIniPath));
    szIniPath[128] = '\0';

    pTmp = NULL;
    if (nLen > 0 && nLen < (int)sizeof(szIniPath) - 1)
        pTmp = strrchr(szIniPath, '\\');
    if (pTmp == NULL || (pTmp - szIniPath) + 1 + (int)strlen(szIniName) > 128) {
        lstrcpy(szIniPath, szIniName);
        return;
    }
    lstrcpy(pTmp + 1, szIniName);
}

void GetIniSettings(void)
{
    wUpdateSeconds = (WORD)GetPrivateProfileInt(szGeneral, szUpdateInterval, 60, szIniPath);
    wAutoUpdate = (WORD)GetPrivateProfileInt(szGeneral, szUpdateState, 1, szIniPath);
    wAudibleIndicator = (WORD)GetPrivateProfileInt(szGeneral, szAudible, 1, szIniPath);
}

void SaveIniSettings(void)
{
    char szTmp[30];

    wsprintf(szTmp, szNumberFormat, wAudibleIndicator);
    WritePrivateProfileString(szGeneral, szAudible, szTmp, szIniPath);

    wsprintf(szTmp, szNumberFormat, wUpdateSeconds);
    WritePrivateProfileString(szGeneral, szUpdateInterval, szTmp, szIniPath);

    wsprintf(szTmp, szNumberFormat, (WORD)(wAutoUpdate == MF_CHECKED ? 1 : 0));
    WritePrivateProfileString(szGeneral, szUpdateState, szTmp, szIniPath);
}

/* ------------------------------------------------------- update scheduling */

void UpdateConfigMenu(HWND hWnd, BOOL bToggleState)
{
    HMENU hMenu;
    WORD wState;

    hMenu = GetMenu(hWnd);
    if (!hMenu)
        return;

    wState = (WORD)GetMenuState(hMenu, IDM_AUTOUPDATE, MF_BYCOMMAND);
    if (bToggleState)
        wAutoUpdate = (wState & MF_CHECKED) ? 0 : MF_CHECKED;
    else
        wAutoUpdate = (wState & MF_CHECKED) ? MF_CHECKED : 0;

    CheckMenuItem(hMenu, IDM_AUTOUPDATE, MF_BYCOMMAND | wAutoUpdate);
    EnableMenuItem(hMenu, IDM_UPDATEINTERVAL, MF_BYCOMMAND | (wAutoUpdate == 0 ? MF_GRAYED : MF_ENABLED));
}

static BOOL StartTimer(HWND hWnd)
{
    if (SetTimer(hWnd, TIMER_ID, TIMER_PERIOD, NULL) == 0)
        return FALSE;
    bTimerSet = TRUE;
    return TRUE;
}

/* ------------------------------------------------------------ main window */

LRESULT FAR PASCAL BLDMAINWNDPROC(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    HMENU hMenu;
    WORD wNewCheck;

    switch (message) {
    case WM_CREATE:
        GetIniSettings();
        if (!StartTimer(hWnd))
            MessageBox(hWnd, szTimerError, NULL, MB_OK | MB_ICONEXCLAMATION);
        hMenu = GetMenu(hWnd);
        if (hMenu) {
            CheckMenuItem(hMenu, IDM_AUDIBLE, MF_BYCOMMAND | (wAudibleIndicator != 0 ? MF_CHECKED : MF_UNCHECKED));
            CheckMenuItem(hMenu, IDM_AUTOUPDATE,
                          MF_BYCOMMAND | ((wAutoUpdate != 0 && bTimerSet) ? MF_CHECKED : MF_UNCHECKED));
            UpdateConfigMenu(hWnd, FALSE);
        }
        ComputeTabStops(hWnd);
        return 0L;

    case WM_DESTROY:
        ShutDown(hWnd);
        return 0L;

    case WM_QUERYENDSESSION:
        ShutDown(hWnd);
        return 1L;

    case WM_SIZE:
        LayOutChildren(hWnd, lParam);
        return 0L;

    case WM_SETFOCUS:
        SetFocus(hWndClient);
        return 0L;

    case WM_TIMER:
        wElapsedSeconds++;
        if (wAutoUpdate == MF_CHECKED && wElapsedSeconds >= wUpdateSeconds) {
            BuildViewServerList();
            wElapsedSeconds = 0;
        }
        return 0L;

    case WM_COMMAND:
        switch (wParam) {
        case IDC_STATIONLIST:
            if (HIWORD(lParam) == LBN_DBLCLK)
                ViewRemoteStation();
            return 0L;

        case IDM_EXIT:
            SendMessage(hWnd, WM_DESTROY, 0, 0L);
            return 0L;

        case IDM_HELPTOPIC:
            WinHelp(hWnd, szHelpFile, HELP_INDEX, 0L);
            return 0L;

        case IDM_HELPONHELP:
            WinHelp(hWnd, "", HELP_HELPONHELP, 0L);
            return 0L;

        case IDM_ABOUT:
            AboutDlg(hWnd);
            return 0L;

        case IDM_VIEW:
            SendMessage(hWnd, WM_COMMAND, IDC_STATIONLIST, MAKELONG(0, LBN_DBLCLK));
            return 0L;

        case IDM_UPDATEINTERVAL:
            UpdateIntervalDlg(hWnd);
            return 0L;

        case IDM_AUTOUPDATE:
            if (bTimerSet)
                UpdateConfigMenu(hWnd, TRUE);
            else if (!StartTimer(hWnd))
                MessageBox(hWnd, szTimerError, NULL, MB_OK | MB_ICONEXCLAMATION);
            return 0L;

        case IDM_UPDATENOW:
            if (!bTimerSet)
                StartTimer(hWnd);
            BuildViewServerList();
            wElapsedSeconds = 0;
            return 0L;

        case IDM_AUDIBLE:
            hMenu = GetMenu(hWnd);
            if (hMenu) {
                wNewCheck = (GetMenuState(hMenu, IDM_AUDIBLE, MF_BYCOMMAND) & MF_CHECKED) ? MF_UNCHECKED : MF_CHECKED;
                wAudibleIndicator = (wNewCheck == MF_CHECKED) ? 1 : 0;
                CheckMenuItem(hMenu, IDM_AUDIBLE, MF_BYCOMMAND | wNewCheck);
            }
            return 0L;
        }
        break;
    }
    return DefWindowProc(hWnd, message, wParam, lParam);
}

/* Tab stops at 13 and 22 maximum character widths: in dialog units for the
 * list box, in pixels for the header and the measuring of lines. */
static void ComputeTabStops(HWND hWnd)
{
    HDC hDC;
    TEXTMETRIC tm;
    INT16 nMaxWidth;
    float fTmp1;
    float fTmp2;

    hDC = GetDC(hWnd);
    GetTextMetrics(hDC, &tm);
    nMaxWidth = (INT16)tm.tmMaxCharWidth;

    fTmp1 = (float)(LOWORD(GetDialogBaseUnits()) / 4.0);
    fTmp2 = (float)((INT16)(nMaxWidth * 13) / fTmp1);
    wLBTabStops[0] = (WORD)(INT16)fTmp2;
    fTmp2 = (float)((INT16)(nMaxWidth * 9) / fTmp1);
    wLBTabStops[1] = (WORD)(wLBTabStops[0] + (WORD)(INT16)fTmp2);

    wHeaderTabStops[0] = (WORD)(nMaxWidth * 13);
    wHeaderTabStops[1] = (WORD)(nMaxWidth * 13 + nMaxWidth * 9);
    ReleaseDC(hWnd, hDC);
}

/* The header takes one row across the top, the list the rest. */
static void LayOutChildren(HWND hWnd, LPARAM lParam)
{
    HDC hDC;
    TEXTMETRIC tm;
    WORD wRowHeight;

    hDC = GetDC(hWnd);
    GetTextMetrics(hDC, &tm);
    wRowHeight = (WORD)(tm.tmHeight + tm.tmExternalLeading);
    AveCharWidth = (WORD)tm.tmAveCharWidth;
    ReleaseDC(hWnd, hDC);

    /* before the children exist there is nothing to lay out */
    if (hWndClient)
        MoveWindow(hWndClient, 0, wRowHeight, LOWORD(lParam), (INT16)(HIWORD(lParam) - wRowHeight), TRUE);
    if (hWndHeader)
        MoveWindow(hWndHeader, 0, 0, LOWORD(lParam), wRowHeight, TRUE);
    if (hWndClient) {
        InvalidateRect(hWndClient, NULL, TRUE);
        SendMessage(hWndClient, LB_SETTABSTOPS, 2, LPARAM_PTR(wLBTabStops));
    }
    if (hWndHeader)
        SendMessage(hWndHeader, WM_HSCROLL, 0, 0L);
}

/* Exit, Close and the end of the Windows session all come here; the task's
 * final WM_DESTROY comes here once more. */
static void ShutDown(HWND hWnd)
{
    if (bTimerSet)
        KillTimer(hWnd, TIMER_ID);
    SaveIniSettings();
    if (hStation) {
        GlobalFree(hStation);
        hStation = 0;
        wMaxInMemory = 0;
    }
    bShutDown = TRUE;
    PostQuitMessage(0);
}

/* ------------------------------------------------------- list box subclass */

LRESULT FAR PASCAL LISTPROC(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT lRetCode;

    switch (message) {
    case WM_SIZE:
        wCxClient = LOWORD(lParam);
        break;

    case WM_KEYDOWN:
        if (wParam == VK_RETURN)
            SendMessage(GetParent(hWnd), WM_COMMAND, IDC_STATIONLIST, MAKELONG(hWnd, LBN_DBLCLK));
        break;

    case WM_HSCROLL:
        /* the list scrolls first, so the header finds its new position */
        lRetCode = CallWindowProc(lpfnOldList, hWnd, message, wParam, lParam);
        SendMessage(hWndHeader, WM_HSCROLL, wParam, lParam);
        return lRetCode;
    }
    return CallWindowProc(lpfnOldList, hWnd, message, wParam, lParam);
}

/* ---------------------------------------------------------- column header */

LRESULT FAR PASCAL HEADERWNDPROC(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    PAINTSTRUCT ps;
    HDC hDC;
    INT16 nThumbMin;
    INT16 nThumbMax;
    WORD wThumbPos;
    INT16 nNewXPos;
    INT16 nScrollAmt;

    switch (message) {
    case WM_PAINT:
        hDC = BeginPaint(hWnd, &ps);
        SetBkMode(hDC, TRANSPARENT);
        TabbedTextOut(hDC, -nLastXPos, 0, szColumnLabel, 44, 2, (LPINT)wHeaderTabStops, -nLastXPos);
        EndPaint(hWnd, &ps);
        return 0L;

    case WM_HSCROLL:
        if (wCxClient >= wExtent) {
            nNewXPos = 0;
        } else {
            nThumbMin = 0;
            nThumbMax = 0;
            GetScrollRange(hWndClient, SB_HORZ, &nThumbMin, &nThumbMax);
            wThumbPos = (WORD)GetScrollPos(hWndClient, SB_HORZ);
            if (nThumbMax == 0)
                nNewXPos = 0;
            else
                nNewXPos = (INT16)((DWORD)(WORD)(wExtent - wCxClient) * (DWORD)wThumbPos / (DWORD)(WORD)nThumbMax);
        }
        nScrollAmt = (INT16)(nLastXPos - nNewXPos);
        if (nScrollAmt != 0) {
            nLastXPos = nNewXPos;
            ScrollWindow(hWnd, nScrollAmt, 0, NULL, NULL);
            UpdateWindow(hWnd);
        }
        return 0L;
    }
    return DefWindowProc(hWnd, message, wParam, lParam);
}
