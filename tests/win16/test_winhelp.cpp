// WinHelp: every request recorded, the help file found where programs are
// found, and shown (or the platform's "cannot find" text) in the help window.
#include <gtest/gtest.h>
#include <windows.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "automation/test_driver.h"
#include "kernel/kernel_internal.h"
#include "kernel/records.h"
#include "user/menu/menu_internal.h"
#include "user/user_internal.h"

namespace fs = std::filesystem;

namespace {

HWND gMain = 0;

LRESULT CALLBACK MainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

int PASCAL HelpWinMain(HINSTANCE inst, HINSTANCE, LPSTR, int show) {
    WNDCLASS wc{};
    wc.lpfnWndProc = MainProc;
    wc.hInstance = inst;
    wc.lpszClassName = "HelpTest";
    RegisterClass(&wc);
    gMain = CreateWindow("HelpTest", "Help test", WS_OVERLAPPEDWINDOW, 10, 10, 300, 200, 0, 0, inst, nullptr);
    ShowWindow(gMain, show);
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return msg.wParam;
}

void Write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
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
        root = fs::temp_directory_path() / ("winhelp-test-" + std::to_string(getpid()));
        fs::remove_all(root);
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
        task = std::make_unique<w16::testing::Task>(HelpWinMain, options);
        task->Start();
        ASSERT_NE(gMain, 0);
    }
    void TearDown() override {
        task.reset();
        fs::remove_all(root);
    }
    fs::path root;
    std::unique_ptr<w16::testing::Task> task;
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
    EXPECT_EQ(Title(window), "txr.hlp - Help");
    EXPECT_EQ(w16::help::ShownLines(),
              (std::vector<std::string>{"TarvexRemote Help", "The station list.", "The menus."}));
    // Something was drawn: the title's dark pixels on the white window.
    const w16::gdi::Surface* surface = w16::user::SurfaceOf(window);
    ASSERT_NE(surface, nullptr);
    int dark = 0;
    for (uint32_t pixel : surface->pixels) dark += (pixel & 0xFFFFFF) == 0;
    EXPECT_GT(dark, 20);

    task->Call([&] { WinHelp(gMain, "", HELP_HELPONHELP, 0); });
    EXPECT_EQ(w16::help::Window(), window);
    EXPECT_EQ(Title(window), "winhelp.hlp - Help");
    ASSERT_FALSE(w16::help::ShownLines().empty());
    EXPECT_EQ(w16::help::ShownLines().front(), "Using Help");

    task->Call([&] { WinHelp(gMain, "txr.hlp", HELP_QUIT, 0); });
    EXPECT_EQ(w16::help::Window(), 0);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_TRUE(IsWindow(gMain));
}

TEST_F(WinHelpTest, AMissingFileShowsTheCannotFindText) {
    w16::help::ShowWindowWhenHeadless(true);
    task->Call([&] { EXPECT_TRUE(WinHelp(gMain, "nohelp.hlp", HELP_INDEX, 0)); });
    ASSERT_NE(w16::help::Window(), 0);
    EXPECT_EQ(Title(w16::help::Window()), "nohelp.hlp - Help");
    const auto& lines = w16::help::ShownLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Cannot find the nohelp.hlp file."), lines.end());
}

TEST_F(WinHelpTest, LongLinesWrapAtBlanksToTheWindow) {
    std::string words;
    for (int i = 0; i < 80; ++i) words += "word ";
    Write(root / "prog" / "wide.hlp", "Wide\n" + words + "\n");
    w16::help::ShowWindowWhenHeadless(true);
    task->Call([&] { WinHelp(gMain, "wide.hlp", HELP_INDEX, 0); });
    HWND window = w16::help::Window();
    ASSERT_NE(window, 0);
    task->Call([&] {
        const w16::gdi::Surface& s = *w16::user::SurfaceOf(window);
        RECT client;
        GetClientRect(window, &client);
        const int margin = LOWORD(GetDialogBaseUnits());
        const int lineHeight = w16::gdi::SystemFontMetrics().tmHeight;
        // Client coordinates: the surface holds the whole window, frame and caption too.
        POINT origin{0, 0};
        ClientToScreen(window, &origin);
        RECT frame;
        GetWindowRect(window, &frame);
        const int ox = origin.x - frame.left, oy = origin.y - frame.top;
        auto dark = [&](int left, int top, int right, int bottom) {
            int n = 0;
            for (int y = top + oy; y < bottom + oy && y < s.height; ++y)
                for (int x = left + ox; x < right + ox && x < s.width; ++x) n += (s.at(x, y) & 0xFFFFFF) == 0;
            return n;
        };
        // Nothing written into the right margin, and the words go on over
        // several lines (the first body line starts two lines down).
        EXPECT_EQ(dark(client.right - margin + 1, 2 * lineHeight, client.right, client.bottom), 0);
        EXPECT_GT(dark(0, 4 * lineHeight, client.right, 5 * lineHeight), 10);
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
        int low = 0, high = 0;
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

}  // namespace
