// The automation actions against a small task: what its window procedures
// receive for keys, clicks, menu choices, list lines and the end of the
// session, and what the dump shows of it.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <thread>
#include <vector>

#include "messages.h"
#include "program.h"
#include "automation/actions.h"
#include "w16/testing.h"
#include "kernel/records.h"
#include "user/menu/menu_internal.h"

namespace auto_ = w16::automation;
using nlohmann::json;

namespace {

struct Msg {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const Msg&) const = default;
};

std::vector<Msg> gLog;
HWND gMain, gList, gRefuser;
BOOL gRefuse = TRUE;

bool Logged(UINT m) {
    switch (m) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_SYSCHAR:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_COMMAND:
    case WM_QUERYENDSESSION:
    case WM_ENDSESSION: return true;
    default: return false;
    }
}

LRESULT CALLBACK RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (Logged(message)) gLog.push_back({hwnd, message, wParam, lParam});
    switch (message) {
    case WM_QUERYENDSESSION:
        if (hwnd == gRefuser && gRefuse) return 0;
        break;
    case WM_DESTROY:
        if (hwnd == gMain) PostQuitMessage(0);
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// The main window with a list of 30 lines, and a class for windows that
// refuse the end of the session.
const txrtest::Program kProgram{
    .className = "AutoTest",
    .proc = RecordingProc,
    .classStyle = CS_DBLCLKS,
    .menu = "TestMenu",
    .arrowCursor = true,
    .title = "Automation",
    .place = {20, 20, 400, 300},
    .main = &gMain,
    .created =
        [](HINSTANCE inst, HWND main) {
            txrtest::Register("Refuser", RecordingProc, CS_DBLCLKS);
            gList = CreateWindow("listbox", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY | LBS_USETABSTOPS, 200,
                                 10, 150, 80, main, static_cast<HMENU>(300), inst, nullptr);
            for (int i = 0; i < 30; ++i) {
                char line[32];
                wsprintf(line, "line %d\tx", i);
                SendMessage(gList, LB_ADDSTRING, 0, LPARAM_PTR(line));
                SendMessage(gList, LB_SETITEMDATA, static_cast<WPARAM>(i), i * 10);
            }
            INT16 stops[] = {32};
            SendMessage(gList, LB_SETTABSTOPS, 1, LPARAM_PTR(stops));
            return true;
        },
    .shown =
        [](HWND main) {
            UpdateWindow(main);
            SetFocus(main);
        },
};

class Automation : public ::testing::Test {
protected:
    void SetUp() override {
        w16::testing::SelectSystemFont(w16::testing::TestFont::Fixed8);
        task_.Start();
        ASSERT_FALSE(task_.Finished());
        gLog.clear();
    }

    std::vector<Msg> Take(std::initializer_list<UINT> only = {}) {
        std::vector<Msg> out;
        for (const Msg& m : gLog)
            if (only.size() == 0 || std::find(only.begin(), only.end(), m.message) != only.end()) out.push_back(m);
        gLog.clear();
        return out;
    }

    // The ActionError a first step throws (empty when none).
    std::string FirstStepError(std::unique_ptr<auto_::Action> action) {
        std::string error;
        task_.Call([&] {
            try {
                action->Step();
            } catch (const auto_::ActionError& e) {
                error = e.what();
            }
        });
        return error;
    }

    bool Tracking() {
        bool tracking = false;
        task_.Call([&] { tracking = w16::menu::IsTracking(); });
        return tracking;
    }

    w16::testing::Task task_{txrtest::ProgramMain<kProgram>};
};

Msg Key(UINT message, WPARAM wParam) { return {gMain, message, wParam, 0}; }

}  // namespace

