// The Task List on the headless display, worked by its keys and the mouse as a
// person would: the windows it names, the three ways it opens, and what Switch
// To, End Task, Cascade, Tile and Arrange Icons do to the windows, with the
// messages whose order matters (activation, WM_CLOSE) checked in order.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "messages.h"
#include "program.h"
#include "w16/testing.h"

namespace {

using json = nlohmann::json;

constexpr int kListId = 101;
HWND gMain = 0;
HWND gListAtActivate = 1;  // the Task List window when a window was last activated
HWND gListAtClose = 1;     // and when a window was last asked to close

LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_ACTIVATE && LOWORD(wParam) != WA_INACTIVE) gListAtActivate = FindWindow(nullptr, "Task List");
    if (msg == WM_CLOSE) gListAtClose = FindWindow(nullptr, "Task List");
    if (msg == WM_DESTROY && hwnd == gMain) PostQuitMessage(0);
    return txrtest::RecordingProc(hwnd, msg, wParam, lParam);
}

const txrtest::Program kProgram{
    .className = "TaskListMain",
    .proc = Proc,
    .title = "Main",
    .place = {20, 20, 300, 200},
    .main = &gMain,
};

// Index of the first message `msg` (with wParam `wParam` unless -1) to `hwnd`
// in the log, or -1.
int IndexOf(const std::vector<txrtest::Entry>& log, HWND hwnd, UINT msg, long wParam = -1) {
    for (size_t i = 0; i < log.size(); ++i)
        if (log[i].hwnd == hwnd && log[i].msg == msg && (wParam < 0 || log[i].wParam == static_cast<WPARAM>(wParam)))
            return static_cast<int>(i);
    return -1;
}

class TaskList : public ::testing::Test {
protected:
    void SetUp() override {
        gListAtActivate = gListAtClose = 1;
        task = std::make_unique<w16::testing::Task>(txrtest::ProgramMain<kProgram>);
        task->Start();
        ASSERT_NE(gMain, 0);
        task->Call([] { txrtest::Register("TaskListWindow", Proc); });
    }
    HWND Make(const char* title, DWORD style = WS_OVERLAPPEDWINDOW, HWND owner = 0, bool show = true) {
        HWND h = 0;
        task->Call([&] {
            h = CreateWindow("TaskListWindow", title, style, 60, 60, 200, 150, owner, 0, 0, nullptr);
            if (show) ShowWindow(h, SW_SHOWNORMAL);
        });
        EXPECT_NE(h, 0);
        return h;
    }
    void Show(HWND h, int how) {
        task->Call([&] { ShowWindow(h, how); });
    }
    // The Task List in the dump, or null.
    json List() {
        const json dump = task->Dump();
        for (const json& w : dump["windows"])
            if (w["text"] == "Task List") return w;
        return json();
    }
    std::vector<std::string> Lines() {
        std::vector<std::string> lines;
        const json list = List();
        for (const json& c : list["children"])
            if (c["id"] == kListId)
                for (const json& item : c["items"]) lines.push_back(item["text"]);
        return lines;
    }
    int LineOf(const std::string& text) {
        const std::vector<std::string> lines = Lines();
        const auto it = std::find(lines.begin(), lines.end(), text);
        return it == lines.end() ? -1 : static_cast<int>(it - lines.begin());
    }
    std::vector<int> Rect(HWND h) {
        const json dump = task->Dump();
        for (const json& w : dump["windows"])
            if (w["hwnd"] == h) return w["rect"].get<std::vector<int>>();
        return {};
    }
    HWND Active() {
        HWND h = 0;
        task->Call([&] { h = GetActiveWindow(); });
        return h;
    }
    // A point of the bare desktop in the active window's client coordinates,
    // as the automation's clicks take them.
    POINT DesktopPoint() {
        POINT p{630, 470};
        task->Call([&] { ScreenToClient(GetActiveWindow(), &p); });
        return p;
    }
    std::unique_ptr<w16::testing::Task> task;
};

TEST_F(TaskList, ItNamesTheShownWindowsNoneOwnsTopmostFirstAndEscapeClosesIt) {
    Make("Owned", WS_OVERLAPPEDWINDOW, gMain);
    Make("Hidden", WS_OVERLAPPEDWINDOW, 0, false);
    Make("", WS_POPUP | WS_BORDER);
    const HWND second = Make("Second");
    ASSERT_EQ(Active(), second);
    txrtest::Log().clear();
    task->Key("CTRL+ESCAPE");
    const json list = List();
    ASSERT_FALSE(list.is_null()) << task->Dump().dump();
    EXPECT_EQ(task->Dump()["active"], list["hwnd"]);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Second", "Main"}));
    for (const json& c : list["children"])
        if (c["id"] == kListId) {
            EXPECT_EQ(c["items"][0]["data"], second);
            EXPECT_EQ(c["items"][1]["data"], gMain);
            EXPECT_EQ(c["cursel"], 0);
        }
    // In the middle of the screen, owned by none.
    const std::vector<int> r = list["rect"].get<std::vector<int>>();
    EXPECT_EQ(r[0], (640 - r[2]) / 2);
    EXPECT_EQ(r[1], (480 - r[3]) / 2);
    EXPECT_EQ(list["owner"], 0);
    // The key came as the system command, never as Escape.
    const std::vector<txrtest::Entry> log = txrtest::TakeLog();
    EXPECT_GE(IndexOf(log, second, WM_SYSCOMMAND, SC_TASKLIST), 0);
    for (const txrtest::Entry& e : log)
        EXPECT_FALSE((e.msg == WM_KEYDOWN || e.msg == WM_SYSKEYDOWN) && e.wParam == VK_ESCAPE);

    task->Key("ESCAPE");
    EXPECT_TRUE(List().is_null());
    EXPECT_EQ(Active(), second);
}

