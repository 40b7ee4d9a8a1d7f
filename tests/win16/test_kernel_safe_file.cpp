// Files the platform writes for others to read (screenshot, dump, profile)
// replace their target through a private temporary file: whatever stands at
// the target's name or beside it, only a regular file or nothing is
// replaced, and nothing else is followed or written.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "program.h"
#include "temp_folder.h"
#include "automation/actions.h"
#include "w16/testing.h"
#include "kernel/safe_file.h"

namespace fs = std::filesystem;

namespace {

// An unreadable file gives an empty string, so a check against known text fails rather than
// passes.
std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void Write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// One window to take a screenshot of.
const txrtest::Program kOneWindow{
    .className = "SafeFileTest",
    .proc = DefWindowProc,
    .title = "Shot",
    .place = {10, 10, 120, 80},
    .exitCode = 0,
};

// The three writers, each as a call that says whether it wrote.
using Writer = std::function<bool(const fs::path&)>;

// Runs an action inside a task that has one window, started in the constructor, so every test has
// something to capture or dump.
struct Writers {
    w16::testing::Task task{txrtest::ProgramMain<kOneWindow>};
    Writers() { task.Start(); }
    // `make` builds the action and Step carries it out, both on the task. ActionError is caught
    // inside the lambda and turned into false, so it does not leave the call. `ok` is captured by
    // reference and read after Call, so the lambda has to be done by then.
    bool Run(std::unique_ptr<w16::automation::Action> (*make)(const std::string&), const fs::path& target) {
        bool ok = true;
        task.Call([&] {
            try {
                make(target.string())->Step();
            } catch (const w16::automation::ActionError&) {
                ok = false;
            }
        });
        return ok;
    }
};

class SafeFile : public ::testing::TestWithParam<const char*> {
protected:
    // Picks the writer by the test parameter. Two of them report failure by an exception, which
    // Run turns into false; ReplaceFile returns its result directly. Any name other than the first
    // two ends up there.
    bool WriteTo(const fs::path& target) {
        const std::string which = GetParam();
        if (which == "screenshot") return writers_.Run(w16::automation::ScreenshotTo, target);
        if (which == "dump") return writers_.Run(w16::automation::DumpTo, target);
        return w16::kernel::ReplaceFile(target.string(), "new bytes\n");
    }
    // Links and pipes count as entries without being followed, and so do hidden temporary files.
    size_t Entries() const {
        size_t n = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir_)) ++n;
        return n;
    }
    // Files that must not be touched live in the second folder, so they do not disturb the count
    // in the first. The folders are declared before the task and so outlive it when the test is
    // torn down.
    txrtest::TempFolder dirFolder_{"safe-file"}, elsewhereFolder_{"safe-file"};
    const fs::path dir_ = dirFolder_.path(), elsewhere_ = elsewhereFolder_.path();
    Writers writers_;
};

TEST_P(SafeFile, ARegularFileOrNothingIsReplacedAndKeepsItsMode) {
    const fs::path target = dir_ / "out";
    ASSERT_TRUE(WriteTo(target));
    EXPECT_TRUE(fs::is_regular_file(target));
    const std::string first = Read(target);
    EXPECT_FALSE(first.empty());

    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // Writing into the existing file keeps the mode set just before, so the check below is about
    // what the replacement does with it.
    Write(target, "old");
    ASSERT_TRUE(WriteTo(target));
    EXPECT_NE(Read(target), "old");
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(Entries(), 1u) << "nothing left beside it";
}

TEST_P(SafeFile, ALinkAFifoOrADeviceIsRefusedAndNothingIsFollowed) {
    const fs::path victim = elsewhere_ / "victim";
    Write(victim, "precious");
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
    } cases[] = {
        {"link to a file", [&](const fs::path& p) { fs::create_symlink(victim, p); }},
        {"dangling link", [&](const fs::path& p) { fs::create_symlink(elsewhere_ / "none", p); }},
        {"fifo", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }},
        {"folder", [](const fs::path& p) { fs::create_directory(p); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case has its own name and leaves its entry behind, so the folder ends up with
        // exactly one entry per case.
        const fs::path target = dir_ / (std::string("t-") + c.what);
        c.make(target);
        // symlink_status looks at the link itself. Plain status would follow it and report the
        // victim's type, or "not found" for the dangling link.
        const fs::file_type before = fs::symlink_status(target).type();
        EXPECT_FALSE(WriteTo(target));
        EXPECT_EQ(fs::symlink_status(target).type(), before) << "left as it was";
    }
    EXPECT_EQ(Read(victim), "precious");
    // Writing through the dangling link would have created this file.
    EXPECT_FALSE(fs::exists(elsewhere_ / "none"));
    EXPECT_EQ(Entries(), std::size(cases)) << "no temporary file left";
}

TEST_P(SafeFile, ADeviceNodeIsRefused) {
    if (geteuid() != 0) GTEST_SKIP() << "making a device node needs root";
    const fs::path target = dir_ / "null";
    // Major 1, minor 3 is the null device on Linux, so bytes that did reach it would simply
    // vanish; only the result of the call tells that it was refused.
    ASSERT_EQ(mknod(target.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
    EXPECT_FALSE(WriteTo(target));
    EXPECT_TRUE(fs::is_character_file(target));
}

// Another user's link where an old writer put its part file, and a dead
// writer's own leftover.
TEST_P(SafeFile, NothingBesideTheTargetIsFollowedAndDeadWritersLeftoversGo) {
    const fs::path victim = elsewhere_ / "victim";
    Write(victim, "precious");
    const fs::path target = dir_ / "shot";
    fs::create_symlink(victim, dir_ / "shot.part");
    // A dot, the target's name, a dot and six characters mark a temporary file for this target.
    // "shot.part" does not have that shape, so it stays even though it stands beside the target.
    Write(dir_ / ".shot.Ab12Cd", "half a write");
    ASSERT_TRUE(WriteTo(target));
    EXPECT_EQ(Read(victim), "precious");
    EXPECT_FALSE(fs::exists(dir_ / ".shot.Ab12Cd"));
    EXPECT_TRUE(fs::is_symlink(dir_ / "shot.part")) << "not ours to remove";
}

// These names must match the ones compared in WriteTo: a misspelt one would run ReplaceFile
// without any complaint.
INSTANTIATE_TEST_SUITE_P(Writers, SafeFile, ::testing::Values("screenshot", "dump", "file"));

}  // namespace
