// What the window core and automation need from the predefined controls,
// the scroll bars and the dialog manager. Owned by the controls code.
#pragma once

#include <windows.h>

#include <vector>

namespace w16::controls {

// Registers "listbox", "edit", "button", "static", "scrollbar" and the dialog
// and message-box classes for a task; the task start calls it once.
void RegisterClasses();

// Platform-private list box message: wParam = capacity, lParam = int* (pixels);
// returns the number of tab stops in pixels as the list box uses them.
constexpr UINT kListBoxGetTabStops = 0x03F0;

// Window scroll bars (WS_HSCROLL / WS_VSCROLL) in the non-client area:
// the core lays them out and asks these to draw and to track the mouse.
void PaintScrollBar(HWND hwnd, HDC windowDc, int bar, const RECT& rect);
// Left button pressed on a scroll bar part (screen point): a modal track that
// sends WM_HSCROLL / WM_VSCROLL with the SB_ codes until the button is released.
void TrackScrollBar(HWND hwnd, int bar, const RECT& barScreenRect, POINT screen);
void WindowDestroyed(HWND hwnd);

// Faults for tests: the n-th DialogBox/CreateDialog from now on (1 = next) cannot
// create its dialog and returns -1; 0 switches it off.
void FailNthDialogCreation(int n);

}  // namespace w16::controls
