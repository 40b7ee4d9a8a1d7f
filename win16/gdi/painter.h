// Drawing into a device context's surface: logical coordinates in, every
// pixel checked against the context's clip and the surface's bounds.
#pragma once

#include "gdi/handles.h"

#include <cstdint>

namespace w16::gdi::detail {

class Painter {
public:
    explicit Painter(HDC dc);

    bool isContext() const { return context_ != nullptr; }  // false: not a DC
    DeviceContext& context() { return *context_; }
    DcAttributes& attributes() { return context_->attributes; }

    // Narrows the drawing to `logical` as well (DrawText, ExtTextOut).
    void limitTo(const RECT& logical);

    void fill(const RECT& logical, uint32_t pixel);
    void invert(const RECT& logical, uint32_t mask);
    void plot(int x, int y, uint32_t pixel);
    // Sets `pixel` wherever the width x rows `mask` is non-zero, its top
    // left corner at logical (left, top): a glyph, clipped as a whole.
    void stamp(int left, int top, int width, int rows, const uint8_t* mask, uint32_t pixel);
    void invertPixel(int x, int y, uint32_t mask);
    bool read(int x, int y, uint32_t* pixel) const;

private:
    uint32_t* at(int x, int y) const;  // logical; null when clipped away

    DeviceContext* context_ = nullptr;
    Region clip_;  // surface coordinates
    // The clip rectangle that held the last pixel asked for: a run of
    // pixels mostly falls in one, so it is tried first.
    mutable RECT lastHit_{0, 0, 0, 0};
};

}  // namespace w16::gdi::detail
