// The system menu and what it and the frame do, driven as a person would:
// its items and their greying per state, the program's own copy, opening it
// from its box and by Alt+Space, a double click on the box, moving and sizing
// from the keyboard and by the mouse with the outline, the caption buttons,
// icons, and a disabled owner that takes none of it.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "program.h"
#include "w16/testing.h"
#include "user/menu/menu_internal.h"
#include "user/user_internal.h"

namespace user = w16::user;

namespace {

HWND gMain = 0;
std::vector<WPARAM> gCommands;  // WM_SYSCOMMAND as the main window received it
bool gOwnHitTest = false;       // the client area answers as caption

LRESULT CALLBACK MainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_SYSCOMMAND: gCommands.push_back(wParam); break;
    case WM_NCHITTEST: {
        const LRESULT hit = DefWindowProc(hwnd, msg, wParam, lParam);
        return gOwnHitTest && hit == HTCLIENT ? HTCAPTION : hit;
    }
    case WM_DESTROY:
        if (hwnd == gMain) PostQuitMessage(0);
        return 0;
    default: break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

const txrtest::Program kFrameProgram{
    .className = "SysMenuMain",
    .proc = MainProc,
    .applicationIcon = true,
    .title = "Main",
    .place = {100, 50},
    .main = &gMain,
};

struct Item {
    std::string text;
    UINT id;
    bool grayed;
};

class SysMenu : public ::testing::Test {
protected:
    void SetUp() override {
        w16::testing::SelectSystemFont(w16::testing::TestFont::Fixed8);
        gCommands.clear();
        gOwnHitTest = false;
        task = std::make_unique<w16::testing::Task>(txrtest::ProgramMain<kFrameProgram>);
        task->Start();
        ASSERT_NE(gMain, 0);
    }
    RECT WindowRect(HWND h = 0) {
        RECT r{};
        task->Call([&] { GetWindowRect(h ? h : gMain, &r); });
        return r;
    }
    // The open popup's items, as the menu holds them now.
    std::vector<Item> OpenItems() {
        std::vector<Item> items;
        task->Call([&] {
            HMENU m = w16::menu::OpenPopup(0);
            for (int i = 0; m && i < GetMenuItemCount(m); ++i) {
                char text[64] = "";
                GetMenuString(m, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
                if (GetMenuState(m, static_cast<UINT>(i), MF_BYPOSITION) & MF_SEPARATOR) continue;
                items.push_back(Item{text, GetMenuItemID(m, i),
                                     (GetMenuState(m, static_cast<UINT>(i), MF_BYPOSITION) & MF_GRAYED) != 0});
            }
        });
        return items;
    }
    // Raw mouse at a point of the window (window coordinates), then until idle.
    void Mouse(UINT message, int x, int y, HWND h = 0) {
        const RECT r = WindowRect(h);
        task->Call([&] { user::InjectMouse(message, POINT{r.left + x, r.top + y}); });
    }
    bool Outline(RECT* r) {
        bool shown = false;
        task->Call([&] { shown = user::MoveSizeOutline(r, nullptr); });
        return shown;
    }
    std::unique_ptr<w16::testing::Task> task;
};

// ---- items and greying ----

struct GreyCase {
    const char* name;
    int show;                   // what is done to the window first
    std::vector<UINT> enabled;  // the rest are greyed
};

void PrintTo(const GreyCase& k, std::ostream* os) { *os << k.name; }

class Greying : public SysMenu, public ::testing::WithParamInterface<GreyCase> {};

TEST_P(Greying, TheItemsAreGreyedByTheWindowsState) {
    const GreyCase& k = GetParam();
    task->Call([&] { ShowWindow(gMain, k.show); });
    task->Key("ALT+SPACE");
    ASSERT_TRUE(w16::menu::IsTracking());
    const std::vector<Item> items = OpenItems();
    const std::vector<std::string> texts{
        "&Restore", "&Move", "&Size", "Mi&nimize", "Ma&ximize", "&Close\tAlt+F4", "S&witch To...\tCtrl+Esc"};
    ASSERT_EQ(items.size(), texts.size());
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].text, texts[i]);
        const bool enabled = std::find(k.enabled.begin(), k.enabled.end(), items[i].id) != k.enabled.end();
        EXPECT_EQ(items[i].grayed, !enabled) << texts[i];
    }
    task->Key("ESCAPE");
    EXPECT_FALSE(w16::menu::IsTracking());
    EXPECT_TRUE(gCommands.size() == 1 && (gCommands[0] & 0xFFF0) == SC_KEYMENU) << "Escape chose nothing";
}

