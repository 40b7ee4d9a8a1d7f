// The message queue: SendMessage re-entrancy, the retrieval order, timers that
// never pile up, keyboard and mouse routing, double clicks, subclassing.
#include "w16/testing.h"
#include "messages.h"

#include "user/user_internal.h"

using namespace txrtest;
namespace user = w16::user;
namespace kernel = w16::kernel;

namespace {

constexpr UINT kOuter = WM_USER + 1, kInner = WM_USER + 2;

LRESULT CALLBACK ReentrantProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == kOuter) {
        Log().push_back(Entry{hwnd, msg, 0, 0});
        LRESULT inner = SendMessage(hwnd, kInner, wParam + 1, 0);
        Log().push_back(Entry{hwnd, msg, 1, inner});
        return inner + 1;
    }
    if (msg == kInner) {
        Log().push_back(Entry{hwnd, msg, wParam, 0});
        return static_cast<LRESULT>(wParam) * 10;
    }
    return RecordingProc(hwnd, msg, wParam, lParam);
}

// Stays in its WM_TIMER handler as long as a slow program would.
LRESULT CALLBACK SlowTimerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_TIMER) {
        Log().push_back(Entry{hwnd, msg, wParam, static_cast<LPARAM>(kernel::Now())});
        kernel::AdvanceClock(1000);
        return 0;
    }
    return RecordingProc(hwnd, msg, wParam, lParam);
}

FARPROC g_base1, g_base2;
LRESULT CALLBACK Sub1(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == kOuter) Log().push_back(Entry{hwnd, msg, 1, 0});
    return CallWindowProc(g_base1, hwnd, msg, wParam, lParam);
}
LRESULT CALLBACK Sub2(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == kOuter) Log().push_back(Entry{hwnd, msg, 2, 0});
    return CallWindowProc(g_base2, hwnd, msg, wParam, lParam);
}
LRESULT CALLBACK Base(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == kOuter) {
        Log().push_back(Entry{hwnd, msg, 0, 0});
        return 42;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

class QueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        kernel::SetVirtualTime(true);
        Register("Rec");
        Register("Dbl", RecordingProc, CS_DBLCLKS);
        main = CreateWindow("Rec", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, 0, 0, 0, nullptr);
        Pump();
        Log().clear();
    }
    HWND main = 0;
};

TEST_F(QueueTest, SendMessageIsReentrant) {
    Register("Reentrant", ReentrantProc);
    HWND h = CreateWindow("Reentrant", "", WS_OVERLAPPED, 0, 0, 10, 10, 0, 0, 0, nullptr);
    Log().clear();
    EXPECT_EQ(SendMessage(h, kOuter, 4, 0), 51);
    ASSERT_EQ(Log().size(), 3u);
    EXPECT_EQ(Log()[0].msg, kOuter);
    EXPECT_EQ(Log()[1].msg, kInner);
    EXPECT_EQ(Log()[1].wParam, 5);
    EXPECT_EQ(Log()[2].msg, kOuter);
    EXPECT_EQ(Log()[2].lParam, 50);  // the outer call saw the inner result before returning
}

TEST_F(QueueTest, PostedThenInputThenPaintThenTimer) {
    SetTimer(main, 7, 100, nullptr);
    kernel::AdvanceClock(150);
    InvalidateRect(main, nullptr, FALSE);
    user::InjectKey('A', true, 'a');
    PostMessage(main, kOuter, 0, 0);
    std::vector<UINT> order;
    MSG m;
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
        order.push_back(m.message);
        DispatchMessage(&m);
    }
    EXPECT_EQ(order, (std::vector<UINT>{kOuter, WM_KEYDOWN, WM_PAINT, WM_TIMER}));
}

TEST_F(QueueTest, QuitComesWhenNoPostedMessageIsLeftAndEndsGetMessage) {
    PostQuitMessage(3);
    PostMessage(main, kOuter, 0, 0);
    MSG m;
    EXPECT_TRUE(GetMessage(&m, 0, 0, 0));
    EXPECT_EQ(m.message, kOuter);
    EXPECT_FALSE(GetMessage(&m, 0, 0, 0));
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 3);
}

