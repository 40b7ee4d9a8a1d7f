/*
 * txrglob.cpp - the global variables shared by the program's modules.
 */

#include "txr.h"

/* station table */
HGLOBAL hStation = 0;
WORD wMaxInMemory = 0;
WORD wRemoteCount = 0;
LPREMOTE pRemote = NULL;

/* main window */
HINSTANCE hInst = 0;
HWND MainhWnd = 0;
HWND hWndClient = 0;
HWND hWndHeader = 0;
HACCEL hAccel = 0;
BOOL bShutDown = FALSE;

/* settings */
char szIniPath[129];
WORD wUpdateSeconds = 60;
WORD wAutoUpdate = 0;
WORD wAudibleIndicator = 0;

/* update scheduling */
BOOL bTimerSet = FALSE;
WORD wElapsedSeconds = 0;

/* station list view */
WORD wLBTabStops[2] = {0, 0};
WORD wHeaderTabStops[2] = {0, 0};
WORD AveCharWidth = 0;
WORD wExtent = 0;
WORD wCxClient = 0;
FARPROC lpfnListProc = 0;
FARPROC lpfnOldList = 0;

/* column header */
INT16 nLastXPos = 0;

/* viewer launch */
BYTE ucViewerFlags = 0x1D;
