// Text: the system font's metrics, the test fonts, tab stops, and text on pixels.
#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "w16/testing.h"
#include "gdi/font.h"
#include "gdi/gdi_internal.h"

using namespace w16::gdi;

namespace {

constexpr uint32_t kGrey = 0xC0C0C0;
const char kColumnLabel[] = "Station Name\tNetwork Number\tStation Address ";
const INT16 kHeaderTabs[] = {208, 352};

struct Canvas {
    Surface surface;
    HDC dc = 0;
    Canvas(int w, int h, uint32_t paper = kGrey) {
        surface.resize(w, h);
        std::fill(surface.pixels.begin(), surface.pixels.end(), paper);
        dc = CreateDeviceContext(&surface, POINT{0, 0}, Region(RECT{0, 0, w, h}));
    }
    ~Canvas() { ReleaseDeviceContext(dc); }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    bool inkInColumn(int x, uint32_t ink = 0) const {
        for (int y = 0; y < surface.height; ++y)
            if (surface.at(x, y) == ink) return true;
        return false;
    }
    // The first column at or right of `from` holding a pixel of `ink`; -1 none.
    int firstInk(int from, uint32_t ink = 0) const {
        for (int x = std::max(0, from); x < surface.width; ++x)
            if (inkInColumn(x, ink)) return x;
        return -1;
    }
};

int Width(DWORD extent) { return LOWORD(extent); }

}  // namespace

TEST(GdiText, TestFontsHaveTheFixedMetricsTheTabTableNeeds) {
    struct Case {
        FontKind kind;
        int cell;
    } cases[] = {{FontKind::TestFixed8, 8}, {FontKind::TestFixed7, 7}};
    for (const Case& c : cases) {
        SelectSystemFont(c.kind);
        Canvas canvas(4, 4);
        TEXTMETRIC tm;
        ASSERT_TRUE(GetTextMetrics(canvas.dc, &tm));
        EXPECT_EQ(tm.tmMaxCharWidth, 16);
        EXPECT_EQ(tm.tmAveCharWidth, c.cell);
        EXPECT_EQ(tm.tmHeight, 16);
        EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
        EXPECT_EQ(GetDialogBaseUnits(), MAKELONG(c.cell, 16));
        EXPECT_EQ(Width(GetTextExtent(canvas.dc, "FRONTDESK", 9)), 9 * c.cell);
        EXPECT_EQ(TextWidth("AB C", 4), 4 * c.cell);
    }
}

TEST(GdiText, TheSystemFontIsTheWindowsBitmapFontWithItsOwnMetrics) {
    unsetenv("W16_FONT_FILE");
    SelectSystemFont(FontKind::System);
    Canvas canvas(4, 4);
    TEXTMETRIC tm;
    ASSERT_TRUE(GetTextMetrics(canvas.dc, &tm));
    // What the font file's header states, as GetTextMetrics gave it on VGA.
    EXPECT_EQ(tm.tmHeight, 16);
    EXPECT_EQ(tm.tmAscent, 13);
    EXPECT_EQ(tm.tmDescent, 3);
    EXPECT_EQ(tm.tmInternalLeading, 3);
    EXPECT_EQ(tm.tmExternalLeading, 0);
    EXPECT_EQ(tm.tmAveCharWidth, 7);
    EXPECT_EQ(tm.tmMaxCharWidth, 15);
    EXPECT_EQ(tm.tmWeight, 700);
    EXPECT_EQ(tm.tmFirstChar, 0x20);
    EXPECT_EQ(tm.tmLastChar, 0xFF);
    EXPECT_EQ(tm.tmDefaultChar, 0x80);
    // Dialog units count the mean width of the 52 letters, not the header's 7.
    const char* letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    EXPECT_EQ(Width(GetTextExtent(canvas.dc, letters, 52)), 429);
    EXPECT_EQ(GetDialogBaseUnits(), MAKELONG(8, 16));

    // The widest character is the one the header names, and ANSI characters
    // above 0x7F come from the font's own character set.
    int widest = 0;
    for (int c = 0x20; c <= 0xFF; ++c) {
        const char ch = static_cast<char>(c);
        widest = std::max(widest, Width(GetTextExtent(canvas.dc, &ch, 1)));
    }
    EXPECT_EQ(widest, tm.tmMaxCharWidth);
    struct Sample {
        const char* text;
        int pixels;
    } widths[] = {{"i", 4}, {"W", 14}, {"m", 12}, {" ", 4}, {"Cancel", 44}, {"\x89", 15}};
    for (const auto& w : widths)
        EXPECT_EQ(LOWORD(GetTextExtent(canvas.dc, w.text, static_cast<int>(std::strlen(w.text)))), w.pixels) << w.text;
    // A control character has no glyph of its own: it takes the default one.
    EXPECT_EQ(TextWidth("\x01", 1), TextWidth("\x80", 1));
}

