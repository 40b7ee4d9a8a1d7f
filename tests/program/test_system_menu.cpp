// The program under the platform's system menu and frame: its dialogs close
// from their system menu as by Cancel, its disabled main window takes no
// frame input while a dialog is open, and a size from the keyboard lays out
// the list and header again.
#include "program_fixture.h"

#include "user/menu/menu_internal.h"
#include "user/user_internal.h"

using namespace txrtest;

namespace {

class SystemMenu : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        w16::gdi::SelectSystemFont(w16::gdi::FontKind::TestFixed8);
    }
    void TearDown() override {
        ProgramTest::TearDown();
        w16::gdi::SelectSystemFont(w16::gdi::FontKind::System);
    }
    static int Width(const json& w) { return w["rect"][2].get<int>(); }
};

// The Update Interval dialog has a system menu (Move and Close); the About box
// has none, so Alt+Space opens nothing there.
TEST_F(SystemMenu, TheIntervalDialogClosesFromItsSystemMenuAsByCancelAndTheAboutBoxHasNone) {
    SetBindery(Stations(2));
    StartProgram();
    task().Menu({"&Configure", "&UpdateInterval..."});
    ASSERT_FALSE(WindowTitled(Dump(), "Set Update Interval").is_null());
    task().Key("ALT+SPACE");
    ASSERT_TRUE(w16::menu::IsTracking());
    HMENU open = w16::menu::OpenPopup(0);
    EXPECT_EQ(GetMenuItemCount(open), 2);
    EXPECT_EQ(GetMenuItemID(open, 0), static_cast<UINT>(SC_MOVE));
    EXPECT_EQ(GetMenuItemID(open, 1), static_cast<UINT>(SC_CLOSE));
    task().Key("C");
    EXPECT_TRUE(WindowTitled(Dump(), "Set Update Interval").is_null());
    EXPECT_FALSE(task().Finished());
    EXPECT_EQ(wUpdateSeconds, 60) << "Close is Cancel: the interval stays";

    const std::string about = IsCorvale() ? "Corvale Remote Support About" : "Spindar Remote Support About";
    task().Menu({"&Help", "&About..."});
    task().Key("ALT+SPACE");
    EXPECT_FALSE(w16::menu::IsTracking());
    EXPECT_FALSE(WindowTitled(Dump(), about).is_null());
    task().Key("ESCAPE");
    EXPECT_TRUE(WindowTitled(Dump(), about).is_null());
    EXPECT_TRUE(Dump()["messageboxes"].empty());
}

TEST_F(SystemMenu, TheMainWindowTakesNoFrameInputWhileADialogIsOpen) {
    StartProgram();
    RECT before{};
    POINT box{};
    task().Call([&] {
        GetWindowRect(MainhWnd, &before);
        box = POINT{before.left + 13, before.top + 13};
    });
    task().Menu({"&Help", "&About..."});
    task().Call([&] {
        for (UINT m : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}) w16::user::InjectMouse(m, box);
        // and a drag on its caption
        w16::user::InjectMouse(WM_LBUTTONDOWN, POINT{before.left + 100, before.top + 10});
        w16::user::InjectMouse(WM_MOUSEMOVE, POINT{before.left + 160, before.top + 60});
        w16::user::InjectMouse(WM_LBUTTONUP, POINT{before.left + 160, before.top + 60});
    });
    EXPECT_FALSE(task().Finished());
    EXPECT_FALSE(w16::menu::IsTracking());
    RECT after{};
    task().Call([&] { GetWindowRect(MainhWnd, &after); });
    EXPECT_TRUE(EqualRect(&before, &after));
    const std::string about = IsCorvale() ? "Corvale Remote Support About" : "Spindar Remote Support About";
    EXPECT_FALSE(WindowTitled(Dump(), about).is_null()) << "the dialog is still open";
    task().Key("ESCAPE");
}

TEST_F(SystemMenu, ASizeFromTheKeyboardLaysOutTheListAndHeaderAgain) {
    SetBindery(Stations(3));
    StartProgram();
    json list = MainWindow(Dump());
    int listWidth = 0;
    for (const auto& c : list["children"])
        if (c["id"] == 4000) listWidth = Width(c);
    ASSERT_GT(listWidth, 0);
    task().Key("ALT+SPACE");
    task().Key("S");
    for (const char* k : {"RIGHT", "RIGHT", "RIGHT", "RETURN"}) task().Key(k);
    const json main = MainWindow(Dump());
    for (const auto& c : main["children"])
        if (c["id"] == 4000 || c["class"] == "TXRHeader") EXPECT_EQ(Width(c), listWidth + 24) << c["class"];
}

TEST_F(SystemMenu, ATimedRefreshRunsWhileTheWindowIsBeingMoved) {
    SetBindery(Station("XXBEFORE"));
    StartProgram();
    task().Key("ALT+SPACE");
    task().Key("M");
    ASSERT_TRUE(w16::user::MoveSizeOutline(nullptr, nullptr));
    SetBindery(Station("XXDURING"));
    task().Wait(60);
    EXPECT_TRUE(w16::user::MoveSizeOutline(nullptr, nullptr)) << "still moving";
    ASSERT_EQ(Lines(Dump()).size(), 1u);
    EXPECT_EQ(Lines(Dump())[0].substr(0, 6), "DURING");
    task().Key("ESCAPE");
    EXPECT_FALSE(w16::user::MoveSizeOutline(nullptr, nullptr));
}

}  // namespace
