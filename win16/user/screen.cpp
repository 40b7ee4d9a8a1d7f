// The whole screen: the desktop window, then each shown top-level window's
// surface over it, bottom of the z-order first, clipped to the screen (a
// popup menu's shade laid over what is beneath); a moving or sizing outline
// last, inverted over all of them.
#include <windows.h>

#include <algorithm>

#include "display/window_core.h"
#include "user/menu/menu_internal.h"
#include "user/user_internal.h"
#include "user/window_internal.h"

namespace w16::display {
namespace {

// The top-left `cut` of the surface (all of it by default) at `origin`.
void Blit(const gdi::Surface& s, POINT origin, gdi::Surface& screen, SIZE cut = SIZE{-1, -1}) {
    const int width = screen.width, height = screen.height;
    const int sw = cut.cx < 0 ? s.width : std::min(s.width, static_cast<int>(cut.cx));
    const int sh = cut.cy < 0 ? s.height : std::min(s.height, static_cast<int>(cut.cy));
    const int x0 = std::max(0, static_cast<int>(-origin.x)), x1 = std::min(sw, width - static_cast<int>(origin.x));
    const int y0 = std::max(0, static_cast<int>(-origin.y)), y1 = std::min(sh, height - static_cast<int>(origin.y));
    if (x0 >= x1) return;
    for (int y = y0; y < y1; ++y) {
        const auto from = s.pixels.begin() + static_cast<ptrdiff_t>(y) * s.width;
        std::copy(from + x0, from + x1,
                  screen.pixels.begin() + static_cast<ptrdiff_t>(origin.y + y) * width + origin.x + x0);
    }
}

// A popup menu's shade: every other pixel of the strips right of and below
// the menu turns black, the rest shows what lies beneath, as the pattern
// Windows 3.1 laid over the screen there did.
void Shade(const gdi::Surface& s, POINT origin, int shade, gdi::Surface& screen) {
    const RECT strips[] = {{s.width - shade, shade, s.width, s.height}, {shade, s.height - shade, s.width, s.height}};
    for (const RECT& r : strips)
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                const int sx = origin.x + x, sy = origin.y + y;
                if ((x + y) % 2 == 0 && sx >= 0 && sy >= 0 && sx < screen.width && sy < screen.height)
                    screen.pixels[static_cast<size_t>(sy) * screen.width + sx] = 0;
            }
}

void BlitShaded(const gdi::Surface& s, POINT origin, int shade, gdi::Surface& screen) {
    if (shade <= 0 || shade >= s.width || shade >= s.height) return Blit(s, origin, screen);
    // The menu alone, then its shade over what is beneath.
    Blit(s, origin, screen, SIZE{s.width - shade, s.height - shade});
    Shade(s, origin, shade, screen);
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
        if (w && w->visible() && w->surface)
            BlitShaded(*w->surface, user::detail::SurfaceOriginOnScreen(*it), menu::ShadeOf(*it), screen);
    }
    user::DrawMoveSizeOutline(screen);
}

}  // namespace w16::display
