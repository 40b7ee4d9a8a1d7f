// What the window core tells a host display, and what it does with the host's
// events: a recording display stands in for a desktop one.
#include "w16/testing.h"
#include "messages.h"

#include <algorithm>
#include <deque>
#include <map>
#include <thread>

#include "display/display.h"
#include "user/user_internal.h"

using namespace txrtest;
namespace display = w16::display;

namespace {

struct HostLog {
    std::vector<std::string> calls;
    std::map<HWND, display::WindowState> windows;
    std::deque<display::Event> events;  // handed out one per wait
    bool quitWhenIdle = true;
    int waits = 0;
    std::vector<long> timeouts;
    HWND active = 0;  // as Activated last said
    std::vector<std::pair<HWND, RECT>> presents;
    bool hostFrames = true;  // as a desktop's window manager does
};

HostLog& Host() {
    static HostLog log;
    return log;
}

class RecordingDisplay final : public display::Display {
public:
    const char* Name() const override { return "recording"; }
    SIZE ScreenSize() const override { return SIZE{800, 600}; }
    bool HostFrames() const override { return Host().hostFrames; }
    void WindowCreated(HWND h, const display::WindowState& s) override {
        Host().calls.push_back("created " + s.title);
        Host().windows[h] = s;
    }
    void WindowChanged(HWND h, const display::WindowState& s) override { Host().windows[h] = s; }
    void WindowDestroyed(HWND h) override {
        // The display still finds what it keeps of the window.
        Host().calls.push_back(display::HostSlotOf(h) ? "destroyed with its slot" : "destroyed");
        Host().windows.erase(h);
    }
    void Present(HWND h, const w16::gdi::Surface&, const RECT& dirty) override {
        Host().presents.emplace_back(h, dirty);
    }
    void Raise(HWND) override {}
    void Activated(HWND h) override { Host().active = h; }
    void SetCursor(const std::string& name) override { Host().calls.push_back("cursor " + name); }
    bool WaitEvent(long timeoutMs, display::Event* event) override {
        ++Host().waits;
        Host().timeouts.push_back(timeoutMs);
        if (Host().events.empty()) {
            if (Host().quitWhenIdle) {
                PostQuitMessage(0);  // nothing more from the person at the desktop
            } else if (timeoutMs > 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(std::min(timeoutMs, 100L)));
            }
            return false;
        }
        *event = Host().events.front();
        Host().events.pop_front();
        return true;
    }
    void Wake() override {}
};

// Runs the message loop on real time until the host has no more events.
void RunLoop() { RunMessageLoop(); }

class DisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        Host() = HostLog{};
        display::Select(std::make_unique<RecordingDisplay>());
        w16::kernel::SetVirtualTime(false);
        Register("Rec");
        main = CreateWindow("Rec", "Main", WS_OVERLAPPEDWINDOW, 10, 10, 300, 200, 0, 0, 0, nullptr);
        ShowWindow(main, SW_SHOWNORMAL);
        Log().clear();
    }
    HWND main = 0;
};

TEST_F(DisplayTest, TheHostHearsOfTopLevelWindowsOnly) {
    ASSERT_EQ(Host().windows.count(main), 1u);
    const display::WindowState& s = Host().windows[main];
    EXPECT_EQ(s.title, "Main");
    EXPECT_TRUE(s.visible);
    EXPECT_TRUE(s.caption);
    EXPECT_TRUE(EqualRect(&s.rect, &(const RECT&)RECT{10, 10, 310, 210}));
    EXPECT_TRUE(EqualRect(&s.surfaceRect, &(const RECT&)RECT{14, 33, 306, 206}));
    CreateWindow("Rec", "child", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, main, 1, 0, nullptr);
    EXPECT_EQ(Host().windows.size(), 1u);
    SetWindowText(main, "Renamed");
    EXPECT_EQ(Host().windows[main].title, "Renamed");
    ShowWindow(main, SW_MINIMIZE);
    EXPECT_TRUE(Host().windows[main].iconic);
    DestroyWindow(main);
    EXPECT_TRUE(Host().windows.empty());
}

