#include "gdi/painter.h"

#include <algorithm>

namespace w16::gdi::detail {

Painter::Painter(HDC dc) : context_(Find<DeviceContext>(dc)) {
    if (!context_ || !context_->surface) return;
    context_->drawn = true;  // reading a pixel counts too: one present too many is harmless
    clip_ = context_->clip;
    clip_.intersect(RECT{0, 0, context_->surface->width, context_->surface->height});
}

void Painter::limitTo(const RECT& logical) {
    if (!context_) return;
    const POINT o = context_->origin;
    clip_.intersect(RECT{logical.left + o.x, logical.top + o.y, logical.right + o.x, logical.bottom + o.y});
    lastHit_ = RECT{0, 0, 0, 0};  // may lie outside the narrower clip
}

void Painter::fill(const RECT& logical, uint32_t pixel) {
    if (!context_ || !context_->surface) return;
    const POINT o = context_->origin;
    Region area(RECT{logical.left + o.x, logical.top + o.y, logical.right + o.x, logical.bottom + o.y});
    area.intersect(clip_);
    Surface& s = *context_->surface;
    for (const RECT& r : area.rects())
        for (int y = r.top; y < r.bottom; ++y) {
            uint32_t* row = s.pixels.data() + static_cast<size_t>(y) * s.width;
            std::fill(row + r.left, row + r.right, pixel);
        }
}

void Painter::invert(const RECT& logical, uint32_t mask) {
    if (!context_ || !context_->surface) return;
    const POINT o = context_->origin;
    Region area(RECT{logical.left + o.x, logical.top + o.y, logical.right + o.x, logical.bottom + o.y});
    area.intersect(clip_);
    Surface& s = *context_->surface;
    for (const RECT& r : area.rects())
        for (int y = r.top; y < r.bottom; ++y) {
            uint32_t* row = s.pixels.data() + static_cast<size_t>(y) * s.width;
            for (int x = r.left; x < r.right; ++x) row[x] ^= mask;
        }
}

namespace {

bool Holds(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

}  // namespace

uint32_t* Painter::at(int x, int y) const {
    if (!context_ || !context_->surface) return nullptr;
    const int sx = x + context_->origin.x, sy = y + context_->origin.y;
    if (!Holds(lastHit_, sx, sy)) {
        const auto& rects = clip_.rects();
        const auto hit = std::find_if(rects.begin(), rects.end(), [&](const RECT& r) { return Holds(r, sx, sy); });
        if (hit == rects.end()) return nullptr;
        lastHit_ = *hit;
    }
    Surface& s = *context_->surface;
    return s.pixels.data() + static_cast<size_t>(sy) * s.width + sx;
}

void Painter::stamp(int left, int top, int width, int rows, const uint8_t* mask, uint32_t pixel) {
    if (!context_ || !context_->surface || width <= 0 || rows <= 0) return;
    const int sx = left + context_->origin.x, sy = top + context_->origin.y;
    Surface& s = *context_->surface;
    // The clip's rectangles do not overlap, so each pixel is set once.
    for (const RECT& r : clip_.rects()) {
        const int x0 = std::max<int>(sx, r.left), x1 = std::min<int>(sx + width, r.right);
        const int y0 = std::max<int>(sy, r.top), y1 = std::min<int>(sy + rows, r.bottom);
        for (int y = y0; y < y1; ++y) {
            const uint8_t* in = mask + static_cast<size_t>(y - sy) * width;
            uint32_t* out = s.pixels.data() + static_cast<size_t>(y) * s.width;
            for (int x = x0; x < x1; ++x)
                if (in[x - sx]) out[x] = pixel;
        }
    }
}

void Painter::plot(int x, int y, uint32_t pixel) {
    if (uint32_t* p = at(x, y)) *p = pixel;
}

void Painter::invertPixel(int x, int y, uint32_t mask) {
    if (uint32_t* p = at(x, y)) *p ^= mask;
}

bool Painter::read(int x, int y, uint32_t* pixel) const {
    const uint32_t* p = at(x, y);
    if (!p) return false;
    *pixel = *p;
    return true;
}

}  // namespace w16::gdi::detail
