// Settings campaign. The real program file changes all three settings and is
// killed with SIGKILL at seeded random points of its shutdown: txr.ini
// always reads, the three settings hold all their old or all their new
// values, every other line is as it was, and a temporary file a killed
// writer left is gone after the next write. SIGTERM and SIGHUP end it with its settings saved; Exit,
// whose shutdown runs twice, writes each changed setting once. A read-only
// file or folder: the shutdown completes, the file is untouched, and no
// message is shown.
#include "program_fixture.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

using namespace txrtest;
namespace fs = std::filesystem;

namespace {

const char kIni[] =
    "; help desk settings\n"
    "[Desk]\n"
    "Owner=second line\n"
    "\n"
    "[GENERAL]\n"
    "bAudible=1\n"
    "UpdateInterval=45\n"
    "UpdateState=1\n"
    "\n"
    "[Other]\n"
    "Notes = keep this ; as written\n";

constexpr char kChangeAll[] =
    "menu &Configure &UpdateInterval...\n"
    "key END BACK BACK\n"
    "type 90\n"
    "key RETURN\n"
    "menu &Configure &AutoUpdate\n"
    "menu &Configure &AudibleIndicator\n";

// The lines outside [GENERAL], in order.
std::vector<std::string> OtherLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    bool general = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] == '[') general = lstrcmpi(line.c_str(), "[GENERAL]") == 0;
        if (!general) lines.push_back(line);
    }
    return lines;
}

// Every line is blank, a comment, a section header or key=value.
bool Parses(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[' && line.back() == ']') continue;
        if (line.find('=') == std::string::npos || line[0] == '=') return false;
    }
    return true;
}

std::string ToDos(const std::string& host) { return w16::kernel::ToDosPath(host).value_or(""); }

class SettingsKill : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(BuiltProgramFile())) GTEST_SKIP() << "needs the program file " << BuiltProgramFile();
        InstallProgramCopy(folder_);
        // a new value for each of the three settings, then close
        folder_.Write("run.script", std::string(kChangeAll) + "close\n");
    }

    // With `trace`, the child's profile trace comes back through a pipe, so
    // the test can follow its shutdown line by line.
    pid_t Start(int* trace = nullptr) {
        std::vector<std::string> extra{"W16_SCRIPT=" + folder_.File("run.script")};
        int fds[2] = {-1, -1};
        if (trace) {
            extra.push_back("W16_TRACE=profile");
            if (pipe2(fds, O_CLOEXEC) != 0) fds[0] = fds[1] = -1;
        }
        const pid_t pid = StartProgramCopy(folder_, extra, fds[1]);
        if (trace) {
            if (fds[1] >= 0) close(fds[1]);
            *trace = fds[0];
        }
        return pid;
    }
    // Reads the trace until the end of start-up (the last of the three
    // settings read) when `writes` is 0, else until that many settings have
    // been written; with kFlush until the held writes start for the disk,
    // with kFlushed until they are there; or until the child ends.
    static constexpr int kFlush = 4, kFlushed = 5;
    static void FollowTrace(int fd, int writes) {
        std::string text;
        char buffer[4096];
        for (;;) {
            int reads = 0, written = 0;
            for (size_t at = text.find("GetPrivateProfileInt"); at != std::string::npos;
                 at = text.find("GetPrivateProfileInt", at + 1))
                ++reads;
            for (size_t at = text.find("WritePrivateProfileString"); at != std::string::npos;
                 at = text.find("WritePrivateProfileString", at + 1))
                ++written;
            const bool reached = writes == kFlushed ? text.find(": written") != std::string::npos
                                 : writes == kFlush ? text.find("writes held") != std::string::npos
                                 : writes == 0      ? reads >= 3
                                                    : written >= writes;
            if (reached) return;
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n <= 0) return;
            text.append(buffer, static_cast<size_t>(n));
        }
    }
    static int Wait(pid_t pid) {
        int status = 0;
        waitpid(pid, &status, 0);
        return status;
    }
    std::string Ini() const { return folder_.Read("bin/txr.ini"); }
    // What killed writers may leave beside txr.ini.
    int Leftovers() const {
        int n = 0;
        for (const auto& e : fs::directory_iterator(folder_.File("bin")))
            n += e.path().filename().string().rfind(".txr.ini.", 0) == 0 ? 1 : 0;
        return n;
    }
    static std::string ReadAll(int fd) {
        std::string text;
        char buffer[4096];
        for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
        return text;
    }
    static int Count(const std::string& text, const std::string& what) {
        int n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }

    TempFolder folder_;
};

