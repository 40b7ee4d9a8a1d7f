// What menus look like, on pixels: the bar in the menu colours, a greyed item
// in grey, the selected item inverted, the mnemonic underlined, and a popup's
// frame, check mark, separator and right-aligned accelerator text.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "program.h"
#include "w16/testing.h"
#include "user/menu/menu_internal.h"
#include "user/user_internal.h"

namespace {

HWND gMain = 0;

const txrtest::Program kPaintProgram{
    .className = "MenuPaint",
    .menu = "TESTMENU",  // test_menu_paint.rc
    .title = "Menu paint",
    .place = {20, 20, 400, 300},
    .main = &gMain,
};

using w16::testing::SurfaceView;

// A popup's shade: four pixels right of and below the menu, set off by four
// from its top-right and bottom-left corners.
constexpr int kShade = 4;

uint32_t Sys(int index) { return w16::testing::PixelOf(GetSysColor(index)); }

int Area(const RECT& r) { return (r.right - r.left) * (r.bottom - r.top); }

class MenuPaint : public ::testing::Test {
protected:
    void SetUp() override {
        task = std::make_unique<w16::testing::Task>(txrtest::ProgramMain<kPaintProgram>);
        task->Start();
        ASSERT_NE(gMain, 0);
        bar = GetMenu(gMain);
    }
    // A bar item in the coordinates of the window's surface, which holds the whole window.
    RECT BarItem(int position) {
        RECT r{};
        task->Call([&] {
            RECT window;
            GetWindowRect(gMain, &window);
            EXPECT_TRUE(w16::menu::ItemScreenRect(bar, position, &r));
            OffsetRect(&r, -window.left, -window.top);
        });
        return r;
    }
    // The menu bar in the same coordinates.
    RECT Bar() {
        RECT r{};
        task->Call([&] {
            RECT window;
            GetWindowRect(gMain, &window);
            r = w16::user::MenuBarRect(gMain);
            OffsetRect(&r, -window.left, -window.top);
        });
        return r;
    }
    SurfaceView Surface() { return w16::testing::SurfaceOf(gMain); }
    std::unique_ptr<w16::testing::Task> task;
    HMENU bar = 0;
};

TEST_F(MenuPaint, TheBarIsWhiteWithBlackTextAndALineBelow) {
    const SurfaceView s = Surface();
    RECT file = BarItem(0);
    EXPECT_GT(s.Count(file, Sys(COLOR_MENU)), Area(file) / 2);
    EXPECT_GT(s.Count(file, Sys(COLOR_MENUTEXT)), 10);
    const RECT b = Bar();
    const int lineY = b.bottom - 1;
    EXPECT_EQ(s.Count(RECT{b.left, lineY, b.right, lineY + 1}, Sys(COLOR_WINDOWFRAME)), b.right - b.left);

    // The mnemonic's underline, just below the baseline where "File" has no
    // pixels of its own, as wide as the F.
    TEXTMETRIC tm{};
    int widthOfF = 0;
    task->Call([&] {
        HDC dc = GetDC(gMain);
        GetTextMetrics(dc, &tm);
        widthOfF = LOWORD(GetTextExtent(dc, "F", 1));
        ReleaseDC(gMain, dc);
    });
    const int underlineY = file.top + 1 + tm.tmAscent + 1;
    const int underline = s.Count(RECT{file.left, underlineY, file.right, underlineY + 1}, Sys(COLOR_MENUTEXT));
    EXPECT_GE(underline, 4);
    EXPECT_LE(underline, widthOfF + 1);
}

TEST_F(MenuPaint, AGreyedBarItemIsDrawnInGreyAfterDrawMenuBar) {
    RECT view = BarItem(1);
    EXPECT_EQ(Surface().Count(view, Sys(COLOR_GRAYTEXT)), 0);
    task->Call([&] {
        EnableMenuItem(bar, 4006, MF_BYCOMMAND | MF_GRAYED);
        DrawMenuBar(gMain);
    });
    EXPECT_GT(Surface().Count(view, Sys(COLOR_GRAYTEXT)), 10);
    EXPECT_EQ(Surface().Count(view, Sys(COLOR_MENUTEXT)), 0);
}

// DrawMenuBar leaves a bar that already shows what it would draw; it must
// still draw one that was drawn over or whose item changed at the same size.
TEST_F(MenuPaint, DrawMenuBarRepairsABarDrawnOverAndShowsAnItemChangedInPlace) {
    const RECT b = Bar();
    auto picture = [&] {
        std::vector<uint32_t> pixels;
        const SurfaceView s = Surface();
        for (int y = b.top; y < b.bottom; ++y)
            for (int x = b.left; x < b.right; ++x) pixels.push_back(s.at(x, y));
        return pixels;
    };
    const std::vector<uint32_t> shown = picture();
    task->Call([&] {
        HDC dc = GetWindowDC(gMain);
        FillRect(dc, &b, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        ReleaseDC(gMain, dc);
        DrawMenuBar(gMain);
    });
    EXPECT_EQ(picture(), shown) << "the bar drawn over stayed black";

    // "View!" and "Vie&w!" are as wide; only the underline moves.
    task->Call([&] {
        ModifyMenu(bar, 4006, MF_BYCOMMAND | MF_STRING, 4006, "Vie&w!");
        DrawMenuBar(gMain);
    });
    EXPECT_NE(picture(), shown) << "the changed item was not drawn";
    task->Call([&] {
        ModifyMenu(bar, 4006, MF_BYCOMMAND | MF_STRING, 4006, "&View!");
        DrawMenuBar(gMain);
    });
    EXPECT_EQ(picture(), shown);
}

// The program sets an item's state and calls DrawMenuBar at every refresh,
// mostly to what it was: only a state that changed makes the bar stale.
TEST_F(MenuPaint, AnItemSetToTheStateItHasLeavesTheBarAsDrawn) {
    const RECT b = Bar();
    task->Call([&] {
        DrawMenuBar(gMain);
        ASSERT_TRUE(w16::menu::BarShows(bar, gMain, b));
        EXPECT_EQ(EnableMenuItem(bar, 4006, MF_BYCOMMAND | MF_ENABLED), MF_ENABLED);
        EXPECT_EQ(CheckMenuItem(bar, 4006, MF_BYCOMMAND | MF_UNCHECKED), MF_UNCHECKED);
        HiliteMenuItem(0, bar, 4006, MF_BYCOMMAND | MF_UNHILITE);
        EXPECT_TRUE(w16::menu::BarShows(bar, gMain, b)) << "an unchanged item made the bar stale";
        for (auto change : {+[](HMENU m) { EnableMenuItem(m, 4006, MF_BYCOMMAND | MF_GRAYED); },
                            +[](HMENU m) { CheckMenuItem(m, 4006, MF_BYCOMMAND | MF_CHECKED); },
                            +[](HMENU m) { HiliteMenuItem(0, m, 4006, MF_BYCOMMAND | MF_HILITE); },
                            +[](HMENU m) { ModifyMenu(m, 4006, MF_BYCOMMAND | MF_STRING, 4006, "Vie&w!"); }}) {
            change(bar);
            EXPECT_FALSE(w16::menu::BarShows(bar, gMain, b));
            DrawMenuBar(gMain);
            EXPECT_TRUE(w16::menu::BarShows(bar, gMain, b));
        }
    });
}

TEST_F(MenuPaint, TheOpenItemIsInvertedAndThePopupHasFrameCheckSeparatorAndAccelerator) {
    RECT configure = BarItem(3);
    task->Key("ALT+C");
    ASSERT_TRUE(w16::menu::IsTracking());
    EXPECT_GT(Surface().Count(configure, Sys(COLOR_HIGHLIGHT)), Area(configure) / 2);
    EXPECT_GT(Surface().Count(configure, Sys(COLOR_HIGHLIGHTTEXT)), 10);

    HMENU popup = w16::menu::OpenPopup(0);
    task->Call([&] {
        HWND window = GetTopWindow(0);
        char name[32] = "";
        GetClassName(window, name, sizeof name);
        ASSERT_EQ(std::string(name), w16::menu::detail::PopupClassName());
        const SurfaceView s = w16::testing::SurfaceOf(window);
        RECT origin;
        GetWindowRect(window, &origin);
        auto item = [&](int i) {
            RECT r{};
            EXPECT_TRUE(w16::menu::ItemScreenRect(popup, i, &r));
            OffsetRect(&r, -origin.left, -origin.top);
            return r;
        };
        // The frame round the menu, which is the window but for its shade.
        const uint32_t frame = Sys(COLOR_WINDOWFRAME);
        const int w = s.width() - kShade, h = s.height() - kShade;
        EXPECT_EQ(s.Count(RECT{0, 0, w, 1}, frame), w);
        EXPECT_EQ(s.Count(RECT{0, h - 1, w, h}, frame), w);
        EXPECT_EQ(s.Count(RECT{0, 0, 1, h}, frame), h);
        EXPECT_EQ(s.Count(RECT{w - 1, 0, w, h}, frame), h);

        // The first item is selected by the keyboard: greyed text on the highlight.
        RECT first = item(0);
        EXPECT_GT(s.Count(first, Sys(COLOR_HIGHLIGHT)), Area(first) / 2);
        EXPECT_GT(s.Count(first, Sys(COLOR_GRAYTEXT)), 10);

        // AutoUpdate is checked, AudibleIndicator is not: only the first has a mark
        // in the room left of the text.
        const int checkWidth = w16::menu::detail::LayoutPopup(*w16::menu::detail::Find(popup)).checkWidth;
        RECT checked = item(1), unchecked = item(2);
        checked.right = checked.left + checkWidth;
        unchecked.right = unchecked.left + checkWidth;
        EXPECT_GT(s.Count(checked, Sys(COLOR_MENUTEXT)), 6);
        EXPECT_EQ(s.Count(unchecked, Sys(COLOR_MENUTEXT)), 0);

        // Locked is disabled, not greyed: blocked, but drawn in the text colour.
        RECT locked = item(4);
        EXPECT_GT(s.Count(locked, Sys(COLOR_MENUTEXT)), 10);
        EXPECT_EQ(s.Count(locked, Sys(COLOR_GRAYTEXT)), 0);

        RECT separator = item(3);
        bool line = false;
        for (int y = separator.top; y < separator.bottom; ++y)
            line = line || s.Count(RECT{separator.left, y, separator.right, y + 1}, Sys(COLOR_MENUTEXT)) ==
                               separator.right - separator.left;
        EXPECT_TRUE(line);
    });
    task->Key("ESCAPE");
    task->Key("ESCAPE");
    EXPECT_EQ(Surface().Count(configure, Sys(COLOR_HIGHLIGHT)), 0);  // painted plain again

    // The accelerator text "F1" sits at the right, clear of the item's text.
    task->Key("ALT+H");
    HMENU help = w16::menu::OpenPopup(0);
    task->Call([&] {
        HWND window = GetTopWindow(0);
        const SurfaceView s = w16::testing::SurfaceOf(window);
        RECT origin, r{};
        GetWindowRect(window, &origin);
        ASSERT_TRUE(w16::menu::ItemScreenRect(help, 1, &r));  // About..., not selected
        OffsetRect(&r, -origin.left, -origin.top);
        int rightmostAbout = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (s.at(x, y) == Sys(COLOR_MENUTEXT)) rightmostAbout = std::max(rightmostAbout, x);
        EXPECT_GT(rightmostAbout, 0);
        // The selected first item carries the accelerator text at the right edge.
        ASSERT_TRUE(w16::menu::ItemScreenRect(help, 0, &r));
        OffsetRect(&r, -origin.left, -origin.top);
        const int checkWidth = w16::menu::detail::LayoutPopup(*w16::menu::detail::Find(help)).checkWidth;
        RECT accelerator{r.right - checkWidth - 3 * LOWORD(GetDialogBaseUnits()), r.top, r.right - checkWidth,
                         r.bottom};
        EXPECT_GT(s.Count(accelerator, Sys(COLOR_HIGHLIGHTTEXT)), 6);
        EXPECT_LT(rightmostAbout, accelerator.left);
    });
}

// On the screen the shade lets what is beneath show through every other
// pixel and is black between, in a checkerboard; the corners it is set off
// from show what is beneath unchanged.
TEST_F(MenuPaint, APopupCastsTheCheckeredShadeOfWindows31OverWhatLiesBeneath) {
    SurfaceView beneath, screen, after;
    task->Call([&] { beneath = w16::testing::Screen(); });
    task->Key("ALT+C");
    HMENU popup = w16::menu::OpenPopup(0);
    ASSERT_NE(popup, 0);
    RECT r{}, item{};
    int layoutWidth = 0, layoutHeight = 0;
    task->Call([&] {
        GetWindowRect(GetTopWindow(0), &r);
        const auto layout = w16::menu::detail::LayoutPopup(*w16::menu::detail::Find(popup));
        layoutWidth = layout.width;
        layoutHeight = layout.height;
        EXPECT_TRUE(w16::menu::ItemScreenRect(popup, 0, &item));
        screen = w16::testing::Screen();
    });
    EXPECT_EQ(r.right - r.left, layoutWidth + kShade);
    EXPECT_EQ(r.bottom - r.top, layoutHeight + kShade);
    const RECT menu{r.left, r.top, r.right - kShade, r.bottom - kShade};
    int black = 0, through = 0, wrong = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            const POINT p{x, y};
            if (PtInRect(&menu, p)) continue;
            const bool corner = (x >= menu.right && y < r.top + kShade) || (y >= menu.bottom && x < r.left + kShade);
            const bool dark = !corner && (x - r.left + y - r.top) % 2 == 0;
            const uint32_t want = dark ? 0x000000 : beneath.at(x, y);
            if (screen.at(x, y) != want) ++wrong;
            dark ? ++black : ++through;
        }
    EXPECT_EQ(wrong, 0);
    // Right strip 4 x (height - 4), bottom strip (width - 4) x 4, less their shared corner.
    const int strips = kShade * (r.bottom - r.top - kShade) + (r.right - r.left - kShade) * kShade - kShade * kShade;
    EXPECT_EQ(black, strips / 2);
    EXPECT_GT(through, strips / 2);  // the corners too
    // Beneath the shade lies the window's list, not the desktop only: what shows through is its.
    EXPECT_NE(beneath.at(menu.right + 1, menu.top + kShade + 1), Sys(COLOR_BACKGROUND));
    // The menu itself is the popup's own picture.
    EXPECT_EQ(screen.at(item.left + 1, item.top + 1), Sys(COLOR_HIGHLIGHT));
    task->Key("ESCAPE");
    task->Key("ESCAPE");
    task->Call([&] { after = w16::testing::Screen(); });
    int changed = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) changed += after.at(x, y) != beneath.at(x, y);
    EXPECT_EQ(changed, 0) << "the shade went with the menu";
}

}  // namespace
