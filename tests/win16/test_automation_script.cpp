// The script driver inside the test process: a task run by RunTask with a
// script installed, so that its statuses and the lines that run inside a
// modal loop can be watched from the window procedure.
#include <gtest/gtest.h>

#include <windows.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "temp_folder.h"
#include "program.h"
#include "automation/actions.h"
#include "display/display.h"
#include "user/user_internal.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> gEvents;
HWND gMain;

LRESULT CALLBACK AskingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_QUERYENDSESSION: {
        // A program that asks before it lets Windows end: the message box's
        // loop waits for input, which the script's next lines give.
        int answer = MessageBox(hwnd, "Save the list?", "Ending", MB_YESNO);
        gEvents.push_back(answer == IDYES ? "query: yes" : "query: no");
        return answer == IDYES;
    }
    case WM_ENDSESSION: gEvents.push_back(wParam ? "endsession: true" : "endsession: false"); return 0;
    case WM_CHAR: gEvents.push_back(std::string("char ") + static_cast<char>(wParam)); return 0;
    case WM_DESTROY:
        gEvents.push_back("destroy");
        PostQuitMessage(7);
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

const txrtest::Program kAskingProgram{
    .className = "Asking",
    .proc = AskingProc,
    .title = "Asking",
    .place = {0, 0},
    .main = &gMain,
    .shown =
        [](HWND main) {
            UpdateWindow(main);
            SetFocus(main);
        },
};

class ScriptDriver : public ::testing::Test {
protected:
    void SetUp() override {
        gEvents.clear();
        ASSERT_FALSE(dir_.empty());
        w16::display::Select(w16::display::CreateHeadless());
    }

    int Run(const std::string& script) {
        fs::path file = dir_ / "script.txt";
        std::ofstream(file) << script;
        w16::automation::InstallScript(file.string());
        return w16::user::RunTask(txrtest::ProgramMain<kAskingProgram>,
                                  {(dir_ / "asking").string(), "", SW_SHOWNORMAL});
    }

    txrtest::TempFolder folder_{"w16-script"};
    const fs::path dir_ = folder_.path();
};

// A script named from outside is read only when it is a regular file of a
// page or so: a FIFO with no writer, or /dev/zero, ends the start at once
// with status 2 instead of holding it for ever.
TEST(ScriptFile, OnlyARegularFileOfBoundedSizeIsRead) {
    txrtest::TempFolder folder("script-file");
    const std::string fifo = folder.path() + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string huge = folder.path() + "/huge.txt";
    std::ofstream(huge) << std::string((4 << 20) + 1, '\n');
    struct Case {
        std::string path, why;
    } cases[] = {{fifo, "not a regular file"},
                 {"/dev/zero", "not a regular file"},
                 {folder.path(), "not a regular file"},
                 {huge, "larger than 4 MiB"},
                 {folder.path() + "/missing", "No such file or directory"}};
    for (const Case& c : cases)
        EXPECT_EXIT(w16::automation::InstallScript(c.path), ::testing::ExitedWithCode(2),
                    "W16_SCRIPT: cannot read " + c.path + ": " + c.why)
            << c.path;
}

}  // namespace

TEST_F(ScriptDriver, LinesGoOnInsideAModalLoopThatAStepOpened) {
    std::string dump = (dir_ / "after.json").string();
    testing::internal::CaptureStderr();
    int status = Run("type a\nendsession\nkey N\ntype b\ndump " + dump + "\n");
    std::string errors = testing::internal::GetCapturedStderr();

    // "N" answers the message box that WM_QUERYENDSESSION put up; the lines
    // after it run once the session goes on; then the script runs out.
    EXPECT_EQ(status, 3) << errors;
    EXPECT_EQ(gEvents, (std::vector<std::string>{"char a", "query: no", "char b", "destroy"}));
    std::ifstream in(dump);
    nlohmann::json state = nlohmann::json::parse(in);
    ASSERT_EQ(state["messageboxes"].size(), 1u);
    EXPECT_EQ(state["messageboxes"][0]["text"], "Save the list?");
    EXPECT_EQ(state["messageboxes"][0]["caption"], "Ending");
}

TEST_F(ScriptDriver, AnErrorInsideAModalLoopStopsTheRunWithStatus2) {
    testing::internal::CaptureStderr();
    int status = Run("endsession\n\nmenu &File\n");
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 2);
    EXPECT_NE(errors.find("script.txt:3: the active window has no menu"), std::string::npos) << errors;
    // Nothing after the error: the message box was never answered.
    EXPECT_EQ(gEvents, (std::vector<std::string>{"destroy"}));
}

TEST_F(ScriptDriver, TheProgramsOwnEndKeepsItsStatus) {
    int status =
        Run("\xEF\xBB\xBF"
            "endsession\nkey Y\nclose\n");  // with an editor's UTF-8 mark
    EXPECT_EQ(status, 7);
    EXPECT_EQ(gEvents, (std::vector<std::string>{"query: yes", "endsession: true", "destroy"}));
}
