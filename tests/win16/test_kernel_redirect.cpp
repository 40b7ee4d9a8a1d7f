// A program's own profile in an installed program folder (one the install
// marked with its note): written to the user's configuration folder and
// read from there first, never written beside the program, whoever runs it;
// GetModuleFileName still names the installed program.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "kernel/kernel_internal.h"
#include "temp_folder.h"

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteFile(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Every entry under `folder`, with its size and time, to show nothing changed.
std::set<std::string> Snapshot(const fs::path& folder) {
    std::set<std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        struct stat info {};
        lstat(entry.path().c_str(), &info);
        entries.insert(entry.path().string() + " " + std::to_string(info.st_size) + " " +
                       std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec));
    }
    return entries;
}

class OwnFiles : public testing::Test {
protected:
    void SetUp() override {
        program_ = fs::path(dir_.path()) / "usr/lib/vendor/edition";
        fs::create_directories(program_);
        WriteFile(program_ / "txrem", "");
        config_ = fs::path(dir_.path()) / "home/config";
        setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
        setenv("HOME", (fs::path(dir_.path()) / "home").c_str(), 1);
        setenv("W16_WINDIR", (fs::path(dir_.path()) / "windows").c_str(), 1);
        w16::kernel::SetModule((program_ / "txrem").string(), 0x20);
        char name[260];
        ASSERT_GT(GetModuleFileName(0x20, name, sizeof name), 0);
        ini_ = name;
        ini_.replace(ini_.rfind('\\') + 1, std::string::npos, "txr.ini");
    }
    void TearDown() override {
        Flush();  // nothing held for the next test
        if (getuid() == 0) chown(program_.c_str(), 0, 0);
        fs::permissions(program_, fs::perms::owner_all, fs::perm_options::add);
    }
    // Writes are held until this (or the task waiting, or its end).
    static BOOL Flush() { return WritePrivateProfileString(nullptr, nullptr, nullptr, nullptr); }
    void Mark(const std::string& note) { WriteFile(program_ / w16::kernel::kUserFolderNote, note); }
    std::string Get(const char* key, const std::string& file) {
        char buffer[64];
        GetPrivateProfileString("GENERAL", key, "none", buffer, sizeof buffer, file.c_str());
        return buffer;
    }

    txrtest::TempFolder dir_;
    fs::path program_, config_;
    std::string ini_;  // txr.ini beside the program, as the program names it
};

