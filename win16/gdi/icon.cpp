// Icons: decoded images behind an HICON, drawn with their transparency.
#include "gdi/painter.h"

namespace w16::gdi {

HICON CreateIconFromImage(int width, int height, const std::vector<uint32_t>& argb) {
    // The pixel count must equal width x height, since DrawIcon indexes argb by those two sizes
    // without checking again.
    if (width <= 0 || height <= 0 || argb.size() != static_cast<size_t>(width) * height) return 0;
    return detail::Add(detail::Icon{width, height, argb});
}

bool IconSize(HICON icon, int* width, int* height) {
    const detail::Icon* found = detail::Find<detail::Icon>(icon);
    if (!found) return false;
    if (width) *width = found->width;
    if (height) *height = found->height;
    return true;
}

// The pointer leads straight into the handle table: it survives the adding of other handles but
// dangles once this icon is deleted.
const std::vector<uint32_t>* IconPixels(HICON icon) {
    const detail::Icon* found = detail::Find<detail::Icon>(icon);
    return found ? &found->argb : nullptr;
}

}  // namespace w16::gdi

using namespace w16::gdi;

BOOL WINAPI DrawIcon(HDC dc, int x, int y, HICON icon) {
    detail::Painter painter(dc);
    const detail::Icon* found = detail::Find<detail::Icon>(icon);
    // A context without a surface passes this test, so the call then returns TRUE although no
    // pixel changes.
    if (!painter.isContext() || !found) return FALSE;
    for (int iy = 0; iy < found->height; ++iy)
        for (int ix = 0; ix < found->width; ++ix) {
            const uint32_t p = found->argb[static_cast<size_t>(iy) * found->width + ix];
            const uint32_t alpha = p >> 24;
            if (alpha == 0) continue;
            uint32_t out = p & 0x00FFFFFF;
            uint32_t below;
            // When read fails the pixel is clipped away, and plot below drops it as well, so the
            // unmixed colour never shows.
            if (alpha < 255 && painter.read(x + ix, y + iy, &below)) {
                auto mix = [&](int shift) {
                    const uint32_t a = (p >> shift) & 0xFF, b = (below >> shift) & 0xFF;
                    // Adding 127 rounds to the nearest value: a = 255, b = 0, alpha = 128 gives
                    // 32767 / 255 = 128.
                    return ((a * alpha + b * (255 - alpha) + 127) / 255) << shift;
                };
                out = mix(16) | mix(8) | mix(0);
            }
            painter.plot(x + ix, y + iy, out);
        }
    return TRUE;
}
