// Painting: update regions, BeginPaint's PAINTSTRUCT and erase flag, DCs
// that never draw over children, ScrollWindow's pixels and strip, and the
// non-client parts win16 draws.
#include "w16/testing.h"
#include "messages.h"

#include "user/user_internal.h"

using namespace txrtest;
namespace user = w16::user;
using w16::testing::PixelOf;

namespace {

struct PaintRecord {
    RECT rcPaint;
    BOOL fErase;
};
std::vector<PaintRecord> g_paints;
bool g_eraseHandled = false;

LRESULT CALLBACK PaintingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_ERASEBKGND: Log().push_back(Entry{hwnd, msg, wParam, lParam}); return g_eraseHandled ? 1 : 0;
    case WM_PAINT: {
        Log().push_back(Entry{hwnd, msg, wParam, lParam});
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        g_paints.push_back(PaintRecord{ps.rcPaint, ps.fErase});
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        RECT all{0, 0, 1000, 1000};
        FillRect(ps.hdc, &all, red);  // clipped to the update region
        DeleteObject(red);
        EndPaint(hwnd, &ps);
        return 0;
    }
    }
    return RecordingProc(hwnd, msg, wParam, lParam);
}

constexpr uint32_t kRed = PixelOf(RGB(255, 0, 0));
constexpr uint32_t kWhite = PixelOf(RGB(255, 255, 255));

