// Shared by the files of the non-client area (layout, hit test, painting,
// system menu, moving and sizing, icons) and DefWindowProc.
#pragma once

#include <windows.h>

namespace w16::user::detail {

// ---- Painting (nc_paint.cpp) ----
enum class CaptionButton { Minimize, Maximize, Restore };
void PaintCaptionButton(HDC dc, const RECT& box, CaptionButton kind, bool pressed);
void PaintCaption(HWND hwnd, HDC dc);
// How far along an edge from a corner the corner's sizing zone reaches.
int CornerReach();

// ---- Icons (iconic.cpp) ----
// A minimised window: its icon and its title beneath, in its icon cell.
void PaintIcon(HWND hwnd, HDC dc);
// The cell a window gets when it is minimised (screen coordinates): the first
// free slot along the bottom of the screen, left to right, then rows above.
RECT IconCell(HWND hwnd);

// ---- Non-client input (nc_input.cpp) ----
// WM_NCLBUTTONDOWN / WM_NCLBUTTONDBLCLK as DefWindowProc handles them.
void NcButtonDown(HWND hwnd, int hit, POINT screen);
void NcButtonDoubleClick(HWND hwnd, int hit, POINT screen);

// ---- Moving and sizing (movesize.cpp) ----
// SC_MOVE and SC_SIZE: the modal loop with the outline. `hit` is the frame
// part the mouse took (HTCAPTION, HTLEFT...), 0 from the keyboard.
void MoveSize(HWND hwnd, bool size, int hit);

// ---- System menu (menu/sysmenu.cpp) ----
// Opens the window's system menu under its box (above an icon); a chosen item
// is posted as WM_SYSCOMMAND. `screen` is the press that opened it (mouse) or
// null (keys). True when the second press of a double click on the box (or
// the icon) closed it.
bool TrackSystemMenu(HWND hwnd, const POINT* screen);
// The window's system menu greyed for its state, and where it opens: below
// its box (`anchor`, screen; empty when the host draws the caption) or above
// an icon. False when the window has none or takes no input now.
struct SystemMenuPlace {
    HMENU menu = 0;
    bool temporary = false;  // the default menu made for one opening
    POINT at{};
    RECT anchor{};
};
bool PrepareSystemMenu(HWND hwnd, SystemMenuPlace* place);
// The tracking selects the system menu of `hwnd` now: its box is shown inverted.
bool SystemBoxSelected(HWND hwnd);

}  // namespace w16::user::detail
