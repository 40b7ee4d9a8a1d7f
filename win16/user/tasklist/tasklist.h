// The Task List: the platform's own dialog of the top-level windows, which
// Ctrl+Esc, the system menu's Switch To... and a double click on the desktop
// open, and the arrangements its buttons make of the windows on the screen.
#pragma once

#include <windows.h>

#include <vector>

namespace w16::user::tasklist {

// The platform has a Task List on this display: it draws the whole screen.
// A host that draws the frames (each window a host window) switches between
// its windows itself.
bool Available();

// Opens the list and waits until it is closed, then does what was chosen; an
// open list is only brought forward.
void Open();

// The windows the list names, topmost first: shown, no other window owns
// them, with a caption text.
std::vector<HWND> ListedWindows();

// Cascade and Tile place the shown, enabled, owner-less windows that are not
// minimised over the screen above the icons' row; Arrange Icons lines up the
// minimised ones along the bottom.
void Cascade();
void Tile();
void ArrangeIcons();

}  // namespace w16::user::tasklist