INSTANTIATE_TEST_SUITE_P(
    States, Greying,
    // Switch To opens the Task List, which the headless display has.
    ::testing::Values(
        GreyCase{"normal", SW_SHOWNORMAL, {SC_MOVE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, SC_CLOSE, SC_TASKLIST}},
        GreyCase{"maximised", SW_SHOWMAXIMIZED, {SC_RESTORE, SC_MINIMIZE, SC_CLOSE, SC_TASKLIST}},
        GreyCase{"minimised", SW_SHOWMINIMIZED, {SC_RESTORE, SC_MOVE, SC_MAXIMIZE, SC_CLOSE, SC_TASKLIST}}),
    [](const ::testing::TestParamInfo<GreyCase>& info) { return std::string(info.param.name); });

TEST_F(SysMenu, ADialogHasMoveAndCloseOnly) {
    HWND dialog = 0;
    task->Call([&] {
        dialog =
            CreateWindowEx(WS_EX_DLGMODALFRAME, "SysMenuMain", "Dialog",
                           WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 50, 50, 200, 100, gMain, 0, 0, nullptr);
        SetActiveWindow(dialog);
    });
    task->Key("ALT+SPACE");
    const std::vector<Item> items = OpenItems();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].text, "&Move");
    EXPECT_FALSE(items[0].grayed);
    EXPECT_EQ(items[1].text, "&Close\tAlt+F4");
    // The keys move through it as through any menu: Move is selected first.
    for (const char* k : {"RIGHT", "LEFT", "DOWN"}) task->Key(k);
    ASSERT_TRUE(w16::menu::IsTracking());
    task->Key("RETURN");
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_TRUE(IsWindow(gMain));
}

TEST_F(SysMenu, TheProgramsOwnCopyShowsItsItemsUntilRevertedAndChoicesComeAsSysCommands) {
    HMENU copy = 0;
    task->Call([&] {
        copy = GetSystemMenu(gMain, FALSE);
        AppendMenu(copy, MF_STRING, 0x0100, "&Extra");
    });
    ASSERT_NE(copy, 0);
    task->Call([&] { EXPECT_EQ(GetSystemMenu(gMain, FALSE), copy) << "one copy per window"; });
    task->Key("ALT+SPACE");
    EXPECT_EQ(OpenItems().back().text, "&Extra");
    task->Key("E");
    ASSERT_FALSE(gCommands.empty());
    EXPECT_EQ(gCommands.back(), 0x0100u);
    task->Call([&] { EXPECT_EQ(GetSystemMenu(gMain, TRUE), 0); });
    task->Key("ALT+SPACE");
    EXPECT_EQ(OpenItems().back().text, "S&witch To...\tCtrl+Esc");
    task->Key("ESCAPE");
}

// ---- the box ----

TEST_F(SysMenu, AClickOnTheBoxOpensTheMenuBelowItAndADoubleClickCloses) {
    Mouse(WM_LBUTTONDOWN, 10, 10);
    Mouse(WM_LBUTTONUP, 10, 10);
    ASSERT_TRUE(w16::menu::IsTracking()) << "the release on the box leaves it open";
    RECT popup{};
    task->Call([&] { EXPECT_TRUE(w16::menu::ItemScreenRect(w16::menu::OpenPopup(0), 0, &popup)); });
    const RECT r = WindowRect();
    EXPECT_GE(popup.top, r.top + 4 + 18);
    EXPECT_LE(popup.left, r.left + 8);
    // A second press on the box closes the menu (slowly: not a double click).
    task->Wait(1);
    Mouse(WM_LBUTTONDOWN, 10, 10);
    Mouse(WM_LBUTTONUP, 10, 10);
    EXPECT_FALSE(w16::menu::IsTracking());
    EXPECT_TRUE(IsWindow(gMain));

    const POINT box{10 - 4, 10 - 23};  // client coordinates of the box
    task->DoubleClick(box.x, box.y);
    EXPECT_TRUE(task->Finished()) << "the double click closed the main window";
}

