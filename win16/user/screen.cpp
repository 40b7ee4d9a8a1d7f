// The whole screen: each shown top-level window's surface laid over the
// desktop, bottom of the z-order first, clipped to the screen.
#include <windows.h>

#include <algorithm>

#include "display/screen.h"
#include "user/window_internal.h"

namespace w16::display {

void DrawScreen(gdi::Surface& screen) {
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    if (screen.width != width || screen.height != height) screen.resize(width, height);
    std::fill(screen.pixels.begin(), screen.pixels.end(), gdi::PixelOf(GetSysColor(COLOR_BACKGROUND)));
    const std::vector<HWND>& tops = user::detail::TopLevels();   // topmost first
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
        const user::detail::Window* w = user::detail::Find(*it);
        if (!w || !w->visible() || w->iconic() || !w->surface) continue;
        const gdi::Surface& s = *w->surface;
        const POINT origin = user::detail::SurfaceOriginOnScreen(*it);
        const int x0 = std::max(0, static_cast<int>(-origin.x)), x1 = std::min(s.width, width - static_cast<int>(origin.x));
        const int y0 = std::max(0, static_cast<int>(-origin.y)), y1 = std::min(s.height, height - static_cast<int>(origin.y));
        if (x0 >= x1) continue;
        for (int y = y0; y < y1; ++y) {
            const auto from = s.pixels.begin() + static_cast<ptrdiff_t>(y) * s.width;
            std::copy(from + x0, from + x1,
                      screen.pixels.begin() + static_cast<ptrdiff_t>(origin.y + y) * width + origin.x + x0);
        }
    }
}

}  // namespace w16::display
