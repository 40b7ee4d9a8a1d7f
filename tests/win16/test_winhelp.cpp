// WinHelp: every request recorded, the help file found where programs are
// found, and shown (or the platform's "cannot find" text) in the help window.
#include <gtest/gtest.h>
#include <windows.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "program.h"
#include "temp_folder.h"
#include "w16/testing.h"
#include "kernel/kernel_internal.h"
#include "user/menu/menu_internal.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

HWND gMain = 0;

const txrtest::Program kHelpProgram{
    .className = "HelpTest",
    .background = 0,
    .title = "Help test",
    .main = &gMain,
};

void Write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The dump's top-level window of that caption, or null.
json WindowTitled(const json& dump, const std::string& text) {
    for (const json& w : dump["windows"])
        if (w["text"] == text) return w;
    return nullptr;
}

std::vector<std::string> Texts(const json& items) {
    std::vector<std::string> out;
    for (const json& item : items)
        out.push_back(item.value("separator", false) ? "-" : item["text"].get<std::string>());
    return out;
}

std::string Title(HWND hwnd) {
    char buffer[128] = "";
    GetWindowText(hwnd, buffer, sizeof buffer);
    return buffer;
}

// A program folder, a Windows directory and a PATH folder, each with help files.
class WinHelpTest : public ::testing::Test {
protected:
    void SetUp() override {
        Write(root / "prog" / "txr.hlp", "TarvexRemote Help\r\nThe station list.\r\nThe menus.\r\n");
        Write(root / "prog" / "both.hlp", "From the program folder\n");
        Write(root / "windows" / "both.hlp", "From the Windows directory\n");
        Write(root / "windows" / "windir.hlp", "From the Windows directory\n");
        Write(root / "bin" / "Path.HLP", "From PATH\n");
        setenv("W16_WINDIR", (root / "windows").c_str(), 1);
        const char* path = std::getenv("PATH");
        setenv("PATH", ((root / "bin").string() + ":" + (path ? path : "")).c_str(), 1);
        w16::testing::TaskOptions options;
        options.programPath = (root / "prog" / "txrem").string();
        Write(options.programPath, "");
        task = std::make_unique<w16::testing::Task>(txrtest::ProgramMain<kHelpProgram>, options);
        task->Start();
        ASSERT_NE(gMain, 0);
    }
    txrtest::TempFolder folder{"winhelp-test"};
    const fs::path root = folder.path();
    std::unique_ptr<w16::testing::Task> task;  // ends before the folder goes
};

TEST_F(WinHelpTest, FindsTheFileInTheProgramFolderThenTheWindowsDirectoryThenPath) {
    task->Call([&] {
        struct Case {
            std::string file;
            fs::path expected;
        } cases[] = {
            {"txr.hlp", root / "prog" / "txr.hlp"},
            {"TXR.HLP", root / "prog" / "txr.hlp"},  // DOS names ignore case
            {"both.hlp", root / "prog" / "both.hlp"},
            {"windir.hlp", root / "windows" / "windir.hlp"},
            {"path.hlp", root / "bin" / "Path.HLP"},
            {"nohelp.hlp", {}},
            {"", {}},
            {*w16::kernel::ToDosPath((root / "windows" / "both.hlp").string()), root / "windows" / "both.hlp"},
            {*w16::kernel::ToDosPath((root / "bin" / "txr.hlp").string()), {}},  // a path is searched nowhere else
        };
        for (const Case& c : cases) EXPECT_EQ(w16::help::Locate(c.file), c.expected.string()) << c.file;
    });
}

