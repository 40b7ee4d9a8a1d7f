#include <gtest/gtest.h>
#include <unistd.h>
#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "temp_folder.h"
#include "kernel/kernel_internal.h"
#include "w16/testing.h"
#include "kernel/trace.h"

namespace fs = std::filesystem;

namespace {

const fs::path kRecorder = TXR_TEST_DATA "/kernel/record-args";

// Polls for at most 20 s; the children are shell scripts.
template <class Condition>
bool Eventually(Condition condition) {
    for (int i = 0; i < 2000; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

class WinExecTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(dir_.empty());
        fs::create_directories(dir_ / "app");
        fs::create_directories(dir_ / "bin");
        w16::kernel::SetModule((dir_ / "app" / "txrem").string(), 0x10);
        log_ = dir_ / "log";
        setenv("KERNEL_TEST_LOG", log_.c_str(), 1);
        unsetenv("KERNEL_TEST_GATE");
        setenv("PATH", ((dir_ / "bin").string() + ":/usr/bin:/bin").c_str(), 1);
        w16::records::Clear();
    }
    void TearDown() override {
        fs::current_path(fs::temp_directory_path());  // so that the folder can go
    }

    void Install(const fs::path& where) { fs::copy_file(kRecorder, where, fs::copy_options::overwrite_existing); }

    // The recorder's log: its own path, then one argument a line.
    std::vector<std::string> WhatTheChildGot() {
        if (!Eventually([&] { return fs::exists(log_); })) return {"(the child wrote nothing)"};
        std::ifstream in(log_);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        fs::remove(log_);
        return lines;
    }

    txrtest::TempFolder folder_{"kernel-winexec"};
    const fs::path dir_ = folder_.path();
    fs::path log_;
};

}  // namespace

TEST_F(WinExecTest, StartsTheProgramBesideTheCallerWithTheRestOfTheLine) {
    Install(dir_ / "app" / "viewer.exe");
    const char* line = "viewer.exe 00031A2B3C4D00A0B1C2D3E48138000003A101024512084512045414084E3108531F081D001000";
    EXPECT_EQ(WinExec(line, SW_SHOWNORMAL), 33u);
    auto got = WhatTheChildGot();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], (dir_ / "app" / "viewer.exe").string());
    EXPECT_EQ(got[1], std::string(line).substr(11));

    ASSERT_EQ(w16::records::Execs().size(), 1u);
    EXPECT_EQ(w16::records::Execs()[0].cmdline, line);
    EXPECT_EQ(w16::records::Execs()[0].show, SW_SHOWNORMAL);
    EXPECT_EQ(w16::records::Execs()[0].result, 33);
}

// The line is split here, never by a shell: what a shell would act on
// reaches the child as plain text.
TEST_F(WinExecTest, SplitsTheLineItselfWithoutAShell) {
    Install(dir_ / "app" / "viewer.exe");
    struct Case {
        std::string line;
        std::vector<std::string> arguments;
    } cases[] = {
        {"viewer.exe", {}},
        {"  viewer.exe one", {"one"}},
        {"viewer.exe  a b\tc ", {"a", "b", "c"}},
        {"viewer.exe a;touch " + (dir_ / "pwned").string() + " $(id) `id` >x",
         {"a;touch", (dir_ / "pwned").string(), "$(id)", "`id`", ">x"}},
        {"viewer a", {"a"}},  // DOS adds .exe to a name without extension
    };
    for (const auto& c : cases) {
        ASSERT_GT(WinExec(c.line.c_str(), SW_SHOW), 31u) << c.line;
        auto got = WhatTheChildGot();
        ASSERT_FALSE(got.empty()) << c.line;
        EXPECT_EQ(std::vector<std::string>(got.begin() + 1, got.end()), c.arguments) << c.line;
    }
    EXPECT_FALSE(fs::exists(dir_ / "pwned"));
    EXPECT_FALSE(fs::exists(dir_ / "app" / "x"));
}

TEST_F(WinExecTest, SearchesTheCallersFolderThenPathButNeverTheCurrentDirectory) {
    // Only in the current directory, and PATH names it only relatively.
    fs::create_directories(dir_ / "cwd");
    Install(dir_ / "cwd" / "viewer.exe");
    fs::current_path(dir_ / "cwd");
    setenv("PATH", ((dir_ / "bin").string() + "::.:cwd:/usr/bin:/bin").c_str(), 1);
    EXPECT_EQ(WinExec("viewer.exe x", SW_SHOW), WINEXEC_FILE_NOT_FOUND);

    Install(dir_ / "bin" / "viewer.exe");
    EXPECT_EQ(WinExec("viewer.exe x", SW_SHOW), 33u);
    EXPECT_EQ(WhatTheChildGot().at(0), (dir_ / "bin" / "viewer.exe").string());

    Install(dir_ / "app" / "viewer.exe");
    EXPECT_EQ(WinExec("viewer.exe x", SW_SHOW), 33u);
    EXPECT_EQ(WhatTheChildGot().at(0), (dir_ / "app" / "viewer.exe").string()) << "the caller's folder first";
}