TEST(GdiText, TheOutlineFallbackIsSizedLikeTheSystemFont) {
    setenv("W16_FONT_FILE", W16_FALLBACK_FONT, 1);
    SelectSystemFont(FontKind::System);
    Canvas canvas(4, 4);
    TEXTMETRIC tm;
    ASSERT_TRUE(GetTextMetrics(canvas.dc, &tm));
    // Looks like the Windows 3.1 system font: a 16-pixel cell, about 7 wide, bold.
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    EXPECT_GE(tm.tmHeight, 14);
    EXPECT_LE(tm.tmHeight, 18);
    EXPECT_GE(tm.tmAveCharWidth, 6);
    EXPECT_LE(tm.tmAveCharWidth, 8);
    EXPECT_EQ(tm.tmWeight, 700);

    int widest = 0;
    for (int c = 0x20; c <= 0x7E; ++c) {
        const char ch = static_cast<char>(c);
        widest = std::max(widest, Width(GetTextExtent(canvas.dc, &ch, 1)));
    }
    EXPECT_EQ(tm.tmMaxCharWidth, widest);
    const char* letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    const int sum = Width(GetTextExtent(canvas.dc, letters, 52));
    EXPECT_EQ(tm.tmAveCharWidth, static_cast<int>(std::lround(sum / 52.0)));
    EXPECT_EQ(GetDialogBaseUnits(), MAKELONG(tm.tmAveCharWidth, tm.tmHeight));

    // A proportional font: widths add up character by character.
    EXPECT_NE(Width(GetTextExtent(canvas.dc, "i", 1)), Width(GetTextExtent(canvas.dc, "W", 1)));
    EXPECT_EQ(Width(GetTextExtent(canvas.dc, "iW", 2)),
              Width(GetTextExtent(canvas.dc, "i", 1)) + Width(GetTextExtent(canvas.dc, "W", 1)));
    EXPECT_EQ(HIWORD(GetTextExtent(canvas.dc, "iW", 2)), tm.tmHeight);
}

// Text is measured before its glyphs are rendered: each character's advance
// must be the one its rendered glyph has, default characters included.
void ExpectEveryAdvanceAsRendered() {
    for (int c = 0; c < 256; ++c) {
        const auto ch = static_cast<unsigned char>(c);
        const int measured = detail::AdvanceOf(ch);
        EXPECT_EQ(measured, detail::GlyphOf(ch).advance) << "character " << c;
        EXPECT_GT(measured, 0) << "character " << c;
    }
}

TEST(GdiText, TheBitmapFontMeasuresEveryCharacterAsItIsDrawn) {
    unsetenv("W16_FONT_FILE");
    SelectSystemFont(FontKind::System);
    ExpectEveryAdvanceAsRendered();
}

TEST(GdiText, TheOutlineFallbackMeasuresEveryCharacterAsItIsDrawn) {
    setenv("W16_FONT_FILE", W16_FALLBACK_FONT, 1);
    SelectSystemFont(FontKind::System);
    ExpectEveryAdvanceAsRendered();
    unsetenv("W16_FONT_FILE");
}

TEST(GdiText, TheFontCanBeChosenForAProcess) {
    setenv("W16_FONT", "test7", 1);
    EXPECT_EQ(CurrentSystemFont(), FontKind::TestFixed7);
    EXPECT_EQ(LOWORD(GetDialogBaseUnits()), 7);
    unsetenv("W16_FONT");
}

TEST(GdiText, AnUnreadableFontFileFallsBackWithAMessage) {
    setenv("W16_FONT_FILE", "/nonexistent/font.ttf", 1);
    SelectSystemFont(FontKind::System);
    testing::internal::CaptureStderr();
    const TEXTMETRIC tm = SystemFontMetrics();
    const std::string message = testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find("/nonexistent/font.ttf"), std::string::npos) << message;
    EXPECT_GT(tm.tmHeight, 0);
    EXPECT_GT(TextWidth("abc", 3), 0) << "text is still measured";
    unsetenv("W16_FONT_FILE");
}

