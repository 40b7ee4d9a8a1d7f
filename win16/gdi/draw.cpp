// Rectangles, lines and pixels.
#include "gdi/painter.h"

#include <algorithm>
#include <cstdlib>

using namespace w16::gdi;
using detail::Painter;

namespace {

RECT Normalized(int left, int top, int right, int bottom) {
    return RECT{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
}

void FrameWith(Painter& painter, const RECT& r, uint32_t pixel) {
    if (r.right <= r.left || r.bottom <= r.top) return;
    painter.fill(RECT{r.left, r.top, r.right, r.top + 1}, pixel);
    painter.fill(RECT{r.left, r.bottom - 1, r.right, r.bottom}, pixel);
    painter.fill(RECT{r.left, r.top, r.left + 1, r.bottom}, pixel);
    painter.fill(RECT{r.right - 1, r.top, r.right, r.bottom}, pixel);
}

// Whether step `i` along a line is inked in the pen's pattern.
bool PatternAt(int style, int i) {
    switch (style) {
    case PS_DASH: return (i % 24) < 18;
    case PS_DOT: return (i % 6) < 3;
    default: return true;
    }
}

}  // namespace

int WINAPI FillRect(HDC dc, LPCRECT rect, HBRUSH brush) {
    Painter painter(dc);
    const auto b = detail::ResolveBrush(brush);
    if (!painter.isContext() || !rect || !b) return FALSE;
    if (!b->hollow) painter.fill(*rect, PixelOf(b->color));
    return TRUE;
}

int WINAPI FrameRect(HDC dc, LPCRECT rect, HBRUSH brush) {
    Painter painter(dc);
    const auto b = detail::ResolveBrush(brush);
    if (!painter.isContext() || !rect || !b) return FALSE;
    if (!b->hollow) FrameWith(painter, *rect, PixelOf(b->color));
    return TRUE;
}

void WINAPI InvertRect(HDC dc, LPCRECT rect) {
    Painter painter(dc);
    if (painter.isContext() && rect) painter.invert(*rect, 0x00FFFFFF);
}

void WINAPI DrawFocusRect(HDC dc, LPCRECT rect) {
    // Dotted and drawn by inversion, so a second call takes it away again.
    Painter painter(dc);
    if (!painter.isContext() || !rect || rect->right <= rect->left || rect->bottom <= rect->top) return;
    const RECT& r = *rect;
    for (int x = r.left; x < r.right; x += 2) {
        painter.invertPixel(x, r.top, 0x00FFFFFF);
        if (r.bottom - 1 > r.top) painter.invertPixel(x, r.bottom - 1, 0x00FFFFFF);
    }
    for (int y = r.top + 2; y < r.bottom - 1; y += 2) {
        painter.invertPixel(r.left, y, 0x00FFFFFF);
        if (r.right - 1 > r.left) painter.invertPixel(r.right - 1, y, 0x00FFFFFF);
    }
}

DWORD WINAPI MoveTo(HDC dc, int x, int y) {
    auto* context = detail::Find<detail::DeviceContext>(dc);
    if (!context) return 0;
    const POINT previous = context->attributes.position;
    context->attributes.position = POINT{x, y};
    return static_cast<DWORD>(MAKELONG(previous.x, previous.y));
}

BOOL WINAPI LineTo(HDC dc, int x, int y) {
    Painter painter(dc);
    if (!painter.isContext()) return FALSE;
    detail::DcAttributes& a = painter.attributes();
    const POINT from = a.position;
    a.position = POINT{x, y};
    const detail::Pen* pen = detail::Find<detail::Pen>(a.pen);
    if (!pen || pen->style == PS_NULL) return TRUE;

    // Bresenham, leaving out the end point as the platform does.
    const uint32_t pixel = PixelOf(pen->color);
    if (pen->style == PS_SOLID && pen->width <= 1 && (from.x == x || from.y == y)) {
        // The common case, a rule or a frame side, as one rectangle.
        if (from.x == x && from.y == y) return TRUE;
        const RECT run = from.y == y ? (from.x < x ? RECT{from.x, y, x, y + 1} : RECT{x + 1, y, from.x + 1, y + 1})
                                     : (from.y < y ? RECT{x, from.y, x + 1, y} : RECT{x, y + 1, x + 1, from.y + 1});
        painter.fill(run, pixel);
        return TRUE;
    }
    const int half = pen->width / 2;
    const int dx = std::abs(x - from.x), dy = -std::abs(y - from.y);
    const int sx = from.x < x ? 1 : -1, sy = from.y < y ? 1 : -1;
    int err = dx + dy;
    int px = from.x, py = from.y;
    for (int step = 0; px != x || py != y; ++step) {
        if (PatternAt(pen->style, step)) {
            if (pen->width <= 1)
                painter.plot(px, py, pixel);
            else
                painter.fill(RECT{px - half, py - half, px - half + pen->width, py - half + pen->width}, pixel);
        }
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            px += sx;
        }
        if (e2 <= dx) {
            err += dx;
            py += sy;
        }
    }
    return TRUE;
}

BOOL WINAPI Rectangle(HDC dc, int left, int top, int right, int bottom) {
    Painter painter(dc);
    if (!painter.isContext()) return FALSE;
    const RECT r = Normalized(left, top, right, bottom);
    const detail::DcAttributes& a = painter.attributes();
    const detail::Pen* pen = detail::Find<detail::Pen>(a.pen);
    const auto brush = detail::ResolveBrush(a.brush);
    const bool framed = pen && pen->style != PS_NULL;
    if (brush && !brush->hollow) {
        // Without a pen the shape is one pixel smaller at the right and bottom.
        const RECT inside = framed ? RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}
                                   : RECT{r.left, r.top, r.right - 1, r.bottom - 1};
        painter.fill(inside, PixelOf(brush->color));
    }
    if (framed) {
        const int w = std::max(1, pen->width);
        const uint32_t pixel = PixelOf(pen->color);
        for (int i = 0; i < w; ++i) FrameWith(painter, RECT{r.left + i, r.top + i, r.right - i, r.bottom - i}, pixel);
    }
    return TRUE;
}

BOOL WINAPI PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop) {
    Painter painter(dc);
    if (!painter.isContext()) return FALSE;
    const RECT r = Normalized(x, y, x + width, y + height);
    const auto brush = detail::ResolveBrush(painter.attributes().brush);
    switch (rop) {
    case PATCOPY:
        if (brush && !brush->hollow) painter.fill(r, PixelOf(brush->color));
        return TRUE;
    case PATINVERT:
        if (brush && !brush->hollow) painter.invert(r, PixelOf(brush->color));
        return TRUE;
    case DSTINVERT: painter.invert(r, 0x00FFFFFF); return TRUE;
    case BLACKNESS: painter.fill(r, 0x000000); return TRUE;
    case WHITENESS: painter.fill(r, 0xFFFFFF); return TRUE;
    default: return FALSE;  // raster operations with a source need a bitmap
    }
}

COLORREF WINAPI SetPixel(HDC dc, int x, int y, COLORREF color) {
    Painter painter(dc);
    uint32_t dummy;
    if (!painter.isContext() || !painter.read(x, y, &dummy)) return 0xFFFFFFFF;
    painter.plot(x, y, PixelOf(color & 0x00FFFFFF));
    return color & 0x00FFFFFF;
}

COLORREF WINAPI GetPixel(HDC dc, int x, int y) {
    Painter painter(dc);
    uint32_t pixel;
    if (!painter.isContext() || !painter.read(x, y, &pixel)) return 0xFFFFFFFF;
    return ColorOf(pixel);
}
