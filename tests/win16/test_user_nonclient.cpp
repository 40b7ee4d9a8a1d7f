// The frame parts: the menu bar's room and its activation from the keyboard
// and the mouse, scroll bar room, hit tests; icons, cursors and metrics.
#include "messages.h"

#include <cstdlib>

#include "display/display.h"
#include "w16/resources.h"
#include "user/user_internal.h"

using namespace txrtest;
namespace user = w16::user;

namespace {

// Records system commands and keeps menu tracking out of the way.
LRESULT CALLBACK MenuCommandProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_SYSCOMMAND && ((wParam & 0xFFF0) == SC_KEYMENU || (wParam & 0xFFF0) == SC_MOUSEMENU)) {
        Log().push_back(Entry{hwnd, msg, wParam, lParam});
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

HMENU BarMenu() {
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    AppendMenu(file, MF_STRING, 100, "E&xit");
    AppendMenu(bar, MF_POPUP, file, "&File");
    AppendMenu(bar, MF_STRING, 101, "&View!");
    return bar;
}

class NonClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        Register("Rec");
        Register("MenuCmd", MenuCommandProc);
        Log().clear();
    }
};

TEST_F(NonClientTest, TheMenuBarTakesRoomAboveTheClientArea) {
    HWND h = CreateWindow("Rec", "", WS_OVERLAPPEDWINDOW, 100, 50, 300, 200, 0, 0, 0, nullptr);
    RECT before;
    GetClientRect(h, &before);
    EXPECT_TRUE(IsRectEmpty(&(const RECT&)user::MenuBarRect(h)));
    Log().clear();
    HMENU bar = BarMenu();
    ASSERT_TRUE(SetMenu(h, bar));
    EXPECT_EQ(GetMenu(h), bar);
    RECT after;
    GetClientRect(h, &after);
    const RECT barRect = user::MenuBarRect(h);
    const int barHeight = barRect.bottom - barRect.top;
    EXPECT_GT(barHeight, 0);
    EXPECT_EQ(after.bottom, before.bottom - barHeight);
    EXPECT_EQ(barRect.left, 100 + 4);
    EXPECT_EQ(barRect.top, 50 + 4 + 19);  // the caption shares its top line with the frame
    // The client area moved: its program hears of the new size.
    bool sized = false;
    for (const Entry& e : Log())
        if (e.msg == WM_SIZE && HIWORD(e.lParam) == after.bottom) sized = true;
    EXPECT_TRUE(sized);
    POINT origin{0, 0};
    ClientToScreen(h, &origin);
    EXPECT_EQ(origin.y, barRect.bottom);
}

TEST_F(NonClientTest, ScrollBarsTakeTheirRoomAndHitTestAsScrollBars) {
    HWND top = CreateWindow("Rec", "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, 0, 0, 0, nullptr);
    HWND c = CreateWindow("Rec", nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_HSCROLL, 10, 10, 100, 80,
                          top, 1, 0, nullptr);
    RECT r;
    GetClientRect(c, &r);
    EXPECT_EQ(r.right, 100 - 2 - 16);  // the bar overlaps the border by a pixel
    EXPECT_EQ(r.bottom, 80 - 2 - 16);
    struct Case {
        POINT client;
        INT16 hit;
    } cases[] = {
        {{5, 5}, HTCLIENT},
        {{r.right + 3, 5}, HTVSCROLL},
        {{5, r.bottom + 3}, HTHSCROLL},
        {{-1, 5}, HTBORDER},
    };
    for (const Case& k : cases) {
        POINT p = k.client;
        ClientToScreen(c, &p);
        EXPECT_EQ(static_cast<INT16>(SendMessage(c, WM_NCHITTEST, 0, MAKELONG(p.x, p.y))), k.hit)
            << k.client.x << "," << k.client.y;
    }
    // Taking the style bit away gives the room back once the layout is redone.
    SetWindowLong(c, GWL_STYLE, GetWindowLong(c, GWL_STYLE) & ~WS_HSCROLL);
    user::RecalcNonClient(c);
    GetClientRect(c, &r);
    EXPECT_EQ(r.bottom, 80 - 2);
}

struct MenuKeyCase {
    const char* name;
    std::vector<std::pair<UINT, char>> keys;  // vk, character; a down then an up each unless noted
    bool expectCommand;
    LPARAM expectedLetter;
};

void PrintTo(const MenuKeyCase& k, std::ostream* os) { *os << k.name; }

class MenuKeys : public NonClientTest, public ::testing::WithParamInterface<MenuKeyCase> {};

TEST_P(MenuKeys, OpenTheMenuOrNot) {
    const MenuKeyCase& k = GetParam();
    HWND h = CreateWindow("MenuCmd", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, 0, BarMenu(), 0, nullptr);
    Pump();
    // Keys held together: all downs, then the ups in reverse order.
    for (const auto& [vk, ch] : k.keys) user::InjectKey(vk, true, ch);
    for (auto it = k.keys.rbegin(); it != k.keys.rend(); ++it) user::InjectKey(it->first, false);
    Log().clear();
    Pump();
    std::vector<Entry> commands;
    for (const Entry& e : Log())
        if (e.msg == WM_SYSCOMMAND) commands.push_back(e);
    if (!k.expectCommand) {
        EXPECT_TRUE(commands.empty());
        return;
    }
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].hwnd, h);
    EXPECT_EQ(commands[0].wParam & 0xFFF0, SC_KEYMENU);
    EXPECT_EQ(commands[0].lParam, k.expectedLetter);
}

