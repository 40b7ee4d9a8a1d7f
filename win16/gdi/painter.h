// Drawing into a device context's surface: logical coordinates in, every
// pixel checked against the context's clip and the surface's bounds.
#pragma once

#include "handles.h"

namespace w16::gdi::detail {

class Painter {
public:
    explicit Painter(HDC dc);

    bool isContext() const { return context_ != nullptr; }   // false: not a DC
    DeviceContext& context() { return *context_; }
    DcAttributes& attributes() { return context_->attributes; }

    // Narrows the drawing to `logical` as well (DrawText, ExtTextOut).
    void limitTo(const RECT& logical);

    void fill(const RECT& logical, uint32_t pixel);
    void invert(const RECT& logical, uint32_t mask);
    void plot(int x, int y, uint32_t pixel);
    void invertPixel(int x, int y, uint32_t mask);
    bool read(int x, int y, uint32_t* pixel) const;

private:
    uint32_t* at(int x, int y) const;   // logical; null when clipped away

    DeviceContext* context_ = nullptr;
    Region clip_;                       // surface coordinates
};

}  // namespace w16::gdi::detail
