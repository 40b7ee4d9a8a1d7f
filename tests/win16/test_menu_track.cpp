// Menu tracking on the headless display: choosing by mouse, by keyboard and
// by mnemonic, greyed items that send nothing, timers that go on while a
// menu is open, and where popups appear.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "program.h"
#include "w16/testing.h"
#include "user/menu/menu_internal.h"
#include "user/user_internal.h"

namespace {

struct Logged {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const Logged&) const = default;
};

// State of the little program below; the test reads it between steps.
std::vector<Logged> gLog;
bool gLogSelect = false;  // WM_MENUSELECT and WM_SYSCOMMAND go into the log too
int gTicks = 0;
bool gDestroyOnTick = false;
HWND gMain = 0;

LRESULT CALLBACK MainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_COMMAND:
    case WM_INITMENU:
    case WM_INITMENUPOPUP: gLog.push_back({msg, wParam, lParam}); return 0;
    case WM_MENUSELECT:
    case WM_SYSCOMMAND:
        if (gLogSelect) gLog.push_back({msg, wParam, lParam});
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_TIMER:
        ++gTicks;
        if (gDestroyOnTick) DestroyWindow(hwnd);
        return 0;
    case WM_MENUCHAR:  // 'q' in a popup stands for its second item
        if (LOWORD(wParam) == 'q' && (LOWORD(lParam) & MF_POPUP)) return MAKELONG(1, 2);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_USER:  // a context menu of the Help popup's items at the screen point in lParam
        TrackPopupMenu(GetSubMenu(GetMenu(hwnd), 4), 0, LOWORD(lParam), HIWORD(lParam), 0, hwnd, nullptr);
        return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

// A test may place the window elsewhere before the task starts.
txrtest::Program gProgram{
    .className = "MenuTest",
    .proc = MainProc,
    .menu = "TESTMENU",  // test_menu_track.rc
    .arrowCursor = true,
    .title = "Menu test",
    .place = {20, 20, 400, 300},
    .main = &gMain,
    .created =
        [](HINSTANCE, HWND main) {
            SetTimer(main, 1, 1000, nullptr);
            return true;
        },
};

POINT Centre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// Runs on the task's thread: where an item is now.
RECT ItemRect(HMENU menu, int position) {
    RECT r{};
    EXPECT_TRUE(w16::menu::ItemScreenRect(menu, position, &r)) << "item " << position << " not on screen";
    return r;
}

std::vector<UINT> Commands() {
    std::vector<UINT> ids;
    for (const Logged& m : gLog)
        if (m.message == WM_COMMAND) ids.push_back(m.wParam);
    return ids;
}

// The top-level popup menu windows that exist now.
std::vector<HWND> PopupWindows() {
    std::vector<HWND> found;
    for (HWND hwnd = GetTopWindow(0); hwnd; hwnd = GetWindow(hwnd, GW_HWNDNEXT)) {
        char name[32] = "";
        GetClassName(hwnd, name, sizeof name);
        if (std::string(name) == w16::menu::detail::PopupClassName()) found.push_back(hwnd);
    }
    return found;
}

class MenuTrack : public ::testing::Test {
protected:
    void SetUp() override {
        gLog.clear();
        gLogSelect = false;
        gDestroyOnTick = false;
        task = std::make_unique<w16::testing::Task>(txrtest::ProgramMain<gProgram>);
        task->Start();
        ASSERT_NE(gMain, 0);
        bar = GetMenu(gMain);
        ASSERT_NE(bar, 0);
        gLog.clear();
    }
    void Click(HMENU menu, int position) {
        task->Call([&] {
            POINT p = Centre(ItemRect(menu, position));
            w16::user::InjectMouse(WM_LBUTTONDOWN, p);
            w16::user::InjectMouse(WM_LBUTTONUP, p);
        });
    }
    std::unique_ptr<w16::testing::Task> task;
    HMENU bar = 0;
};

