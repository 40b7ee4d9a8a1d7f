// What the window core and automation need from menus. Owned by the menu code.
#pragma once

#include <windows.h>

#include <string_view>

namespace w16::menu {

// Height of `menu` laid out as a menu bar `width` pixels wide (items wrap to
// further rows as on the platform); 0 for no menu.
int BarHeight(HMENU menu, int width);
// Draws the bar into `bar` (coordinates of `dc`, a window DC of the owner).
void PaintBar(HMENU menu, HDC dc, const RECT& bar);

// Modal menu tracking, entered from DefWindowProc:
// SC_MOUSEMENU: the left button went down on the bar at `screen`.
void TrackMouse(HWND hwnd, POINT screen);
// SC_KEYMENU: Alt or F10 alone (`key` 0), or Alt with a mnemonic letter.
void TrackKeyboard(HWND hwnd, char key);
// True while a menu of this task is being tracked.
bool IsTracking();

// Automation: the position of an item that is on screen now (a bar item of a
// window, or an item of a popup that is open), in screen coordinates.
bool ItemScreenRect(HMENU menu, int position, RECT* rect);
// The open popup menu at `level` (0 = the first popup opened from the bar), or 0.
HMENU OpenPopup(int level);
// Finds an item by its text: a match with or without its '&', ignoring what
// follows a tab; -1 when none.
int FindItemByText(HMENU menu, std::string_view text);

// Destroys what a window's menu kept when the window goes.
void WindowDestroyed(HWND hwnd);

}  // namespace w16::menu