// ---- moving and sizing ----

TEST_F(SysMenu, KeyboardMoveFollowsTheArrowsAndEnterPlacesEscapeCancels) {
    task->Key("ALT+SPACE");
    task->Key("M");
    RECT outline;
    ASSERT_TRUE(Outline(&outline)) << "the outline shows the window's place";
    EXPECT_TRUE(EqualRect(&outline, &(const RECT&)RECT{100, 50, 400, 250}));
    task->Key("RIGHT");
    task->Key("RIGHT");
    task->Key("DOWN");
    ASSERT_TRUE(Outline(&outline));
    EXPECT_TRUE(EqualRect(&outline, &(const RECT&)RECT{116, 58, 416, 258}));
    RECT r = WindowRect();
    EXPECT_EQ(r.left, 100) << "the window stays until Enter";
    task->Key("RETURN");
    EXPECT_FALSE(Outline(nullptr));
    r = WindowRect();
    EXPECT_TRUE(EqualRect(&r, &(const RECT&)RECT{116, 58, 416, 258}));

    task->Key("ALT+SPACE");
    task->Key("M");
    task->Key("LEFT");
    task->Key("ESCAPE");
    r = WindowRect();
    EXPECT_TRUE(EqualRect(&r, &(const RECT&)RECT{116, 58, 416, 258}));
}

TEST_F(SysMenu, KeyboardSizePicksTheEdgeByTheFirstArrowAndStopsAtTheMinimumTrackSize) {
    task->Key("ALT+SPACE");
    task->Key("S");
    task->Key("RIGHT");  // the right edge, 8 pixels out
    task->Key("DOWN");   // and the bottom edge
    task->Key("RETURN");
    RECT r = WindowRect();
    EXPECT_TRUE(EqualRect(&r, &(const RECT&)RECT{100, 50, 408, 258}));

    task->Key("ALT+SPACE");
    task->Key("S");
    task->Key("LEFT");  // the left edge
    for (int i = 0; i < 40; ++i) task->Key("RIGHT");
    task->Key("RETURN");
    r = WindowRect();
    EXPECT_EQ(r.right, 408);
    EXPECT_EQ(r.right - r.left, GetSystemMetrics(SM_CXMINTRACK));
}

TEST_F(SysMenu, DraggingTheCaptionShowsTheOutlineAndPlacesTheWindowOnRelease) {
    Mouse(WM_LBUTTONDOWN, 100, 10);
    EXPECT_FALSE(Outline(nullptr)) << "no outline before the mouse moves";
    task->Call([&] { user::InjectMouse(WM_MOUSEMOVE, POINT{100 + 100 + 30, 50 + 10 + 20}); });
    RECT outline;
    ASSERT_TRUE(Outline(&outline));
    EXPECT_TRUE(EqualRect(&outline, &(const RECT&)RECT{130, 70, 430, 270}));
    task->Call([&] { user::InjectMouse(WM_LBUTTONUP, POINT{230, 80}); });
    RECT r = WindowRect();
    EXPECT_TRUE(EqualRect(&r, &(const RECT&)RECT{130, 70, 430, 270}));

    // The bottom-right corner sizes; the program's bounds hold.
    Mouse(WM_LBUTTONDOWN, 299, 199);
    task->Call([&] { user::InjectMouse(WM_MOUSEMOVE, POINT{430 - 1 + 50, 270 - 1 + 40}); });
    task->Call([&] { user::InjectMouse(WM_LBUTTONUP, POINT{430 - 1 + 50, 270 - 1 + 40}); });
    r = WindowRect();
    EXPECT_TRUE(EqualRect(&r, &(const RECT&)RECT{130, 70, 480, 310}));
}

