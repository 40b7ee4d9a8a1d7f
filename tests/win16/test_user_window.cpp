// Window life cycle as message sequences: create, show, move and size,
// destroy; plus the window data that subclassing and the program rely on.
#include <algorithm>

#include "w16/testing.h"
#include "messages.h"

#include "user/user_internal.h"
#include "user/window_internal.h"

using namespace txrtest;

namespace {

LRESULT CALLBACK FailCreateProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Log().push_back(Entry{hwnd, msg, wParam, lParam});
    if (msg == WM_CREATE) return -1;
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Sees its own title inside WM_CREATE, which runs before CreateWindow returns.
std::string g_titleAtCreate;
LRESULT CALLBACK TitleAtCreateProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CREATE) {
        char buffer[64];
        GetWindowText(hwnd, buffer, sizeof buffer);
        g_titleAtCreate = buffer;
        auto* cs = static_cast<CREATESTRUCT*>(PointerFromLParam(lParam));
        if (!cs || cs->lpCreateParams != &g_titleAtCreate) g_titleAtCreate = "no CREATESTRUCT";
    }
    return RecordingProc(hwnd, msg, wParam, lParam);
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        Register("Rec");
        Register("RecChild");
        Log().clear();
        Positions().clear();
    }
};

TEST_F(WindowTest, CreateSendsNcCreateAndCreateInsideTheCallAndTheFirstShowSendsSizeAndMove) {
    Register("Title", TitleAtCreateProc);
    HWND h = CreateWindow("Title", "Hello", WS_OVERLAPPEDWINDOW, 10, 20, 300, 200, 0, 0, 0, &g_titleAtCreate);
    ASSERT_NE(h, 0);
    EXPECT_EQ(g_titleAtCreate, "Hello");
    EXPECT_EQ(Messages(h), (std::vector<UINT>{WM_NCCREATE, WM_CREATE}));
    EXPECT_FALSE(IsWindowVisible(h));
    RECT client;
    GetClientRect(h, &client);
    // Thick frame 4 on each side, caption 20 sharing its top line with the frame; no menu.
    EXPECT_EQ(client.right, 300 - 8);
    EXPECT_EQ(client.bottom, 200 - 8 - 19);

    // Children created now are laid out by the WM_SIZE of the first show. The
    // show's WM_WINDOWPOSCHANGED comes after the activation it brings; the
    // first activation of the task is WM_ACTIVATEAPP's.
    ShowWindow(h, SW_SHOWNORMAL);
    std::vector<Entry> log = Log();
    EXPECT_EQ(Messages(h), (std::vector<UINT>{WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_ACTIVATEAPP, WM_NCACTIVATE,
                                              WM_ACTIVATE, WM_SETFOCUS, WM_WINDOWPOSCHANGED, WM_SIZE, WM_MOVE}));
    ASSERT_EQ(log.size(), 9u);
    EXPECT_EQ(log[2].wParam, TRUE);
    EXPECT_EQ(log[7].wParam, SIZE_RESTORED);
    EXPECT_EQ(log[7].lParam, MAKELONG(292, 173));
    EXPECT_EQ(log[8].lParam, MAKELONG(14, 43));
    ShowWindow(h, SW_HIDE);
    Log().clear();
    ShowWindow(h, SW_SHOWNORMAL);
    for (UINT m : Messages(h)) EXPECT_NE(m, static_cast<UINT>(WM_SIZE)) << "only the first show";
}

TEST_F(WindowTest, AWindowCreatedVisibleHearsItsSizeInsideCreateWindow) {
    HWND top = CreateWindow("Rec", "", WS_POPUP, 0, 0, 200, 200, 0, 0, 0, nullptr);
    Log().clear();
    HWND c = CreateWindow("RecChild", nullptr, WS_CHILD | WS_VISIBLE, 5, 5, 40, 30, top, 1, 0, nullptr);
    EXPECT_EQ(Messages(c), (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_SHOWWINDOW, WM_WINDOWPOSCHANGING,
                                              WM_WINDOWPOSCHANGED, WM_SIZE, WM_MOVE}));
}