class PaintTest : public ::testing::Test {
protected:
    void SetUp() override {
        Register("Rec");
        Register("Painter", PaintingProc);
        // A captionless popup: its surface is its client area, (0,0) at the top left.
        main = CreateWindow("Rec", "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, 0, 0, 0, nullptr);
        Pump();
        Log().clear();
        surface = w16::testing::SurfaceOf(main);
        ASSERT_TRUE(surface);
        ASSERT_EQ(surface.width(), 200);
    }
    HWND main = 0;
    w16::testing::SurfaceView surface;
};

TEST_F(PaintTest, BeginPaintGivesTheUpdateBoundsAndTheEraseFlag) {
    HWND p = CreateWindow("Painter", nullptr, WS_CHILD | WS_VISIBLE, 10, 10, 100, 60, main, 1, 0, nullptr);
    Pump();
    g_paints.clear();
    Log().clear();
    HDC dc = GetDC(p);
    RECT all{0, 0, 100, 60};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ReleaseDC(p, dc);

    RECT a{5, 5, 15, 15}, b{30, 20, 40, 25};
    InvalidateRect(p, &a, FALSE);
    InvalidateRect(p, &b, FALSE);
    Pump();
    ASSERT_EQ(g_paints.size(), 1u) << "two invalid rectangles, one WM_PAINT";
    EXPECT_TRUE(EqualRect(&g_paints[0].rcPaint, &(const RECT&)RECT{5, 5, 40, 25}));
    EXPECT_FALSE(g_paints[0].fErase);
    EXPECT_EQ(Messages(p), (std::vector<UINT>{WM_PAINT}));
    // Only the update region was painted, not its bounds.
    EXPECT_EQ(surface.at(10 + 7, 10 + 7), kRed);
    EXPECT_EQ(surface.at(10 + 35, 10 + 22), kRed);
    EXPECT_NE(surface.at(10 + 20, 10 + 10), kRed);

    g_paints.clear();
    InvalidateRect(p, nullptr, TRUE);
    Pump();
    ASSERT_EQ(g_paints.size(), 1u);
    EXPECT_TRUE(g_paints[0].fErase) << "WM_ERASEBKGND returned 0: the program must erase";
    EXPECT_EQ(Messages(p), (std::vector<UINT>{WM_PAINT, WM_ERASEBKGND}));
    g_eraseHandled = true;
    g_paints.clear();
    InvalidateRect(p, nullptr, TRUE);
    Pump();
    ASSERT_EQ(g_paints.size(), 1u);
    EXPECT_FALSE(g_paints[0].fErase);
    g_eraseHandled = false;
}

TEST_F(PaintTest, ValidateRectAndUpdateWindow) {
    HWND p = CreateWindow("Painter", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 100, 60, main, 1, 0, nullptr);
    Pump();
    g_paints.clear();
    Log().clear();
    InvalidateRect(p, nullptr, FALSE);
    ValidateRect(p, nullptr);
    EXPECT_EQ(Pump(), 0);
    RECT r{0, 0, 50, 60};
    InvalidateRect(p, nullptr, FALSE);
    ValidateRect(p, &r);
    RECT update;
    EXPECT_TRUE(GetUpdateRect(p, &update, FALSE));
    EXPECT_TRUE(EqualRect(&update, &(const RECT&)RECT{50, 0, 100, 60}));
    UpdateWindow(p);  // paints at once, without the queue
    EXPECT_EQ(Messages(p), (std::vector<UINT>{WM_PAINT}));
    EXPECT_FALSE(GetUpdateRect(p, &update, FALSE));
    EXPECT_EQ(Pump(), 0);
}

TEST_F(PaintTest, AParentsDcDoesNotDrawOverItsChildren) {
    HWND child = CreateWindow("Rec", nullptr, WS_CHILD | WS_VISIBLE, 20, 20, 30, 30, main, 1, 0, nullptr);
    Pump();
    HDC dc = GetDC(main);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    RECT all{0, 0, 200, 100};
    FillRect(dc, &all, red);
    ReleaseDC(main, dc);
    EXPECT_EQ(surface.at(5, 5), kRed);
    EXPECT_EQ(surface.at(30, 30), kWhite) << "the child's pixels stay";
    // And a child's DC stays inside the child.
    dc = GetDC(child);
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    FillRect(dc, &all, blue);
    ReleaseDC(child, dc);
    EXPECT_EQ(surface.at(30, 30), PixelOf(RGB(0, 0, 255)));
    EXPECT_EQ(surface.at(55, 30), kRed);
    DeleteObject(red);
    DeleteObject(blue);
}

TEST_F(PaintTest, ChildWithBorderGetsABlackFrame) {
    CreateWindow("Rec", nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, 20, 20, 30, 30, main, 1, 0, nullptr);
    Pump();
    EXPECT_EQ(surface.at(20, 20), PixelOf(RGB(0, 0, 0)));
    EXPECT_EQ(surface.at(49, 35), PixelOf(RGB(0, 0, 0)));
    EXPECT_EQ(surface.at(21, 21), kWhite);
}

TEST_F(PaintTest, ScrollWindowMovesThePixelsAndInvalidatesTheUncoveredStrip) {
    HWND p = CreateWindow("Painter", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 100, 20, main, 1, 0, nullptr);
    Pump();
    // Ten-pixel columns of different colours.
    HDC dc = GetDC(p);
    for (int i = 0; i < 10; ++i) {
        HBRUSH b = CreateSolidBrush(RGB(i * 20, 0, 0));
        RECT column{i * 10, 0, i * 10 + 10, 20};
        FillRect(dc, &column, b);
        DeleteObject(b);
    }
    ReleaseDC(p, dc);
    struct Case {
        int dx;
        int fromColumn;  // which column's colour ends up at x = 45
        RECT strip;
    } cases[] = {
        {-10, 5, RECT{90, 0, 100, 20}},
        {25, 2, RECT{0, 0, 25, 20}},
    };
    for (const Case& k : cases) {
        // Repaint the columns for each case.
        dc = GetDC(p);
        for (int i = 0; i < 10; ++i) {
            HBRUSH b = CreateSolidBrush(RGB(i * 20, 0, 0));
            RECT column{i * 10, 0, i * 10 + 10, 20};
            FillRect(dc, &column, b);
            DeleteObject(b);
        }
        ReleaseDC(p, dc);
        ValidateRect(p, nullptr);
        ScrollWindow(p, k.dx, 0, nullptr, nullptr);
        EXPECT_EQ(surface.at(45, 10), PixelOf(RGB(k.fromColumn * 20, 0, 0))) << k.dx;
        RECT update;
        EXPECT_TRUE(GetUpdateRect(p, &update, FALSE));
        EXPECT_TRUE(EqualRect(&update, &k.strip)) << k.dx << ": " << update.left << ".." << update.right;
        g_paints.clear();
        Pump();
        ASSERT_EQ(g_paints.size(), 1u);
        EXPECT_TRUE(g_paints[0].fErase) << "the uncovered strip is to be erased";
        EXPECT_EQ(surface.at(k.strip.left + 1, 10), kRed) << "the strip was painted";
    }
}

TEST_F(PaintTest, AHiddenWindowGetsNoPaintUntilShown) {
    HWND p = CreateWindow("Painter", nullptr, WS_CHILD, 0, 0, 50, 50, main, 1, 0, nullptr);
    InvalidateRect(p, nullptr, TRUE);
    Log().clear();
    Pump();
    EXPECT_TRUE(Messages(p).empty());
    ShowWindow(p, SW_SHOW);
    Pump();
    EXPECT_EQ(Messages(p), (std::vector<UINT>{WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_SIZE,
                                              WM_MOVE, WM_PAINT, WM_NCPAINT, WM_ERASEBKGND}));
}

}  // namespace

namespace {

TEST_F(PaintTest, MoveWindowRepaintsOnlyWhenAsked) {
    HWND c = CreateWindow("Rec", nullptr, WS_CHILD | WS_VISIBLE, 10, 10, 40, 40, main, 1, 0, nullptr);
    Pump();
    RECT update;
    MoveWindow(c, 20, 10, 50, 40, FALSE);
    EXPECT_FALSE(GetUpdateRect(c, &update, FALSE));
    EXPECT_FALSE(GetUpdateRect(main, &update, FALSE));
    MoveWindow(c, 100, 10, 50, 40, TRUE);
    EXPECT_TRUE(GetUpdateRect(c, &update, FALSE));
    EXPECT_TRUE(EqualRect(&update, &(const RECT&)RECT{0, 0, 50, 40}));
    // The place it left is the parent's to repaint.
    EXPECT_TRUE(GetUpdateRect(main, &update, FALSE));
    EXPECT_TRUE(EqualRect(&update, &(const RECT&)RECT{20, 10, 70, 50}));
}

}  // namespace
