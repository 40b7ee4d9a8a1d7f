/*
 * txrmisc.cpp - the refresh of the station list with the bindery scan,
 * and the start of the viewer for the selected station.
 */

#include <string.h>

#include "txr.h"

/* Makes room for 8 more records. The table is unlocked for the resize and
 * locked again; pRemote is the new address, or NULL when growing failed. */
static BOOL GrowStationTable(void)
{
    HGLOBAL hNew;
    WORD wNewSize;

    pRemote = NULL;
    if (hStation == 0) {
        hNew = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (DWORD)(STATION_GROWTH * sizeof(REMOTE)));
    } else {
        GlobalUnlock(hStation);
        wNewSize = (WORD)((wMaxInMemory + STATION_GROWTH) * sizeof(REMOTE));
        hNew = GlobalReAlloc(hStation, (DWORD)wNewSize, GMEM_MOVEABLE | GMEM_ZEROINIT);
        /* the old block is still there; nothing would free it later */
        if (hNew == 0)
            GlobalFree(hStation);
    }

    hStation = hNew;
    if (hStation == 0) {
        wMaxInMemory = 0;
        return FALSE;
    }
    wMaxInMemory += STATION_GROWTH;
    pRemote = (LPREMOTE)GlobalLock(hStation);
    return pRemote != NULL;
}

/* The station name is the object name from its third character on, cut to
 * what szRemoteName holds; a one-character name gives an empty one. */
static void CopyStationName(char *szDest, const char *szObjectName)
{
    WORD w;

    if (szObjectName[0] == '\0' || szObjectName[1] == '\0') {
        szDest[0] = '\0';
        return;
    }
    szObjectName += 2;
    for (w = 0; w < sizeof(((REMOTE *)0)->szRemoteName) - 1 && szObjectName[w] != '\0'; w++)
        szDest[w] = szObjectName[w];
    szDest[w] = '\0';
}

/* Refills the table from the bindery. Runs with the table locked at pRemote
 * (when one exists). TRUE: completed, the table (if any) still locked at
 * pRemote. FALSE: abandoned because growing failed; nothing is locked and
 * wRemoteCount is the previous scan's. */
BOOL ScanRemoteStations(void)
{
    LONG objectID;
    char tmpString[90];
    WORD junkWord;
    BYTE junkByte;
    BYTE buffer[128];
    INT16 ccode;
    WORD i;

    objectID = -1L;
    i = 0;
    while (ScanBinderyObject(szSearchName, REMOTE_OBJECT_TYPE, &objectID, tmpString, &junkWord,
                             &junkByte, &junkByte, &junkByte) == 0) {
        ccode = ReadPropertyValue(tmpString, REMOTE_OBJECT_TYPE, szNetAddress, NET_ADDRESS_SEGMENT,
                                  buffer, &junkByte, &junkByte);
        if (ccode != 0)
            continue;
#if TXR_EDITION == TXR_CORVALE
        if (tmpString[0] == 'S')
            continue;
#endif
        if (i >= wMaxInMemory) {
            /* a larger block would need a size beyond 16 bits: the rest
             * of the bindery is scanned but not listed */
            if (wMaxInMemory >= MAX_STATIONS)
                continue;
            if (!GrowStationTable())
                return FALSE;
        }
        CopyStationName(pRemote[i].szRemoteName, tmpString);
        memcpy(pRemote[i].ucNetAddr, &buffer[0], 4);
        memcpy(pRemote[i].ucMacAddr, &buffer[4], 6);
        i++;
    }

    wRemoteCount = i;
    return TRUE;
}

/* One list line: name, network number and node address. */
static void FormatStationLine(LPSTR lpszLine, LPSTR lpszName, LPBYTE ucNetAddr, LPBYTE ucMacAddr)
{
    wsprintf(lpszLine, szLineFormat, lpszName,
             (WORD)ucNetAddr[0], (WORD)ucNetAddr[1], (WORD)ucNetAddr[2], (WORD)ucNetAddr[3],
             (WORD)ucMacAddr[0], (WORD)ucMacAddr[1], (WORD)ucMacAddr[2],
             (WORD)ucMacAddr[3], (WORD)ucMacAddr[4], (WORD)ucMacAddr[5]);
}

