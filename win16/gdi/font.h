// The glyphs of the system font currently selected.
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

const Glyph& GlyphOf(unsigned char c);
int AdvanceOf(unsigned char c);
// The current font's 256 advances, for loops that measure many characters:
// one look-up of the font, then plain indexing.
const std::array<int, 256>& Advances();

}  // namespace w16::gdi::detail