TEST_F(WindowTest, CreateFailsWhenCreateReturnsMinusOne) {
    Register("Fails", FailCreateProc);
    HWND h = CreateWindow("Fails", "", WS_OVERLAPPED, 0, 0, 100, 100, 0, 0, 0, nullptr);
    EXPECT_EQ(h, 0);
    std::vector<UINT> seen;
    for (const Entry& e : Log())
        if (!IsQuery(e.msg)) seen.push_back(e.msg);
    EXPECT_EQ(seen, (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_DESTROY, WM_NCDESTROY}));
    EXPECT_FALSE(IsWindow(Log().front().hwnd));
}

TEST_F(WindowTest, UnknownClassAndChildWithoutParentFail) {
    EXPECT_EQ(CreateWindow("NoSuchClass", "", 0, 0, 0, 10, 10, 0, 0, 0, nullptr), 0);
    EXPECT_EQ(CreateWindow("RecChild", "", WS_CHILD, 0, 0, 10, 10, 0, 0, 0, nullptr), 0);
    EXPECT_TRUE(Log().empty());
}

TEST_F(WindowTest, ChildGetsItsControlIdAndParent) {
    HWND top = CreateWindow("Rec", "", WS_OVERLAPPEDWINDOW, 0, 0, 200, 200, 0, 0, 0, nullptr);
    HWND child =
        CreateWindow("RecChild", nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, 5, 6, 50, 40, top, 4000, 0, nullptr);
    ASSERT_NE(child, 0);
    EXPECT_EQ(GetWindowWord(child, GWW_ID), 4000);
    EXPECT_EQ(GetWindowLong(child, GWL_ID), 4000);
    EXPECT_EQ(GetParent(child), top);
    EXPECT_EQ(GetWindow(top, GW_CHILD), child);
    EXPECT_TRUE(IsChild(top, child));
    RECT r;
    GetClientRect(child, &r);
    EXPECT_EQ(r.right, 48);  // a one-pixel border on each side
    EXPECT_EQ(r.bottom, 38);
    POINT p{0, 0};
    ClientToScreen(child, &p);
    EXPECT_EQ(p.x, 4 + 5 + 1);
    EXPECT_EQ(p.y, 23 + 6 + 1);
}

TEST_F(WindowTest, DefaultPlacementKeepsTheWindowOnScreen) {
    HWND a = CreateWindow("Rec", "", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, 0, CW_USEDEFAULT, 0, 0, 0, 0, nullptr);
    HWND b = CreateWindow("Rec", "", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, 0, CW_USEDEFAULT, 0, 0, 0, 0, nullptr);
    RECT ra, rb;
    GetWindowRect(a, &ra);
    GetWindowRect(b, &rb);
    EXPECT_EQ(ra.right - ra.left, 480);
    EXPECT_EQ(ra.bottom - ra.top, 360);
    EXPECT_GT(rb.left, ra.left);  // cascaded
    EXPECT_LE(rb.right, 640);
    EXPECT_LE(rb.bottom, 480);
}

TEST_F(WindowTest, ShowActivatesFocusesAndPaintsThroughTheQueue) {
    HWND h = CreateWindow("Rec", "", WS_OVERLAPPEDWINDOW, 0, 0, 200, 150, 0, 0, 0, nullptr);
    Log().clear();
    EXPECT_FALSE(ShowWindow(h, SW_SHOWNORMAL));
    EXPECT_EQ(Messages(h), (std::vector<UINT>{WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_ACTIVATEAPP, WM_NCACTIVATE,
                                              WM_ACTIVATE, WM_SETFOCUS, WM_WINDOWPOSCHANGED, WM_SIZE, WM_MOVE}));
    EXPECT_EQ(GetActiveWindow(), h);
    EXPECT_EQ(GetFocus(), h);
    Pump();
    EXPECT_EQ(Messages(h), (std::vector<UINT>{WM_PAINT, WM_NCPAINT, WM_ERASEBKGND}));
    Pump();
    EXPECT_TRUE(Log().empty()) << "painted once, then valid";
    // The class brush (COLOR_WINDOW + 1) filled the client area, which lies
    // inside the frame and caption on the window's surface.
    const w16::testing::SurfaceView s = w16::testing::SurfaceOf(h);
    ASSERT_TRUE(s);
    EXPECT_EQ(s.width(), 200);
    EXPECT_EQ(s.at(4 + 10, 23 + 10), w16::testing::PixelOf(GetSysColor(COLOR_WINDOW)));
}