TEST_F(Automation, KeysArriveAsTheKeyboardDeliversThem) {
    struct Case {
        const char* name;
        std::vector<Msg> expected;
    } cases[] = {
        {"SHIFT+a",
         {Key(WM_KEYDOWN, VK_SHIFT), Key(WM_KEYDOWN, 'A'), Key(WM_CHAR, 'A'), Key(WM_KEYUP, 'A'),
          Key(WM_KEYUP, VK_SHIFT)}},
        {"CTRL+X",
         {Key(WM_KEYDOWN, VK_CONTROL), Key(WM_KEYDOWN, 'X'), Key(WM_CHAR, 0x18), Key(WM_KEYUP, 'X'),
          Key(WM_KEYUP, VK_CONTROL)}},
        {"RETURN", {Key(WM_KEYDOWN, VK_RETURN), Key(WM_CHAR, '\r'), Key(WM_KEYUP, VK_RETURN)}},
        {"F5", {Key(WM_KEYDOWN, VK_F5), Key(WM_KEYUP, VK_F5)}},
    };
    for (const auto& c : cases) {
        task_.Key(c.name);
        auto got = Take({WM_KEYDOWN, WM_KEYUP, WM_CHAR});
        ASSERT_EQ(got.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].message, c.expected[i].message) << c.name << " #" << i;
            EXPECT_EQ(got[i].wParam, c.expected[i].wParam) << c.name << " #" << i;
        }
    }

    task_.Type("Hi, 7!");
    std::string typed;
    for (const Msg& m : Take({WM_CHAR})) typed += static_cast<char>(m.wParam);
    EXPECT_EQ(typed, "Hi, 7!");
}

TEST_F(Automation, ClicksAtClientCoordinatesOfTheActiveWindow) {
    task_.Click(5, 7);
    auto got = Take();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].message, WM_LBUTTONDOWN);
    EXPECT_EQ(got[1].message, WM_LBUTTONUP);
    for (const Msg& m : got) EXPECT_EQ(m.lParam, MAKELONG(5, 7));

    task_.DoubleClick(30, 40);
    std::vector<UINT> messages;
    for (const Msg& m : Take()) {
        messages.push_back(m.message);
        EXPECT_EQ(m.lParam, MAKELONG(30, 40));
    }
    EXPECT_EQ(messages, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}));
}

TEST_F(Automation, MenuChoosesByTextThroughTheMenusOwnHandling) {
    struct Case {
        std::vector<std::string> path;
        int command;  // 0: none
    } cases[] = {
        {{"&File", "&Open"}, 201},
        {{"File", "Open"}, 201},  // without the '&'
        {{"&File", "&Recent", "&First file"}, 203},
        {{"&Help", "Help on &Topic..."}, 205},  // without what follows the tab
        {{"&Now!"}, 206},
        {{"&File", "&Greyed"}, 0},
    };
    for (const auto& c : cases) {
        task_.Menu(c.path);
        std::vector<WPARAM> commands;
        for (const Msg& m : Take({WM_COMMAND})) commands.push_back(m.wParam);
        EXPECT_EQ(commands, c.command ? std::vector<WPARAM>{static_cast<WPARAM>(c.command)} : std::vector<WPARAM>{})
            << c.path.back();
        EXPECT_FALSE(Tracking()) << c.path.back();
    }

    // Alt with a mnemonic opens the popup; the next key, a round later, chooses in it.
    task_.Key("ALT+F");
    task_.Key("O");
    auto chosen = Take({WM_COMMAND});
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0].wParam, 201);

    // A path that ends on a popup leaves it open, for keys to go on with.
    task_.Menu({"&File"});
    EXPECT_TRUE(Tracking());
    task_.Key("ESCAPE");
    task_.Key("ESCAPE");
    EXPECT_FALSE(Tracking());
    EXPECT_TRUE(Take({WM_COMMAND}).empty());
}

TEST_F(Automation, TheSameBarCommandTwiceInARowRunsTwice) {
    // No virtual time passes between the two choices; they must not make a double click.
    task_.Menu({"&Now!"});
    task_.Menu({"&Now!"});
    task_.Menu({"&Now!"});
    std::vector<WPARAM> commands;
    for (const Msg& m : Take({WM_COMMAND})) commands.push_back(m.wParam);
    EXPECT_EQ(commands, (std::vector<WPARAM>{206, 206, 206}));
}