TEST_F(SettingsKill, AnyKillPointLeavesOldOrNewValuesAndOtherLinesIntact) {
    // A whole run first: what it saves.
    folder_.Write("bin/txr.ini", kIni);
    ASSERT_TRUE(WIFEXITED(Wait(Start())));
    const std::string saved = Ini();
    ASSERT_NE(saved, kIni) << "the run saves the changed settings";
    const std::string dos = ToDos(folder_.File("bin/txr.ini"));
    const struct Setting {
        const char* key;
        UINT before, after;
    } settings[] = {{"bAudible", 1, 0}, {"UpdateInterval", 45, 90}, {"UpdateState", 1, 0}};
    for (const Setting& k : settings)
        EXPECT_EQ(GetPrivateProfileInt("GENERAL", k.key, 9, dos.c_str()), k.after) << k.key;

    // Kill points: the end of start-up, after the first, second or third
    // setting is saved, as the saved settings start for the disk, or once
    // they are there, each plus a random delay, so that runs are cut before,
    // between and after the writes and inside the replace of the file.
    std::mt19937 random(20261221);
    std::uniform_int_distribution<int> writesBefore(0, kFlushed);
    std::uniform_int_distribution<int> delayUs(0, 400);
    int killed = 0, oldRuns = 0, newRuns = 0, leftBehind = 0;
    for (int run = 0; run < 100; ++run) {
        folder_.Write("bin/txr.ini", kIni);
        int trace = -1;
        const pid_t pid = Start(&trace);
        const int writes = writesBefore(random), delay = delayUs(random);
        FollowTrace(trace, writes);
        std::this_thread::sleep_for(std::chrono::microseconds(delay));
        if (kill(pid, SIGKILL) == 0) ++killed;
        close(trace);
        Wait(pid);

        const std::string text = Ini();
        SCOPED_TRACE("run " + std::to_string(run) + " killed " + std::to_string(delay) + " us after " +
                     std::to_string(writes) + " writes:\n" + text);
        ASSERT_TRUE(Parses(text));
        EXPECT_EQ(OtherLines(text), OtherLines(kIni));
        int olds = 0, news = 0;
        for (const Setting& k : settings) {
            const UINT value = GetPrivateProfileInt("GENERAL", k.key, 9, dos.c_str());
            EXPECT_TRUE(value == k.before || value == k.after) << k.key << "=" << value;
            olds += value == k.before ? 1 : 0;
            news += value == k.after ? 1 : 0;
        }
        EXPECT_TRUE(olds == 3 || news == 3) << "a mix of old and new settings";
        oldRuns += olds == 3 ? 1 : 0;
        newRuns += news == 3 ? 1 : 0;
        // The next write removes what an earlier killed one left.
        const int leftovers = Leftovers();
        leftBehind += leftovers;
        EXPECT_LE(leftovers, 1) << "temporary files pile up";
    }
    RecordProperty("killed_runs", killed);
    RecordProperty("old_runs", oldRuns);
    RecordProperty("new_runs", newRuns);
    RecordProperty("runs_with_a_leftover", leftBehind);
    EXPECT_GT(oldRuns, 0) << "some kills fall before the save";
    EXPECT_GT(newRuns, 0) << "some kills fall after it";

    // One whole run cleans up after them all.
    folder_.Write("bin/txr.ini", kIni);
    ASSERT_TRUE(WIFEXITED(Wait(Start())));
    EXPECT_EQ(Ini(), saved);
    EXPECT_EQ(Leftovers(), 0);
}