void BuildViewServerList(void)
{
    INT16 nCurListSel;
    INT16 nStationIdx;
    INT16 nPos;
    INT16 nTopIndex;
    INT16 nLines;
    BOOL bHadSel;
    BOOL bSelVisible;
    char szLastSelName[14];
    BYTE ucLastNetAddr[4];
    BYTE ucLastMacAddr[6];
    char tmpBuffer[128];
    WORD wThumbPos;
    WORD wTmpExtent;
    RECT rcList;
    RECT rcLine;
    HDC hDC;
    HMENU hMenu;
    WORD i;
    LPREMOTE pRecord;

    /* after the shutdown the table is gone for good */
    if (bShutDown)
        return;

    pRemote = NULL;
    if (hStation != 0) {
        pRemote = (LPREMOTE)GlobalLock(hStation);
        if (pRemote == NULL)
            return;
    }

    /* the selected station, while the table still holds the listed records;
     * its address as well, since names alone can belong to several stations */
    bHadSel = FALSE;
    szLastSelName[0] = '\0';
    nCurListSel = (INT16)SendMessage(hWndClient, LB_GETCURSEL, 0, 0L);
    if (nCurListSel != LB_ERR && hStation != 0) {
        nStationIdx = (INT16)SendMessage(hWndClient, LB_GETITEMDATA, (WPARAM)nCurListSel, 0L);
        if ((WORD)nStationIdx < wRemoteCount) {
            pRecord = &pRemote[(WORD)nStationIdx];
            strncpy(szLastSelName, pRecord->szRemoteName, sizeof(szLastSelName) - 1);
            szLastSelName[sizeof(szLastSelName) - 1] = '\0';
            memcpy(ucLastNetAddr, pRecord->ucNetAddr, sizeof(ucLastNetAddr));
            memcpy(ucLastMacAddr, pRecord->ucMacAddr, sizeof(ucLastMacAddr));
            bHadSel = TRUE;
        }
    }

    if (!ScanRemoteStations()) {
        pRemote = NULL;
        /* With no table left the old lines launch nothing. A table that is
         * still there holds this scan's records under the old lines' item
         * data, so those lines must go. */
        if (hStation == 0)
            return;
        wRemoteCount = 0;
    }

    wThumbPos = (WORD)GetScrollPos(hWndClient, SB_HORZ);
    nTopIndex = (INT16)SendMessage(hWndClient, LB_GETTOPINDEX, 0, 0L);
    bSelVisible = TRUE;
    if (nCurListSel != LB_ERR) {
        GetClientRect(hWndClient, &rcList);
        SendMessage(hWndClient, LB_GETITEMRECT, (WPARAM)nCurListSel, LPARAM_PTR(&rcLine));
        bSelVisible = rcLine.top >= rcList.top && rcLine.bottom <= rcList.bottom;
    }
    hDC = GetDC(MainhWnd);
    SendMessage(hWndClient, WM_SETREDRAW, FALSE, 0L);
    SendMessage(hWndClient, LB_RESETCONTENT, 0, 0L);

    for (i = 0; i < wRemoteCount; i++) {
        pRecord = &pRemote[i];
        FormatStationLine(tmpBuffer, pRecord->szRemoteName, pRecord->ucNetAddr, pRecord->ucMacAddr);
        wTmpExtent = (WORD)(LOWORD(GetTabbedTextExtent(hDC, tmpBuffer, lstrlen(tmpBuffer), 2, (LPINT)wHeaderTabStops))
                            + AveCharWidth);
        if (wTmpExtent > wExtent) {
            wExtent = wTmpExtent;
            SendMessage(hWndClient, LB_SETHORIZONTALEXTENT, wExtent, 0L);
        }
        nPos = (INT16)SendMessage(hWndClient, LB_ADDSTRING, 0, LPARAM_PTR(tmpBuffer));
        /* a line the list box could not store has no position of its own */
        if (nPos >= 0)
            SendMessage(hWndClient, LB_SETITEMDATA, (WPARAM)nPos, (LPARAM)i);
    }

    ReleaseDC(MainhWnd, hDC);
    SendMessage(hWndClient, WM_SETREDRAW, TRUE, 0L);

    hMenu = GetMenu(MainhWnd);
    if (hMenu != 0) {
        if (wRemoteCount != 0) {
            if (wCxClient < wExtent && wThumbPos != 0)
                SendMessage(hWndClient, WM_HSCROLL, SB_THUMBPOSITION, MAKELONG(wThumbPos, 0));
            EnableMenuItem(hMenu, IDM_VIEW, MF_BYCOMMAND | MF_ENABLED);
            /* the same station: same name and same address, else the
             * station of that name whose address changed, never a station
             * whose name only begins with it */
            nCurListSel = LB_ERR;
            if (bHadSel) {
                FormatStationLine(tmpBuffer, szLastSelName, ucLastNetAddr, ucLastMacAddr);
                nCurListSel = (INT16)SendMessage(hWndClient, LB_FINDSTRINGEXACT, (WPARAM)-1, LPARAM_PTR(tmpBuffer));
                if (nCurListSel == LB_ERR) {
                    wsprintf(tmpBuffer, "%s\t", (LPSTR)szLastSelName);
                    nCurListSel = (INT16)SendMessage(hWndClient, LB_FINDSTRING, (WPARAM)-1, LPARAM_PTR(tmpBuffer));
                }
            }
            if (nCurListSel == LB_ERR)
                nCurListSel = 0;
            SendMessage(hWndClient, LB_SETCURSEL, (WPARAM)nCurListSel, 0L);
            /* the lines being read stay in view; the selection is brought
             * back into view only when it was in view */
            nLines = (INT16)SendMessage(hWndClient, LB_GETCOUNT, 0, 0L);
            if (nTopIndex >= nLines)
                nTopIndex = nLines - 1;
            if (nTopIndex >= 0)
                SendMessage(hWndClient, LB_SETTOPINDEX, (WPARAM)nTopIndex, 0L);
            if (bSelVisible)
                SendMessage(hWndClient, LB_SETCURSEL, (WPARAM)nCurListSel, 0L);
        } else {
            EnableMenuItem(hMenu, IDM_VIEW, MF_BYCOMMAND | MF_DISABLED | MF_GRAYED);
        }
        DrawMenuBar(MainhWnd);
    }

    /* the reset put the list back at column 0 */
    if (hWndHeader != 0)
        SendMessage(hWndHeader, WM_HSCROLL, 0, 0L);

    if (pRemote != NULL)
        GlobalUnlock(hStation);
    pRemote = NULL;
}

