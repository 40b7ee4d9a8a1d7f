// The glyphs of the font in use: the system font currently selected, or a
// device context's own font while it draws.
#pragma once

#include "gdi/gdi_internal.h"

#include <array>
#include <cstdint>
#include <vector>

namespace w16::gdi::detail {

// One character's picture: `ink` holds width*rows bytes, non-zero where the
// glyph is drawn; (left, top) place it relative to the pen position on the
// baseline (top counts upwards, as FreeType does).
struct Glyph {
    int advance = 0;
    int left = 0;
    int top = 0;
    int width = 0;
    int rows = 0;
    std::vector<uint8_t> ink;
};

struct LoadedFont;

// While it lives, text drawn and measured (SystemFontMetrics, TextWidth,
// the glyphs) is in the font selected into `dc`: the icon title font, or
// the system font for every other font handle.
class FontInUse {
public:
    explicit FontInUse(HDC dc);
    ~FontInUse();
    FontInUse(const FontInUse&) = delete;
    FontInUse& operator=(const FontInUse&) = delete;

private:
    LoadedFont* previous_;
};

const Glyph& GlyphOf(unsigned char c);
int AdvanceOf(unsigned char c);
// The current font's 256 advances, for loops that measure many characters:
// one look-up of the font, then plain indexing.
const std::array<int, 256>& Advances();

}  // namespace w16::gdi::detail