TEST_F(QueueTest, OnePendingTimerAfterASlowHandlerAndTheNextPeriodCountsFromThen) {
    Register("Slow", SlowTimerProc);
    HWND h = CreateWindow("Slow", "", WS_OVERLAPPED, 0, 0, 10, 10, 0, 0, 0, nullptr);
    ASSERT_NE(SetTimer(h, 1, 100, nullptr), 0);
    kernel::AdvanceClock(100);
    Log().clear();
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, h, WM_TIMER, WM_TIMER, PM_REMOVE));
    DispatchMessage(&m);  // takes a second: ten periods pass
    int pending = 0;
    while (PeekMessage(&m, h, WM_TIMER, WM_TIMER, PM_REMOVE)) {
        ++pending;
        const DWORD taken = kernel::Now();
        // The next one is a full period from when this one was taken.
        kernel::AdvanceClock(99);
        EXPECT_FALSE(PeekMessage(&m, h, WM_TIMER, WM_TIMER, PM_NOREMOVE));
        kernel::AdvanceClock(1);
        EXPECT_TRUE(PeekMessage(&m, h, WM_TIMER, WM_TIMER, PM_NOREMOVE));
        EXPECT_EQ(kernel::Now() - taken, 100u);
        break;
    }
    EXPECT_EQ(pending, 1);
}

TEST_F(QueueTest, VirtualWaitHandsOutEachTimerAtItsDueTime) {
    SetTimer(main, 1, 1000, nullptr);
    SetTimer(main, 2, 1500, nullptr);
    std::vector<std::pair<UINT, DWORD>> seen;
    int rounds = 0;
    user::SetIdleHook([&] {
        if (rounds++ == 0)
            kernel::WaitVirtual(3200);
        else
            PostQuitMessage(0);
    });
    MSG m;
    while (GetMessage(&m, 0, 0, 0))
        if (m.message == WM_TIMER) seen.emplace_back(m.wParam, kernel::Now());
    user::SetIdleHook(nullptr);
    EXPECT_EQ(seen, (std::vector<std::pair<UINT, DWORD>>{{1, 1000}, {2, 1500}, {1, 2000}, {1, 3000}, {2, 3000}}));
    EXPECT_EQ(kernel::Now(), 3200u);
}

// A wait as long as a script may ask for (up to 2^32 - 1 ms) still lets every
// timer fall due on time.
TEST_F(QueueTest, AVirtualWaitBeyondHalfTheClockStillFiresEveryTimer) {
    for (DWORD wait : {DWORD{3000000000u}, DWORD{4294967295u}}) {
        SCOPED_TRACE(wait);
        const DWORD start = kernel::Now();
        ASSERT_NE(SetTimer(main, 1, 65535, nullptr), 0u);
        DWORD ticks = 0, last = 0;
        int rounds = 0;
        user::SetIdleHook([&] {
            if (rounds++ == 0)
                kernel::WaitVirtual(wait);
            else
                PostQuitMessage(0);
        });
        MSG m;
        while (GetMessage(&m, 0, 0, 0))
            if (m.message == WM_TIMER) {
                ++ticks;
                last = kernel::Now() - start;
            }
        user::SetIdleHook(nullptr);
        KillTimer(main, 1);
        EXPECT_EQ(ticks, wait / 65535);
        EXPECT_EQ(last, wait / 65535 * 65535);
        EXPECT_EQ(kernel::Now() - start, wait);
    }
}

TEST_F(QueueTest, KillTimerAndInjectedSetTimerFailure) {
    EXPECT_NE(SetTimer(main, 0, 1000, nullptr), 0);  // id 0 is a timer like any other
    w16::testing::FailNth(w16::testing::Fault::SetTimer, 2);
    EXPECT_NE(SetTimer(main, 5, 10, nullptr), 0);
    EXPECT_EQ(SetTimer(main, 6, 10, nullptr), 0);
    EXPECT_NE(SetTimer(main, 6, 10, nullptr), 0);
    EXPECT_TRUE(KillTimer(main, 0));
    EXPECT_FALSE(KillTimer(main, 0));
    EXPECT_FALSE(KillTimer(main, 99));
    EXPECT_EQ(SetTimer(0x7777, 1, 10, nullptr), 0);  // no such window
}

