// USER: menus and accelerator tables.
#pragma once

#include "types.h"

#define MF_INSERT 0x0000
#define MF_CHANGE 0x0080
#define MF_APPEND 0x0100
#define MF_DELETE 0x0200
#define MF_REMOVE 0x1000
#define MF_BYCOMMAND 0x0000
#define MF_BYPOSITION 0x0400
#define MF_SEPARATOR 0x0800
#define MF_ENABLED 0x0000
#define MF_GRAYED 0x0001
#define MF_DISABLED 0x0002
#define MF_UNCHECKED 0x0000
#define MF_CHECKED 0x0008
#define MF_STRING 0x0000
#define MF_BITMAP 0x0004
#define MF_OWNERDRAW 0x0100
#define MF_POPUP 0x0010
#define MF_MENUBARBREAK 0x0020
#define MF_MENUBREAK 0x0040
#define MF_HILITE 0x0080
#define MF_UNHILITE 0x0000
#define MF_HELP 0x4000
#define MF_SYSMENU 0x2000
#define MF_MOUSESELECT 0x8000

// Accelerator flags
#define FVIRTKEY 0x01
#define FNOINVERT 0x02
#define FSHIFT 0x04
#define FCONTROL 0x08
#define FALT 0x10

HMENU WINAPI LoadMenu(HINSTANCE inst, LPCSTR name);
HMENU WINAPI CreateMenu(void);
HMENU WINAPI CreatePopupMenu(void);
BOOL WINAPI DestroyMenu(HMENU menu);
HMENU WINAPI GetMenu(HWND hwnd);
BOOL WINAPI SetMenu(HWND hwnd, HMENU menu);
HMENU WINAPI GetSubMenu(HMENU menu, int pos);
HMENU WINAPI GetSystemMenu(HWND hwnd, BOOL revert);
int WINAPI GetMenuItemCount(HMENU menu);
UINT WINAPI GetMenuItemID(HMENU menu, int pos);
UINT WINAPI GetMenuState(HMENU menu, UINT item, UINT flags);
int WINAPI GetMenuString(HMENU menu, UINT item, LPSTR buffer, int size, UINT flags);
BOOL WINAPI CheckMenuItem(HMENU menu, UINT item, UINT flags);
BOOL WINAPI EnableMenuItem(HMENU menu, UINT item, UINT flags);
BOOL WINAPI AppendMenu(HMENU menu, UINT flags, UINT idOrPopup, LPCSTR text);
BOOL WINAPI InsertMenu(HMENU menu, UINT pos, UINT flags, UINT idOrPopup, LPCSTR text);
BOOL WINAPI ModifyMenu(HMENU menu, UINT pos, UINT flags, UINT idOrPopup, LPCSTR text);
BOOL WINAPI DeleteMenu(HMENU menu, UINT pos, UINT flags);
BOOL WINAPI RemoveMenu(HMENU menu, UINT pos, UINT flags);
BOOL WINAPI HiliteMenuItem(HWND hwnd, HMENU menu, UINT item, UINT flags);
void WINAPI DrawMenuBar(HWND hwnd);
BOOL WINAPI TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, LPCRECT rect);

HACCEL WINAPI LoadAccelerators(HINSTANCE inst, LPCSTR name);
int WINAPI TranslateAccelerator(HWND hwnd, HACCEL accel, LPMSG msg);