TEST_F(MenuTrack, ClickOnBarOpensThePopupAndAClickOnAnItemChoosesIt) {
    Click(bar, 0);
    ASSERT_TRUE(w16::menu::IsTracking());
    HMENU file = w16::menu::OpenPopup(0);
    EXPECT_EQ(file, GetSubMenu(bar, 0));
    EXPECT_EQ(w16::menu::OpenPopup(1), 0);
    task->Call([&] { EXPECT_EQ(PopupWindows().size(), 1u); });
    EXPECT_TRUE(Commands().empty());

    Click(file, 1);
    EXPECT_FALSE(w16::menu::IsTracking());
    const std::vector<Logged> expected = {
        {WM_INITMENU, bar, 0},
        {WM_INITMENUPOPUP, file, MAKELONG(0, 0)},
        {WM_COMMAND, 4001, 0},
    };
    EXPECT_EQ(gLog, expected);
    task->Call([&] { EXPECT_TRUE(PopupWindows().empty()); });
}

TEST_F(MenuTrack, PressDragAndReleaseChooses) {
    task->Call([&] {
        POINT onFile = Centre(ItemRect(bar, 0));
        w16::user::InjectMouse(WM_LBUTTONDOWN, onFile);
    });
    HMENU file = w16::menu::OpenPopup(0);
    ASSERT_NE(file, 0);
    task->Call([&] {
        POINT onOpen = Centre(ItemRect(file, 0));
        w16::user::InjectMouse(WM_MOUSEMOVE, onOpen);
        w16::user::InjectMouse(WM_LBUTTONUP, onOpen);
    });
    EXPECT_FALSE(w16::menu::IsTracking());
    EXPECT_EQ(Commands(), std::vector<UINT>{4003});
}

// Opened by a click, the menu follows the pointer across the bar, past an
// item without a popup, and opens the popup of the item it reaches.
TEST_F(MenuTrack, AfterAClickThePointerLeadsAcrossTheBar) {
    Click(bar, 0);
    ASSERT_NE(w16::menu::OpenPopup(0), 0);
    task->Call([&] { w16::user::InjectMouse(WM_MOUSEMOVE, Centre(ItemRect(bar, 1))); });
    EXPECT_EQ(w16::menu::OpenPopup(0), 0) << "View! has no popup";
    task->Call([&] { w16::user::InjectMouse(WM_MOUSEMOVE, Centre(ItemRect(bar, 3))); });
    EXPECT_EQ(w16::menu::OpenPopup(0), GetSubMenu(bar, 3)) << "the pointer stopped leading at View!";
    task->Key("ESCAPE");
    task->Key("ESCAPE");
    EXPECT_FALSE(w16::menu::IsTracking());
    EXPECT_TRUE(Commands().empty());
}

TEST_F(MenuTrack, CommandsOnTheBarAreChosenByClick) {
    Click(bar, 1);
    Click(bar, 2);
    EXPECT_FALSE(w16::menu::IsTracking());
    EXPECT_EQ(Commands(), (std::vector<UINT>{4006, 4011}));
    for (const Logged& m : gLog) {
        if (m.message == WM_COMMAND) {
            EXPECT_EQ(m.lParam, 0);
        }
    }
}

TEST_F(MenuTrack, GreyedAndDisabledItemsSendNothing) {
    Click(bar, 3);
    HMENU configure = w16::menu::OpenPopup(0);
    ASSERT_NE(configure, 0);
    Click(configure, 0);  // greyed
    Click(configure, 3);  // separator
    Click(configure, 4);  // disabled
    EXPECT_TRUE(w16::menu::IsTracking());
    EXPECT_EQ(w16::menu::OpenPopup(0), configure);
    task->Key("ESCAPE");
    EXPECT_TRUE(w16::menu::IsTracking());  // back on the bar
    EXPECT_EQ(w16::menu::OpenPopup(0), 0);
    task->Key("ESCAPE");
    EXPECT_FALSE(w16::menu::IsTracking());

    // A greyed command on the bar itself, by mouse and by mnemonic.
    EnableMenuItem(bar, 4006, MF_BYCOMMAND | MF_GRAYED);
    Click(bar, 1);
    task->Key("ESCAPE");
    task->Key("ALT+V");
    task->Key("ESCAPE");
    EXPECT_FALSE(w16::menu::IsTracking());
    EXPECT_TRUE(Commands().empty());
}

