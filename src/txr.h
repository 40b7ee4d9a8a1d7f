/*
 * txr.h - TarvexRemote: command identifiers, shared types and globals.
 *
 * The block of #defines at the top is read by the resource compiler too,
 * so it holds nothing but #define lines.
 */

#ifndef TXR_H
#define TXR_H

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

#endif /* RC_INVOKED */

#endif /* TXR_H */
