// What the rest of the platform (USER, displays, automation) needs from GDI.
// Owned by GDI; others may rely on every declaration here.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gdi/zeroed_allocator.h"

namespace w16::gdi {

// 32-bit pixels, 0x00RRGGBB, row 0 at the top.
using Pixels = std::vector<uint32_t, ZeroedAllocator<uint32_t>>;

struct Surface {
    int width = 0;
    int height = 0;
    Pixels pixels;  // sized only by resize()

    void resize(int w, int h);  // keeps the overlapping pixels, fills new ones with 0
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// COLORREF (0x00BBGGRR) <-> surface pixel (0x00RRGGBB)
constexpr uint32_t PixelOf(COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }
constexpr COLORREF ColorOf(uint32_t pixel) {
    return ((pixel >> 16) & 0xFF) | (pixel & 0xFF00) | ((pixel & 0xFF) << 16);
}

// A set of pixels made of non-overlapping rectangles (surface or window
// coordinates, as the caller chooses). Update regions and clip regions.
class Region {
public:
    Region() = default;
    explicit Region(const RECT& r);
    bool empty() const { return rects_.empty(); }
    RECT bounds() const;  // empty RECT when empty
    const std::vector<RECT>& rects() const { return rects_; }
    void add(const RECT& r);  // union
    void subtract(const RECT& r);
    void intersect(const RECT& r);
    void intersect(const Region& other);
    void offset(int dx, int dy);
    bool contains(int x, int y) const;
    void clear() { rects_.clear(); }

private:
    std::vector<RECT> rects_;
};

// A device context drawing into `surface`: logical (0,0) is surface pixel
// `origin`, and nothing outside `clip` (surface coordinates) is touched.
// USER makes one for GetDC/BeginPaint/GetWindowDC; ReleaseDeviceContext
// frees it. The surface must outlive the context.
HDC CreateDeviceContext(Surface* surface, POINT origin, const Region& clip);
void ReleaseDeviceContext(HDC dc);
bool IsDeviceContext(HDC dc);
// Whether any drawing call was made on `dc`: a context taken only to measure
// text (a refresh's GetDC) leaves the picture as it was.
bool DrewOn(HDC dc);
// The screen size GetDeviceCaps(HORZRES/VERTRES) reports; display::Select
// sets it to the display's (VGA 640x480 until then).
void SetScreenSize(SIZE size);
// Moves `area` (surface coordinates) by dx,dy within the surface, clipped to `clip`.
// Every object gone but the stock ones, handles handed out from the first
// again, as a new process starts (tests, between one test and the next).
void ResetObjects();
void ScrollPixels(Surface& surface, const RECT& area, int dx, int dy, const Region& clip);

// The system font and the fixed-metrics test fonts.
enum class FontKind {
    System,      // FreeType, a font from a Debian package, sized like the Windows 3.1 system font
    TestFixed8,  // fixed metrics: every glyph 8 px wide, tmMaxCharWidth 16, dialog base width 8, height 16
    TestFixed7,  // fixed metrics: every glyph 7 px wide, tmMaxCharWidth 16, dialog base width 7, height 16
};
// Selects the font every device context and GetDialogBaseUnits use from now on
// (tests call this before the task starts). W16_FONT=test8|test7|system selects
// it for a whole process.
void SelectSystemFont(FontKind kind);
// The fonts forgotten, loaded again on first use, and the font W16_FONT names
// (the system font without it) selected, as a new process starts.
void ResetFonts();
FontKind CurrentSystemFont();
TEXTMETRIC SystemFontMetrics();
// The mean width of the 52 letters, which dialog units count in quarters.
int DialogBaseWidth();
int TextWidth(const char* text, int count);  // in pixels, system font, no tabs
// The font of icon titles (MS Sans Serif, 8 points), for USER's own drawing:
// selected into a device context, its text is drawn and measured in that font.
// Deleting it does nothing.
HFONT IconTitleFont();

// PNG of a surface; false when the file cannot be written.
bool WritePng(const Surface& surface, const std::string& path);

// Icons: an HICON for a decoded image (LoadIcon uses it); its size and pixels.
HICON CreateIconFromImage(int width, int height, const std::vector<uint32_t>& argb);
bool IconSize(HICON icon, int* width, int* height);
// The icon's pixels, 0xAARRGGBB row by row; null for no icon.
const std::vector<uint32_t>* IconPixels(HICON icon);

}  // namespace w16::gdi