TEST_F(WinHelpTest, EveryRequestIsRecordedAndOnlyTheRecordIsKeptWhenHeadless) {
    task->Call([&] {
        EXPECT_TRUE(WinHelp(gMain, "txr.hlp", HELP_INDEX, 0));
        EXPECT_TRUE(WinHelp(gMain, "", HELP_HELPONHELP, 0));
        EXPECT_TRUE(WinHelp(gMain, "nohelp.hlp", HELP_CONTEXT, 42));
        EXPECT_TRUE(WinHelp(gMain, nullptr, HELP_QUIT, 0));
    });
    const auto& help = w16::records::HelpRequests();
    ASSERT_EQ(help.size(), 4u);
    EXPECT_EQ(help[0].file, "txr.hlp");
    EXPECT_EQ(help[0].command, HELP_INDEX);
    EXPECT_EQ(help[1].file, "");
    EXPECT_EQ(help[1].command, HELP_HELPONHELP);
    EXPECT_EQ(help[2].file, "nohelp.hlp");
    EXPECT_EQ(help[2].data, 42u);
    EXPECT_EQ(help[3].command, HELP_QUIT);
    EXPECT_EQ(w16::help::Window(), 0);
    EXPECT_EQ(GetActiveWindow(), gMain);
}

TEST_F(WinHelpTest, TheHelpWindowShowsTheFileAndIsReusedUntilQuit) {
    w16::help::ShowWindowWhenHeadless(true);
    task->Call([&] { WinHelp(gMain, "txr.hlp", HELP_INDEX, 0); });
    HWND window = w16::help::Window();
    ASSERT_NE(window, 0);
    EXPECT_EQ(Title(window), "TarvexRemote Help");  // the file's title, as WinHelp's caption
    EXPECT_EQ(w16::help::ShownLines(),
              (std::vector<std::string>{"TarvexRemote Help", "The station list.", "The menus."}));
    // Something was drawn: the title's dark pixels on the white window.
    const w16::testing::SurfaceView surface = w16::testing::SurfaceOf(window);
    ASSERT_TRUE(surface);
    EXPECT_GT(surface.Count(RECT{0, 0, surface.width(), surface.height()}, 0), 20);

    task->Call([&] { WinHelp(gMain, "", HELP_HELPONHELP, 0); });
    EXPECT_EQ(w16::help::Window(), window);
    EXPECT_EQ(Title(window), "How to Use Help");
    ASSERT_FALSE(w16::help::ShownLines().empty());
    EXPECT_EQ(w16::help::ShownLines().front(), "How to Use Help");

    task->Call([&] { WinHelp(gMain, "txr.hlp", HELP_QUIT, 0); });
    EXPECT_EQ(w16::help::Window(), 0);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_TRUE(IsWindow(gMain));
}

TEST_F(WinHelpTest, AMissingFileShowsTheCannotFindText) {
    w16::help::ShowWindowWhenHeadless(true);
    task->Call([&] { EXPECT_TRUE(WinHelp(gMain, "nohelp.hlp", HELP_INDEX, 0)); });
    ASSERT_NE(w16::help::Window(), 0);
    EXPECT_EQ(Title(w16::help::Window()), "Windows Help");
    const auto& lines = w16::help::ShownLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Cannot find the nohelp.hlp file."), lines.end());
}

// A help file is read only when it is a regular file of bounded size: a FIFO
// cannot hold the program, a huge file cannot exhaust its memory; the help
// window says why instead.
TEST_F(WinHelpTest, AFileThatCannotBeReadShowsWhy) {
    w16::help::ShowWindowWhenHeadless(true);
    ASSERT_EQ(mkfifo((root / "prog" / "fifo.hlp").c_str(), 0600), 0);
    Write(root / "prog" / "huge.hlp", std::string((1 << 20) + 1, '\n'));
    Write(root / "prog" / "full.hlp", "Full\n" + std::string((1 << 20) - 5, '\n'));
    struct Case {
        const char* file;
        const char* line;                                         // shown in the window
    } cases[] = {{"fifo.hlp", "Cannot find the fifo.hlp file."},  // only regular files are looked for
                 {"huge.hlp", "Cannot read the huge.hlp file (larger than 1 MiB)."},
                 {"full.hlp", "Full"}};
    for (const Case& c : cases) {
        task->Call([&] { EXPECT_TRUE(WinHelp(gMain, c.file, HELP_INDEX, 0)); });
        const auto& lines = w16::help::ShownLines();
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.line), lines.end()) << c.file;
    }
}