// Ctrl+Esc, the system menu's Switch To... and a double click on the desktop;
// a single click on the desktop opens nothing, and activating another window
// closes the list as Cancel would.
TEST_F(TaskList, ItOpensFromTheKeyTheSystemMenuAndADoubleClickOnTheDesktop) {
    task->Key("CTRL+ESCAPE");
    EXPECT_FALSE(List().is_null()) << "Ctrl+Esc";
    task->Key("ESCAPE");

    task->Key("ALT+SPACE");
    task->Key("W");
    EXPECT_FALSE(List().is_null()) << "Switch To...";
    task->Key("ESCAPE");

    POINT p = DesktopPoint();
    task->Click(p.x, p.y);
    EXPECT_TRUE(List().is_null()) << "one click on the desktop";
    EXPECT_EQ(Active(), gMain) << "the desktop takes no activation";
    task->DoubleClick(p.x, p.y);
    EXPECT_FALSE(List().is_null()) << "a double click on the desktop";

    task->Call([] { SetActiveWindow(gMain); });
    EXPECT_TRUE(List().is_null()) << "another window activated";
    EXPECT_EQ(Active(), gMain);
}

TEST_F(TaskList, SwitchToRestoresAMinimisedWindowAndActivatesItOnceTheListIsGone) {
    const HWND second = Make("Second");
    Show(second, SW_MINIMIZE);
    task->Call([] { SetActiveWindow(gMain); });
    task->Key("CTRL+ESCAPE");
    const int line = LineOf("Second");
    ASSERT_GE(line, 0);
    txrtest::Log().clear();
    task->DoubleClickItem(kListId, line);
    EXPECT_TRUE(List().is_null());
    EXPECT_FALSE(IsIconic(second));
    EXPECT_EQ(Active(), second);
    EXPECT_EQ(task->Dump()["windows"][0]["hwnd"], second) << "in front";
    EXPECT_EQ(gListAtActivate, 0) << "activated under the open list";
    const std::vector<txrtest::Entry> log = txrtest::TakeLog();
    const int restore = IndexOf(log, second, WM_SYSCOMMAND, SC_RESTORE);
    const int sized = IndexOf(log, second, WM_SIZE, SIZE_RESTORED);
    const int activated = IndexOf(log, second, WM_ACTIVATE, WA_ACTIVE);
    EXPECT_GE(restore, 0);
    EXPECT_GT(sized, restore);
    EXPECT_GT(activated, restore);

    // By the keys: the second line (Main, now behind Second), then Enter.
    task->Key("CTRL+ESCAPE");
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Second", "Main"}));
    task->Key("DOWN");
    task->Key("RETURN");
    EXPECT_EQ(Active(), gMain);
    EXPECT_EQ(task->Dump()["windows"][0]["hwnd"], gMain);
}

TEST_F(TaskList, EndTaskClosesTheWindowAfterTheListIsGoneOrSwitchesToItsOpenDialog) {
    const HWND second = Make("Second");
    task->Key("CTRL+ESCAPE");
    ASSERT_EQ(LineOf("Second"), 0);
    txrtest::Log().clear();
    task->Key("ALT+E");
    EXPECT_TRUE(List().is_null());
    EXPECT_FALSE(IsWindow(second));
    EXPECT_EQ(gListAtClose, 0) << "closed under the open list";
    const std::vector<txrtest::Entry> log = txrtest::TakeLog();
    const int close = IndexOf(log, second, WM_CLOSE);
    EXPECT_GE(close, 0);
    EXPECT_GT(IndexOf(log, second, WM_DESTROY), close);

    // A window with a dialog open is not closed under the dialog.
    const HWND busy = Make("Busy");
    const HWND question = Make("Question", WS_POPUP | WS_CAPTION | WS_SYSMENU, busy);
    task->Call([&] {
        EnableWindow(busy, FALSE);
        SetActiveWindow(gMain);
    });
    task->Key("CTRL+ESCAPE");
    const int line = LineOf("Busy");
    ASSERT_GE(line, 0);
    task->Call([&] { SendDlgItemMessage(FindWindow(nullptr, "Task List"), kListId, LB_SETCURSEL, line, 0); });
    txrtest::Log().clear();
    task->Key("ALT+E");
    EXPECT_TRUE(IsWindow(busy));
    EXPECT_EQ(IndexOf(txrtest::TakeLog(), busy, WM_CLOSE), -1);
    EXPECT_EQ(Active(), question);
}