TEST_F(Automation, ImpossibleActionsAreErrors) {
    EXPECT_EQ(FirstStepError(auto_::Menu({"&Nothing"})), "no such menu item: \"&Nothing\"");
    EXPECT_EQ(FirstStepError(auto_::Menu({"&Now!", "More"})), "not a popup menu: \"&Now!\"");
    EXPECT_EQ(FirstStepError(auto_::DoubleClickItem(999, 0)), "no control with id 999 in the active window");
    EXPECT_EQ(FirstStepError(auto_::DoubleClickItem(300, 30)), "list box 300 has no line 30 (30 lines)");
    EXPECT_THROW(auto_::Keys({"NOKEY"}), auto_::ActionError);
    EXPECT_THROW(auto_::Type("\x01"), auto_::ActionError);
    EXPECT_FALSE(Tracking());

    // Found once the popup is open, a round later; the menu is left as the
    // error found it (a script ends there).
    try {
        task_.Menu({"&File", "&Recent", "&Second file"});
        ADD_FAILURE() << "no error";
    } catch (const auto_::ActionError& e) {
        EXPECT_STREQ(e.what(), "no such menu item: \"&File\" > \"&Recent\" > \"&Second file\"");
    }
    EXPECT_TRUE(Tracking());
    EXPECT_TRUE(Take({WM_COMMAND}).empty());
}

TEST_F(Automation, DoubleClickItemScrollsTheLineIntoViewFirst) {
    for (int line : {2, 25, 0}) {
        task_.DoubleClickItem(300, line);
        std::vector<Msg> doubleClicks;
        for (const Msg& m : Take({WM_COMMAND}))
            if (HIWORD(m.lParam) == LBN_DBLCLK) doubleClicks.push_back(m);
        ASSERT_EQ(doubleClicks.size(), 1u) << line;
        EXPECT_EQ(doubleClicks[0].wParam, 300);
        EXPECT_EQ(LOWORD(doubleClicks[0].lParam), gList);
        json list = task_.Dump()["windows"][0]["children"][0];
        EXPECT_EQ(list["cursel"], line);
        int top = list["topindex"];
        EXPECT_LE(top, line);
    }
}

TEST_F(Automation, DumpShowsWindowsMenusListsAndRecords) {
    task_.Wait(2.5);
    task_.Call([] {
        w16::records::Add(w16::records::MessageBoxRecord{gMain, "Cannot find it.", std::nullopt, MB_ICONHAND});
        w16::records::Add(w16::records::MessageBoxRecord{gMain, "Sure?", std::string("Caf\xE9"), MB_YESNO});
        w16::records::Add(w16::records::ExecRecord{"viewer.exe 0003", 1, 33});
        w16::records::Add(w16::records::HelpRecord{"txr.hlp", HELP_INDEX, 0});
    });
    json dump = task_.Dump();
    EXPECT_EQ(dump["time"], 2.5);
    EXPECT_EQ(dump["cursor"], "arrow");
    EXPECT_EQ(dump["active"], gMain);
    EXPECT_EQ(dump["focus"], gMain);

    const json& w = dump["windows"][0];
    EXPECT_EQ(w["hwnd"], gMain);
    EXPECT_EQ(w["class"], "AutoTest");
    EXPECT_EQ(w["text"], "Automation");
    EXPECT_EQ(w["visible"], true);
    EXPECT_EQ(w["enabled"], true);
    EXPECT_EQ(w["iconic"], false);
    EXPECT_EQ(w["rect"], json::array({20, 20, 400, 300}));
    const json& file = w["menu"][0];
    EXPECT_EQ(file["text"], "&File");
    EXPECT_EQ(file["id"], nullptr);
    EXPECT_EQ(file["items"][0],
              json::parse(R"({"text":"&Open","id":201,"checked":true,"grayed":false,"disabled":false})"));
    EXPECT_EQ(file["items"][1]["grayed"], true);
    EXPECT_EQ(file["items"][2]["id"], nullptr);
    EXPECT_EQ(file["items"][2]["items"][0]["id"], 203);
    EXPECT_EQ(file["items"][3]["separator"], true);
    EXPECT_EQ(w["menu"][1]["items"][0]["text"], "Help on &Topic...\tF1");
    EXPECT_EQ(w["menu"][2]["id"], 206);

    ASSERT_EQ(w["children"].size(), 1u);
    const json& list = w["children"][0];
    EXPECT_EQ(list["hwnd"], gList);
    EXPECT_EQ(list["class"], "listbox");
    EXPECT_EQ(list["id"], 300);
    ASSERT_EQ(list["items"].size(), 30u);
    EXPECT_EQ(list["items"][7], json::parse(R"({"text":"line 7\tx","data":70})"));
    EXPECT_EQ(list["cursel"], -1);
    EXPECT_EQ(list["tabstops"], json::array({64}));  // 32 dialog units at a base width of 8
    EXPECT_EQ(list["hscroll"].size(), 3u);
    EXPECT_EQ(list["children"], json::array());

    EXPECT_EQ(dump["messageboxes"], json::parse(R"([
        {"owner": )" + std::to_string(gMain) + R"(, "text": "Cannot find it.", "caption": null, "flags": 16},
        {"owner": )" + std::to_string(gMain) + R"(, "text": "Sure?", "caption": "Caf\u00e9", "flags": 4}])"));
    EXPECT_EQ(dump["exec"], json::parse(R"([{"cmdline": "viewer.exe 0003", "show": 1, "result": 33}])"));
    EXPECT_EQ(dump["help"], json::parse(R"([{"file": "txr.hlp", "command": 3, "data": 0}])"));
}

