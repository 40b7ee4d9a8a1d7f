/*
 * txrlit.cpp - the program's literal texts, with the edition values.
 */

#include "txr.h"

#if TXR_EDITION == TXR_SPINDAR
char szAppName[] = "Spindar Remote Support";
char szClass[] = "SpindarRemote";
#else
char szAppName[] = "Corvale Remote Support";
char szClass[] = "CorvaleRemote";
#endif

char szHeaderClass[] = "TXRHeader";
char szMenuName[] = "DOVORUDU";
char szAccelName[] = "GENERIC";
char szIconName[] = "tarvexIcon";
char szHelpFile[] = "txr.hlp";

/* settings file */
char szIniName[] = "txr.ini";
char szGeneral[] = "GENERAL";
char szUpdateInterval[] = "UpdateInterval";
char szUpdateState[] = "UpdateState";
char szAudible[] = "bAudible";
char szNumberFormat[] = "%u";

/* bindery */
char szSearchName[] = "*";
char szNetAddress[] = "NET_ADDRESS";

/* viewer command line */
char szViewerEXE[16] = "viewer.exe 0003";
char szViewerOpts1[47] = "8138000003A101024512084512045414084E3108531F08";
char szViewerOpts2[7] = "001000";
char szViewerFormat[] = "%s%02X%02X%02X%02X%02X%02X%02X%02X%02X%02X%s%02X%s";

/* station list line: name, network number, node address */
char szLineFormat[] = "%s\t%02X%02X%02X%02X\t%02X%02X%02X%02X%02X%02X";

/* column header */
char szColumnLabel[45] = "Station Name\tNetwork Number\tStation Address ";

/* messages */
char szTimerError[] = "Unable to Set Timer. Manual Updates Reguired!";
char szDialogError[] = "Unable to display dialog";
char szSystemError[] = "System Error";
char szNotNumeric[] = "Update Interval must be numeric";
char szNotZero[] = "Update Interval can not be zero";

/* dialog templates */
char szAboutDlg[] = "ABOUT_DLG";
char szIntervalDlg[] = "UPDATE_INTERVAL";
