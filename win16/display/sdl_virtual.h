// The virtual desktop: the whole platform screen in one host window.
#pragma once

#include <SDL.h>
#include <windows.h>

#include <memory>

#include "display/display.h"

namespace w16::display {

// W16_DESKTOP=virtual (host, the default, otherwise).
bool VirtualDesktopWanted();
// Takes an initialised SDL video subsystem and its wake event.
std::unique_ptr<Display> CreateSdlVirtual(Uint32 wakeEvent, SIZE screen);

}  // namespace w16::display
