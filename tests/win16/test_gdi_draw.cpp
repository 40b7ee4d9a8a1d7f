// Drawing into device contexts: clipping, brushes and pens, stock objects,
// inversion, lines, icons, scrolling pixels, saved attributes.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "w16/testing.h"
#include "gdi/gdi_internal.h"
#include "gdi/painter.h"

using namespace w16::gdi;

namespace {

constexpr uint32_t kPaper = 0x123456;

// A surface filled with one colour and a context on it.
struct Canvas {
    Surface surface;
    HDC dc = 0;

    Canvas(int w, int h, POINT origin, const Region& clip) {
        surface.resize(w, h);
        std::fill(surface.pixels.begin(), surface.pixels.end(), kPaper);
        dc = CreateDeviceContext(&surface, origin, clip);
    }
    Canvas(int w, int h) : Canvas(w, h, POINT{0, 0}, Region(RECT{0, 0, w, h})) {}
    ~Canvas() { ReleaseDeviceContext(dc); }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
};

}  // namespace

TEST(GdiDraw, EveryCallStaysInsideTheClip) {
    SelectSystemFont(FontKind::TestFixed8);
    // Surface pixels 4..15 square, minus a hole; logical (0,0) is pixel (3,2).
    Region clip(RECT{4, 4, 16, 16});
    clip.subtract(RECT{8, 8, 11, 11});
    const HICON icon = CreateIconFromImage(2, 2, std::vector<uint32_t>(4, 0xFF00FF00));

    struct Case {
        const char* name;
        std::function<void(HDC)> draw;
    } cases[] = {
        {"FillRect",
         [](HDC dc) {
             RECT r{-50, -50, 50, 50};
             FillRect(dc, &r, GetStockObject(BLACK_BRUSH));
         }},
        {"FrameRect",
         [](HDC dc) {
             RECT r{0, 0, 10, 10};
             FrameRect(dc, &r, GetStockObject(BLACK_BRUSH));
         }},
        {"InvertRect",
         [](HDC dc) {
             RECT r{-50, -50, 50, 50};
             InvertRect(dc, &r);
         }},
        {"Rectangle",
         [](HDC dc) {
             SelectObject(dc, GetStockObject(GRAY_BRUSH));
             Rectangle(dc, -3, -3, 30, 30);
         }},
        {"LineTo",
         [](HDC dc) {
             MoveTo(dc, -10, -10);
             LineTo(dc, 40, 40);
             MoveTo(dc, 40, 0);
             LineTo(dc, -5, 12);
         }},
        {"LineTo straight",
         [](HDC dc) {
             for (int i = -4; i < 20; i += 3) {
                 MoveTo(dc, -9, i);
                 LineTo(dc, 30, i);
                 MoveTo(dc, i, 30);
                 LineTo(dc, i, -9);
             }
         }},
        {"PatBlt", [](HDC dc) { PatBlt(dc, -20, -20, 60, 60, BLACKNESS); }},
        {"SetPixel",
         [](HDC dc) {
             for (int y = -5; y < 25; ++y)
                 for (int x = -5; x < 25; ++x) SetPixel(dc, x, y, 0);
         }},
        {"TextOut", [](HDC dc) { TextOut(dc, -6, 0, "XXXXXXXX", 8); }},
        {"DrawText",
         [](HDC dc) {
             RECT r{-20, 0, 40, 30};
             DrawText(dc, "XXXXXXXX", -1, &r, DT_CENTER);
         }},
        {"DrawIcon",
         [icon](HDC dc) {
             for (int y = -2; y < 20; y += 2)
                 for (int x = -2; x < 20; x += 2) DrawIcon(dc, x, y, icon);
         }},
    };
    for (const Case& c : cases) {
        Canvas canvas(20, 20, POINT{3, 2}, clip);
        c.draw(canvas.dc);
        int changedInside = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) {
                const bool changed = canvas.surface.at(x, y) != kPaper;
                if (clip.contains(x, y))
                    changedInside += changed;
                else
                    ASSERT_FALSE(changed) << c.name << " drew outside the clip at " << x << "," << y;
            }
        EXPECT_GT(changedInside, 0) << c.name << " drew nothing at all";
    }
}