void ViewRemoteStation(void)
{
    LPREMOTE lpTable;
    WORD wTmp;
    WORD wCurListSel;
    WORD wStationIdx;
    char tmpBuffer[128];
    HMENU hMenu;
    LPREMOTE pRecord;

    lpTable = (LPREMOTE)GlobalLock(hStation);
    if (lpTable == NULL)
        return;

    hMenu = GetMenu(MainhWnd);
    if (hMenu != 0) {
        wTmp = GetMenuState(hMenu, IDM_AUDIBLE, MF_BYCOMMAND);
        if (wTmp & MF_CHECKED)
            ucViewerFlags |= 0x40;
        else
            ucViewerFlags &= 0xBF;
    }

    SetCursor(LoadCursor(0, IDC_WAIT));

    wCurListSel = (WORD)SendMessage(hWndClient, LB_GETCURSEL, 0, 0L);
    if (wCurListSel == (WORD)LB_ERR) {
        GlobalUnlock(hStation);
        SetCursor(LoadCursor(0, IDC_ARROW));
        return;
    }
    wStationIdx = LOWORD(SendMessage(hWndClient, LB_GETITEMDATA, wCurListSel, 0L));
    if (wStationIdx >= wRemoteCount) {
        GlobalUnlock(hStation);
        SetCursor(LoadCursor(0, IDC_ARROW));
        return;
    }

    pRecord = &lpTable[wStationIdx];
    wsprintf(tmpBuffer, szViewerFormat, (LPSTR)szViewerEXE,
             (WORD)pRecord->ucNetAddr[0], (WORD)pRecord->ucNetAddr[1],
             (WORD)pRecord->ucNetAddr[2], (WORD)pRecord->ucNetAddr[3],
             (WORD)pRecord->ucMacAddr[0], (WORD)pRecord->ucMacAddr[1],
             (WORD)pRecord->ucMacAddr[2], (WORD)pRecord->ucMacAddr[3],
             (WORD)pRecord->ucMacAddr[4], (WORD)pRecord->ucMacAddr[5],
             (LPSTR)szViewerOpts1, (WORD)ucViewerFlags, (LPSTR)szViewerOpts2);
    GlobalUnlock(hStation);

    WinExec(tmpBuffer, SW_SHOWNORMAL);
    SetCursor(LoadCursor(0, IDC_ARROW));
}