TEST_F(MenuTrack, KeyboardSelectsTheBarMovesAndChooses) {
    task->Key("F10");
    ASSERT_TRUE(w16::menu::IsTracking());
    EXPECT_EQ(w16::menu::OpenPopup(0), 0);  // only the bar is selected
    task->Key("RIGHT");
    task->Key("RIGHT");
    task->Key("RIGHT");
    task->Key("DOWN");  // opens Configure on its first item
    EXPECT_EQ(w16::menu::OpenPopup(0), GetSubMenu(bar, 3));
    task->Key("DOWN");
    task->Key("RETURN");
    EXPECT_FALSE(w16::menu::IsTracking());
    EXPECT_EQ(Commands(), std::vector<UINT>{4008});

    // Up and Down skip the separator and wrap; Enter on a disabled item does nothing.
    gLog.clear();
    task->Key("F10");
    task->Key("LEFT");  // the system menu, before File
    task->Key("LEFT");  // wraps to Help
    task->Key("LEFT");  // Configure
    task->Key("DOWN");  // opens it: UpdateInterval...
    task->Key("UP");    // wraps to Locked, past the separator
    task->Key("RETURN");
    EXPECT_TRUE(w16::menu::IsTracking());
    task->Key("UP");  // AudibleIndicator
    task->Key("RETURN");
    EXPECT_EQ(Commands(), std::vector<UINT>{4012});

    // Left and Right with a popup open move to the neighbour's popup.
    gLog.clear();
    task->Key("F10");
    task->Key("DOWN");   // File
    task->Key("RIGHT");  // View! is a command: the bar item is selected, nothing opens
    EXPECT_EQ(w16::menu::OpenPopup(0), 0);
    task->Key("LEFT");
    task->Key("DOWN");
    task->Key("LEFT");  // the system menu, open
    task->Key("LEFT");  // wraps to Help, open
    EXPECT_EQ(w16::menu::OpenPopup(0), GetSubMenu(bar, 4));
    task->Key("RETURN");
    EXPECT_EQ(Commands(), std::vector<UINT>{4002});
}