// MoveWindow is WM_WINDOWPOSCHANGING and WM_WINDOWPOSCHANGED, with SWP_NOMOVE
// and SWP_NOSIZE for what stays; DefWindowProc makes WM_MOVE and WM_SIZE of
// the second.
TEST_F(WindowTest, MoveWindowSendsMoveAndSizeOnlyForWhatChanged) {
    HWND top = CreateWindow("Rec", "", WS_OVERLAPPEDWINDOW, 0, 0, 300, 300, 0, 0, 0, nullptr);
    HWND c = CreateWindow("RecChild", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, top, 1, 0, nullptr);
    Log().clear();
    Positions().clear();
    struct Case {
        int x, y, w, h;
        std::vector<UINT> expected;
        LPARAM sizeParam;
        UINT unchanged;  // SWP_NOMOVE and SWP_NOSIZE in WM_WINDOWPOSCHANGED
    } cases[] = {
        {0, 0, 0, 0, {}, 0, SWP_NOMOVE | SWP_NOSIZE},
        {0, 20, 100, 50, {WM_MOVE, WM_SIZE}, MAKELONG(100, 50), 0},
        {5, 20, 100, 50, {WM_MOVE}, 0, SWP_NOSIZE},
        {5, 20, 120, 50, {WM_SIZE}, MAKELONG(120, 50), SWP_NOMOVE},
        {5, 20, 120, -30, {WM_SIZE}, MAKELONG(120, 0), SWP_NOMOVE},  // a negative height is an empty window
    };
    for (const Case& k : cases) {
        MoveWindow(c, k.x, k.y, k.w, k.h, TRUE);
        std::vector<Entry> log = Log();
        std::vector<UINT> expected{WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED};
        expected.insert(expected.end(), k.expected.begin(), k.expected.end());
        EXPECT_EQ(Messages(c), expected) << k.x << "," << k.y << " " << k.w << "x" << k.h;
        for (const Entry& e : log) {
            if (e.msg == WM_SIZE) {
                EXPECT_EQ(e.lParam, k.sizeParam);
            }
        }
        ASSERT_EQ(Positions().size(), 2u);
        EXPECT_EQ(Positions()[1].flags & (SWP_NOMOVE | SWP_NOSIZE), k.unchanged);
        EXPECT_EQ(Positions()[1].x, k.x);
        EXPECT_EQ(Positions()[1].cy, std::max(0, k.h));
        Positions().clear();
    }
}

// What a procedure does with WM_WINDOWPOSCHANGING counts: here it keeps the
// window 100 pixels wide. One that handles WM_WINDOWPOSCHANGED itself, without
// DefWindowProc, hears no WM_MOVE or WM_SIZE.
LRESULT CALLBACK NarrowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_WINDOWPOSCHANGING) static_cast<WINDOWPOS*>(PointerFromLParam(lParam))->cx = 100;
    if (msg == WM_WINDOWPOSCHANGED) {
        Log().push_back(Entry{hwnd, msg, wParam, lParam});
        return 0;
    }
    return RecordingProc(hwnd, msg, wParam, lParam);
}

TEST_F(WindowTest, WindowPosChangingMayChangeThePlaceAndDefWindowProcSendsMoveAndSize) {
    Register("Narrow", NarrowProc);
    HWND h = CreateWindow("Narrow", "", WS_OVERLAPPEDWINDOW, 0, 0, 300, 300, 0, 0, 0, nullptr);
    Log().clear();
    MoveWindow(h, 10, 10, 250, 200, TRUE);
    RECT r;
    GetWindowRect(h, &r);
    EXPECT_EQ(r.right - r.left, 100);
    EXPECT_EQ(r.bottom - r.top, 200);
    EXPECT_EQ(Messages(h), (std::vector<UINT>{WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED}));
}