// However long the process took before the task, its clock starts at 0.
TEST(AutomationClock, VirtualTimeCountsFromTheTasksStart) {
    w16::testing::ResetPlatform();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    w16::testing::Task task{txrtest::ProgramMain<kProgram>};
    task.Start();
    task.Wait(1.25);
    EXPECT_EQ(task.Dump()["time"], 1.25);
}

TEST_F(Automation, EndSessionAsksTopmostFirstAndStopsAtARefusal) {
    task_.Call([] {
        gRefuser =
            CreateWindow("Refuser", "Refuser", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 100, 100, 0, 0, 0, nullptr);
        BringWindowToTop(gMain);
    });
    task_.EndSession();
    std::vector<Msg> expected = {
        {gMain, WM_QUERYENDSESSION, 0, 0}, {gRefuser, WM_QUERYENDSESSION, 0, 0}, {gMain, WM_ENDSESSION, FALSE, 0}};
    EXPECT_EQ(Take(), expected);

    gRefuse = FALSE;
    task_.EndSession();
    expected = {{gMain, WM_QUERYENDSESSION, 0, 0},
                {gRefuser, WM_QUERYENDSESSION, 0, 0},
                {gMain, WM_ENDSESSION, TRUE, 0},
                {gRefuser, WM_ENDSESSION, TRUE, 0}};
    EXPECT_EQ(Take(), expected);
}

TEST_F(Automation, CloseIsAltF4OnTheActiveWindow) {
    task_.Close();
    auto keys = Take({WM_SYSKEYDOWN});
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].wParam, VK_MENU);
    EXPECT_EQ(keys[1].wParam, VK_F4);
    EXPECT_TRUE(task_.Finished());
    EXPECT_EQ(task_.ExitCode(), 0);
}

TEST_F(Automation, SetEnvAndScreenshot) {
    task_.Do(auto_::SetEnv("W16_AUTOMATION_PROBE", "a b"));
    EXPECT_STREQ(getenv("W16_AUTOMATION_PROBE"), "a b");

    auto path = std::filesystem::temp_directory_path() / ("w16-shot-" + std::to_string(getpid()) + ".png");
    task_.Do(auto_::ScreenshotTo(path.string()));
    EXPECT_GT(std::filesystem::file_size(path), 0u);
    std::filesystem::remove(path);
    EXPECT_NE(FirstStepError(auto_::ScreenshotTo("/no-such-dir/x.png")), "");
}