TEST_F(WinExecTest, WhatIsNotAProgramIsSkippedOrRefused) {
    // A folder of that name beside the caller is passed over.
    fs::create_directories(dir_ / "app" / "viewer.exe");
    Install(dir_ / "bin" / "viewer.exe");
    EXPECT_EQ(WinExec("viewer.exe x", SW_SHOW), 33u);
    EXPECT_EQ(WhatTheChildGot().at(0), (dir_ / "bin" / "viewer.exe").string());

    std::ofstream(dir_ / "bin" / "notes.txt") << "#!/bin/sh\necho no\n";
    fs::permissions(dir_ / "bin" / "notes.txt", fs::perms(0644));
    struct Case {
        std::string line;
        UINT result;
    } cases[] = {
        {"notes.txt", WINEXEC_INVALID_EXE},  // there, but not executable
        {"nosuch.exe 1", WINEXEC_FILE_NOT_FOUND},
        {"", WINEXEC_FILE_NOT_FOUND},
        {"   ", WINEXEC_FILE_NOT_FOUND},
        {*w16::kernel::ToDosPath((dir_ / "nofolder" / "viewer.exe").string()), WINEXEC_PATH_NOT_FOUND},
        {*w16::kernel::ToDosPath((dir_ / "bin" / "nosuch.exe").string()), WINEXEC_FILE_NOT_FOUND},
        {R"(C:\WINDOWS\viewer.exe)", WINEXEC_PATH_NOT_FOUND},
    };
    for (const auto& c : cases) EXPECT_EQ(WinExec(c.line.c_str(), SW_SHOW), c.result) << c.line;

    // A DOS path names the program exactly.
    std::string dos = *w16::kernel::ToDosPath((dir_ / "bin" / "viewer.exe").string());
    EXPECT_EQ(WinExec((dos + " y").c_str(), SW_SHOW), 33u);
    EXPECT_EQ(WhatTheChildGot().at(1), "y");

    // Every call is on record, the failed ones too.
    ASSERT_EQ(w16::records::Execs().size(), 9u);
    EXPECT_EQ(w16::records::Execs()[1].cmdline, "notes.txt");
    EXPECT_EQ(w16::records::Execs()[1].result, WINEXEC_INVALID_EXE);
}

// WinExec returns while the child still runs, and the child, once ended, is
// reaped rather than left a zombie.
TEST_F(WinExecTest, DoesNotWaitAndLeavesNoZombie) {
    Install(dir_ / "app" / "viewer.exe");
    fs::path gate = dir_ / "gate";
    setenv("KERNEL_TEST_GATE", gate.c_str(), 1);
    ASSERT_EQ(WinExec("viewer.exe waiting", SW_SHOW), 33u);
    int pid = w16::kernel::LastWinExecProcess();
    ASSERT_GT(pid, 0);
    fs::path proc = "/proc/" + std::to_string(pid);
    EXPECT_TRUE(fs::exists(proc)) << "the child runs on after WinExec returned";
    EXPECT_FALSE(fs::exists(log_));

    std::ofstream(gate).put('1');
    EXPECT_EQ(WhatTheChildGot().at(1), "waiting");
    EXPECT_TRUE(Eventually([&] { return !fs::exists(proc); })) << "the ended child stays a zombie";
}

TEST_F(WinExecTest, TracesEveryCallOnTheExecChannel) {
    Install(dir_ / "app" / "viewer.exe");
    setenv("W16_TRACE", "exec", 1);
    w16::trace::Reload();
    testing::internal::CaptureStderr();
    WinExec("viewer.exe a", SW_SHOWNORMAL);
    WinExec("nosuch.exe", SW_SHOWNORMAL);
    std::string trace = testing::internal::GetCapturedStderr();
    EXPECT_EQ(trace, "w16 exec: WinExec(\"viewer.exe a\", 1) = 33 " + (dir_ / "app" / "viewer.exe").string() +
                         "\nw16 exec: WinExec(\"nosuch.exe\", 1) = 2\n");
    WhatTheChildGot();
}