// The system menu takes part in the round of the bar: Alt+Space opens it on
// its first item (greyed Restore: selected, not chosen), Right drops File open,
// Left from File and Right from Help come back to it.
TEST_F(MenuTrack, TheSystemMenuIsTheFirstItemOfTheBarsRound) {
    HMENU system = 0, file = GetSubMenu(bar, 0), help = GetSubMenu(bar, 4);
    task->Call([&] { system = GetSystemMenu(gMain, FALSE); });
    ASSERT_NE(system, 0);
    gLogSelect = true;
    task->Key("ALT+SPACE");
    ASSERT_TRUE(w16::menu::IsTracking());
    EXPECT_EQ(w16::menu::TrackedBarItem(), w16::menu::kSystemBox);
    EXPECT_EQ(w16::menu::OpenPopup(0), system);
    EXPECT_EQ(w16::menu::SelectedInPopup(0), 0);
    task->Key("RETURN");  // Restore is greyed: nothing
    EXPECT_TRUE(w16::menu::IsTracking());
    task->Key("RIGHT");
    EXPECT_EQ(w16::menu::TrackedBarItem(), 0);
    EXPECT_EQ(w16::menu::OpenPopup(0), file);
    EXPECT_EQ(w16::menu::SelectedInPopup(0), 0);
    task->Key("RETURN");
    EXPECT_FALSE(w16::menu::IsTracking());
    const UINT sys = MF_SYSMENU | MF_HILITE;
    const std::vector<Logged> expected = {
        {WM_SYSCOMMAND, SC_KEYMENU, ' '},
        {WM_INITMENU, system, 0},
        {WM_MENUSELECT, system, MAKELONG(MF_POPUP | sys, system)},
        {WM_INITMENUPOPUP, system, MAKELONG(0, 1)},
        {WM_MENUSELECT, SC_RESTORE, MAKELONG(MF_GRAYED | sys, system)},
        {WM_MENUSELECT, file, MAKELONG(MF_POPUP | MF_HILITE, bar)},
        {WM_INITMENUPOPUP, file, MAKELONG(0, 0)},
        {WM_MENUSELECT, 4003, MAKELONG(MF_HILITE, file)},
        {WM_MENUSELECT, 0, MAKELONG(0xFFFF, 0)},
        {WM_COMMAND, 4003, 0},
    };
    EXPECT_EQ(gLog, expected);

    // The selected box is drawn inverted, and drawn again as it was when left.
    auto boxPixels = [&] {
        std::vector<uint32_t> pixels;
        task->Call([&] {
            const w16::testing::SurfaceView surface = w16::testing::SurfaceOf(gMain);
            for (int y = 6; y < 20; y += 3)
                for (int x = 6; x < 20; x += 3) pixels.push_back(surface.at(x, y));
        });
        return pixels;
    };
    const std::vector<uint32_t> plain = boxPixels();
    task->Key("F10");
    task->Key("LEFT");
    const std::vector<uint32_t> selected = boxPixels();
    ASSERT_EQ(selected.size(), plain.size());
    for (size_t i = 0; i < plain.size(); ++i) EXPECT_EQ(selected[i] & 0xFFFFFF, ~plain[i] & 0xFFFFFF) << i;
    task->Key("ESCAPE");
    EXPECT_EQ(boxPixels(), plain);

    struct Case {
        std::vector<std::string> keys;
        int barItem;  // selected on the bar afterwards
        HMENU open;   // the popup open then, or 0
    } cases[] = {
        {{"F10", "LEFT"}, w16::menu::kSystemBox, 0},  // selected, not open: its box shows it
        {{"F10", "LEFT", "LEFT"}, 4, 0},
        {{"F10", "LEFT", "RIGHT"}, 0, 0},
        {{"F10", "DOWN", "LEFT"}, w16::menu::kSystemBox, system},
        {{"F10", "DOWN", "LEFT", "LEFT"}, 4, help},
        {{"ALT+H", "RIGHT"}, w16::menu::kSystemBox, system},  // an item without a sub-menu: on to the next
        {{"ALT+SPACE", "LEFT"}, 4, help},
        {{"ALT+SPACE", "ESCAPE"}, w16::menu::kSystemBox, 0},  // back to the bar, the box selected
        {{"ALT+SPACE", "ESCAPE", "RIGHT"}, 0, 0},
        {{"ALT+F", "UP", "RIGHT", "RIGHT"}, 1, 0},  // Recent's own item first, then on to View!
    };
    for (const Case& c : cases) {
        for (const std::string& key : c.keys) task->Key(key);
        EXPECT_EQ(w16::menu::TrackedBarItem(), c.barItem) << c.keys.front() << " ... " << c.keys.back();
        EXPECT_EQ(w16::menu::OpenPopup(0), c.open) << c.keys.front() << " ... " << c.keys.back();
        task->Call([&] { EXPECT_EQ(w16::user::detail::SystemBoxSelected(gMain), c.barItem == w16::menu::kSystemBox); });
        while (w16::menu::IsTracking()) task->Key("ESCAPE");
    }
    gLog.clear();
    task->Key("ALT+SPACE");
    task->Key("N");  // Minimize, from the system menu reached by the keys: a WM_SYSCOMMAND
    ASSERT_FALSE(gLog.empty());
    EXPECT_EQ(gLog.back(), (Logged{WM_SYSCOMMAND, SC_MINIMIZE, 0}));
}

