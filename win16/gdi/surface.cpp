// Window surfaces and moving pixels within them.
#include "gdi/gdi_internal.h"

#include <algorithm>

namespace w16::gdi {

void Surface::resize(int w, int h) {
    w = std::max(0, w);
    h = std::max(0, h);
    if (w == width && h == height) return;
    Pixels fresh(static_cast<size_t>(w) * h);  // zero, and no page touched
    const int keepW = std::min(w, width);
    const int keepH = std::min(h, height);
    for (int y = 0; y < keepH; ++y)
        std::copy_n(pixels.begin() + static_cast<ptrdiff_t>(y) * width, keepW,
                    fresh.begin() + static_cast<ptrdiff_t>(y) * w);
    pixels = std::move(fresh);
    width = w;
    height = h;
}

void ScrollPixels(Surface& surface, const RECT& area, int dx, int dy, const Region& clip) {
    RECT bounded{std::max(area.left, 0), std::max(area.top, 0), std::min(area.right, surface.width),
                 std::min(area.bottom, surface.height)};
    if (bounded.left >= bounded.right || bounded.top >= bounded.bottom) return;

    // Pixels land inside the area only, and only where the clip allows;
    // the source is read from a copy of the area so overlapping moves stay correct.
    const int areaW = bounded.right - bounded.left;
    std::vector<uint32_t> source(static_cast<size_t>(areaW) * (bounded.bottom - bounded.top));
    for (int y = bounded.top; y < bounded.bottom; ++y)
        std::copy_n(surface.pixels.begin() + static_cast<ptrdiff_t>(y) * surface.width + bounded.left, areaW,
                    source.begin() + static_cast<ptrdiff_t>(y - bounded.top) * areaW);
    Region target(RECT{bounded.left + dx, bounded.top + dy, bounded.right + dx, bounded.bottom + dy});
    target.intersect(bounded);
    target.intersect(clip);
    for (const RECT& r : target.rects())
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                surface.pixels[static_cast<size_t>(y) * surface.width + x] =
                    source[static_cast<size_t>(y - dy - bounded.top) * areaW + (x - dx - bounded.left)];
}

}  // namespace w16::gdi