// The display answers the host from what it was handed, never by asking
// USER: the state carries style, owner and class, and its copy of the active
// window follows every change, whatever made it.
TEST_F(DisplayTest, TheHostIsHandedWhatItNeedsOfAWindowAndEveryChangeOfTheActiveOne) {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.hIcon = LoadIcon(0, IDI_APPLICATION);
    wc.lpszClassName = "RecIcon";
    ASSERT_TRUE(RegisterClass(&wc));
    HWND box =
        CreateWindow("RecIcon", "Box", WS_POPUP | WS_CAPTION | WS_SYSMENU, 40, 40, 200, 100, main, 0, 0, nullptr);
    const display::WindowState& s = Host().windows[box];
    EXPECT_EQ(s.style & (WS_POPUP | WS_SYSMENU | WS_CHILD), DWORD(WS_POPUP | WS_SYSMENU));
    EXPECT_EQ(s.owner, main);
    EXPECT_EQ(s.className, "RecIcon");
    EXPECT_EQ(s.classIcon, wc.hIcon);
    EXPECT_EQ(Host().windows[main].owner, 0);
    EXPECT_EQ(Host().windows[main].classIcon, 0);
    SetWindowLong(box, GWL_STYLE, GetWindowLong(box, GWL_STYLE) | WS_MINIMIZEBOX);
    EXPECT_TRUE(Host().windows[box].style & WS_MINIMIZEBOX);

    EXPECT_EQ(Host().active, main);
    ShowWindow(box, SW_SHOWNORMAL);
    EXPECT_EQ(Host().active, box);
    SetActiveWindow(main);
    EXPECT_EQ(Host().active, main);
    SetActiveWindow(box);
    ShowWindow(box, SW_HIDE);
    EXPECT_EQ(Host().active, GetActiveWindow());
    EXPECT_NE(Host().active, box);
    SetActiveWindow(box);
    DestroyWindow(box);
    EXPECT_EQ(Host().active, GetActiveWindow());
    DestroyWindow(main);
    EXPECT_EQ(Host().active, 0);
}

TEST_F(DisplayTest, TheWindowKeepsItsHostSlotUntilJustAfterTheDisplayHearsItWent) {
    struct Slot final : display::HostSlot {
        ~Slot() override { Host().calls.push_back("slot released"); }
    };
    display::HostSlot* slot = display::SetHostSlot(main, std::make_unique<Slot>());
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(display::HostSlotOf(main), slot);
    HWND child = CreateWindow("Rec", "child", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, main, 1, 0, nullptr);
    EXPECT_EQ(display::HostSlotOf(child), nullptr);
    EXPECT_EQ(display::HostSlotOf(0), nullptr);
    Host().calls.clear();
    DestroyWindow(main);
    EXPECT_EQ(Host().calls, (std::vector<std::string>{"destroyed with its slot", "slot released"}));
    EXPECT_EQ(display::HostSlotOf(main), nullptr);
    // A handle that is no window keeps nothing.
    Host().calls.clear();
    EXPECT_EQ(display::SetHostSlot(main, std::make_unique<Slot>()), nullptr);
    EXPECT_EQ(Host().calls, std::vector<std::string>{"slot released"});
}

TEST_F(DisplayTest, HostEventsBecomeWhatTheProgramSees) {
    HWND child = CreateWindow("Rec", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, main, 1, 0, nullptr);
    SetFocus(child);
    Log().clear();
    display::Event key;
    key.kind = display::Event::Kind::Key;
    key.vk = 'K';
    key.down = true;
    key.character = 'k';
    display::Event placed;
    placed.kind = display::Event::Kind::Placed;
    placed.hwnd = main;
    placed.rect = RECT{20, 30, 420, 330};
    Host().events = {key, placed};
    RunLoop();
    std::vector<UINT> childMessages = Messages(child, false);
    const std::vector<UINT> typed{WM_KEYDOWN, WM_CHAR};
    EXPECT_NE(std::search(childMessages.begin(), childMessages.end(), typed.begin(), typed.end()), childMessages.end());
    bool sized = false;
    for (const Entry& e : Log())
        if (e.hwnd == main && e.msg == WM_SIZE && e.lParam == MAKELONG(400 - 8, 300 - 27)) sized = true;
    EXPECT_TRUE(sized);
    RECT r;
    GetWindowRect(main, &r);
    EXPECT_TRUE(EqualRect(&r, &placed.rect));
}

TEST_F(DisplayTest, HostCloseIsScCloseAndActivatingADisabledOwnerActivatesItsDialog) {
    HWND dialog =
        CreateWindow("Rec", "Dialog", WS_POPUP | WS_CAPTION | WS_VISIBLE, 50, 50, 100, 80, main, 0, 0, nullptr);
    EnableWindow(main, FALSE);
    SetActiveWindow(main);  // as if something had activated the owner
    display::Event activate;
    activate.kind = display::Event::Kind::Activate;
    activate.hwnd = main;
    Host().events = {activate};
    RunLoop();
    EXPECT_EQ(GetActiveWindow(), dialog);

    EnableWindow(main, TRUE);
    display::Event close;
    close.kind = display::Event::Kind::Close;
    close.hwnd = main;
    Host().events = {close};
    Log().clear();
    RunLoop();
    EXPECT_FALSE(IsWindow(main));
    EXPECT_FALSE(IsWindow(dialog)) << "owned windows go with their owner";
    bool scClose = false;
    for (const Entry& e : Log())
        if (e.hwnd == main && e.msg == WM_SYSCOMMAND && e.wParam == SC_CLOSE) scClose = true;
    EXPECT_TRUE(scClose);
}

