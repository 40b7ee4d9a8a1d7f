// Everything a display may ask of the window core, in one place. The rest of
// what it knows of a window is handed to it (WindowState, Activated); these
// are the calls that go up the layers, and the window core defines them.
#pragma once

#include <windows.h>

#include <memory>

#include "gdi/gdi_internal.h"

namespace w16::display {

// What a display keeps of one top-level window (its host window). The window
// core holds it with the window, so a display needs no table of its own, and
// lets go of it right after WindowDestroyed, or with the window if the display
// never hears of that. A display reads only the slots it made itself: Select
// may replace it while windows exist.
class HostSlot {
public:
    virtual ~HostSlot() = default;
};

// ---- The up-calls (user/window.cpp, user/screen.cpp) ----
// The slot of a window of this task (null: it has none, or `hwnd` is no
// window).
HostSlot* HostSlotOf(HWND hwnd);
// Gives the window `slot` in place of any it had; returns it as held, null
// (the slot released) when `hwnd` is no window.
HostSlot* SetHostSlot(HWND hwnd, std::unique_ptr<HostSlot> slot);
// Draws every shown top-level window in its z-order over the desktop into
// `screen`, which takes the size of the platform's screen. Headless and the
// virtual desktop show the same picture because both come from here.
void DrawScreen(gdi::Surface& screen);

}  // namespace w16::display
