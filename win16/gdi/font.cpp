// The system font: a FreeType face from a Debian font package, or one of the
// fixed-metrics test fonts; and the icon title font, which a device context
// draws with while it is selected. Advances are read once per font and kept, so
// measuring a line is a sum of table lookups; a glyph's picture is rendered
// when the character is first drawn (a start-up draws a few dozen of 256).
#include "gdi/font.h"
#include "gdi/handles.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_WINFONTS_H

#include <algorithm>
#include <array>
#include <bitset>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace w16::gdi {
namespace detail {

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

struct LoadedFont {
    TEXTMETRIC metrics{};
    std::array<int, 256> advances{};
    std::array<Glyph, 256> glyphs;
    std::bitset<256> rendered;
    std::unique_ptr<FreeTypeFace> face;  // renders the glyphs not yet rendered
    unsigned defaultCode = 0;
    int dialogBaseWidth = 0;
};

}  // namespace detail

namespace {

using detail::FreeTypeFace;
using detail::Glyph;
using detail::LoadedFont;

// An outline fallback is sized to look like the Windows 3.1 system font: a
// 16-pixel cell and characters about 7 pixels wide. The x size is narrower
// than the y size because DejaVu Sans Bold runs wider than the system font did.
constexpr int kPixelWidth = 10;
constexpr int kPixelHeight = 13;

int AverageWidthOf(const std::array<int, 256>& advances) {
    // The mean advance of the 52 letters, rounded: how the platform measured
    // the system font for dialog units (8 for the VGA System font, whose
    // header states an average width of 7).
    int sum = 0;
    for (const char* p = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"; *p; ++p)
        sum += advances[static_cast<unsigned char>(*p)];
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
    tm.tmPitchAndFamily = 0x21;  // FF_SWISS, with the "variable pitch" bit
    tm.tmCharSet = 0;            // ANSI_CHARSET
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
        g.advance = font->advances[c] = cellWidth;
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
    font->rendered.set();
    tm.tmAveCharWidth = AverageWidthOf(font->advances);
    font->dialogBaseWidth = tm.tmAveCharWidth;
    return font;
}

// W16_FONT_FILE names one font for the whole run; otherwise the System font
// the build found, then the outline font, in that order.
std::vector<std::string> FontFiles() {
    if (const char* file = std::getenv("W16_FONT_FILE"); file && *file) return {file};
    std::vector<std::string> files;
    for (const char* file : {W16_SYSTEM_FONT, W16_FALLBACK_FONT})
        if (*file) files.emplace_back(file);  // empty: not found at configure time
    return files;
}

// Loads the glyph a character is drawn with into the face's slot. Characters
// the font lacks come out as its default character (a Windows bitmap font
// names one) or else its missing-glyph box.
bool LoadGlyph(FT_Face face, unsigned code, unsigned defaultCode, FT_Int32 flags) {
    const auto load = [face, flags](unsigned c) {
        const FT_UInt index = c >= 0x20 ? FT_Get_Char_Index(face, c) : 0;
        return index != 0 && FT_Load_Glyph(face, index, flags) == 0;
    };
    return load(code) || load(defaultCode) || FT_Load_Glyph(face, 0, flags) == 0;
}

int SlotAdvance(FT_Face face) { return static_cast<int>((face->glyph->advance.x + 32) >> 6); }

// The advance alone: hinted as for drawing, so it is the rendered glyph's,
// but with no bitmap made.
int AdvanceOfGlyph(FT_Face face, unsigned code, unsigned defaultCode) {
    return LoadGlyph(face, code, defaultCode, FT_LOAD_TARGET_MONO | FT_LOAD_BITMAP_METRICS_ONLY) ? SlotAdvance(face)
                                                                                                 : 0;
}

Glyph RenderGlyph(FT_Face face, unsigned code, unsigned defaultCode) {
    Glyph g;
    if (!LoadGlyph(face, code, defaultCode, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO)) return g;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    g.advance = SlotAdvance(face);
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

// A Windows bitmap font states its own metrics; they are the ones GetTextMetrics
// gave for it, so they are taken as they stand.
void MetricsFromWindowsHeader(const FT_WinFNT_HeaderRec& h, TEXTMETRIC& tm) {
    FillCommonMetrics(tm);
    tm.tmHeight = h.pixel_height;
    tm.tmAscent = h.ascent;
    tm.tmDescent = h.pixel_height - h.ascent;
    tm.tmInternalLeading = h.internal_leading;
    tm.tmExternalLeading = h.external_leading;
    tm.tmAveCharWidth = h.avg_width;
    tm.tmMaxCharWidth = h.max_width;
    tm.tmWeight = h.weight;
    tm.tmFirstChar = h.first_char;
    tm.tmLastChar = h.last_char;
    // The header counts the default and break characters from the first one.
    tm.tmDefaultChar = static_cast<BYTE>(h.first_char + h.default_char);
    tm.tmBreakChar = static_cast<BYTE>(h.first_char + h.break_char);
    tm.tmPitchAndFamily = h.pitch_and_family;
    tm.tmCharSet = h.charset;
    tm.tmDigitizedAspectX = h.horizontal_resolution;
    tm.tmDigitizedAspectY = h.vertical_resolution;
}

void MetricsFromOutline(FT_Face face, const std::array<int, 256>& advances, TEXTMETRIC& tm) {
    FillCommonMetrics(tm);
    const FT_Fixed yScale = face->size->metrics.y_scale;
    const long ascender = FT_MulFix(face->ascender, yScale);  // 26.6
    const long descender = -FT_MulFix(face->descender, yScale);
    tm.tmAscent = static_cast<int>((ascender + 63) >> 6);
    tm.tmDescent = static_cast<int>((descender + 32) >> 6);
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    tm.tmInternalLeading = std::max(0, tm.tmHeight - kPixelHeight);
    tm.tmExternalLeading = 0;
    tm.tmMaxCharWidth = 0;
    for (unsigned c = 0x20; c <= 0x7E; ++c) tm.tmMaxCharWidth = std::max(tm.tmMaxCharWidth, advances[c]);
    tm.tmAveCharWidth = AverageWidthOf(advances);
    tm.tmWeight = (face->style_flags & FT_STYLE_FLAG_BOLD) ? 700 : 400;
}

// Opens the face of a Windows bitmap font file that holds the size of
// `points` (a .fon holds one face per size); false when it has none.
bool OpenPointSize(FreeTypeFace& ft, const std::string& file, int points) {
    for (FT_Long index = 0;; ++index) {
        FT_WinFNT_HeaderRec header{};
        if (FT_Get_WinFNT_Header(ft.face, &header) == 0 && header.nominal_point_size == points) return true;
        const FT_Long faces = ft.face->num_faces;
        FT_Done_Face(ft.face);
        ft.face = nullptr;
        if (index + 1 >= faces || FT_New_Face(ft.library, file.c_str(), index + 1, &ft.face) != 0) return false;
    }
}

// `points` > 0 asks for that size of a Windows bitmap font; 0 takes the
// file's first face (a bitmap font's, or an outline font at the fallback's size).
std::unique_ptr<LoadedFont> LoadFreeTypeFont(const std::string& file, std::string* error, int points = 0) {
    auto face = std::make_unique<FreeTypeFace>();
    FreeTypeFace& ft = *face;
    if (FT_Init_FreeType(&ft.library) != 0) {
        *error = "cannot start FreeType";
        return nullptr;
    }
    if (FT_New_Face(ft.library, file.c_str(), 0, &ft.face) != 0) {
        *error = "cannot read the font file " + file;
        return nullptr;
    }
    if (points > 0 && !OpenPointSize(ft, file, points)) {
        *error = "the font file " + file + " has no " + std::to_string(points) + "-point size";
        return nullptr;
    }
    FT_WinFNT_HeaderRec header{};
    const bool windowsBitmap = FT_Get_WinFNT_Header(ft.face, &header) == 0;
    if (windowsBitmap) {
        // Its one character map is its own character set (ANSI for the System
        // font), indexed by the byte the program passes, which FreeType only
        // uses when asked.
        if (FT_Select_Size(ft.face, 0) != 0 || ft.face->num_charmaps < 1 ||
            FT_Set_Charmap(ft.face, ft.face->charmaps[0]) != 0) {
            *error = "the font file " + file + " has no usable size";
            return nullptr;
        }
    } else if (!FT_IS_SCALABLE(ft.face) || FT_Set_Pixel_Sizes(ft.face, kPixelWidth, kPixelHeight) != 0) {
        *error = "the font file " + file + " cannot be scaled";
        return nullptr;
    }

    auto font = std::make_unique<LoadedFont>();
    font->defaultCode = windowsBitmap ? header.first_char + header.default_char : 0;
    for (unsigned c = 0; c < 256; ++c) font->advances[c] = AdvanceOfGlyph(ft.face, c, font->defaultCode);
    if (windowsBitmap)
        MetricsFromWindowsHeader(header, font->metrics);
    else
        MetricsFromOutline(ft.face, font->advances, font->metrics);
    font->dialogBaseWidth = AverageWidthOf(font->advances);
    font->face = std::move(face);
    return font;
}

std::unique_ptr<LoadedFont> LoadFirstReadableFont() {
    std::string errors;
    for (const std::string& file : FontFiles()) {
        std::string error;
        if (auto font = LoadFreeTypeFont(file, &error)) {
            if (!errors.empty()) std::fprintf(stderr, "win16: %s; using %s instead\n", errors.c_str(), file.c_str());
            return font;
        }
        errors += (errors.empty() ? "" : "; ") + error;
    }
    // Text stays measurable and visible, if not pretty.
    if (errors.empty()) errors = "no font file was found when the platform was built";
    std::fprintf(stderr, "win16: %s; drawing text with plain boxes instead\n", errors.c_str());
    return MakeBoxFont(7);
}

// Icon titles: MS Sans Serif at 8 points, as WIN.INI's [Desktop]
// IconTitleFaceName and IconTitleSize were by default. W16_ICON_FONT_FILE
// names another Windows bitmap font file with an 8-point size. Null when
// none can be read: the titles are drawn in the system font then.
constexpr int kIconTitlePoints = 8;

std::unique_ptr<LoadedFont> LoadIconTitleFont() {
    const char* named = std::getenv("W16_ICON_FONT_FILE");
    const std::string file = named && *named ? named : W16_ICON_TITLE_FONT;
    std::string error = "no icon title font was found when the platform was built";
    if (!file.empty())
        if (auto font = LoadFreeTypeFont(file, &error, kIconTitlePoints)) return font;
    std::fprintf(stderr, "win16: %s; icon titles are drawn in the system font\n", error.c_str());
    return nullptr;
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
    std::optional<std::unique_ptr<LoadedFont>> iconTitle;  // tried once; null: not readable
    LoadedFont* inUse = nullptr;                           // a device context's own font, while it draws

    FontKind current() {
        if (!kind) kind = KindFromEnvironment().value_or(FontKind::System);
        return *kind;
    }

    LoadedFont* iconTitleFont() {
        if (!iconTitle) iconTitle = LoadIconTitleFont();
        return iconTitle->get();
    }

    LoadedFont& font() {
        if (inUse) return *inUse;
        return systemFont();
    }

    LoadedFont& systemFont() {
        switch (current()) {
        case FontKind::TestFixed8:
            if (!fixed8) fixed8 = MakeBoxFont(8);
            return *fixed8;
        case FontKind::TestFixed7:
            if (!fixed7) fixed7 = MakeBoxFont(7);
            return *fixed7;
        case FontKind::System: break;
        }
        if (!system) system = LoadFirstReadableFont();
        return *system;
    }
};

FontState& Fonts() {
    static FontState fonts;
    return fonts;
}

}  // namespace

void SelectSystemFont(FontKind kind) { Fonts().kind = kind; }

void ResetFonts() { Fonts() = FontState{}; }

FontKind CurrentSystemFont() { return Fonts().current(); }

TEXTMETRIC SystemFontMetrics() { return Fonts().font().metrics; }

int DialogBaseWidth() { return Fonts().systemFont().dialogBaseWidth; }

int TextWidth(const char* text, int count) {
    if (!text) return 0;
    const auto& advances = Fonts().font().advances;
    int width = 0;
    for (int i = 0; i < count; ++i) width += advances[static_cast<unsigned char>(text[i])];
    return width;
}

namespace detail {

FontInUse::FontInUse(HDC dc) : previous_(Fonts().inUse) {
    const auto* context = Find<DeviceContext>(dc);
    const Font* font = context ? Find<Font>(context->attributes.font) : nullptr;
    Fonts().inUse = font && font->iconTitle ? Fonts().iconTitleFont() : nullptr;
}

FontInUse::~FontInUse() { Fonts().inUse = previous_; }

const Glyph& GlyphOf(unsigned char c) {
    LoadedFont& font = Fonts().font();
    if (!font.rendered[c]) {
        font.glyphs[c] = RenderGlyph(font.face->face, c, font.defaultCode);
        font.rendered.set(c);
    }
    return font.glyphs[c];
}

int AdvanceOf(unsigned char c) { return Fonts().font().advances[c]; }

const std::array<int, 256>& Advances() { return Fonts().font().advances; }

}  // namespace detail
}  // namespace w16::gdi