// A paragraph written over several short lines reflows to the window's
// width, again when the window is resized; a table stays as written.
TEST_F(WinHelpTest, ParagraphsReflowToTheWindowAndTablesStayAsWritten) {
    std::string text = "Wide\n# Wide\n";
    for (int i = 0; i < 40; ++i) text += "word word\n";
    text += "\n  column one      column two\n";
    Write(root / "prog" / "wide.hlp", text);
    w16::help::ShowWindowWhenHeadless(true);
    task->Call([&] { WinHelp(gMain, "wide.hlp", HELP_INDEX, 0); });
    HWND window = w16::help::Window();
    ASSERT_NE(window, 0);
    task->Call([&] {
        auto check = [&](int windowWidth) -> size_t {
            SCOPED_TRACE(windowWidth);
            MoveWindow(window, 0, 0, windowWidth, 300, TRUE);
            RECT client;
            GetClientRect(window, &client);
            const int room = client.right - 2 * LOWORD(GetDialogBaseUnits());
            const auto& body = w16::help::ShownBody();
            EXPECT_GE(body.size(), 3u);
            if (body.size() < 3) return 0;
            std::string words;
            HDC dc = GetDC(window);
            auto widthOf = [dc](std::string_view text) {
                return static_cast<int>(LOWORD(GetTextExtent(dc, text.data(), static_cast<int>(text.size()))));
            };
            const int blank = widthOf(" "), word = widthOf("word");
            for (size_t i = 0; i + 2 < body.size(); ++i) {
                const int width = widthOf(body[i].text);
                EXPECT_LE(width, room) << body[i].text;
                // Filled: the next line's first word would not have fitted.
                if (i + 3 < body.size()) {
                    EXPECT_GT(width + blank + word, room) << body[i].text;
                }
                words += (words.empty() ? "" : " ") + body[i].text;
            }
            ReleaseDC(window, dc);
            std::string expected;
            for (int i = 0; i < 80; ++i) expected += i ? " word" : "word";
            EXPECT_EQ(words, expected);
            EXPECT_EQ(body[body.size() - 2].text, "");
            EXPECT_EQ(body.back().text, "  column one      column two");
            return body.size();
        };
        const size_t wide = check(500), narrow = check(200);
        EXPECT_GT(narrow, wide);
    });
}