TEST_F(QueueTest, KeysGoToTheFocusWindowAndTranslateMakesCharacters) {
    HWND child = CreateWindow("Rec", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, main, 1, 0, nullptr);
    SetFocus(child);
    Pump();
    Log().clear();
    user::InjectKey('Q', true, 'q');
    user::InjectKey('Q', false);
    Pump();
    std::vector<Entry> log = Log();
    EXPECT_EQ(Messages(child), (std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_KEYUP}));
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].wParam, 'Q');
    EXPECT_EQ(log[1].wParam, 'q');
}

TEST_F(QueueTest, AltMakesSystemKeysAndAltF4ClosesTheTopLevelWindow) {
    HWND child = CreateWindow("Rec", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, main, 1, 0, nullptr);
    SetFocus(child);
    EXPECT_EQ(GetKeyState(VK_MENU), 0);
    user::InjectKey(VK_MENU, true);
    user::InjectKey(VK_F4, true);
    user::InjectKey(VK_F4, false);
    user::InjectKey(VK_MENU, false);
    Log().clear();
    Pump();
    std::vector<Step> steps = Steps();
    ASSERT_GE(steps.size(), 4u);
    EXPECT_EQ(steps[0], (Step{child, WM_SYSKEYDOWN}));
    EXPECT_EQ(steps[1], (Step{child, WM_SYSKEYDOWN}));
    EXPECT_EQ(steps[2], (Step{main, WM_SYSCOMMAND}));
    EXPECT_EQ(steps[3], (Step{main, WM_CLOSE}));
    EXPECT_FALSE(IsWindow(main));
}

TEST_F(QueueTest, GetKeyStateFollowsTheMessagesTakenNotTheKeysInjected) {
    user::InjectKey(VK_SHIFT, true);
    user::InjectKey('X', true, 'X');
    EXPECT_TRUE(user::KeyDown(VK_SHIFT));
    EXPECT_EQ(GetKeyState(VK_SHIFT), 0);
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.wParam, VK_SHIFT);
    EXPECT_LT(GetKeyState(VK_SHIFT), 0);
    EXPECT_NE(GetKeyState(VK_SHIFT) & 0x8000, 0);
}

struct ClickCase {
    const char* name;
    const char* cls;
    DWORD gapMs;
    int dx;
    UINT secondPress;
};

void PrintTo(const ClickCase& k, std::ostream* os) { *os << k.name; }

class DoubleClickTest : public QueueTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(DoubleClickTest, SecondPress) {
    const ClickCase& k = GetParam();
    HWND child = CreateWindow(k.cls, nullptr, WS_CHILD | WS_VISIBLE, 10, 10, 100, 100, main, 1, 0, nullptr);
    Pump();
    POINT p{20, 20};
    ClientToScreen(child, &p);
    user::InjectMouse(WM_LBUTTONDOWN, p);
    user::InjectMouse(WM_LBUTTONUP, p);
    Pump();
    kernel::AdvanceClock(k.gapMs);
    POINT q{p.x + k.dx, p.y};
    user::InjectMouse(WM_LBUTTONDOWN, q);
    user::InjectMouse(WM_LBUTTONUP, q);
    Log().clear();
    Pump();
    std::vector<Entry> log = TakeLog();
    std::erase_if(log, [&](const Entry& e) { return e.hwnd != child; });
    EXPECT_TRUE(SequenceIs(log, {{child, k.secondPress}, {child, WM_LBUTTONUP}}));
    auto press = std::find_if(log.begin(), log.end(), [&](const Entry& e) { return e.msg == k.secondPress; });
    ASSERT_NE(press, log.end());
    EXPECT_EQ(press->lParam, MAKELONG(20 + k.dx, 20));
    EXPECT_EQ(press->wParam & MK_LBUTTON, MK_LBUTTON);
}

INSTANTIATE_TEST_SUITE_P(Rule, DoubleClickTest,
                         ::testing::Values(ClickCase{"quick_same_place", "Dbl", 200, 0, WM_LBUTTONDBLCLK},
                                           ClickCase{"at_the_time_limit", "Dbl", 500, 2, WM_LBUTTONDBLCLK},
                                           ClickCase{"too_late", "Dbl", 501, 0, WM_LBUTTONDOWN},
                                           ClickCase{"too_far", "Dbl", 100, 3, WM_LBUTTONDOWN},
                                           ClickCase{"class_without_dblclks", "Rec", 100, 0, WM_LBUTTONDOWN}),
                         [](const ::testing::TestParamInfo<ClickCase>& info) { return std::string(info.param.name); });