// The ends of a desktop session on the host (a logout, a terminal's Ctrl+C
// or Ctrl+\): the settings are written, then the program ends with the
// first signal's status. A second signal while the shutdown writes is
// ignored: it cannot leave a mix of old and new settings.
TEST_F(SettingsKill, EndOfSessionSignalsEndTheProgramWithItsSettingsSaved) {
    const struct {
        int signo;
        int status;
        int second = 0;
        int after = 1;  // the second is sent once the shutdown has come this far
    } cases[] = {{SIGTERM, 143},
                 {SIGHUP, 129},
                 {SIGINT, 130},
                 {SIGQUIT, 131},
                 {SIGHUP, 129, SIGTERM},
                 {SIGTERM, 143, SIGTERM},
                 // the settings are on disk and the process is on its way out
                 {SIGTERM, 143, SIGTERM, kFlushed}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(strsignal(c.signo)) + (c.second ? std::string(", then ") + strsignal(c.second) : ""));
        // Read as on and written as 1; the other two keys are written with
        // their defaults: what the shutdown saves differs from the file.
        folder_.Write("bin/txr.ini", "[GENERAL]\r\nUpdateState=5\r\n");
        int fds[2];
        ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
        // No script: the program runs on real time, as on a desktop.
        const pid_t pid = StartProgramCopy(folder_, {"W16_TRACE=profile"}, fds[1]);
        close(fds[1]);
        FollowTrace(fds[0], 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));  // into its message loop
        ASSERT_EQ(kill(pid, c.signo), 0);
        if (c.second) {
            FollowTrace(fds[0], c.after);
            ASSERT_EQ(kill(pid, c.second), 0);
        }
        const std::string trace = ReadAll(fds[0]);
        close(fds[0]);
        const int status = Wait(pid);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself";
        EXPECT_EQ(WEXITSTATUS(status), c.status);
        EXPECT_EQ(Ini(), "[GENERAL]\r\nUpdateState=1\r\nbAudible=1\r\nUpdateInterval=60\r\n") << trace;
        EXPECT_EQ(Leftovers(), 0) << "a temporary file left beside txr.ini";
    }
}

// Exit runs the shutdown at its WM_DESTROY and again at the task's last one.
TEST_F(SettingsKill, ExitWritesEachChangedSettingOnce) {
    folder_.Write("bin/txr.ini", kIni);
    folder_.Write("run.script", std::string(kChangeAll) + "menu &File E&xit\n");
    int trace = -1;
    const pid_t pid = Start(&trace);
    const std::string text = ReadAll(trace);
    close(trace);
    ASSERT_TRUE(WIFEXITED(Wait(pid)));
    EXPECT_EQ(Count(text, "WritePrivateProfileString"), 6) << text;
    EXPECT_EQ(Count(text, ": done"), 3) << text;
    EXPECT_EQ(Count(text, ": unchanged"), 3) << text;
}

enum class ReadOnly { File, Folder };

class SettingsReadOnly : public ProgramTest, public ::testing::WithParamInterface<ReadOnly> {
protected:
    void TearDown() override {
        fs::permissions(folder_.path(), fs::perms::owner_all);
        ProgramTest::TearDown();
    }
};

TEST_P(SettingsReadOnly, ShutdownCompletesFileUntouchedNothingShown) {
    SetBindery(Station("ABFRONTDESK"));
    SetIni(kIni);
    const fs::perms readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    if (GetParam() == ReadOnly::File)
        fs::permissions(folder_.File("txr.ini"), readOnly);
    else
        fs::permissions(folder_.path(), readOnly | fs::perms::owner_exec);
    StartProgram();
    Command(IDM_AUDIBLE);  // a new value the shutdown would save
    task().Close();
    ASSERT_TRUE(task().Finished()) << "the shutdown completes";
    EXPECT_EQ(task().ExitCode(), 0);
    EXPECT_TRUE(w16::records::MessageBoxes().empty()) << "nothing is reported";
    EXPECT_EQ(Ini(), kIni) << "the file is as it was";
    size_t entries = 0;
    for (const auto& e : fs::directory_iterator(folder_.path())) entries += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(entries, 2u) << "no file left beside it (txr.ini and the bindery only)";
}

std::string ReadOnlyName(const ::testing::TestParamInfo<ReadOnly>& info) {
    return info.param == ReadOnly::File ? "File" : "Folder";
}

INSTANTIATE_TEST_SUITE_P(Settings, SettingsReadOnly, ::testing::Values(ReadOnly::File, ReadOnly::Folder), ReadOnlyName);

}  // namespace
