// The system font: a FreeType face from a Debian font package, or one of the
// fixed-metrics test fonts. Glyphs and advances are made once per font and
// kept, so measuring a line is a sum of table lookups.
#include "gdi/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace w16::gdi {
namespace {

using detail::Glyph;

// Sized to look like the Windows 3.1 system font: a 16-pixel cell and
// characters about 7 pixels wide. The x size is narrower than the y size
// because DejaVu Sans Bold runs wider than the system font did.
constexpr int kPixelWidth = 10;
constexpr int kPixelHeight = 13;

struct LoadedFont {
    TEXTMETRIC metrics{};
    std::array<Glyph, 256> glyphs;
};

struct FreeTypeFace {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    FreeTypeFace() = default;
    FreeTypeFace(const FreeTypeFace&) = delete;
    FreeTypeFace& operator=(const FreeTypeFace&) = delete;
    ~FreeTypeFace() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

int AverageWidthOf(const std::array<Glyph, 256>& glyphs) {
    // As the platform computed it for the system font: the mean advance of
    // the 52 letters, rounded.
    int sum = 0;
    for (const char* p = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"; *p; ++p)
        sum += glyphs[static_cast<unsigned char>(*p)].advance;
    return (sum + 26) / 52;
}

void FillCommonMetrics(TEXTMETRIC& tm) {
    tm.tmItalic = 0;
    tm.tmUnderlined = 0;
    tm.tmStruckOut = 0;
    tm.tmFirstChar = 0x20;
    tm.tmLastChar = 0xFF;
    tm.tmDefaultChar = 0x80;
    tm.tmBreakChar = 0x20;
    tm.tmPitchAndFamily = 0x21;   // FF_SWISS, with the "variable pitch" bit
    tm.tmCharSet = 0;             // ANSI_CHARSET
    tm.tmOverhang = 0;
    tm.tmDigitizedAspectX = 96;
    tm.tmDigitizedAspectY = 96;
}

// The test fonts: every character one fixed-width cell, drawn as an open box
// (blank for the space), so tests can tell exactly where each one starts.
std::unique_ptr<LoadedFont> MakeBoxFont(int cellWidth) {
    auto font = std::make_unique<LoadedFont>();
    TEXTMETRIC& tm = font->metrics;
    tm.tmHeight = 16;
    tm.tmAscent = 13;
    tm.tmDescent = 3;
    tm.tmInternalLeading = 3;
    tm.tmExternalLeading = 0;
    tm.tmMaxCharWidth = 16;
    tm.tmWeight = 700;
    FillCommonMetrics(tm);

    const int boxWidth = cellWidth - 1;
    const int boxRows = 9;
    for (int c = 0; c < 256; ++c) {
        Glyph& g = font->glyphs[c];
        g.advance = cellWidth;
        if (c == ' ' || c == 0xA0) continue;
        g.left = 0;
        g.top = boxRows;
        g.width = boxWidth;
        g.rows = boxRows;
        g.ink.assign(static_cast<size_t>(boxWidth) * boxRows, 0);
        for (int y = 0; y < boxRows; ++y)
            for (int x = 0; x < boxWidth; ++x)
                if (y == 0 || y == boxRows - 1 || x == 0 || x == boxWidth - 1) g.ink[y * boxWidth + x] = 1;
    }
    tm.tmAveCharWidth = AverageWidthOf(font->glyphs);
    return font;
}

std::string FontFile() {
    if (const char* file = std::getenv("W16_FONT_FILE"); file && *file) return file;
    return W16_DEFAULT_FONT;
}

Glyph RenderGlyph(FT_Face face, unsigned code) {
    Glyph g;
    // Characters the font lacks come out as its missing-glyph box.
    if (code < 0x20 || FT_Load_Char(face, code, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) {
        if (FT_Load_Glyph(face, 0, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) return g;
    }
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.width = static_cast<int>(bm.width);
    g.rows = static_cast<int>(bm.rows);
    g.ink.assign(static_cast<size_t>(g.width) * g.rows, 0);
    for (int y = 0; y < g.rows; ++y) {
        const unsigned char* row = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
        for (int x = 0; x < g.width; ++x) {
            // One bit per pixel for the crisp look of the period; grey
            // bitmaps (a font without hinting) are thresholded.
            const bool on = bm.pixel_mode == FT_PIXEL_MODE_MONO ? (row[x >> 3] >> (7 - (x & 7))) & 1 : row[x] >= 128;
            g.ink[y * g.width + x] = on ? 1 : 0;
        }
    }
    return g;
}

std::unique_ptr<LoadedFont> LoadFreeTypeFont(std::string* error) {
    const std::string file = FontFile();
    FreeTypeFace ft;
    if (FT_Init_FreeType(&ft.library) != 0) {
        *error = "cannot start FreeType";
        return nullptr;
    }
    if (FT_New_Face(ft.library, file.c_str(), 0, &ft.face) != 0) {
        *error = "cannot read the font file " + file;
        return nullptr;
    }
    if (!FT_IS_SCALABLE(ft.face) || FT_Set_Pixel_Sizes(ft.face, kPixelWidth, kPixelHeight) != 0) {
        *error = "the font file " + file + " cannot be scaled";
        return nullptr;
    }

    auto font = std::make_unique<LoadedFont>();
    for (unsigned c = 0; c < 256; ++c) font->glyphs[c] = RenderGlyph(ft.face, c);

    const FT_Fixed yScale = ft.face->size->metrics.y_scale;
    const long ascender = FT_MulFix(ft.face->ascender, yScale);    // 26.6
    const long descender = -FT_MulFix(ft.face->descender, yScale);
    TEXTMETRIC& tm = font->metrics;
    tm.tmAscent = static_cast<int>((ascender + 63) >> 6);
    tm.tmDescent = static_cast<int>((descender + 32) >> 6);
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    tm.tmInternalLeading = std::max(0, tm.tmHeight - kPixelHeight);
    tm.tmExternalLeading = 0;
    tm.tmMaxCharWidth = 0;
    for (unsigned c = 0x20; c <= 0x7E; ++c) tm.tmMaxCharWidth = std::max(tm.tmMaxCharWidth, font->glyphs[c].advance);
    tm.tmAveCharWidth = AverageWidthOf(font->glyphs);
    tm.tmWeight = (ft.face->style_flags & FT_STYLE_FLAG_BOLD) ? 700 : 400;
    FillCommonMetrics(tm);
    return font;
}

std::optional<FontKind> KindFromEnvironment() {
    const char* value = std::getenv("W16_FONT");
    if (!value || !*value) return std::nullopt;
    if (std::strcmp(value, "system") == 0) return FontKind::System;
    if (std::strcmp(value, "test8") == 0) return FontKind::TestFixed8;
    if (std::strcmp(value, "test7") == 0) return FontKind::TestFixed7;
    std::fprintf(stderr, "win16: W16_FONT=%s is not one of system, test8, test7; using the system font\n", value);
    return FontKind::System;
}

struct FontState {
    std::optional<FontKind> kind;
    std::unique_ptr<LoadedFont> system;
    std::unique_ptr<LoadedFont> fixed8;
    std::unique_ptr<LoadedFont> fixed7;

    FontKind current() {
        if (!kind) kind = KindFromEnvironment().value_or(FontKind::System);
        return *kind;
    }

    const LoadedFont& font() {
        switch (current()) {
        case FontKind::TestFixed8:
            if (!fixed8) fixed8 = MakeBoxFont(8);
            return *fixed8;
        case FontKind::TestFixed7:
            if (!fixed7) fixed7 = MakeBoxFont(7);
            return *fixed7;
        case FontKind::System:
            break;
        }
        if (!system) {
            std::string error;
            system = LoadFreeTypeFont(&error);
            if (!system) {
                // Text stays measurable and visible, if not pretty.
                std::fprintf(stderr, "win16: %s; drawing text with plain boxes instead\n", error.c_str());
                system = MakeBoxFont(7);
            }
        }
        return *system;
    }
};

FontState& Fonts() {
    static FontState fonts;
    return fonts;
}

}  // namespace

void SelectSystemFont(FontKind kind) { Fonts().kind = kind; }

FontKind CurrentSystemFont() { return Fonts().current(); }

TEXTMETRIC SystemFontMetrics() { return Fonts().font().metrics; }

int TextWidth(const char* text, int count) {
    if (!text) return 0;
    const auto& glyphs = Fonts().font().glyphs;
    int width = 0;
    for (int i = 0; i < count; ++i) width += glyphs[static_cast<unsigned char>(text[i])].advance;
    return width;
}

namespace detail {

const Glyph& GlyphOf(unsigned char c) { return Fonts().font().glyphs[c]; }
int AdvanceOf(unsigned char c) { return Fonts().font().glyphs[c].advance; }

}  // namespace detail
}  // namespace w16::gdi