TEST_F(DisplayTest, AnIdleTaskWaitsForTheNextTimerWithoutSpinning) {
    SetTimer(main, 1, 30, nullptr);
    Host().quitWhenIdle = false;
    Host().waits = 0;
    MSG m;
    int timers = 0;
    while (timers < 2 && GetMessage(&m, 0, 0, 0)) {
        if (m.message == WM_TIMER) ++timers;
        DispatchMessage(&m);
    }
    EXPECT_EQ(timers, 2);
    // One wait per timer (or a few around the due time), not thousands.
    EXPECT_LE(Host().waits, 10);
    ASSERT_FALSE(Host().timeouts.empty());
    // Bounded by the timer: neither "forever" nor longer than its period.
    EXPECT_GE(Host().timeouts.front(), 0);
    EXPECT_LE(Host().timeouts.front(), 30);
}

// A wheel notch is three lines through the scroll messages of the window
// under the pointer, or of the nearest parent with that scroll bar; nothing
// where none has one, nothing while the window is disabled.
TEST_F(DisplayTest, TheWheelScrollsTheWindowUnderThePointerThreeLinesANotch) {
    HWND list = CreateWindow("Rec", nullptr, WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, 0, 40, 200, 100, main, 1,
                             0, nullptr);
    HWND header = CreateWindow("Rec", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 200, 40, main, 2, 0, nullptr);
    HWND inner = CreateWindow("Rec", nullptr, WS_CHILD | WS_VISIBLE, 10, 10, 20, 20, list, 3, 0, nullptr);
    auto at = [](HWND hwnd, int x, int y) {
        POINT p{x, y};
        ClientToScreen(hwnd, &p);
        return p;
    };
    auto wheel = [&](POINT p, int right, int up) {
        display::Event e;
        e.kind = display::Event::Kind::Wheel;
        e.hwnd = main;
        e.point = p;
        e.wheelX = right;
        e.wheelY = up;
        return e;
    };
    struct Case {
        const char* what;
        display::Event event;
        HWND target;
        UINT message;
        std::vector<WPARAM> codes;
    } cases[] = {
        {"down over the list",
         wheel(at(list, 50, 50), 0, -1),
         list,
         WM_VSCROLL,
         {SB_LINEDOWN, SB_LINEDOWN, SB_LINEDOWN, SB_ENDSCROLL}},
        {"two up",
         wheel(at(list, 50, 50), 0, 2),
         list,
         WM_VSCROLL,
         {SB_LINEUP, SB_LINEUP, SB_LINEUP, SB_LINEUP, SB_LINEUP, SB_LINEUP, SB_ENDSCROLL}},
        {"right",
         wheel(at(list, 50, 50), 1, 0),
         list,
         WM_HSCROLL,
         {SB_LINERIGHT, SB_LINERIGHT, SB_LINERIGHT, SB_ENDSCROLL}},
        {"over a child of the list",
         wheel(at(inner, 5, 5), 0, -1),
         list,
         WM_VSCROLL,
         {SB_LINEDOWN, SB_LINEDOWN, SB_LINEDOWN, SB_ENDSCROLL}},
        {"over the header", wheel(at(header, 5, 5), 0, -1), 0, WM_VSCROLL, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Log().clear();
        Host().events = {c.event};
        RunLoop();
        std::vector<WPARAM> codes;
        for (const Entry& e : Log())
            if (e.msg == WM_VSCROLL || e.msg == WM_HSCROLL) {
                EXPECT_EQ(e.hwnd, c.target);
                EXPECT_EQ(e.msg, c.message);
                codes.push_back(e.wParam);
            }
        EXPECT_EQ(codes, c.codes);
    }
    EnableWindow(main, FALSE);
    Log().clear();
    Host().events = {wheel(at(list, 50, 50), 0, -1)};
    RunLoop();
    for (const Entry& e : Log()) EXPECT_NE(e.msg, WM_VSCROLL) << "a disabled window scrolled";
}

display::Event KeyEvent(UINT vk, bool down) {
    display::Event key;
    key.kind = display::Event::Kind::Key;
    key.vk = vk;
    key.down = down;
    return key;
}

bool Inside(const RECT& inner, const RECT& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

std::vector<uint32_t> PixelsOf(HWND hwnd) {
    const w16::testing::SurfaceView view = w16::testing::SurfaceOf(hwnd);
    std::vector<uint32_t> pixels;
    for (int y = 0; y < view.height(); ++y)
        for (int x = 0; x < view.width(); ++x) pixels.push_back(view.at(x, y));
    return pixels;
}

// A paint sends the host what its DC could reach, not the whole window: the
// host compares all it is sent with what it shows.
TEST_F(DisplayTest, APaintSendsTheHostOnlyWhatItsDeviceContextCouldReach) {
    RunLoop();
    const RECT surface = Host().windows[main].surfaceRect;
    POINT client{0, 0};
    ClientToScreen(main, &client);
    client.x -= surface.left;
    client.y -= surface.top;
    RECT clientArea;
    GetClientRect(main, &clientArea);
    OffsetRect(&clientArea, client.x, client.y);

    Host().presents.clear();
    const RECT spot{10, 20, 30, 25};
    InvalidateRect(main, &spot, TRUE);
    UpdateWindow(main);
    ASSERT_EQ(Host().presents.size(), 1u);
    RECT expected = spot;
    OffsetRect(&expected, client.x, client.y);
    EXPECT_TRUE(EqualRect(&Host().presents[0].second, &expected));

    Host().presents.clear();
    HDC dc = GetDC(main);
    GetTextExtent(dc, "measured", 8);
    ReleaseDC(main, dc);
    EXPECT_TRUE(Host().presents.empty()) << "a DC that only measured sent something";
    dc = GetDC(main);
    const RECT corner{0, 0, 5, 5};
    FillRect(dc, &corner, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(main, dc);
    ASSERT_EQ(Host().presents.size(), 1u);
    EXPECT_TRUE(EqualRect(&Host().presents[0].second, &clientArea));
}

// UpdateNow! and its like: Alt, Right, Return on a bar item without a popup.
// Each change of selection and the menu's close send the host the bar alone,
// whether the host draws the caption or win16 does, and the bar as the close
// leaves it is what a whole frame paint draws.
TEST_F(DisplayTest, ChoosingFromTheMenuBarSendsTheHostTheBarAlone) {
    for (const bool hostFrames : {true, false}) {
        SCOPED_TRACE(hostFrames ? "the host draws the caption" : "win16 draws the caption");
        Host().hostFrames = hostFrames;
        HMENU bar = CreateMenu();
        HMENU file = CreatePopupMenu();
        AppendMenu(file, MF_STRING, 101, "&Open");
        AppendMenu(bar, MF_POPUP, static_cast<UINT>(file), "&File");
        AppendMenu(bar, MF_STRING, 102, "&Go!");
        HWND window = CreateWindow("Rec", "Menu", WS_OVERLAPPEDWINDOW, 20, 20, 300, 200, 0, bar, 0, nullptr);
        ShowWindow(window, SW_SHOWNORMAL);
        RunLoop();
        ASSERT_EQ(GetActiveWindow(), window);
        const RECT surface = Host().windows[window].surfaceRect;
        RECT barInSurface = w16::user::MenuBarRect(window);
        ASSERT_FALSE(IsRectEmpty(&barInSurface));
        OffsetRect(&barInSurface, -surface.left, -surface.top);

        Host().presents.clear();
        Log().clear();
        Host().events = {KeyEvent(VK_MENU, true),   KeyEvent(VK_MENU, false),  KeyEvent(VK_RIGHT, true),
                         KeyEvent(VK_RIGHT, false), KeyEvent(VK_RETURN, true), KeyEvent(VK_RETURN, false)};
        RunLoop();
        EXPECT_EQ(
            std::count_if(Log().begin(), Log().end(),
                          [&](const Entry& e) { return e.hwnd == window && e.msg == WM_COMMAND && e.wParam == 102; }),
            1);
        // File selected, Go! selected, the close.
        EXPECT_GE(Host().presents.size(), 3u);
        for (const auto& [hwnd, r] : Host().presents) {
            EXPECT_EQ(hwnd, window);
            EXPECT_TRUE(Inside(r, barInSurface))
                << "sent " << r.left << "," << r.top << "," << r.right << "," << r.bottom << " beyond the bar";
        }
        const std::vector<uint32_t> closed = PixelsOf(window);
        SendMessage(window, WM_NCPAINT, 0, 0);
        EXPECT_EQ(PixelsOf(window), closed) << "the closed bar differs from a whole frame paint";
        DestroyWindow(window);
    }
}

// Another program took the keyboard: the active window hears WM_CANCELMODE.
TEST_F(DisplayTest, DeactivationByTheHostSendsCancelModeToTheActiveWindow) {
    display::Event gone;
    gone.kind = display::Event::Kind::Deactivate;
    Host().events = {gone};
    RunLoop();
    EXPECT_EQ(std::count_if(Log().begin(), Log().end(),
                            [&](const Entry& e) { return e.hwnd == main && e.msg == WM_CANCELMODE; }),
              1);
}

}  // namespace
