/*
 * txr.h - TarvexRemote: command identifiers, shared types and globals.
 *
 * The #defines at the top are read by the resource compiler too; they
 * stand outside every guard so that it sees plain #define lines only.
 */

/* list box, menu commands and dialog controls */
#define IDC_STATIONLIST     4000
#define IDM_EXIT            4001
#define IDOK_ABOUT          4001
#define IDCANCEL_INTERVAL   4001
#define IDM_HELPTOPIC       4002
#define IDM_HELPONHELP      4004
#define IDM_ABOUT           4005
#define IDM_VIEW            4006
#define IDM_UPDATEINTERVAL  4007
#define IDM_AUTOUPDATE      4008
#define IDC_INTERVAL        4009
#define IDOK_INTERVAL       4010
#define IDM_UPDATENOW       4011
#define IDM_AUDIBLE         4012

#ifndef RC_INVOKED
#ifndef TXR_H
#define TXR_H

#include <windows.h>
#include <nwnetapi.h>

/* the edition: 1 Corvale, 2 Spindar */
#define TXR_CORVALE 1
#define TXR_SPINDAR 2
#ifndef TXR_EDITION
#define TXR_EDITION TXR_CORVALE
#endif

/* ---- station table ---- */

typedef struct tagREMOTE {
    char szRemoteName[14];
    BYTE ucNetAddr[4];
    BYTE ucMacAddr[6];
} REMOTE;
typedef REMOTE FAR *LPREMOTE;

static_assert(sizeof(REMOTE) == 24, "a station record is 24 bytes");

#define STATION_GROWTH      8
#define REMOTE_OBJECT_TYPE  0x0458
#define NET_ADDRESS_SEGMENT 1
/* the most records whose byte size a 16-bit size can hold */
#define MAX_STATIONS        2728

extern HGLOBAL hStation;
extern WORD wMaxInMemory;
extern WORD wRemoteCount;

/* ---- main window ---- */

extern HINSTANCE hInst;
extern HWND MainhWnd;
extern HWND hWndClient;
extern HWND hWndHeader;
extern HACCEL hAccel;
extern BOOL bShutDown;

/* ---- settings ---- */

extern char szIniPath[129];
extern WORD wUpdateSeconds;
extern WORD wAutoUpdate;
extern WORD wAudibleIndicator;

/* ---- update scheduling ---- */

extern BOOL bTimerSet;
extern WORD wElapsedSeconds;

/* ---- station list view ---- */

extern WORD wLBTabStops[2];
extern WORD wHeaderTabStops[2];
extern WORD AveCharWidth;
extern WORD wExtent;
extern WORD wCxClient;
extern FARPROC lpfnListProc;
extern FARPROC lpfnOldList;

/* the locked station table while a refresh works on it */
extern LPREMOTE pRemote;

/* ---- column header ---- */

extern INT16 nLastXPos;

/* ---- viewer launch ---- */

extern BYTE ucViewerFlags;

/* ---- literals ---- */

extern char szAppName[];
extern char szClass[];
extern char szHeaderClass[];
extern char szMenuName[];
extern char szAccelName[];
extern char szIconName[];
extern char szHelpFile[];
extern char szIniName[];
extern char szGeneral[];
extern char szUpdateInterval[];
extern char szUpdateState[];
extern char szAudible[];
extern char szNumberFormat[];
extern char szSearchName[];
extern char szNetAddress[];
extern char szViewerEXE[16];
extern char szViewerOpts1[47];
extern char szViewerOpts2[7];
extern char szViewerFormat[];
extern char szLineFormat[];
extern char szColumnLabel[45];
extern char szTimerError[];
extern char szAboutDlg[];
extern char szIntervalDlg[];
extern char szDialogError[];
extern char szSystemError[];
extern char szNotNumeric[];
extern char szNotZero[];

/* ---- procedures ---- */

/* txrem */
int PASCAL WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow);
BOOL BLDRegisterClass(HINSTANCE hInstance);
HWND BLDCreateWindow(HINSTANCE hInstance);
LRESULT FAR PASCAL BLDMAINWNDPROC(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT FAR PASCAL LISTPROC(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT FAR PASCAL HEADERWNDPROC(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
void SetIniPath(HINSTANCE hInstance);
void GetIniSettings(void);
void SaveIniSettings(void);
void UpdateConfigMenu(HWND hWnd, BOOL bToggleState);

/* txrmisc */
BOOL ScanRemoteStations(void);
void BuildViewServerList(void);
void ViewRemoteStation(void);

/* txrabout */
void AboutDlg(HWND hParentWnd);
void UpdateIntervalDlg(HWND hParentWnd);
BOOL FAR PASCAL ABOUTDLGPROC(HWND hDlg, UINT wMsg, WPARAM wParam, LPARAM lParam);
BOOL FAR PASCAL UPDATEINTERVALDLGPROC(HWND hDlg, UINT wMsg, WPARAM wParam, LPARAM lParam);

#endif /* TXR_H */
#endif /* RC_INVOKED */