TEST_F(OwnFiles, AMarkedFolderIsNeverWrittenTheUsersCopyIsReadFirstAndTheModuleStaysInstalled) {
    Mark("vendor/edition\n");
    // An installed default beside the program, with a section of its own.
    WriteFile(program_ / "txr.ini", "[Site]\nName=desk\n[GENERAL]\nUpdateInterval=30\n");
    const auto before = Snapshot(program_);

    EXPECT_EQ(Get("UpdateInterval", ini_), "30") << "no copy yet: the installed file is read";
    EXPECT_TRUE(WritePrivateProfileString("GENERAL", "UpdateInterval", "17", ini_.c_str()));
    EXPECT_TRUE(WritePrivateProfileString("GENERAL", "bAudible", "0", ini_.c_str()));
    EXPECT_EQ(Get("UpdateInterval", ini_), "17") << "what is held is read before the copy exists";
    EXPECT_TRUE(Flush());

    const fs::path copy = config_ / "vendor/edition/txr.ini";
    EXPECT_EQ(ReadFile(copy), "[Site]\nName=desk\n[GENERAL]\nUpdateInterval=17\nbAudible=0\n")
        << "the copy starts as the installed text";
    EXPECT_EQ(Get("UpdateInterval", ini_), "17");
    EXPECT_EQ(GetPrivateProfileInt("GENERAL", "bAudible", 1, ini_.c_str()), 0u);
    EXPECT_EQ(Snapshot(program_), before) << "nothing written beside the program";
    struct stat info {};
    ASSERT_EQ(stat(copy.parent_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    char name[260];
    GetModuleFileName(0x20, name, sizeof name);
    EXPECT_EQ(*w16::kernel::ToHostPath(name), (program_ / "txrem").string());
}

TEST_F(OwnFiles, RootIsRedirectedTooEvenWhereItMayWrite) {
    if (getuid() != 0) GTEST_SKIP() << "needs root, whom no mode stops";
    Mark("vendor/edition");
    // As a package leaves it: writable to its owner, root.
    fs::permissions(program_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
    const auto before = Snapshot(program_);
    EXPECT_TRUE(WritePrivateProfileString("GENERAL", "UpdateState", "0", ini_.c_str()));
    EXPECT_TRUE(Flush());
    EXPECT_EQ(Snapshot(program_), before);
    EXPECT_EQ(ReadFile(config_ / "vendor/edition/txr.ini"), "[GENERAL]\r\nUpdateState=0\r\n");
    // Given away to another user as well: still not one byte there.
    ASSERT_EQ(chown(program_.c_str(), 65534, 65534), 0);
    EXPECT_TRUE(WritePrivateProfileString("GENERAL", "UpdateState", "1", ini_.c_str()));
    EXPECT_TRUE(Flush());
    EXPECT_EQ(Snapshot(program_), before);
    EXPECT_EQ(Get("UpdateState", ini_), "1");
}

TEST_F(OwnFiles, WithoutAConfigurationHomeVariableTheHomesConfigFolderIsUsed) {
    Mark("vendor/edition");
    for (const char* value : {"", "relative/config"}) {
        SCOPED_TRACE(value);
        setenv("XDG_CONFIG_HOME", value, 1);
        EXPECT_TRUE(WritePrivateProfileString("GENERAL", "UpdateInterval", "9", ini_.c_str()));
        EXPECT_TRUE(Flush());
        EXPECT_EQ(Get("UpdateInterval", (fs::path(dir_.path()) / "home/.config/vendor/edition/txr.ini").string()), "9");
        fs::remove_all(fs::path(dir_.path()) / "home/.config");
    }
    EXPECT_FALSE(fs::exists(program_ / "txr.ini"));
}

TEST_F(OwnFiles, AFileElsewhereOrAnUnmarkedOrBadlyMarkedFolderIsItsOwnPlace) {
    struct Case {
        const char* note;  // nullptr: no note
        const char* file;  // beside the program, or elsewhere
    } cases[] = {
        {nullptr, "txr.ini"},                // a build tree
        {"../../escape", "txr.ini"},         // a note that climbs out
        {"/etc/absolute", "txr.ini"},        // or names an absolute folder
        {"", "txr.ini"},                     // or nothing
        {"vendor/edition", "../other.ini"},  // the program's folder, but not its file
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.note ? c.note : "(no note)") + " " + c.file);
        fs::remove(program_ / w16::kernel::kUserFolderNote);
        if (c.note) Mark(c.note);
        const fs::path target = (program_ / c.file).lexically_normal();
        fs::remove(target);
        const std::string dos = *w16::kernel::ToDosPath(target.string());
        EXPECT_TRUE(WritePrivateProfileString("GENERAL", "UpdateInterval", "5", dos.c_str()));
        EXPECT_TRUE(Flush());
        EXPECT_EQ(ReadFile(target), "[GENERAL]\r\nUpdateInterval=5\r\n");
        EXPECT_FALSE(fs::exists(config_)) << "nothing in the configuration folder";
        EXPECT_FALSE(fs::exists(fs::path(dir_.path()) / "etc"));
    }
}

TEST_F(OwnFiles, AUserFolderThatCannotBeMadeFailsTheWriteAndLeavesTheInstallAlone) {
    Mark("vendor/edition");
    fs::create_directories(config_.parent_path());
    WriteFile(config_, "a file, where the folder would be");  // stops root as well
    const auto before = Snapshot(program_);
    EXPECT_FALSE(WritePrivateProfileString("GENERAL", "UpdateInterval", "5", ini_.c_str()));
    EXPECT_EQ(Snapshot(program_), before);
}

}  // namespace