TEST_F(SysMenu, AProgramThatCallsItsClientCaptionIsMovedFromThere) {
    gOwnHitTest = true;
    Mouse(WM_LBUTTONDOWN, 150, 100);
    task->Call([&] { user::InjectMouse(WM_MOUSEMOVE, POINT{100 + 150 - 20, 50 + 100}); });
    task->Call([&] { user::InjectMouse(WM_LBUTTONUP, POINT{100 + 150 - 20, 50 + 100}); });
    const RECT r = WindowRect();
    EXPECT_EQ(r.left, 80);
}

// ---- buttons and icons ----

TEST_F(SysMenu, TheCaptionButtonsMaximiseRestoreAndMinimiseAndADoubleClickOnTheIconRestores) {
    auto click = [&](int x, int y) {
        Mouse(WM_LBUTTONDOWN, x, y);
        Mouse(WM_LBUTTONUP, x, y);
    };
    click(300 - 4 - 9, 12);  // maximise
    EXPECT_TRUE(IsZoomed(gMain));
    click(648 - 4 - 9, 12);  // the same place is now the restore button
    EXPECT_FALSE(IsZoomed(gMain));
    task->DoubleClick(100 - 4, 10 - 23);  // on the caption
    EXPECT_TRUE(IsZoomed(gMain));
    task->Wait(1);
    task->DoubleClick(100 + 4, 10 - 23);
    EXPECT_FALSE(IsZoomed(gMain));
    // A press that leaves the button before the release does nothing.
    Mouse(WM_LBUTTONDOWN, 300 - 4 - 27, 12);
    Mouse(WM_LBUTTONUP, 100, 100);
    EXPECT_FALSE(IsIconic(gMain));
    click(300 - 4 - 27, 12);  // minimise
    ASSERT_TRUE(IsIconic(gMain));
    RECT icon = WindowRect();
    EXPECT_EQ(icon.bottom, GetSystemMetrics(SM_CYSCREEN));
    // Dragged, the icon moves; the window still restores to its own place.
    task->Call([&] {
        for (UINT m : {WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP})
            user::InjectMouse(
                m, m == WM_LBUTTONDOWN ? POINT{icon.left + 20, icon.top + 10} : POINT{icon.left + 220, icon.top - 90});
    });
    ASSERT_TRUE(IsIconic(gMain));
    EXPECT_FALSE(w16::menu::IsTracking()) << "a drag opens no menu";
    const RECT moved = WindowRect();
    EXPECT_EQ(moved.left, icon.left + 200);
    EXPECT_EQ(moved.top, icon.top - 100);
    icon = moved;
    task->Wait(1);
    // A click on the icon opens its system menu; the second press of a double click restores.
    task->Call([&] {
        const POINT p{icon.left + 20, icon.top + 10};
        for (UINT m : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}) user::InjectMouse(m, p);
    });
    EXPECT_FALSE(IsIconic(gMain));
    EXPECT_FALSE(w16::menu::IsTracking());
    const RECT back = WindowRect();
    EXPECT_TRUE(EqualRect(&back, &(const RECT&)RECT{100, 50, 400, 250}));
}

TEST_F(SysMenu, ADisabledOwnerTakesNoNonClientInput) {
    task->Call([&] { EnableWindow(gMain, FALSE); });
    Mouse(WM_LBUTTONDOWN, 100, 10);
    task->Call([&] { user::InjectMouse(WM_MOUSEMOVE, POINT{260, 90}); });
    task->Call([&] { user::InjectMouse(WM_LBUTTONUP, POINT{260, 90}); });
    RECT r = WindowRect();
    EXPECT_EQ(r.left, 100) << "its caption does not move it";
    Mouse(WM_LBUTTONDOWN, 10, 10);
    Mouse(WM_LBUTTONUP, 10, 10);
    EXPECT_FALSE(w16::menu::IsTracking()) << "its system menu does not open";
    task->Call([&] { SendMessage(gMain, WM_SYSCOMMAND, SC_MOVE, 0); });
    EXPECT_FALSE(Outline(nullptr));
}

}  // namespace
