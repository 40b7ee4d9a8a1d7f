// What a display can ask of the window core: the whole screen as it stands.
#pragma once

#include "gdi/gdi_internal.h"

namespace w16::display {

// Draws every shown top-level window in its z-order over the desktop into
// `screen`, which takes the size of the platform's screen. Headless and the
// virtual desktop show the same picture because both come from here.
void DrawScreen(gdi::Surface& screen);

}  // namespace w16::display