TEST(GdiDraw, ANarrowedClipHoldsForPixelsDrawnBeforeIt) {
    Canvas canvas(10, 10);
    detail::Painter painter(canvas.dc);
    painter.plot(1, 1, 0);
    painter.limitTo(RECT{5, 5, 10, 10});
    painter.plot(2, 2, 0);
    painter.plot(6, 6, 0);
    EXPECT_EQ(canvas.surface.at(1, 1), 0u);
    EXPECT_EQ(canvas.surface.at(2, 2), kPaper) << "drawn outside the narrowed clip";
    EXPECT_EQ(canvas.surface.at(6, 6), 0u);
}

TEST(GdiDraw, StockAndSystemColourBrushes) {
    struct Case {
        HBRUSH brush;
        uint32_t pixel;
    } cases[] = {
        {GetStockObject(WHITE_BRUSH), 0xFFFFFF},
        {GetStockObject(LTGRAY_BRUSH), 0xC0C0C0},
        {GetStockObject(GRAY_BRUSH), 0x808080},
        {GetStockObject(DKGRAY_BRUSH), 0x404040},
        {GetStockObject(BLACK_BRUSH), 0x000000},
        {GetStockObject(NULL_BRUSH), kPaper},
        {static_cast<HBRUSH>(COLOR_HIGHLIGHT + 1), 0x000080},  // a class background value
        {CreateSolidBrush(RGB(0x11, 0x22, 0x33)), 0x112233},
    };
    for (const Case& c : cases) {
        Canvas canvas(4, 4);
        RECT r{1, 1, 3, 3};
        EXPECT_TRUE(FillRect(canvas.dc, &r, c.brush));
        EXPECT_EQ(canvas.surface.at(1, 1), c.pixel) << "brush " << c.brush;
        EXPECT_EQ(canvas.surface.at(2, 2), c.pixel) << "brush " << c.brush;
        EXPECT_EQ(canvas.surface.at(3, 3), kPaper) << "right and bottom edges are not filled";
    }
}

TEST(GdiDraw, DeletingObjects) {
    Canvas canvas(2, 2);
    RECT r{0, 0, 2, 2};
    const HBRUSH stock = GetStockObject(BLACK_BRUSH);
    EXPECT_TRUE(DeleteObject(stock));
    EXPECT_EQ(GetStockObject(BLACK_BRUSH), stock);
    EXPECT_TRUE(FillRect(canvas.dc, &r, stock)) << "a stock object survives DeleteObject";
    EXPECT_EQ(canvas.surface.at(0, 0), 0u);

    const HBRUSH mine = CreateSolidBrush(RGB(255, 0, 0));
    EXPECT_TRUE(DeleteObject(mine));
    EXPECT_FALSE(DeleteObject(mine));
    EXPECT_FALSE(FillRect(canvas.dc, &r, mine)) << "a deleted brush draws nothing";
    EXPECT_EQ(canvas.surface.at(0, 0), 0u);
    EXPECT_FALSE(DeleteObject(canvas.dc)) << "a device context is not a GDI object to delete";
    EXPECT_TRUE(IsDeviceContext(canvas.dc));
}