// Cascade and Tile on the 640x480 screen. Each case's windows are made in
// order, so the last is topmost; the rectangles are expected topmost first.
struct Arrangement {
    const char* name;
    const char* key;
    int windows;     // sizable windows besides the main one
    bool icon;       // one more window, minimised: the icons' row stays free
    bool fixed;      // the topmost has no sizing border
    bool maximised;  // the topmost is maximised
    std::vector<std::vector<int>> rects;
};

void PrintTo(const Arrangement& a, std::ostream* os) { *os << a.name; }

class Arranging : public TaskList, public ::testing::WithParamInterface<Arrangement> {};

TEST_P(Arranging, TheWindowsTakeTheirPlaces) {
    const Arrangement& a = GetParam();
    std::vector<HWND> windows{gMain};
    if (a.icon) Show(Make("Icon"), SW_SHOWMINNOACTIVE);
    for (int i = 0; i < a.windows; ++i)
        windows.push_back(Make(("W" + std::to_string(i)).c_str(), a.fixed && i == a.windows - 1
                                                                      ? WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU
                                                                      : WS_OVERLAPPEDWINDOW));
    if (a.maximised) Show(windows.back(), SW_SHOWMAXIMIZED);
    const HWND active = Active();
    task->Key("CTRL+ESCAPE");
    task->Key(a.key);
    EXPECT_TRUE(List().is_null());
    std::reverse(windows.begin(), windows.end());
    ASSERT_EQ(windows.size(), a.rects.size());
    for (size_t i = 0; i < windows.size(); ++i) EXPECT_EQ(Rect(windows[i]), a.rects[i]) << "window " << i;
    EXPECT_FALSE(IsZoomed(windows.front()));
    EXPECT_EQ(Active(), active);
}

// A cascade steps by the caption less its shared line and the frame (23),
// six steps on a 480-line screen, each window 640 - 6 * 23 by 480 - 6 * 23.
INSTANTIATE_TEST_SUITE_P(
    Cases, Arranging,
    ::testing::Values(
        Arrangement{
            "cascade", "ALT+C", 2, false, false, false, {{46, 46, 502, 342}, {23, 23, 502, 342}, {0, 0, 502, 342}}},
        // Above the icons' row: 405 lines, five steps.
        Arrangement{"cascade_over_icons", "ALT+C", 1, true, false, false, {{23, 23, 525, 290}, {0, 0, 525, 290}}},
        Arrangement{
            "cascade_keeps_a_fixed_size", "ALT+C", 1, false, true, false, {{23, 23, 200, 150}, {0, 0, 502, 342}}},
        Arrangement{"tile_two_side_by_side", "ALT+T", 1, false, false, true, {{0, 0, 320, 480}, {320, 0, 320, 480}}},
        Arrangement{"tile_three_over_icons",
                    "ALT+T",
                    2,
                    true,
                    false,
                    false,
                    {{0, 0, 213, 405}, {213, 0, 213, 405}, {426, 0, 213, 405}}},
        // Two columns of two rows, the last column taking the fifth window.
        Arrangement{
            "tile_five",
            "ALT+T",
            4,
            false,
            false,
            false,
            {{0, 0, 320, 240}, {0, 240, 320, 240}, {320, 0, 320, 160}, {320, 160, 320, 160}, {320, 320, 320, 160}}}),
    [](const ::testing::TestParamInfo<Arrangement>& info) { return std::string(info.param.name); });

TEST_F(TaskList, ArrangeIconsLinesTheIconsUpAlongTheBottomWithoutGaps) {
    const HWND a = Make("A"), b = Make("B"), c = Make("C");
    for (HWND h : {a, b, c}) Show(h, SW_MINIMIZE);
    ASSERT_EQ(Rect(c)[0], 150) << "the third icon's cell";
    Show(a, SW_RESTORE);
    task->Key("CTRL+ESCAPE");
    task->Key("ALT+A");
    EXPECT_TRUE(List().is_null());
    std::vector<int> lefts;
    for (HWND h : {b, c}) {
        const std::vector<int> r = Rect(h);
        ASSERT_EQ(r.size(), 4u);
        EXPECT_EQ(r[1] + r[3], 480) << "on the bottom";
        lefts.push_back(r[0]);
    }
    std::sort(lefts.begin(), lefts.end());
    EXPECT_EQ(lefts, (std::vector<int>{0, 75}));
    EXPECT_TRUE(IsIconic(b) && IsIconic(c));
    // Restored, a window comes back where it was.
    const std::vector<int> before = Rect(a);
    Show(b, SW_RESTORE);
    EXPECT_EQ(Rect(b), (std::vector<int>{60, 60, 200, 150}));
    EXPECT_EQ(Rect(a), before);
}

}  // namespace