// Showing, hiding and raising a window is a WINDOWPOS change too.
TEST_F(WindowTest, ShowHideAndRaiseSendWindowPosChanges) {
    HWND one = CreateWindow("Rec", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 200, 0, 0, 0, nullptr);
    HWND two = CreateWindow("Rec", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 200, 200, 0, 0, 0, nullptr);
    Log().clear();
    Positions().clear();
    ShowWindow(one, SW_HIDE);
    EXPECT_EQ(Messages(one), (std::vector<UINT>{WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED}));
    ASSERT_EQ(Positions().size(), 2u);
    EXPECT_EQ(Positions()[1].flags & (SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER),
              static_cast<UINT>(SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER));
    ShowWindow(one, SW_SHOWNA);
    EXPECT_EQ(Messages(one), (std::vector<UINT>{WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED}));
    ASSERT_EQ(Positions().size(), 4u);
    EXPECT_TRUE(Positions()[3].flags & SWP_SHOWWINDOW);
    Positions().clear();
    BringWindowToTop(one);  // from under two: a z-order change, then its activation
    EXPECT_TRUE(SequenceIs(TakeLog(), {{one, WM_WINDOWPOSCHANGING},
                                       {one, WM_WINDOWPOSCHANGED},
                                       {two, WM_NCACTIVATE},
                                       {two, WM_ACTIVATE},
                                       {one, WM_NCACTIVATE},
                                       {one, WM_ACTIVATE},
                                       {two, WM_KILLFOCUS},
                                       {one, WM_SETFOCUS}}));
    ASSERT_EQ(Positions().size(), 2u);
    EXPECT_EQ(Positions()[1].flags & (SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER),
              static_cast<UINT>(SWP_NOMOVE | SWP_NOSIZE));
    EXPECT_EQ(Positions()[1].hwndInsertAfter, HWND_TOP);
    EXPECT_EQ(GetTopWindow(0), one);
    EXPECT_EQ(GetWindow(one, GW_HWNDNEXT), two);
    BringWindowToTop(one);  // already on top: nothing moves
    for (UINT m : Messages(one)) EXPECT_NE(m, static_cast<UINT>(WM_WINDOWPOSCHANGING));
}

// WM_ACTIVATEAPP: once as the task first activates, to each of its top-level
// windows; FALSE when the host gives the keyboard to another program, TRUE
// when it comes back; not as the activation moves between the task's windows.
TEST_F(WindowTest, ActivateAppComesWhenActivationMovesBetweenTasks) {
    HWND hidden = CreateWindow("Rec", "", WS_OVERLAPPEDWINDOW, 0, 0, 200, 200, 0, 0, 0, nullptr);
    HWND one = CreateWindow("Rec", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 200, 0, 0, 0, nullptr);
    HWND two = CreateWindow("Rec", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 200, 200, 0, 0, 0, nullptr);
    auto appMessages = [] {
        std::vector<std::pair<HWND, WPARAM>> seen;
        for (const Entry& e : TakeLog())
            if (e.msg == WM_ACTIVATEAPP) seen.emplace_back(e.hwnd, e.wParam);
        std::sort(seen.begin(), seen.end());
        return seen;
    };
    std::vector<std::pair<HWND, WPARAM>> expected{{hidden, TRUE}, {one, TRUE}};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(appMessages(), expected) << "two did not exist yet";
    Log().clear();
    SetActiveWindow(one);
    EXPECT_TRUE(appMessages().empty());
    w16::user::detail::DeactivatedByHost();
    expected = {{hidden, FALSE}, {one, FALSE}, {two, FALSE}};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(appMessages(), expected);
    EXPECT_EQ(GetActiveWindow(), one) << "the task's own active window stays";
    w16::user::detail::ActivatedByHost(one);
    expected = {{hidden, TRUE}, {one, TRUE}, {two, TRUE}};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(appMessages(), expected);
}

TEST_F(WindowTest, DestroySendsDestroyParentFirstAndNcDestroyLast) {
    HWND top = CreateWindow("Rec", "", WS_OVERLAPPEDWINDOW, 0, 0, 300, 300, 0, 0, 0, nullptr);
    HWND a = CreateWindow("RecChild", nullptr, WS_CHILD, 0, 0, 10, 10, top, 1, 0, nullptr);
    HWND a1 = CreateWindow("RecChild", nullptr, WS_CHILD, 0, 0, 5, 5, a, 11, 0, nullptr);
    HWND b = CreateWindow("RecChild", nullptr, WS_CHILD, 20, 0, 10, 10, top, 2, 0, nullptr);
    Log().clear();
    EXPECT_TRUE(DestroyWindow(top));
    EXPECT_TRUE(SequenceIs(TakeLog(), {{top, WM_DESTROY},
                                       {a, WM_DESTROY},
                                       {a1, WM_DESTROY},
                                       {b, WM_DESTROY},
                                       {a1, WM_NCDESTROY},
                                       {a, WM_NCDESTROY},
                                       {b, WM_NCDESTROY},
                                       {top, WM_NCDESTROY}}));
    for (HWND h : {top, a, a1, b}) EXPECT_FALSE(IsWindow(h));
    EXPECT_FALSE(DestroyWindow(top));
}