TEST_F(MenuTrack, EscapeBacksOutOneLevelAndAltLeaves) {
    task->Key("F10");
    task->Key("DOWN");
    ASSERT_NE(w16::menu::OpenPopup(0), 0);
    task->Key("ESCAPE");
    EXPECT_TRUE(w16::menu::IsTracking());
    EXPECT_EQ(w16::menu::OpenPopup(0), 0);
    task->Key("ESCAPE");
    EXPECT_FALSE(w16::menu::IsTracking());

    task->Key("F10");
    task->Key("F10");  // pressed and released again: leaves the menu
    EXPECT_FALSE(w16::menu::IsTracking());
    EXPECT_TRUE(Commands().empty());
}

// As when another application activates: WM_CANCELMODE to the window whose
// menu is open ends the tracking, its popups gone and nothing chosen.
TEST_F(MenuTrack, CancelModeEndsTrackingWithoutAChoice) {
    task->Key("F10");
    task->Key("DOWN");
    ASSERT_NE(w16::menu::OpenPopup(0), 0);
    task->Call([&] { SendMessage(gMain, WM_CANCELMODE, 0, 0); });
    EXPECT_FALSE(w16::menu::IsTracking());
    task->Call([&] {
        EXPECT_TRUE(PopupWindows().empty());
        EXPECT_EQ(GetCapture(), 0);
    });
    EXPECT_TRUE(Commands().empty());
    // The menu works as before afterwards.
    task->Key("ALT+F");
    task->Key("X");
    EXPECT_EQ(Commands(), std::vector<UINT>{4001});
}

TEST_F(MenuTrack, MnemonicsOpenPopupsAndChooseCommands) {
    struct Case {
        std::vector<std::string> keys;
        std::vector<UINT> commands;
    } cases[] = {
        {{"ALT+F", "X"}, {4001}}, {{"ALT+V"}, {4006}},          // a command on the bar: at once
        {{"ALT+C", "I"}, {4012}},                               // a mnemonic inside the text
        {{"ALT+H", "T"}, {4002}}, {{"F10", "H", "A"}, {4005}},  // bar selected by F10, then letters without Alt
        {{"ALT+C", "U"}, {}},                                   // greyed: nothing, still open
        {{"ALT+U"}, {}},                                        // UpdateNow! has no mnemonic: no menu at all
    };
    for (const Case& c : cases) {
        gLog.clear();
        for (const std::string& key : c.keys) task->Key(key);
        EXPECT_EQ(Commands(), c.commands) << c.keys.front() << " " << c.keys.back();
        while (w16::menu::IsTracking()) task->Key("ESCAPE");
    }
}

TEST_F(MenuTrack, NestedPopupsOpenToTheSideAndCloseOneLevelAtATime) {
    HMENU file = GetSubMenu(bar, 0);
    HMENU recent = GetSubMenu(file, 2);
    task->Key("ALT+F");
    task->Key("UP");     // wraps to Recent
    task->Key("RIGHT");  // opens it on its first item
    EXPECT_EQ(w16::menu::OpenPopup(0), file);
    EXPECT_EQ(w16::menu::OpenPopup(1), recent);
    task->Call([&] {
        RECT parent = ItemRect(file, 2), first = ItemRect(recent, 0);
        EXPECT_GE(first.left, parent.right);  // beside its item, not over it
        EXPECT_EQ(first.top, parent.top + 1);
    });
    task->Key("LEFT");
    EXPECT_EQ(w16::menu::OpenPopup(1), 0);
    EXPECT_EQ(w16::menu::OpenPopup(0), file);
    task->Key("RIGHT");
    task->Key("ESCAPE");
    EXPECT_EQ(w16::menu::OpenPopup(1), 0);
    EXPECT_EQ(w16::menu::OpenPopup(0), file);
    task->Key("RETURN");  // on Recent again: opens it
    task->Key("DOWN");
    task->Key("RETURN");
    EXPECT_FALSE(w16::menu::IsTracking());
    EXPECT_EQ(Commands(), std::vector<UINT>{4031});
    // WM_INITMENUPOPUP names the popup and its place in its parent.
    std::vector<LPARAM> positions;
    for (const Logged& m : gLog) {
        if (m.message == WM_INITMENUPOPUP && m.wParam == recent) positions.push_back(m.lParam);
    }
    EXPECT_FALSE(positions.empty());
    for (LPARAM p : positions) EXPECT_EQ(p, MAKELONG(2, 0));

    // By mouse: clicking the popup item opens it, a click inside chooses.
    gLog.clear();
    Click(bar, 0);
    Click(file, 2);
    EXPECT_EQ(w16::menu::OpenPopup(1), recent);
    Click(recent, 0);
    EXPECT_EQ(Commands(), std::vector<UINT>{4030});
    task->Call([&] { EXPECT_TRUE(PopupWindows().empty()); });
}