// Jumps are green and underlined; one click shows their topic, Back the one
// before, Contents the first.
TEST_F(WinHelpTest, JumpsBackAndContentsMoveBetweenTopics) {
    Write(root / "prog" / "topics.hlp",
          "Topics\n# Contents\n  {First topic}\n  {Second|Second topic}\n# First topic\nSee {Second topic}.\n"
          "# Second topic\nThe end.\n");
    w16::help::ShowWindowWhenHeadless(true);
    task->Call([&] { WinHelp(gMain, "topics.hlp", HELP_INDEX, 0); });
    HWND window = w16::help::Window();
    ASSERT_NE(window, 0);
    HWND back = GetDlgItem(window, 2), contents = GetDlgItem(window, 1);
    ASSERT_NE(back, 0);
    ASSERT_NE(contents, 0);
    auto clickJump = [&](size_t n) {
        task->Call([&] {
            const std::vector<RECT> jumps = w16::help::JumpRects();
            ASSERT_GT(jumps.size(), n);
            const LPARAM at = MAKELONG((jumps[n].left + jumps[n].right) / 2, (jumps[n].top + jumps[n].bottom) / 2);
            SendMessage(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
            SendMessage(window, WM_LBUTTONUP, 0, at);
        });
    };
    task->Call([&] {
        EXPECT_EQ(w16::help::ShownTopic(), "Contents");
        EXPECT_FALSE(IsWindowEnabled(back));
        UpdateWindow(window);
        const w16::testing::SurfaceView s = w16::testing::SurfaceOf(window);
        EXPECT_GT(s.Count(RECT{0, 0, s.width(), s.height()}, 0x008000), 20) << "no jump drawn in green";
    });
    clickJump(1);
    task->Call([&] {
        EXPECT_EQ(w16::help::ShownTopic(), "Second topic");
        EXPECT_TRUE(IsWindowEnabled(back));
    });
    task->Call([&] { SendMessage(window, WM_COMMAND, 2, MAKELONG(back, BN_CLICKED)); });
    task->Call([&] { EXPECT_EQ(w16::help::ShownTopic(), "Contents"); });
    clickJump(0);
    clickJump(0);  // "See Second topic."
    task->Call([&] {
        EXPECT_EQ(w16::help::ShownTopic(), "Second topic");
        SendMessage(window, WM_KEYDOWN, VK_BACK, 0);
        EXPECT_EQ(w16::help::ShownTopic(), "First topic");
        SendMessage(window, WM_COMMAND, 1, MAKELONG(contents, BN_CLICKED));
        EXPECT_EQ(w16::help::ShownTopic(), "Contents");
    });
}

// F1 again with the help window minimised brings it back.
TEST_F(WinHelpTest, AskedAgainAMinimisedHelpWindowIsRestored) {
    w16::help::ShowWindowWhenHeadless(true);
    task->Call([&] { WinHelp(gMain, "txr.hlp", HELP_INDEX, 0); });
    HWND window = w16::help::Window();
    ASSERT_NE(window, 0);
    task->Call([&] {
        ShowWindow(window, SW_MINIMIZE);
        ASSERT_TRUE(IsIconic(window));
        WinHelp(gMain, "txr.hlp", HELP_INDEX, 0);
        EXPECT_EQ(w16::help::Window(), window);
        EXPECT_FALSE(IsIconic(window));
        EXPECT_TRUE(IsWindowVisible(window));
        EXPECT_EQ(GetTopWindow(0), window);
    });
}

TEST_F(WinHelpTest, ALongFileScrolls) {
    std::string text = "Long help\n";
    for (int i = 1; i <= 200; ++i) text += "Line " + std::to_string(i) + "\n";
    Write(root / "prog" / "long.hlp", text);
    w16::help::ShowWindowWhenHeadless(true);
    task->Call([&] { WinHelp(gMain, "long.hlp", HELP_INDEX, 0); });
    HWND window = w16::help::Window();
    ASSERT_NE(window, 0);
    task->Call([&] {
        INT16 low = 0, high = 0;
        GetScrollRange(window, SB_VERT, &low, &high);
        EXPECT_GT(high, 150);
        EXPECT_LT(high, 200);
        SendMessage(window, WM_KEYDOWN, VK_NEXT, 0);
        const int page = GetScrollPos(window, SB_VERT);
        EXPECT_GT(page, 1);
        SendMessage(window, WM_KEYDOWN, VK_END, 0);
        EXPECT_EQ(GetScrollPos(window, SB_VERT), high);
        SendMessage(window, WM_VSCROLL, SB_LINEUP, 0);
        EXPECT_EQ(GetScrollPos(window, SB_VERT), high - 1);
        SendMessage(window, WM_KEYDOWN, VK_HOME, 0);
        EXPECT_EQ(GetScrollPos(window, SB_VERT), 0);
    });
}

const char kTopics[] =
    "Topics\n# Contents\n  {First topic}\n  {Second|Second topic}\n# First topic\nSee {Second topic}.\n"
    "# Second topic\nThe end.\n# Zebra\nLast in the file, last in the list.\n";

// WinHelp's caption is the help file's title; a file without one, or none at
// all, is captioned as WinHelp itself.
TEST_F(WinHelpTest, TheCaptionIsTheFilesTitleOrWindowsHelp) {
    Write(root / "prog" / "untitled.hlp", "\n# First\nText.\n");
    w16::help::ShowWindowWhenHeadless(true);
    struct Case {
        const char* file;
        const char* caption;
    } cases[] = {{"txr.hlp", "TarvexRemote Help"}, {"untitled.hlp", "Windows Help"}, {"nohelp.hlp", "Windows Help"}};
    for (const Case& c : cases) {
        task->Call([&] { WinHelp(gMain, c.file, HELP_INDEX, 0); });
        EXPECT_EQ(Title(w16::help::Window()), c.caption) << c.file;
    }
}

// F1 brings help up active and in front, with WinHelp's menu bar, what the
// platform cannot do greyed, and its button bar above the topic.
TEST_F(WinHelpTest, TheHelpWindowOpensActiveWithWinHelpsMenuAndButtons) {
    Write(root / "prog" / "topics.hlp", kTopics);
    w16::help::ShowWindowWhenHeadless(true);
    task->Call([&] { WinHelp(gMain, "topics.hlp", HELP_INDEX, 0); });
    HWND window = w16::help::Window();
    ASSERT_NE(window, 0);
    json dump = task->Dump();
    EXPECT_EQ(dump["active"], window);
    EXPECT_EQ(dump["windows"][0]["hwnd"], window) << "not in front";
    const json help = WindowTitled(dump, "Topics");
    ASSERT_FALSE(help.is_null());
    const json& menu = help["menu"];
    EXPECT_EQ(Texts(menu), (std::vector<std::string>{"&File", "&Edit", "Book&mark", "&Help"}));
    EXPECT_EQ(Texts(menu[0]["items"]),
              (std::vector<std::string>{"&Open...", "&Print Topic", "P&rint Setup...", "-", "E&xit"}));
    for (int i : {0, 1, 2}) EXPECT_TRUE(menu[0]["items"][i]["grayed"].get<bool>()) << i;
    EXPECT_FALSE(menu[0]["items"][4]["grayed"].get<bool>());
    EXPECT_EQ(Texts(menu[1]["items"]), (std::vector<std::string>{"&Copy...", "&Annotate..."}));
    EXPECT_TRUE(menu[1]["items"][0]["grayed"].get<bool>()) << "Copy with no clipboard to copy to";
    EXPECT_EQ(Texts(menu[2]["items"]), (std::vector<std::string>{"&Define..."}));
    EXPECT_EQ(Texts(menu[3]["items"]), (std::vector<std::string>{"&How to Use Help", "-", "&About Help..."}));

    // The buttons side by side in WinHelp's order, Back greyed with nothing
    // seen before; the topic's text starts below them.
    const json& buttons = help["children"];
    ASSERT_EQ(Texts(buttons), (std::vector<std::string>{"&Contents", "&Search", "&Back", "His&tory"}));
    auto left = [&](size_t i) { return buttons[i]["rect"][0].get<int>(); };
    auto right = [&](size_t i) { return left(i) + buttons[i]["rect"][2].get<int>(); };
    for (size_t i = 1; i < buttons.size(); ++i) EXPECT_GE(left(i), right(i - 1)) << "buttons overlap";
    const int clientRight = help["client"][0].get<int>() + help["client"][2].get<int>();
    EXPECT_LE(right(3), clientRight) << "History cut off";
    EXPECT_FALSE(buttons[2]["enabled"].get<bool>());
    task->Call([&] {
        const std::vector<RECT> jumps = w16::help::JumpRects();
        ASSERT_FALSE(jumps.empty());
        RECT button;
        GetWindowRect(GetDlgItem(window, 1), &button);
        POINT top{0, jumps[0].top};
        ClientToScreen(window, &top);
        EXPECT_GT(top.y, button.bottom);
    });

    // A greyed item does nothing; How to Use Help shows its text in the same
    // window; Exit closes the window, not the program.
    task->Menu({"&File", "&Print Topic"});
    EXPECT_EQ(w16::help::Window(), window);
    task->Menu({"&Help", "&How to Use Help"});
    EXPECT_EQ(w16::help::Window(), window);
    EXPECT_EQ(Title(window), "How to Use Help");
    task->Menu({"&File", "E&xit"});
    EXPECT_EQ(w16::help::Window(), 0);
    EXPECT_TRUE(IsWindow(gMain));
}

// Asked for again while the program is active, help comes back active.
TEST_F(WinHelpTest, AskedAgainTheHelpWindowTakesTheActivation) {
    w16::help::ShowWindowWhenHeadless(true);
    task->Call([&] { WinHelp(gMain, "txr.hlp", HELP_INDEX, 0); });
    HWND window = w16::help::Window();
    task->Call([&] {
        SetActiveWindow(gMain);
        BringWindowToTop(gMain);
        ASSERT_EQ(GetActiveWindow(), gMain);
        WinHelp(gMain, "txr.hlp", HELP_INDEX, 0);
        EXPECT_EQ(GetActiveWindow(), window);
        EXPECT_EQ(GetFocus(), window) << "the keys do not reach help";
        EXPECT_EQ(GetTopWindow(0), window);
    });
}

// Search lists every topic's title in order; typing selects the first title
// it begins, Enter (or a double click) shows that topic, Escape nothing.
TEST_F(WinHelpTest, SearchListsTheTitlesAndGoesToTheOneChosen) {
    Write(root / "prog" / "topics.hlp", kTopics);
    w16::help::ShowWindowWhenHeadless(true);
    task->Call([&] { WinHelp(gMain, "topics.hlp", HELP_INDEX, 0); });
    task->Key("s");
    json dump = task->Dump();
    const json search = WindowTitled(dump, "Search");
    ASSERT_FALSE(search.is_null()) << "S opened no Search dialog";
    EXPECT_EQ(dump["active"], search["hwnd"]);
    EXPECT_EQ(search["owner"], w16::help::Window());
    // Wholly on the screen, though its owner sits in the screen's corner.
    task->Call([&] {
        const json& r = search["rect"];
        EXPECT_GE(r[0].get<int>(), 0);
        EXPECT_GE(r[1].get<int>(), 0);
        EXPECT_LE(r[0].get<int>() + r[2].get<int>(), GetSystemMetrics(SM_CXSCREEN)) << r;
        EXPECT_LE(r[1].get<int>() + r[3].get<int>(), GetSystemMetrics(SM_CYSCREEN)) << r;
    });
    const json* list = nullptr;
    for (const json& c : search["children"])
        if (c["id"] == 102) list = &c;
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(Texts((*list)["items"]), (std::vector<std::string>{"Contents", "First topic", "Second topic", "Zebra"}));
    task->Type("se");
    dump = task->Dump();
    EXPECT_EQ(WindowTitled(dump, "Search")["children"][2]["cursel"], 2);
    task->Key("RETURN");
    EXPECT_TRUE(WindowTitled(task->Dump(), "Search").is_null());
    task->Call([&] {
        EXPECT_EQ(w16::help::ShownTopic(), "Second topic");
        EXPECT_EQ(GetActiveWindow(), w16::help::Window());
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(w16::help::Window(), 2))) << "Back stays greyed";
    });

    task->Key("s");
    task->Key("ESCAPE");
    task->Call([&] { EXPECT_EQ(w16::help::ShownTopic(), "Second topic"); });
    task->Key("s");
    task->DoubleClickItem(102, 3);
    task->Call([&] { EXPECT_EQ(w16::help::ShownTopic(), "Zebra"); });
}