TEST(GdiText, TabbedExtentsByHand) {
    const INT16 two[] = {208, 352};
    const INT16 onStop[] = {64, 128};
    const INT16 single[] = {100};
    struct Case {
        FontKind font;
        const char* text;
        int tabCount;
        const INT16* stops;
        int width;
    } cases[] = {
        // The column header and a list line, against the header's stops.
        {FontKind::TestFixed8, kColumnLabel, 2, two, 352 + 16 * 8},
        {FontKind::TestFixed7, kColumnLabel, 2, two, 352 + 16 * 7},
        {FontKind::TestFixed8, "FRONTDESK\t00001A2B\t0000C04E129F", 2, two, 352 + 12 * 8},
        {FontKind::TestFixed8, "ABCDEFGHIJKLM\t00001A2B\t0000C04E129F", 2, two, 352 + 12 * 8},
        // Past the last stop: every 8 average widths (64 px) from the origin.
        {FontKind::TestFixed8, "A\tB\tC\tD", 2, two, 384 + 8},
        // No stops at all.
        {FontKind::TestFixed8, "A\tB", 0, nullptr, 64 + 8},
        {FontKind::TestFixed7, "A\tB", 0, nullptr, 56 + 7},
        // A position right on a stop goes on to the next one.
        {FontKind::TestFixed8, "AAAAAAAA\tB", 2, onStop, 128 + 8},
        // A single stop repeats.
        {FontKind::TestFixed8, "A\tB\tC", 1, single, 200 + 8},
        {FontKind::TestFixed8, "", 2, two, 0},
        {FontKind::TestFixed8, "\t", 2, two, 208},
    };
    for (const Case& c : cases) {
        SelectSystemFont(c.font);
        Canvas canvas(4, 4);
        const DWORD extent =
            GetTabbedTextExtent(canvas.dc, c.text, static_cast<int>(std::strlen(c.text)), c.tabCount, c.stops);
        EXPECT_EQ(Width(extent), c.width) << c.text;
        EXPECT_EQ(HIWORD(extent), 16) << c.text;
    }
}

TEST(GdiText, TabbedTextOutMeasuresStopsFromTheTabOrigin) {
    SelectSystemFont(FontKind::TestFixed8);
    Canvas canvas(100, 16, 0xFFFFFF);
    const INT16 stops[] = {40, 60};
    // Drawn at 10, stops counted from 0: "A" ends at 18, the tab goes to 40.
    const LONG extent = TabbedTextOut(canvas.dc, 10, 0, "A\tB", 3, 2, stops, 0);
    EXPECT_EQ(LOWORD(extent), 40 + 8 - 10);
    EXPECT_EQ(HIWORD(extent), 16);
    EXPECT_EQ(canvas.firstInk(0), 10);
    EXPECT_EQ(canvas.firstInk(18), 40);
}

TEST(GdiText, ColumnTitlesOfTheScrolledHeaderOnPixels) {
    // The header shifted 50 pixels left: x and tab origin -50, stops 208 and 352.
    for (FontKind font : {FontKind::TestFixed8, FontKind::TestFixed7}) {
        SelectSystemFont(font);
        Canvas canvas(480, 16);
        SetBkMode(canvas.dc, TRANSPARENT);
        TabbedTextOut(canvas.dc, -50, 0, kColumnLabel, 44, 2, kHeaderTabs, -50);
        const int cell = font == FontKind::TestFixed8 ? 8 : 7;
        const int firstTitleEnd = -50 + 12 * cell;
        EXPECT_GE(canvas.firstInk(0), 0);
        EXPECT_LT(canvas.firstInk(0), firstTitleEnd) << "the first title, cut off at the left";
        EXPECT_EQ(canvas.firstInk(firstTitleEnd), 158) << "second title";
        EXPECT_EQ(canvas.firstInk(158 + 14 * cell), 302) << "third title";
        EXPECT_EQ(canvas.surface.at(100, 5), kGrey) << "the background shows between the titles";
    }
}

TEST(GdiText, OpaqueFillsTheCellTransparentDoesNot) {
    SelectSystemFont(FontKind::TestFixed8);
    struct Case {
        int mode;
        uint32_t gap;  // a pixel between the letters' boxes, inside the cell
    } cases[] = {{OPAQUE, 0x0000FF}, {TRANSPARENT, kGrey}};
    for (const Case& c : cases) {
        Canvas canvas(40, 20);
        SetBkMode(canvas.dc, c.mode);
        SetBkColor(canvas.dc, RGB(0, 0, 255));
        SetTextColor(canvas.dc, RGB(255, 0, 0));
        EXPECT_TRUE(TextOut(canvas.dc, 2, 1, "AB C", 4));
        EXPECT_EQ(canvas.surface.at(2 + 7, 1 + 8), c.gap) << "mode " << c.mode;
        EXPECT_EQ(canvas.surface.at(2 + 8 * 2 + 3, 1 + 8), c.gap) << "the space, mode " << c.mode;
        EXPECT_EQ(canvas.surface.at(2 + 4 * 8, 1 + 8), kGrey) << "right of the text, mode " << c.mode;
        EXPECT_EQ(canvas.surface.at(5, 17), kGrey) << "below the cell, mode " << c.mode;
        EXPECT_EQ(canvas.firstInk(0, 0xFF0000), 2) << "text colour, mode " << c.mode;
    }
}