TEST_F(MenuTrack, AnUnknownLetterIsOfferedToTheWindowAsMenuChar) {
    task->Key("ALT+F");
    task->Key("Z");  // nobody's mnemonic: a beep, the menu stays
    EXPECT_TRUE(w16::menu::IsTracking());
    task->Key("Q");  // the window answers with its second item
    EXPECT_FALSE(w16::menu::IsTracking());
    EXPECT_EQ(Commands(), std::vector<UINT>{4001});
}

TEST_F(MenuTrack, AWindowDestroyedWhileItsMenuIsOpenEndsTheMenu) {
    Click(bar, 0);
    ASSERT_TRUE(w16::menu::IsTracking());
    gDestroyOnTick = true;
    task->Wait(1.0);
    EXPECT_FALSE(w16::menu::IsTracking());
    EXPECT_TRUE(task->Finished());  // its WM_DESTROY ended the program
    EXPECT_EQ(task->ExitCode(), 0);
    EXPECT_TRUE(Commands().empty());
}

TEST_F(MenuTrack, TimersGoOnWhileAMenuIsOpen) {
    Click(bar, 0);
    ASSERT_TRUE(w16::menu::IsTracking());
    const int before = gTicks;
    task->Wait(3.0);
    EXPECT_TRUE(w16::menu::IsTracking());
    EXPECT_EQ(gTicks - before, 3);
    task->Key("ESCAPE");
    task->Key("ESCAPE");
    EXPECT_TRUE(Commands().empty());
}

TEST_F(MenuTrack, APopupOpensBelowItsBarItem) {
    Click(bar, 3);
    HMENU configure = w16::menu::OpenPopup(0);
    ASSERT_NE(configure, 0);
    task->Call([&] {
        RECT title = ItemRect(bar, 3);
        RECT first = ItemRect(configure, 0);
        RECT barRect = w16::user::MenuBarRect(gMain);
        EXPECT_EQ(first.left, title.left + 1);  // inside the popup's one-pixel frame
        EXPECT_EQ(first.top, title.bottom + 1);
        EXPECT_LE(title.bottom, barRect.bottom);
        // The popup's items are listed top to bottom without overlap.
        RECT second = ItemRect(configure, 1);
        EXPECT_EQ(second.top, first.bottom);
    });
    task->Key("ESCAPE");
    task->Key("ESCAPE");
}

TEST_F(MenuTrack, InitMenuPopupComesBeforeThePopupIsLaidOutSoChangesShow) {
    // A program may change the popup in WM_INITMENUPOPUP; here it is changed
    // before the click, and the new item is where the popup shows it.
    AppendMenu(GetSubMenu(bar, 0), MF_STRING, 4020, "&Added");
    Click(bar, 0);
    HMENU file = w16::menu::OpenPopup(0);
    ASSERT_NE(file, 0);
    Click(file, GetMenuItemCount(file) - 1);
    EXPECT_EQ(Commands(), std::vector<UINT>{4020});
}