TEST(GdiDraw, ContextDefaultsAndSavedAttributes) {
    Canvas canvas(4, 4);
    EXPECT_EQ(GetBkMode(canvas.dc), OPAQUE);
    EXPECT_EQ(GetBkColor(canvas.dc), RGB(255, 255, 255));
    EXPECT_EQ(GetTextColor(canvas.dc), RGB(0, 0, 0));
    EXPECT_EQ(SelectObject(canvas.dc, GetStockObject(GRAY_BRUSH)), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(SelectObject(canvas.dc, GetStockObject(WHITE_PEN)), GetStockObject(BLACK_PEN));
    EXPECT_EQ(SelectObject(canvas.dc, GetStockObject(SYSTEM_FONT)), GetStockObject(SYSTEM_FONT));

    const int level = SaveDC(canvas.dc);
    EXPECT_EQ(level, 1);
    SetTextColor(canvas.dc, RGB(1, 2, 3));
    SetBkMode(canvas.dc, TRANSPARENT);
    SelectObject(canvas.dc, GetStockObject(BLACK_BRUSH));
    EXPECT_EQ(SaveDC(canvas.dc), 2);
    SetTextColor(canvas.dc, RGB(9, 9, 9));
    EXPECT_TRUE(RestoreDC(canvas.dc, level));
    EXPECT_EQ(GetTextColor(canvas.dc), RGB(0, 0, 0));
    EXPECT_EQ(GetBkMode(canvas.dc), OPAQUE);
    EXPECT_EQ(SelectObject(canvas.dc, GetStockObject(WHITE_BRUSH)), GetStockObject(GRAY_BRUSH));
    EXPECT_FALSE(RestoreDC(canvas.dc, -1)) << "nothing left to restore";
}

TEST(GdiDraw, AContextWithoutASurfaceDrawsNothingAndKeepsWorking) {
    const HDC dc = CreateDeviceContext(nullptr, POINT{0, 0}, Region(RECT{0, 0, 100, 100}));
    ASSERT_TRUE(IsDeviceContext(dc));
    RECT r{0, 0, 50, 50};
    FillRect(dc, &r, GetStockObject(BLACK_BRUSH));
    InvertRect(dc, &r);
    DrawFocusRect(dc, &r);
    TextOut(dc, 0, 0, "text", 4);
    MoveTo(dc, 0, 0);
    LineTo(dc, 30, 30);
    Rectangle(dc, 0, 0, 10, 10);
    EXPECT_EQ(GetPixel(dc, 1, 1), 0xFFFFFFFFu);
    TEXTMETRIC tm;
    EXPECT_TRUE(GetTextMetrics(dc, &tm)) << "measuring needs no surface";
    ReleaseDeviceContext(dc);
    EXPECT_FALSE(IsDeviceContext(dc));
    EXPECT_FALSE(TextOut(dc, 0, 0, "x", 1)) << "a released context is no longer one";
}

TEST(GdiDraw, InversionUndoesItself) {
    Canvas canvas(12, 12);
    canvas.surface.pixels[5 * 12 + 5] = 0xABCDEF;
    const Pixels before = canvas.surface.pixels;
    RECT r{1, 1, 11, 9};
    InvertRect(canvas.dc, &r);
    EXPECT_EQ(canvas.surface.at(5, 5), 0xABCDEFu ^ 0xFFFFFF);
    DrawFocusRect(canvas.dc, &r);
    EXPECT_NE(canvas.surface.at(1, 1), kPaper ^ 0xFFFFFF) << "the focus rectangle shows on the edge";
    EXPECT_EQ(canvas.surface.at(5, 5), 0xABCDEFu ^ 0xFFFFFF) << "and leaves the inside alone";
    DrawFocusRect(canvas.dc, &r);
    InvertRect(canvas.dc, &r);
    EXPECT_EQ(canvas.surface.pixels, before);
}

TEST(GdiDraw, LinesLeaveOutTheEndPointAndRectanglesUsePenAndBrush) {
    Canvas canvas(10, 10);
    EXPECT_EQ(MoveTo(canvas.dc, 1, 2), static_cast<DWORD>(MAKELONG(0, 0)));
    LineTo(canvas.dc, 6, 2);
    for (int x = 1; x < 6; ++x) EXPECT_EQ(canvas.surface.at(x, 2), 0u) << x;
    EXPECT_EQ(canvas.surface.at(6, 2), kPaper) << "the end point is not drawn";
    EXPECT_EQ(MoveTo(canvas.dc, 0, 0), static_cast<DWORD>(MAKELONG(6, 2))) << "LineTo moves the position";

    // Every direction: the start drawn, the end left out.
    struct Line {
        POINT from, to;
    } lines[] = {{{7, 1}, {2, 1}}, {{3, 1}, {3, 8}}, {{5, 8}, {5, 2}}, {{4, 4}, {4, 4}}};
    for (const Line& line : lines) {
        Canvas one(10, 10);
        MoveTo(one.dc, line.from.x, line.from.y);
        LineTo(one.dc, line.to.x, line.to.y);
        const int steps = std::max(std::abs(line.to.x - line.from.x), std::abs(line.to.y - line.from.y));
        const int dx = (line.to.x > line.from.x) - (line.to.x < line.from.x);
        const int dy = (line.to.y > line.from.y) - (line.to.y < line.from.y);
        int drawn = 0;
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) drawn += one.surface.at(x, y) == 0u;
        EXPECT_EQ(drawn, steps) << line.from.x << "," << line.from.y << " to " << line.to.x << "," << line.to.y;
        for (int i = 0; i < steps; ++i)
            EXPECT_EQ(one.surface.at(line.from.x + i * dx, line.from.y + i * dy), 0u) << "step " << i;
    }

    Canvas box(10, 10);
    SelectObject(box.dc, GetStockObject(LTGRAY_BRUSH));
    Rectangle(box.dc, 2, 2, 7, 6);
    EXPECT_EQ(box.surface.at(2, 2), 0u);
    EXPECT_EQ(box.surface.at(6, 5), 0u);
    EXPECT_EQ(box.surface.at(4, 3), 0xC0C0C0u);
    EXPECT_EQ(box.surface.at(7, 6), kPaper);

    Canvas hollow(10, 10);
    SelectObject(hollow.dc, GetStockObject(NULL_BRUSH));
    SelectObject(hollow.dc, CreatePen(PS_SOLID, 1, RGB(255, 0, 0)));
    Rectangle(hollow.dc, 2, 2, 7, 6);
    EXPECT_EQ(hollow.surface.at(2, 4), 0xFF0000u);
    EXPECT_EQ(hollow.surface.at(4, 3), kPaper) << "a null brush leaves the inside";
}

