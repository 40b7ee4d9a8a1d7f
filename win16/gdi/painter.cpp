#include "painter.h"

#include <algorithm>

namespace w16::gdi::detail {

Painter::Painter(HDC dc) : context_(Find<DeviceContext>(dc)) {
    if (!context_ || !context_->surface) return;
    clip_ = context_->clip;
    clip_.intersect(RECT{0, 0, context_->surface->width, context_->surface->height});
}

void Painter::limitTo(const RECT& logical) {
    if (!context_) return;
    const POINT o = context_->origin;
    clip_.intersect(RECT{logical.left + o.x, logical.top + o.y, logical.right + o.x, logical.bottom + o.y});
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

uint32_t* Painter::at(int x, int y) const {
    if (!context_ || !context_->surface) return nullptr;
    const int sx = x + context_->origin.x, sy = y + context_->origin.y;
    if (!clip_.contains(sx, sy)) return nullptr;
    Surface& s = *context_->surface;
    return s.pixels.data() + static_cast<size_t>(sy) * s.width + sx;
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
