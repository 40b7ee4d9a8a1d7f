// GDI: device contexts, text, brushes, pens, drawing.
#pragma once

#include "types.h"

// Background modes
#define TRANSPARENT 1
#define OPAQUE 2

// Stock objects
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define DEFAULT_PALETTE 15
#define SYSTEM_FIXED_FONT 16

// Pen styles
#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_NULL 5

// Raster operations of PatBlt / BitBlt
#define SRCCOPY 0x00CC0020L
#define PATCOPY 0x00F00021L
#define PATINVERT 0x005A0049L
#define DSTINVERT 0x00550009L
#define BLACKNESS 0x00000042L
#define WHITENESS 0x00FF0062L

// DrawText
#define DT_TOP 0x0000
#define DT_LEFT 0x0000
#define DT_CENTER 0x0001
#define DT_RIGHT 0x0002
#define DT_VCENTER 0x0004
#define DT_BOTTOM 0x0008
#define DT_WORDBREAK 0x0010
#define DT_SINGLELINE 0x0020
#define DT_EXPANDTABS 0x0040
#define DT_NOCLIP 0x0100
#define DT_CALCRECT 0x0400
#define DT_NOPREFIX 0x0800

// GetDeviceCaps
#define HORZRES 8
#define VERTRES 10
#define LOGPIXELSX 88
#define LOGPIXELSY 90

HDC WINAPI CreateCompatibleDC(HDC dc);
BOOL WINAPI DeleteDC(HDC dc);
int WINAPI SaveDC(HDC dc);
BOOL WINAPI RestoreDC(HDC dc, int saved);
int WINAPI GetDeviceCaps(HDC dc, int index);

HGDIOBJ WINAPI GetStockObject(int object);
HGDIOBJ WINAPI SelectObject(HDC dc, HGDIOBJ object);
BOOL WINAPI DeleteObject(HGDIOBJ object);
HBRUSH WINAPI CreateSolidBrush(COLORREF color);
HPEN WINAPI CreatePen(int style, int width, COLORREF color);

int WINAPI SetBkMode(HDC dc, int mode);
int WINAPI GetBkMode(HDC dc);
COLORREF WINAPI SetBkColor(HDC dc, COLORREF color);
COLORREF WINAPI GetBkColor(HDC dc);
COLORREF WINAPI SetTextColor(HDC dc, COLORREF color);
COLORREF WINAPI GetTextColor(HDC dc);

BOOL WINAPI GetTextMetrics(HDC dc, LPTEXTMETRIC metrics);
DWORD WINAPI GetTextExtent(HDC dc, LPCSTR text, int count);
DWORD WINAPI GetTabbedTextExtent(HDC dc, LPCSTR text, int count, int tabCount, const INT16 FAR* tabStops);
BOOL WINAPI TextOut(HDC dc, int x, int y, LPCSTR text, int count);
LONG WINAPI TabbedTextOut(HDC dc, int x, int y, LPCSTR text, int count, int tabCount, const INT16 FAR* tabStops,
                          int tabOrigin);
int WINAPI DrawText(HDC dc, LPCSTR text, int count, LPRECT rect, UINT format);
BOOL WINAPI ExtTextOut(HDC dc, int x, int y, UINT options, LPCRECT rect, LPCSTR text, UINT count, LPINT dx);
#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004

DWORD WINAPI MoveTo(HDC dc, int x, int y);
BOOL WINAPI LineTo(HDC dc, int x, int y);
BOOL WINAPI Rectangle(HDC dc, int left, int top, int right, int bottom);
BOOL WINAPI PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);
COLORREF WINAPI SetPixel(HDC dc, int x, int y, COLORREF color);
COLORREF WINAPI GetPixel(HDC dc, int x, int y);

// Drawing services that the platform put in USER; they draw, so GDI owns them here.
int WINAPI FillRect(HDC dc, LPCRECT rect, HBRUSH brush);
int WINAPI FrameRect(HDC dc, LPCRECT rect, HBRUSH brush);
void WINAPI InvertRect(HDC dc, LPCRECT rect);
void WINAPI DrawFocusRect(HDC dc, LPCRECT rect);
BOOL WINAPI DrawIcon(HDC dc, int x, int y, HICON icon);

// System colours (GetSysColor), Windows 3.1 default scheme
#define COLOR_SCROLLBAR 0
#define COLOR_BACKGROUND 1
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_ACTIVEBORDER 10
#define COLOR_INACTIVEBORDER 11
#define COLOR_APPWORKSPACE 12
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_BTNSHADOW 16
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_INACTIVECAPTIONTEXT 19
#define COLOR_BTNHIGHLIGHT 20
DWORD WINAPI GetSysColor(int index);

// Rectangles (USER on the platform)
BOOL WINAPI SetRect(LPRECT rect, int left, int top, int right, int bottom);
BOOL WINAPI SetRectEmpty(LPRECT rect);
BOOL WINAPI CopyRect(LPRECT dst, LPCRECT src);
BOOL WINAPI IsRectEmpty(LPCRECT rect);
BOOL WINAPI PtInRect(LPCRECT rect, POINT pt);
BOOL WINAPI OffsetRect(LPRECT rect, int dx, int dy);
BOOL WINAPI InflateRect(LPRECT rect, int dx, int dy);
BOOL WINAPI IntersectRect(LPRECT dst, LPCRECT a, LPCRECT b);
BOOL WINAPI UnionRect(LPRECT dst, LPCRECT a, LPCRECT b);
BOOL WINAPI EqualRect(LPCRECT a, LPCRECT b);

// Dialog base units from the system font: low word the average character
// width, high word the character height, in pixels.
LONG WINAPI GetDialogBaseUnits(void);