TEST(GdiDraw, IconsDrawWithTransparency) {
    const uint32_t red = 0xFFFF0000, none = 0x0000FF00, half = 0x800000FF;
    const HICON icon = CreateIconFromImage(3, 1, {red, none, half});
    int w = 0, h = 0;
    ASSERT_TRUE(IconSize(icon, &w, &h));
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 1);
    EXPECT_EQ(CreateIconFromImage(2, 2, {red}), 0) << "pixels that do not fill the size";

    Canvas canvas(5, 1);
    EXPECT_TRUE(DrawIcon(canvas.dc, 1, 0, icon));
    EXPECT_EQ(canvas.surface.at(1, 0), 0xFF0000u);
    EXPECT_EQ(canvas.surface.at(2, 0), kPaper) << "alpha 0 is transparent";
    const uint32_t mixed = canvas.surface.at(3, 0);
    EXPECT_GT(mixed & 0xFF, 0x56u) << "a half transparent pixel blends";
    EXPECT_LT(mixed & 0xFF, 0xFFu);
}

TEST(GdiDraw, ScrollPixelsMovesWithinTheAreaAndClip) {
    Surface s;
    s.resize(8, 3);
    for (int i = 0; i < 24; ++i) s.pixels[i] = static_cast<uint32_t>(i);
    const Pixels before = s.pixels;
    // Columns 1..6 of every row move two to the left; row 2 is clipped away.
    ScrollPixels(s, RECT{1, 0, 7, 3}, -2, 0, Region(RECT{0, 0, 8, 2}));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 8; ++x) {
            uint32_t expected = before[y * 8 + x];
            if (y < 2 && x >= 1 && x < 5) expected = before[y * 8 + x + 2];
            EXPECT_EQ(s.at(x, y), expected) << x << "," << y;
        }

    // Down by one, overlapping itself.
    Surface d;
    d.resize(2, 4);
    for (int i = 0; i < 8; ++i) d.pixels[i] = static_cast<uint32_t>(i);
    ScrollPixels(d, RECT{0, 0, 2, 4}, 0, 1, Region(RECT{0, 0, 2, 4}));
    EXPECT_EQ(d.pixels, (Pixels{0, 1, 0, 1, 2, 3, 4, 5})) << "the uncovered top row is left for the caller to repaint";
}

TEST(GdiDraw, SurfaceResizeKeepsTheOverlap) {
    Surface s;
    s.resize(3, 2);
    for (int i = 0; i < 6; ++i) s.pixels[i] = static_cast<uint32_t>(i + 1);
    s.resize(2, 3);
    EXPECT_EQ(s.pixels, (Pixels{1, 2, 4, 5, 0, 0}));
}

TEST(GdiDraw, WindowsDefaultColourScheme) {
    struct Case {
        int index;
        COLORREF color;
    } cases[] = {
        {COLOR_WINDOW, RGB(255, 255, 255)},  {COLOR_WINDOWTEXT, RGB(0, 0, 0)},
        {COLOR_MENU, RGB(255, 255, 255)},    {COLOR_MENUTEXT, RGB(0, 0, 0)},
        {COLOR_HIGHLIGHT, 0x800000},         {COLOR_HIGHLIGHTTEXT, RGB(255, 255, 255)},
        {COLOR_BTNFACE, RGB(192, 192, 192)}, {COLOR_BTNSHADOW, RGB(128, 128, 128)},
        {COLOR_BTNTEXT, RGB(0, 0, 0)},       {COLOR_BTNHIGHLIGHT, RGB(255, 255, 255)},
        {COLOR_ACTIVECAPTION, 0x800000},     {COLOR_GRAYTEXT, RGB(128, 128, 128)},
    };
    for (const Case& c : cases) EXPECT_EQ(GetSysColor(c.index), c.color) << "colour " << c.index;
}