INSTANTIATE_TEST_SUITE_P(
    Keyboard, MenuKeys,
    ::testing::Values(MenuKeyCase{"alt_alone", {{VK_MENU, 0}}, true, 0},
                      MenuKeyCase{"f10_alone", {{VK_F10, 0}}, true, 0},
                      MenuKeyCase{"alt_with_letter", {{VK_MENU, 0}, {'F', 'f'}}, true, 'f'},
                      MenuKeyCase{"alt_with_a_key_without_character", {{VK_MENU, 0}, {VK_DOWN, 0}}, false, 0},
                      MenuKeyCase{"letter_alone", {{'F', 'f'}}, false, 0}),
    [](const ::testing::TestParamInfo<MenuKeyCase>& info) { return std::string(info.param.name); });

TEST_F(NonClientTest, APressOnTheMenuBarAsksForMouseMenuTracking) {
    HWND h = CreateWindow("MenuCmd", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, 0, BarMenu(), 0, nullptr);
    Pump();
    const RECT bar = user::MenuBarRect(h);
    POINT p{bar.left + 5, bar.top + 3};
    user::InjectMouse(WM_LBUTTONDOWN, p);
    Log().clear();
    Pump();
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Log()[0].wParam, SC_MOUSEMENU);
    EXPECT_EQ(Log()[0].lParam, MAKELONG(p.x, p.y));
}

TEST_F(NonClientTest, SystemIconsAndProgramIcons) {
    HICON hand = LoadIcon(0, IDI_HAND);
    ASSERT_NE(hand, 0);
    EXPECT_EQ(LoadIcon(0, IDI_HAND), hand) << "the same icon each time";
    int w = 0, h = 0;
    ASSERT_TRUE(w16::gdi::IconSize(hand, &w, &h));
    EXPECT_EQ(w, 32);
    EXPECT_EQ(h, 32);
    EXPECT_NE(LoadIcon(0, IDI_ASTERISK), hand);
    EXPECT_EQ(LoadIcon(0, MAKEINTRESOURCE(1234)), 0);

    w16::res::IconImage image;
    image.width = 16;
    image.height = 16;
    image.pixels.assign(256, 0xFF00FF00);
    w16::res::Register("testIcon", image);
    HICON mine = LoadIcon(0x1234, "TESTICON");  // resource names compare without regard to case
    ASSERT_NE(mine, 0);
    ASSERT_TRUE(w16::gdi::IconSize(mine, &w, &h));
    EXPECT_EQ(w, 16);
    EXPECT_EQ(LoadIcon(0x1234, "missingIcon"), 0);
}

TEST_F(NonClientTest, CursorsByName) {
    EXPECT_EQ(user::CursorName(), "arrow");
    HCURSOR wait = LoadCursor(0, IDC_WAIT);
    ASSERT_NE(wait, 0);
    EXPECT_EQ(SetCursor(wait), LoadCursor(0, IDC_ARROW));
    EXPECT_EQ(user::CursorName(), "wait");
    SetCursor(LoadCursor(0, IDC_IBEAM));
    EXPECT_EQ(user::CursorName(), "ibeam");
    EXPECT_EQ(LoadCursor(0, "NoSuchCursor"), 0);
}

TEST(ScreenSize, ComesFromW16ScreenWithVgaAsTheDefault) {
    struct Case {
        const char* setting;
        int cx, cy;
    } cases[] = {{nullptr, 640, 480}, {"800x600", 800, 600}, {"1024x768", 1024, 768},
                 {"wide", 640, 480},  {"10x10", 640, 480},   {"800x600x", 640, 480}};
    for (const Case& k : cases) {
        if (k.setting)
            setenv("W16_SCREEN", k.setting, 1);
        else
            unsetenv("W16_SCREEN");
        w16::display::Select(w16::display::CreateHeadless());
        EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), k.cx) << (k.setting ? k.setting : "(unset)");
        EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), k.cy) << (k.setting ? k.setting : "(unset)");
        HDC dc = GetDC(0);
        EXPECT_EQ(GetDeviceCaps(dc, HORZRES), k.cx) << (k.setting ? k.setting : "(unset)");
        EXPECT_EQ(GetDeviceCaps(dc, VERTRES), k.cy) << (k.setting ? k.setting : "(unset)");
        ReleaseDC(0, dc);
    }
    unsetenv("W16_SCREEN");
}

}  // namespace

namespace {

TEST(DisplayChoice, FollowsW16DisplayAndTheDesktopVariables) {
    // This test program links win16_no_desktop: headless only when asked
    // for, and a desktop (by name or by the environment) cannot be opened.
    struct Case {
        const char* setting;
        const char* desktop;
        const char* error;  // nullptr: opens headless
    } cases[] = {
        {"headless", ":0", nullptr},
        {"headless", nullptr, nullptr},
        {nullptr, nullptr,
         "no display: neither DISPLAY nor WAYLAND_DISPLAY is set (W16_DISPLAY=headless runs without one)"},
        {nullptr, ":0", "no desktop display"},
        {"bogus", nullptr, "W16_DISPLAY=bogus is not a display (sdl, headless)"},
        {"sdl", nullptr, "no desktop display"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.setting ? k.setting : "(unset)") + " " + (k.desktop ? k.desktop : "(unset)"));
        k.setting ? setenv("W16_DISPLAY", k.setting, 1) : unsetenv("W16_DISPLAY");
        k.desktop ? setenv("DISPLAY", k.desktop, 1) : unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        std::string why;
        auto display = w16::display::FromEnvironment(&why);
        if (k.error) {
            EXPECT_EQ(display, nullptr);
            EXPECT_NE(why.find(k.error), std::string::npos) << why;
            continue;
        }
        ASSERT_NE(display, nullptr);
        EXPECT_STREQ(display->Name(), "headless");
    }
    unsetenv("W16_DISPLAY");
}

}  // namespace
