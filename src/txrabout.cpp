/*
 * txrabout.cpp - the About box and the Update Interval dialog.
 */

#include "txr.h"

void AboutDlg(HWND hParentWnd)
{
    FARPROC lpfnAboutDlgProc;

    lpfnAboutDlgProc = MakeProcInstance(ABOUTDLGPROC, hInst);
    if (DialogBox(hInst, szAboutDlg, hParentWnd, lpfnAboutDlgProc) == -1)
        MessageBox(0, szDialogError, szSystemError, MB_SYSTEMMODAL | MB_ICONHAND);
    /* a dialog that could not be made needs its procedure instance no more either */
    FreeProcInstance(lpfnAboutDlgProc);
}

void UpdateIntervalDlg(HWND hParentWnd)
{
    FARPROC lpfnUpdateIntervalDlgProc;

    lpfnUpdateIntervalDlgProc = MakeProcInstance(UPDATEINTERVALDLGPROC, hInst);
    if (DialogBox(hInst, szIntervalDlg, hParentWnd, lpfnUpdateIntervalDlgProc) == -1)
        MessageBox(0, szDialogError, szSystemError, MB_SYSTEMMODAL | MB_ICONHAND);
    /* a dialog that could not be made needs its procedure instance no more either */
    FreeProcInstance(lpfnUpdateIntervalDlgProc);
}

BOOL FAR PASCAL ABOUTDLGPROC(HWND hDlg, UINT wMsg, WPARAM wParam, LPARAM lParam)
{
    switch (wMsg) {
    case WM_INITDIALOG:
        return TRUE;

    case WM_COMMAND:
        EndDialog(hDlg, TRUE);
        return TRUE;
    }
    return FALSE;
}

BOOL FAR PASCAL UPDATEINTERVALDLGPROC(HWND hDlg, UINT wMsg, WPARAM wParam, LPARAM lParam)
{
    WORD wTmpInterval;
    BOOL bPassed;

    switch (wMsg) {
    case WM_INITDIALOG:
        SetDlgItemInt(hDlg, IDC_INTERVAL, wUpdateSeconds, FALSE);
        return TRUE;

    case WM_COMMAND:
        switch (wParam) {
        case IDOK_INTERVAL:
            bPassed = FALSE;
            wTmpInterval = (WORD)GetDlgItemInt(hDlg, IDC_INTERVAL, &bPassed, FALSE);
            if (!bPassed) {
                MessageBox(0, szNotNumeric, NULL, MB_ICONHAND);
                return TRUE;
            }
            if (wTmpInterval == 0) {
                MessageBox(0, szNotZero, NULL, MB_ICONHAND);
                return TRUE;
            }
            wUpdateSeconds = wTmpInterval;
            EndDialog(hDlg, TRUE);
            return TRUE;

        case IDCANCEL_INTERVAL:
        case IDCANCEL:      /* Escape, from the dialog manager */
            EndDialog(hDlg, TRUE);
            return TRUE;
        }
        return FALSE;

    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_CLOSE) {
            EndDialog(hDlg, FALSE);
            return TRUE;
        }
        /* moving and the system menu keep their default handling */
        return FALSE;
    }
    return FALSE;
}