TEST_F(WindowTest, DestroyingTheActiveWindowDeactivatesItFirstAndTakesOwnedPopups) {
    HWND top = CreateWindow("Rec", "", WS_OVERLAPPEDWINDOW, 0, 0, 300, 300, 0, 0, 0, nullptr);
    HWND popup = CreateWindow("Rec", "", WS_POPUP | WS_BORDER, 10, 10, 50, 50, top, 0, 0, nullptr);
    EXPECT_EQ(GetWindow(popup, GW_OWNER), top);
    ShowWindow(top, SW_SHOWNORMAL);
    Log().clear();
    DestroyWindow(top);
    EXPECT_TRUE(SequenceIs(TakeLog(), {{popup, WM_DESTROY},
                                       {popup, WM_NCDESTROY},
                                       {top, WM_WINDOWPOSCHANGING},  // hidden first
                                       {top, WM_KILLFOCUS},
                                       {top, WM_NCACTIVATE},
                                       {top, WM_ACTIVATE},
                                       {top, WM_WINDOWPOSCHANGED},
                                       {top, WM_DESTROY},
                                       {top, WM_NCDESTROY}}));
    EXPECT_EQ(GetActiveWindow(), 0);
    EXPECT_EQ(GetFocus(), 0);
}

TEST_F(WindowTest, CloseAndSysCommandGoThroughDefWindowProc) {
    HWND h = CreateWindow("Rec", "", WS_OVERLAPPEDWINDOW, 0, 0, 300, 300, 0, 0, 0, nullptr);
    ShowWindow(h, SW_SHOWNORMAL);
    SendMessage(h, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_TRUE(IsIconic(h));
    SendMessage(h, WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_FALSE(IsIconic(h));
    EXPECT_EQ(SendMessage(h, WM_QUERYENDSESSION, 0, 0), TRUE);
    Log().clear();
    SendMessage(h, WM_SYSCOMMAND, SC_CLOSE, 0);
    std::vector<UINT> seen = Messages(h);
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen[0], WM_SYSCOMMAND);
    EXPECT_EQ(seen[1], WM_CLOSE);
    EXPECT_EQ(seen.back(), WM_NCDESTROY);
    EXPECT_FALSE(IsWindow(h));
}

TEST_F(WindowTest, MinimiseAndRestoreReportTheStateInWmSize) {
    HWND h = CreateWindow("Rec", "", WS_OVERLAPPEDWINDOW, 30, 40, 300, 200, 0, 0, 0, nullptr);
    ShowWindow(h, SW_SHOWNORMAL);
    Log().clear();
    ShowWindow(h, SW_MINIMIZE);
    std::vector<Entry> log = Log();
    // To the icon's place: WM_MOVE there, then WM_SIZE with the new state.
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(Messages(h),
              (std::vector<UINT>{WM_WINDOWPOSCHANGING, WM_KILLFOCUS, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}));
    RECT icon;
    GetWindowRect(h, &icon);
    EXPECT_EQ(icon.bottom, 480) << "the icon's cell lies along the bottom of the screen";
    EXPECT_EQ(log[3].lParam, MAKELONG(icon.left, icon.top));
    EXPECT_EQ(log.back().msg, WM_SIZE);
    EXPECT_EQ(log.back().wParam, SIZE_MINIMIZED);
    Log().clear();
    ShowWindow(h, SW_RESTORE);
    bool restored = false;
    for (const Entry& e : Log())
        if (e.msg == WM_SIZE && e.wParam == SIZE_RESTORED && e.lParam == MAKELONG(292, 173)) restored = true;
    EXPECT_TRUE(restored);
    RECT r;
    GetWindowRect(h, &r);
    EXPECT_EQ(r.left, 30);
    EXPECT_EQ(r.right - r.left, 300);
}

TEST_F(WindowTest, TextStyleAndExtraBytes) {
    HWND h = CreateWindow("Rec", "first", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, 0, 0, 0, nullptr);
    char buffer[6];
    EXPECT_EQ(GetWindowText(h, buffer, sizeof buffer), 5);
    SetWindowText(h, "a longer title");
    EXPECT_EQ(GetWindowTextLength(h), 14);
    EXPECT_EQ(GetWindowText(h, buffer, sizeof buffer), 5);  // cut to the buffer, with its NUL
    EXPECT_STREQ(buffer, "a lon");
    EXPECT_EQ(static_cast<DWORD>(GetWindowLong(h, GWL_STYLE)) & WS_CAPTION, static_cast<DWORD>(WS_CAPTION));
    char name[32];
    EXPECT_EQ(GetClassName(h, name, sizeof name), 3);
    EXPECT_STREQ(name, "Rec");
    EXPECT_EQ(FindWindow("rec", nullptr), h);  // class names compare without regard to case
    EXPECT_EQ(FindWindow("Rec", "a longer title"), h);
    EXPECT_EQ(FindWindow("Rec", "other"), 0);
}

}  // namespace

