// The whole screen: the desktop window, then each shown top-level window's
// surface over it, bottom of the z-order first, clipped to the screen; a
// moving or sizing outline last, inverted over all of them.
#include <windows.h>

#include <algorithm>

#include "display/window_core.h"
#include "user/user_internal.h"
#include "user/window_internal.h"

namespace w16::display {
namespace {

void Blit(const gdi::Surface& s, POINT origin, gdi::Surface& screen) {
    const int width = screen.width, height = screen.height;
    const int x0 = std::max(0, static_cast<int>(-origin.x)), x1 = std::min(s.width, width - static_cast<int>(origin.x));
    const int y0 = std::max(0, static_cast<int>(-origin.y)),
              y1 = std::min(s.height, height - static_cast<int>(origin.y));
    if (x0 >= x1) return;
    for (int y = y0; y < y1; ++y) {
        const auto from = s.pixels.begin() + static_cast<ptrdiff_t>(y) * s.width;
        std::copy(from + x0, from + x1,
                  screen.pixels.begin() + static_cast<ptrdiff_t>(origin.y + y) * width + origin.x + x0);
    }
}

}  // namespace

void DrawScreen(gdi::Surface& screen) {
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    if (screen.width != width || screen.height != height) screen.resize(width, height);
    std::fill(screen.pixels.begin(), screen.pixels.end(), gdi::PixelOf(GetSysColor(COLOR_BACKGROUND)));
    HWND desktop = user::detail::DesktopWindow();
    if (const user::detail::Window* d = user::detail::Find(desktop); d && d->surface)
        Blit(*d->surface, POINT{0, 0}, screen);
    const std::vector<HWND>& tops = user::detail::TopLevels();  // topmost first
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
        const user::detail::Window* w = user::detail::Find(*it);
        // A minimised window's surface is its icon, where the icon stands.
        if (w && w->visible() && w->surface) Blit(*w->surface, user::detail::SurfaceOriginOnScreen(*it), screen);
    }
    user::DrawMoveSizeOutline(screen);
}

}  // namespace w16::display