TEST(GdiText, SystemFontInkStaysInsideItsCell) {
    SelectSystemFont(FontKind::System);
    Canvas canvas(200, 40, 0xFFFFFF);
    const char* text = "Station Name gjpqy|";
    const int n = static_cast<int>(std::strlen(text));
    const DWORD extent = GetTextExtent(canvas.dc, text, n);
    SetBkMode(canvas.dc, TRANSPARENT);
    TextOut(canvas.dc, 10, 12, text, n);
    int ink = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 200; ++x) {
            if (canvas.surface.at(x, y) == 0xFFFFFF) continue;
            ++ink;
            EXPECT_EQ(canvas.surface.at(x, y), 0u) << "one-bit text, no grey edges";
            EXPECT_TRUE(x >= 10 && x < 10 + LOWORD(extent) && y >= 12 && y < 12 + HIWORD(extent))
                << "ink outside the cell at " << x << "," << y;
        }
    EXPECT_GT(ink, 100);

    // The bitmap glyph sits in its cell as drawn: the apex of "A" on the cell's
    // fourth row, its feet on the baseline row, nothing above.
    Canvas a(8, 16, 0xFFFFFF);
    SetBkMode(a.dc, TRANSPARENT);
    TextOut(a.dc, 0, 0, "A", 1);
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 3; ++y) EXPECT_EQ(a.surface.at(x, y), 0xFFFFFFu) << x << "," << y;
    EXPECT_EQ(a.surface.at(3, 3), 0u);
    EXPECT_EQ(a.surface.at(4, 3), 0u);
    EXPECT_EQ(a.surface.at(0, 12), 0u);
    EXPECT_EQ(a.surface.at(7, 12), 0u);
    EXPECT_EQ(a.surface.at(3, 12), 0xFFFFFFu);
}

TEST(GdiText, DrawTextPlacesAndMeasures) {
    SelectSystemFont(FontKind::TestFixed8);
    Canvas canvas(100, 40, 0xFFFFFF);
    SetBkMode(canvas.dc, TRANSPARENT);
    RECT r{0, 0, 100, 40};
    EXPECT_EQ(DrawText(canvas.dc, "ABCD", -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE), 16);
    EXPECT_EQ(canvas.firstInk(0), (100 - 32) / 2);
    int top = -1;
    for (int y = 0; y < 40 && top < 0; ++y)
        if (canvas.surface.at(34, y) == 0) top = y;
    EXPECT_EQ(top, (40 - 16) / 2 + 4) << "the box glyph starts 4 rows into its cell";

    // A mnemonic: the '&' is not shown, the letter after it is underlined.
    Canvas menu(60, 16, 0xFFFFFF);
    RECT m{0, 0, 60, 16};
    DrawText(menu.dc, "&File", -1, &m, DT_SINGLELINE);
    EXPECT_EQ(menu.surface.at(3, 14), 0u) << "underline under F";
    EXPECT_EQ(menu.surface.at(11, 14), 0xFFFFFFu) << "no underline under i";
    EXPECT_EQ(menu.firstInk(32), -1) << "four letters, not five";

    Canvas amp(60, 16, 0xFFFFFF);
    RECT a{0, 0, 60, 16};
    DrawText(amp.dc, "A&&B", -1, &a, DT_SINGLELINE);
    EXPECT_EQ(amp.firstInk(24), -1) << "a doubled '&' shows one '&'";
    for (int x = 0; x < 24; ++x) EXPECT_EQ(amp.surface.at(x, 14), 0xFFFFFFu) << "and underlines nothing, x " << x;
    RECT plain{0, 0, 60, 16};
    EXPECT_EQ(DrawText(amp.dc, "A&&B", -1, &plain, DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT), 16);
    EXPECT_EQ(plain.right, 4 * 8) << "without prefixes every '&' is a character";

    RECT calc{0, 0, 48, 0};
    EXPECT_EQ(DrawText(canvas.dc, "AAA BBB CC", -1, &calc, DT_WORDBREAK | DT_CALCRECT), 32)
        << "wraps onto two lines of at most six characters";
    EXPECT_EQ(calc.right, 48);
    EXPECT_EQ(calc.bottom, 32);
}