// History lists the topics seen, the latest first; choosing one shows it,
// and it comes to the top of the list. It closes with the help window.
TEST_F(WinHelpTest, HistoryListsTheTopicsSeenAndGoesBackToOne) {
    Write(root / "prog" / "topics.hlp", kTopics);
    w16::help::ShowWindowWhenHeadless(true);
    task->Call([&] { WinHelp(gMain, "topics.hlp", HELP_INDEX, 0); });
    HWND window = w16::help::Window();
    auto clickJump = [&](size_t n) {
        task->Call([&] {
            const std::vector<RECT> jumps = w16::help::JumpRects();
            ASSERT_GT(jumps.size(), n);
            const LPARAM at = MAKELONG((jumps[n].left + jumps[n].right) / 2, (jumps[n].top + jumps[n].bottom) / 2);
            SendMessage(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
            SendMessage(window, WM_LBUTTONUP, 0, at);
        });
    };
    clickJump(1);    // Second topic
    task->Key("c");  // Contents
    clickJump(0);    // First topic
    task->Key("t");
    json dump = task->Dump();
    const json history = WindowTitled(dump, "Windows Help History");
    ASSERT_FALSE(history.is_null()) << "T opened no History window";
    EXPECT_EQ(dump["active"], history["hwnd"]);
    EXPECT_EQ(history["owner"], window);
    ASSERT_EQ(history["children"].size(), 1u);
    EXPECT_EQ(Texts(history["children"][0]["items"]),
              (std::vector<std::string>{"First topic", "Contents", "Second topic", "Contents"}));

    task->DoubleClickItem(1, 2);
    task->Call([&] { EXPECT_EQ(w16::help::ShownTopic(), "Second topic"); });
    EXPECT_EQ(Texts(WindowTitled(task->Dump(), "Windows Help History")["children"][0]["items"]),
              (std::vector<std::string>{"Second topic", "First topic", "Contents", "Second topic", "Contents"}));
    task->Key("DOWN");
    task->Key("RETURN");
    task->Call([&] { EXPECT_EQ(w16::help::ShownTopic(), "First topic"); });

    task->Call([&] { WinHelp(gMain, "topics.hlp", HELP_QUIT, 0); });
    EXPECT_TRUE(WindowTitled(task->Dump(), "Windows Help History").is_null());
}

// Bookmark, Define names the topic shown (its title offered); the Bookmark
// menu then lists it and shows that topic; Delete takes it away.
TEST_F(WinHelpTest, BookmarksAreDefinedChosenFromTheMenuAndDeleted) {
    Write(root / "prog" / "topics.hlp", kTopics);
    w16::help::ShowWindowWhenHeadless(true);
    task->Call([&] { WinHelp(gMain, "topics.hlp", HELP_INDEX, 0); });
    task->Key("s");
    task->Type("z");
    task->Key("RETURN");
    task->Menu({"Book&mark", "&Define..."});
    json define = WindowTitled(task->Dump(), "Bookmark Define");
    ASSERT_FALSE(define.is_null());
    EXPECT_EQ(define["children"][1]["text"], "Zebra");
    task->Key("RETURN");
    task->Key("c");
    auto bookmarkMenu = [&] { return Texts(WindowTitled(task->Dump(), "Topics")["menu"][2]["items"]); };
    EXPECT_EQ(bookmarkMenu(), (std::vector<std::string>{"&Define...", "-", "&1 Zebra"}));
    task->Menu({"Book&mark", "&1 Zebra"});
    task->Call([&] { EXPECT_EQ(w16::help::ShownTopic(), "Zebra"); });

    // A name of its own, for the contents; then the first one deleted.
    task->Key("c");
    task->Menu({"Book&mark", "&Define..."});
    task->Key("CTRL+a");
    task->Type("Start");
    task->Key("RETURN");
    EXPECT_EQ(bookmarkMenu(), (std::vector<std::string>{"&Define...", "-", "&1 Zebra", "&2 Start"}));
    task->Menu({"Book&mark", "&Define..."});
    task->DoubleClickItem(102, 0);
    task->Key("ALT+d");
    task->Key("ESCAPE");
    EXPECT_EQ(bookmarkMenu(), (std::vector<std::string>{"&Define...", "-", "&1 Start"}));
    task->Key("s");
    task->Key("ESCAPE");
    task->Menu({"Book&mark", "&1 Start"});
    task->Call([&] { EXPECT_EQ(w16::help::ShownTopic(), "Contents"); });
}

}  // namespace