namespace {

HWND g_focusDuringKill = 0;
LRESULT CALLBACK FocusWatchProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_KILLFOCUS) g_focusDuringKill = GetFocus();
    return RecordingProc(hwnd, msg, wParam, lParam);
}

TEST_F(WindowTest, FocusMovesWithKillFocusThenSetFocus) {
    Register("Watch", FocusWatchProc);
    HWND top = CreateWindow("Rec", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 200, 0, 0, 0, nullptr);
    HWND a = CreateWindow("Watch", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, top, 1, 0, nullptr);
    HWND b = CreateWindow("Watch", nullptr, WS_CHILD | WS_VISIBLE, 60, 0, 50, 50, top, 2, 0, nullptr);
    SetFocus(a);
    Log().clear();
    EXPECT_EQ(SetFocus(b), a);
    // WM_KILLFOCUS names who gets it, WM_SETFOCUS who had it.
    EXPECT_TRUE(SequenceIs(TakeLog(), {{a, WM_KILLFOCUS, kCheckWParam, b}, {b, WM_SETFOCUS, kCheckWParam, a}}));
    EXPECT_EQ(g_focusDuringKill, a);
    EXPECT_EQ(GetFocus(), b);
    // Hiding or disabling the focus window takes the focus away.
    ShowWindow(b, SW_HIDE);
    EXPECT_NE(GetFocus(), b);
    SetFocus(a);
    EnableWindow(a, FALSE);
    EXPECT_EQ(GetFocus(), 0);
}

TEST_F(WindowTest, ActivationMovesBetweenTopLevelWindows) {
    HWND one = CreateWindow("Rec", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 200, 0, 0, 0, nullptr);
    HWND two = CreateWindow("Rec", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 200, 200, 0, 0, 0, nullptr);
    EXPECT_EQ(GetActiveWindow(), two);
    EXPECT_EQ(GetTopWindow(0), two);
    Log().clear();
    EXPECT_EQ(SetActiveWindow(one), two);
    const std::vector<Entry> log = TakeLog();
    EXPECT_TRUE(SequenceIs(log, {{two, WM_NCACTIVATE},
                                 {two, WM_ACTIVATE, kCheckWParam, WA_INACTIVE},
                                 {one, WM_WINDOWPOSCHANGING},  // raised above two
                                 {one, WM_WINDOWPOSCHANGED},
                                 {one, WM_NCACTIVATE},
                                 {one, WM_ACTIVATE, kCheckWParam, WA_ACTIVE},
                                 {two, WM_KILLFOCUS},
                                 {one, WM_SETFOCUS}}));
    auto activated =
        std::find_if(log.begin(), log.end(), [&](const Entry& e) { return e.hwnd == one && e.msg == WM_ACTIVATE; });
    ASSERT_NE(activated, log.end());
    EXPECT_EQ(LOWORD(activated->lParam), two);  // who lost it
    EXPECT_EQ(GetTopWindow(0), one);
    EXPECT_EQ(GetWindow(one, GW_HWNDNEXT), two);
    // Destroying the active window hands activation to the one left.
    DestroyWindow(one);
    EXPECT_EQ(GetActiveWindow(), two);
}

}  // namespace