TEST_F(MenuTrack, AClickOutsideTheMenuEndsItWithoutACommand) {
    Click(bar, 0);
    ASSERT_TRUE(w16::menu::IsTracking());
    task->Call([&] {
        POINT inClient{60, 200};
        ClientToScreen(gMain, &inClient);
        w16::user::InjectMouse(WM_LBUTTONDOWN, inClient);
        w16::user::InjectMouse(WM_LBUTTONUP, inClient);
    });
    EXPECT_FALSE(w16::menu::IsTracking());
    EXPECT_TRUE(Commands().empty());
    task->Call([&] { EXPECT_TRUE(PopupWindows().empty()); });
}

TEST_F(MenuTrack, TrackPopupMenuOpensAtThePointAndChoosesLikeTheBar) {
    HMENU help = GetSubMenu(bar, 4);
    task->Call([&] { PostMessage(gMain, WM_USER, 0, MAKELONG(100, 200)); });
    ASSERT_TRUE(w16::menu::IsTracking());
    EXPECT_EQ(w16::menu::OpenPopup(0), help);
    task->Call([&] {
        RECT first = ItemRect(help, 0);
        EXPECT_EQ(first.left, 101);
        EXPECT_EQ(first.top, 201);
    });
    task->Key("DOWN");
    task->Key("DOWN");
    task->Key("RETURN");
    EXPECT_FALSE(w16::menu::IsTracking());
    EXPECT_EQ(Commands(), std::vector<UINT>{4005});

    gLog.clear();
    task->Call([&] { PostMessage(gMain, WM_USER, 0, MAKELONG(100, 200)); });
    task->Key("ESCAPE");  // no bar to go back to: the menu ends
    EXPECT_FALSE(w16::menu::IsTracking());
    EXPECT_TRUE(Commands().empty());
}

// A window near the right and bottom edges of the screen, smaller than its popups.
class MenuTrackAtTheEdge : public MenuTrack {
protected:
    void SetUp() override {
        // The screen is the VGA default until the task runs.
        gProgram.place = {640 - 150, 480 - 160, 150, 160};
        MenuTrack::SetUp();
    }
};

TEST_F(MenuTrackAtTheEdge, PopupsStayOnTheScreenAndAreNotCutByTheirWindow) {
    // The window is narrow: its bar wraps, Help is on a lower row.
    Click(bar, 4);
    HMENU help = w16::menu::OpenPopup(0);
    ASSERT_NE(help, 0);
    task->Call([&] {
        const int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
        RECT window;
        GetWindowRect(gMain, &window);
        for (int i = 0; i < GetMenuItemCount(help); ++i) {
            RECT r = ItemRect(help, i);
            EXPECT_GE(r.left, 0);
            EXPECT_GE(r.top, 0);
            EXPECT_LE(r.right, screenW);
            EXPECT_LE(r.bottom, screenH);
        }
        std::vector<HWND> popups = PopupWindows();
        ASSERT_EQ(popups.size(), 1u);
        RECT popup;
        GetWindowRect(popups[0], &popup);
        EXPECT_GT(popup.right - popup.left, window.right - window.left);  // wider than its owner, and whole:
        const w16::testing::SurfaceView surface = w16::testing::SurfaceOf(popups[0]);
        ASSERT_TRUE(surface);
        EXPECT_EQ(surface.width(), popup.right - popup.left);
        EXPECT_EQ(surface.height(), popup.bottom - popup.top);
        RECT first = ItemRect(help, 0);
        // The item spans the menu inside its frame; right of the menu lies its shade.
        EXPECT_EQ(first.right - first.left, popup.right - popup.left - w16::menu::detail::PopupShade() - 2);
        EXPECT_EQ(w16::menu::detail::PopupShade(), 4);
    });
    Click(help, 1);
    EXPECT_EQ(Commands(), std::vector<UINT>{4005});
}

}  // namespace
