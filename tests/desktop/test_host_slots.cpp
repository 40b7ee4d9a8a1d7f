// The SDL display in this process under Xvfb: its host windows live in the
// windows' host slots, and a display that is replaced while windows exist
// takes its host windows along and leaves nothing the next one would read.
#include <windows.h>

#include <SDL.h>

#include <cstdlib>

#include "display/display.h"
#include "messages.h"

// After the platform's headers: Xlib's macros would clash with them.
#include "desktop_fixture.h"

namespace {

namespace display = w16::display;

class HostSlots : public Desktop {
protected:
    void SetUp() override {
        Desktop::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        setenv("DISPLAY", display_.c_str(), 1);
        setenv("W16_DISPLAY", "sdl", 1);
        setenv("W16_SCALE", "1", 1);
        unsetenv("W16_DESKTOP");
        txrtest::Register("Slots");
    }

    void TearDown() override {
        if (!IsSkipped()) {
            display::Select(display::CreateHeadless());
            SDL_Quit();  // before the X server goes
        }
        Desktop::TearDown();
    }

    void SelectSdl() {
        std::string error;
        auto sdl = display::FromEnvironment(&error);
        ASSERT_TRUE(sdl) << error;
        ASSERT_STREQ(sdl->Name(), "sdl");
        display::Select(std::move(sdl));
    }

    HWND Open(const char* title) {
        HWND hwnd = CreateWindow("Slots", title, WS_OVERLAPPEDWINDOW, 40, 40, 300, 200, 0, 0, 0, nullptr);
        ShowWindow(hwnd, SW_SHOWNORMAL);
        return hwnd;
    }

    // The X windows whose title is `title` exactly, mapped or not.
    std::string XWindowsNamed(const std::string& title) {
        return RunTool({"xdotool", "search", "--name", "^" + title + "$"}, XEnv()).text;
    }
};

TEST_F(HostSlots, AReplacedDisplayTakesItsHostWindowsAlongAndTheNextMakesItsOwn) {
    ASSERT_NO_FATAL_FAILURE(SelectSdl());
    HWND first = Open("First");
    ASSERT_NE(display::HostSlotOf(first), nullptr);
    EXPECT_TRUE(Eventually([&] { return !XWindowsNamed("First").empty(); }));

    // A second SDL display: the first one's host window goes with it, and the
    // window it was made for gets none from the new one.
    ASSERT_NO_FATAL_FAILURE(SelectSdl());
    EXPECT_TRUE(Eventually([&] { return XWindowsNamed("First").empty(); }));
    SetWindowText(first, "Renamed");
    MoveWindow(first, 60, 60, 320, 220, TRUE);
    ShowWindow(first, SW_HIDE);
    ShowWindow(first, SW_SHOW);
    HWND second = Open("Second");
    EXPECT_TRUE(Eventually([&] { return !XWindowsNamed("Second").empty(); }));
    EXPECT_EQ(XWindowsNamed("Renamed"), "");

    DestroyWindow(first);
    EXPECT_EQ(display::HostSlotOf(first), nullptr);
    DestroyWindow(second);
    EXPECT_EQ(display::HostSlotOf(second), nullptr);
    EXPECT_TRUE(Eventually([&] { return XWindowsNamed("Second").empty(); }));
}

}  // namespace