TEST_F(QueueTest, MouseGoesToTheWindowUnderThePointerOrTheCapture) {
    HWND left = CreateWindow("Rec", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, main, 1, 0, nullptr);
    HWND right = CreateWindow("Rec", nullptr, WS_CHILD | WS_VISIBLE, 100, 0, 50, 50, main, 2, 0, nullptr);
    Pump();
    POINT inRight{110, 10};
    ClientToScreen(main, &inRight);
    user::InjectMouse(WM_MOUSEMOVE, inRight);
    Log().clear();
    Pump();
    EXPECT_EQ(Messages(right), (std::vector<UINT>{WM_MOUSEMOVE}));
    SetCapture(left);
    user::InjectMouse(WM_MOUSEMOVE, inRight);
    Pump();
    std::vector<Entry> log = Log();
    EXPECT_EQ(Messages(left), (std::vector<UINT>{WM_MOUSEMOVE}));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(static_cast<INT16>(LOWORD(log[0].lParam)), 110);  // left's client coordinates
    ReleaseCapture();
    EnableWindow(main, FALSE);
    Log().clear();
    user::InjectMouse(WM_LBUTTONDOWN, inRight);
    Pump();
    EXPECT_TRUE(Log().empty()) << "a disabled window takes no clicks";
}

TEST_F(QueueTest, SetCursorGivesTheClassCursorOrLeavesIt) {
    WNDCLASS wc{};
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = "NoCursor";
    ASSERT_NE(RegisterClass(&wc), 0);
    wc.lpszClassName = "Beam";
    wc.hCursor = LoadCursor(0, IDC_IBEAM);
    ASSERT_NE(RegisterClass(&wc), 0);
    HWND bare = CreateWindow("NoCursor", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, main, 1, 0, nullptr);
    HWND beam = CreateWindow("Beam", nullptr, WS_CHILD | WS_VISIBLE, 100, 0, 50, 50, main, 2, 0, nullptr);
    auto moveTo = [&](HWND h) {
        POINT p{h == main ? 200 : 5, 5};
        ClientToScreen(h, &p);
        user::InjectMouse(WM_MOUSEMOVE, p);
        Pump();
    };
    SetCursor(LoadCursor(0, IDC_WAIT));
    moveTo(bare);
    EXPECT_EQ(user::CursorName(), "wait");
    moveTo(beam);
    EXPECT_EQ(user::CursorName(), "ibeam");
    moveTo(main);
    EXPECT_EQ(user::CursorName(), "arrow");
    SetCursor(0);
    EXPECT_EQ(user::CursorName(), "none");
}

TEST_F(QueueTest, SubclassChainThroughSetWindowLongAndCallWindowProc) {
    Register("Base", Base);
    HWND h = CreateWindow("Base", "", WS_OVERLAPPED, 0, 0, 10, 10, 0, 0, 0, nullptr);
    const FARPROC classProc = static_cast<FARPROC>(GetWindowLong(h, GWL_WNDPROC));
    ASSERT_NE(classProc, 0u);
    FARPROC p1 = MakeProcInstance(Sub1, 0), p2 = MakeProcInstance(Sub2, 0);
    g_base1 = static_cast<FARPROC>(SetWindowLong(h, GWL_WNDPROC, static_cast<LONG>(p1)));
    EXPECT_EQ(g_base1, classProc);
    g_base2 = static_cast<FARPROC>(SetWindowLong(h, GWL_WNDPROC, static_cast<LONG>(p2)));
    EXPECT_EQ(g_base2, p1);
    Log().clear();
    EXPECT_EQ(SendMessage(h, kOuter, 0, 0), 42);
    std::vector<WPARAM> chain;
    for (const Entry& e : Log()) chain.push_back(e.wParam);
    EXPECT_EQ(chain, (std::vector<WPARAM>{2, 1, 0}));
    // Taking the subclasses out again restores the class procedure alone.
    SetWindowLong(h, GWL_WNDPROC, static_cast<LONG>(classProc));
    Log().clear();
    SendMessage(h, kOuter, 0, 0);
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Log()[0].wParam, 0);
    EXPECT_EQ(SetWindowLong(h, GWL_WNDPROC, 0x12345678), 0) << "an unknown procedure instance is refused";
    FreeProcInstance(p1);
    FreeProcInstance(p2);
}

}  // namespace
