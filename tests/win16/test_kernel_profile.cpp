#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <windows.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "temp_folder.h"
#include "kernel/kernel_internal.h"
#include "w16/testing.h"

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteFile(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string Replace(std::string text, const std::string& from, const std::string& to) {
    size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

class Profile : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(dir_.empty());
        setenv("W16_WINDIR", (dir_ / "windows").c_str(), 1);
    }
    void TearDown() override {
        Flush();                                                             // nothing held for the next test
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);  // so that the folder can go
    }

    // An ini file in the temporary folder, named by its DOS path as the
    // program names it.
    std::string Ini(const std::string& name, const std::optional<std::string>& bytes = std::nullopt) {
        if (bytes) WriteFile(dir_ / name, *bytes);
        return *w16::kernel::ToDosPath((dir_ / name).string());
    }
    std::string Get(const char* section, const char* key, const std::string& file, const char* def = "dflt") {
        char buffer[256];
        GetPrivateProfileString(section, key, def, buffer, sizeof buffer, file.c_str());
        return buffer;
    }
    // Writes are held until this (or the task waiting, or its end).
    static BOOL Flush() { return WritePrivateProfileString(nullptr, nullptr, nullptr, nullptr); }
    int FilesIn(const fs::path& folder) {
        int n = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++n;
        return n;
    }

    txrtest::TempFolder folder_{"kernel-profile"};
    const fs::path dir_ = folder_.path();
};

const std::string kMixed = [] {
    std::ifstream in(TXR_TEST_DATA "/kernel/mixed.ini", std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}();

}  // namespace

TEST_F(Profile, MissingFileSectionOrKeyGivesTheDefault) {
    std::string none = Ini("none.ini");
    std::string ini = Ini("a.ini", "[GENERAL]\r\nUpdateInterval=30\r\n");
    EXPECT_EQ(GetPrivateProfileInt("GENERAL", "UpdateInterval", 60, none.c_str()), 60);
    EXPECT_EQ(GetPrivateProfileInt("OTHER", "UpdateInterval", 60, ini.c_str()), 60);
    EXPECT_EQ(GetPrivateProfileInt("GENERAL", "UpdateState", 1, ini.c_str()), 1);
    EXPECT_EQ(GetPrivateProfileInt("GENERAL", "UpdateState", -1, ini.c_str()), 65535) << "the default as UINT";
    EXPECT_EQ(Get("GENERAL", "bAudible", none), "dflt");
    EXPECT_EQ(Get("GENERAL", "bAudible", ini, nullptr), "");
    EXPECT_FALSE(fs::exists(dir_ / "none.ini")) << "reading creates nothing";
}

TEST_F(Profile, NamesIgnoreCaseAndBlanksCommentsAreNoKeys) {
    std::string ini = Ini("m.ini", kMixed);
    EXPECT_EQ(GetPrivateProfileInt("GENERAL", "updateinterval", 60, ini.c_str()), 30);
    EXPECT_EQ(GetPrivateProfileInt(" general ", "BAUDIBLE", 1, ini.c_str()), 7);
    EXPECT_EQ(GetPrivateProfileInt("other", "UpdateInterval", 60, ini.c_str()), 99) << "same key, other section";
    EXPECT_EQ(Get("Other", "note", ini), "a=b") << "the value is all after the first '='";
    EXPECT_EQ(Get("General", "; hand note: keep audible on", ini), "dflt");
    EXPECT_EQ(Get("LAST", "key", ini), "value") << "last line without a line end";

    std::string odd = Ini("odd.ini", "[s]\nbare line\n;k=1\nk = first \nk=second\n\t[ t ]\t\nx=\t2\n");
    EXPECT_EQ(Get("s", "k", odd), "first") << "the first of two keys";
    EXPECT_EQ(Get("s", "bare line", odd), "dflt");
    EXPECT_EQ(Get("T", "x", odd), "2");
}

// What GetPrivateProfileInt makes of a value: decimal digits after the
// blanks up to the first other character; no digit at all gives 0, an
// empty value the default, more than 16 bits hold the largest number.
TEST_F(Profile, TheNumberRules) {
    struct Case {
        const char* text;
        UINT value;
    } cases[] = {
        {"60", 60},       {"   60", 60}, {"60   ", 60}, {"007", 7},       {"0", 0},
        {"65535", 65535}, {"12abc", 12}, {"6 0", 6},    {"abc", 0},       {"-5", 0},
        {"+5", 0},        {"0x1F", 0},   {"1F", 1},     {"65536", 65535}, {"99999999999999999999", 65535},
        {"", 42},         {"\t", 42},
    };
    for (const auto& c : cases) {
        std::string ini = Ini("n.ini", std::string("[GENERAL]\r\nUpdateInterval=") + c.text + "\r\n");
        EXPECT_EQ(GetPrivateProfileInt("GENERAL", "UpdateInterval", 42, ini.c_str()), c.value) << '"' << c.text << '"';
    }
}

TEST_F(Profile, StringIsCutToTheBufferAndKeysCanBeListed) {
    std::string ini = Ini("s.ini", "[s]\r\nlong=abcdef\r\nb=1\r\n;c=2\r\nd=\r\n[t]\r\ne=3\r\n");
    char buffer[16];
    EXPECT_EQ(GetPrivateProfileString("s", "long", "", buffer, 4, ini.c_str()), 3);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(GetPrivateProfileString("s", "missing", "defaultvalue", buffer, 5, ini.c_str()), 4);
    EXPECT_STREQ(buffer, "defa");

    EXPECT_EQ(GetPrivateProfileString("S", nullptr, "", buffer, sizeof buffer, ini.c_str()), 9);
    EXPECT_EQ(std::string(buffer, 10), std::string("long\0b\0d\0\0", 10));
    // Too small: what fits, two NULs, size - 2.
    EXPECT_EQ(GetPrivateProfileString("s", nullptr, "", buffer, 6, ini.c_str()), 4);
    EXPECT_EQ(std::string(buffer, 6), std::string("long\0\0", 6));
}

TEST_F(Profile, WritingCreatesFileSectionAndKeysInTheProgramsOrder) {
    std::string ini = Ini("txr.ini");
    EXPECT_TRUE(WritePrivateProfileString("GENERAL", "bAudible", "1", ini.c_str()));
    EXPECT_TRUE(WritePrivateProfileString("GENERAL", "UpdateInterval", "60", ini.c_str()));
    EXPECT_TRUE(WritePrivateProfileString("GENERAL", "UpdateState", "1", ini.c_str()));
    EXPECT_TRUE(Flush());
    EXPECT_EQ(ReadFile(dir_ / "txr.ini"), "[GENERAL]\r\nbAudible=1\r\nUpdateInterval=60\r\nUpdateState=1\r\n");
    // A second shutdown writes the same values again and changes nothing.
    EXPECT_TRUE(WritePrivateProfileString("general", "UPDATESTATE", "1", ini.c_str()));
    EXPECT_TRUE(Flush());
    EXPECT_EQ(ReadFile(dir_ / "txr.ini"), "[GENERAL]\r\nbAudible=1\r\nUpdateInterval=60\r\nUpdateState=1\r\n");
    EXPECT_EQ(GetPrivateProfileInt("GENERAL", "UpdateInterval", 0, ini.c_str()), 60);
}

// Every byte but the ones written stays: comments, other sections, blank
// lines, mixed line ends, a last line without a line end.
TEST_F(Profile, WritingChangesOnlyTheLineItIsAbout) {
    struct Case {
        const char* what;
        const char* section;
        const char* key;
        const char* value;
        std::string expected;
    } cases[] = {
        {"existing key", "GENERAL", "updateinterval", "65535",
         Replace(kMixed, "  UpdateInterval = 30  \r\n", "  UpdateInterval = 65535\r\n")},
        {"key on a LF line", "General", "bAudible", "0", Replace(kMixed, "bAudible=7\n", "bAudible=0\n")},
        {"new key: after the section's last line", "General", "UpdateState", "1",
         Replace(kMixed, "bAudible=7\n", "bAudible=7\nUpdateState=1\r\n")},
        {"new key in the last section", "Last", "k2", "v2", kMixed + "\r\nk2=v2\r\n"},
        {"new section at the end", "New", "a", "b", kMixed + "\r\n\r\n[New]\r\na=b\r\n"},
        {"delete a key", "Other", "UpdateInterval", nullptr, Replace(kMixed, "UpdateInterval=99\r\n", "")},
        {"delete a section", "Other", nullptr, nullptr,
         Replace(kMixed, "[Other]\r\nUpdateInterval=99\r\nnote=a=b\r\n\r\n", "")},
        {"delete what is not there", "Nowhere", "x", nullptr, kMixed},
    };
    for (const auto& c : cases) {
        std::string ini = Ini("m.ini", kMixed);
        EXPECT_TRUE(WritePrivateProfileString(c.section, c.key, c.value, ini.c_str())) << c.what;
        EXPECT_TRUE(Flush());
        EXPECT_EQ(ReadFile(dir_ / "m.ini"), c.expected) << c.what;
    }
}

// The old file is replaced whole by a new one, never rewritten in place: a
// reader that has the old one open still reads all of it.
TEST_F(Profile, AWriteReplacesTheFileAtomically) {
    std::string ini = Ini("m.ini", kMixed);
    fs::permissions(dir_ / "m.ini", fs::perms(0640));
    std::ifstream old(dir_ / "m.ini", std::ios::binary);
    struct stat before {};
    stat((dir_ / "m.ini").c_str(), &before);

    ASSERT_TRUE(WritePrivateProfileString("General", "UpdateInterval", "5", ini.c_str()));
    ASSERT_TRUE(Flush());
    std::ostringstream seen;
    seen << old.rdbuf();
    EXPECT_EQ(seen.str(), kMixed);
    struct stat after {};
    stat((dir_ / "m.ini").c_str(), &after);
    EXPECT_NE(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode & 07777, 0640u) << "the file keeps its permissions";
    EXPECT_EQ(FilesIn(dir_), 1) << "no temporary file is left";
}

TEST_F(Profile, AWriteThatCannotBeDoneChangesNothing) {
    std::string ini = Ini("ro.ini", kMixed);
    fs::permissions(dir_ / "ro.ini", fs::perms(0444));
    EXPECT_FALSE(WritePrivateProfileString("General", "UpdateInterval", "5", ini.c_str())) << "read-only file";
    EXPECT_EQ(ReadFile(dir_ / "ro.ini"), kMixed);

    fs::create_directory(dir_ / "ro");
    fs::permissions(dir_ / "ro", fs::perms(0555));
    std::string inReadOnlyFolder = Ini("ro/txr.ini");
    EXPECT_FALSE(WritePrivateProfileString("GENERAL", "bAudible", "1", inReadOnlyFolder.c_str())) << "read-only folder";
    EXPECT_EQ(FilesIn(dir_ / "ro"), 0);

    std::string missingFolder = Ini("nowhere/txr.ini");
    EXPECT_FALSE(WritePrivateProfileString("GENERAL", "bAudible", "1", missingFolder.c_str()));

    // A value with a line break would become lines of its own.
    std::string ini2 = Ini("m.ini", kMixed);
    EXPECT_FALSE(WritePrivateProfileString("General", "bAudible", "1\r\n[Evil]", ini2.c_str()));
    EXPECT_FALSE(WritePrivateProfileString("General", "a=b", "1", ini2.c_str()));
    EXPECT_EQ(ReadFile(dir_ / "m.ini"), kMixed);
}

TEST_F(Profile, AFullDiskChangesNothing) {
    std::string ini = Ini("m.ini", kMixed);
    std::string big(4096, 'x');
    // Writes beyond this size fail as on a full disk.
    signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit limit{kMixed.size() + 100, saved.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    // Only the disk can tell: the write is held, its flush fails.
    EXPECT_TRUE(WritePrivateProfileString("General", "UpdateInterval", big.c_str(), ini.c_str()));
    EXPECT_FALSE(Flush());
    EXPECT_EQ(ReadFile(dir_ / "m.ini"), kMixed);
    EXPECT_EQ(FilesIn(dir_), 1) << "the half-written temporary file is gone";
    EXPECT_EQ(GetPrivateProfileInt("General", "UpdateInterval", 7, ini.c_str()), 30u) << "the lost write is not seen";
    EXPECT_TRUE(WritePrivateProfileString("General", "UpdateInterval", "5", ini.c_str()));
    EXPECT_TRUE(Flush()) << "a small one fits";
    setrlimit(RLIMIT_FSIZE, &saved);
}

TEST_F(Profile, ALinkIsWrittenThroughToItsFileAndStaysALink) {
    fs::create_directories(dir_ / "real");
    struct Case {
        const char* what;
        fs::path link, target;  // the target as the link names it
        std::optional<std::string> existing;
        std::string expected;
    } cases[] = {
        {"to a file", dir_ / "a.ini", dir_ / "real" / "a.ini", "[s]\r\nk=1\r\n", "[s]\r\nk=2\r\n"},
        {"relative", dir_ / "b.ini", "real/b.ini", "[s]\r\nk=1\r\n", "[s]\r\nk=2\r\n"},
        {"dangling", dir_ / "c.ini", dir_ / "real" / "c.ini", std::nullopt, "[s]\r\nk=2\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = dir_ / "real" / c.link.filename();
        if (c.existing) WriteFile(file, *c.existing);
        fs::create_symlink(c.target, c.link);
        ASSERT_TRUE(WritePrivateProfileString("s", "k", "2", Ini(c.link.filename().string()).c_str()));
        ASSERT_TRUE(Flush());
        EXPECT_TRUE(fs::is_symlink(c.link));
        EXPECT_EQ(ReadFile(file), c.expected);
    }
    // A link to a link: the last one's file.
    fs::create_symlink(dir_ / "a.ini", dir_ / "d.ini");
    ASSERT_TRUE(WritePrivateProfileString("s", "k", "3", Ini("d.ini").c_str()));
    ASSERT_TRUE(Flush());
    EXPECT_EQ(ReadFile(dir_ / "real" / "a.ini"), "[s]\r\nk=3\r\n");
    EXPECT_EQ(FilesIn(dir_ / "real"), 3);
}

TEST_F(Profile, ARewriteKeepsOwnerGroupAndMode) {
    if (geteuid() != 0) GTEST_SKIP() << "writing another user's file needs root";
    std::string ini = Ini("m.ini", kMixed);
    ASSERT_EQ(chown((dir_ / "m.ini").c_str(), 4321, 4322), 0);
    fs::permissions(dir_ / "m.ini", fs::perms(0640));
    ASSERT_TRUE(WritePrivateProfileString("General", "UpdateInterval", "5", ini.c_str()));
    ASSERT_TRUE(Flush());
    struct stat after {};
    ASSERT_EQ(stat((dir_ / "m.ini").c_str(), &after), 0);
    EXPECT_EQ(after.st_uid, 4321u);
    EXPECT_EQ(after.st_gid, 4322u);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
}

// What editors write at the start of a file saved as UTF-8.
TEST_F(Profile, AByteOrderMarkIsSkippedWhenReadAndKeptWhenWritten) {
    const std::string bom = "\xEF\xBB\xBF";
    std::string ini = Ini("bom.ini", bom + "[GENERAL]\r\nUpdateInterval=45\r\n");
    EXPECT_EQ(GetPrivateProfileInt("GENERAL", "UpdateInterval", 60, ini.c_str()), 45u);
    ASSERT_TRUE(WritePrivateProfileString("GENERAL", "bAudible", "0", ini.c_str()));
    ASSERT_TRUE(WritePrivateProfileString("GENERAL", "UpdateInterval", "50", ini.c_str()));
    ASSERT_TRUE(Flush());
    EXPECT_EQ(ReadFile(dir_ / "bom.ini"), bom + "[GENERAL]\r\nUpdateInterval=50\r\nbAudible=0\r\n");
}

// The same value again (a shutdown run twice): the file is not touched.
TEST_F(Profile, AWriteThatChangesNothingLeavesTheFileAlone) {
    const std::string text = "[General]\r\nUpdateInterval=30\r\n";
    std::string ini = Ini("u.ini", text);
    struct stat before {
    }, after{};
    ASSERT_EQ(stat((dir_ / "u.ini").c_str(), &before), 0);
    ASSERT_TRUE(WritePrivateProfileString("general", "updateinterval", "30", ini.c_str()));
    ASSERT_TRUE(WritePrivateProfileString("Nowhere", nullptr, nullptr, ini.c_str()));
    ASSERT_TRUE(Flush());
    ASSERT_EQ(stat((dir_ / "u.ini").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(ReadFile(dir_ / "u.ini"), text);
}

TEST_F(Profile, AWriteRemovesTheTemporaryFilesOfWritersThatDied) {
    std::string ini = Ini("m.ini", kMixed);
    WriteFile(dir_ / ".m.ini.aB3dE9", "[General]\r\nUpdate");
    WriteFile(dir_ / ".m.ini.Zz0000", "");
    WriteFile(dir_ / ".m.ini.keep", "not one of ours");
    WriteFile(dir_ / ".other.ini.aB3dE9", "another file's");
    ASSERT_TRUE(WritePrivateProfileString("General", "UpdateInterval", "5", ini.c_str()));
    ASSERT_TRUE(Flush());
    EXPECT_FALSE(fs::exists(dir_ / ".m.ini.aB3dE9"));
    EXPECT_FALSE(fs::exists(dir_ / ".m.ini.Zz0000"));
    EXPECT_TRUE(fs::exists(dir_ / ".m.ini.keep"));
    EXPECT_TRUE(fs::exists(dir_ / ".other.ini.aB3dE9"));
}

TEST_F(Profile, ABareNameLivesInTheWindowsDirectory) {
    EXPECT_TRUE(WritePrivateProfileString("GENERAL", "UpdateInterval", "15", "txr.ini"));
    EXPECT_TRUE(Flush());
    EXPECT_EQ(ReadFile(dir_ / "windows" / "txr.ini"), "[GENERAL]\r\nUpdateInterval=15\r\n");
    EXPECT_EQ(GetPrivateProfileInt("GENERAL", "UpdateInterval", 60, "txr.ini"), 15);

    EXPECT_TRUE(WriteProfileString("windows", "device", "none"));
    EXPECT_TRUE(WriteProfileString(nullptr, nullptr, nullptr));
    EXPECT_EQ(ReadFile(dir_ / "windows" / "win.ini"), "[windows]\r\ndevice=none\r\n");
    char buffer[16];
    EXPECT_EQ(GetProfileString("Windows", "Device", "", buffer, sizeof buffer), 4);
    EXPECT_STREQ(buffer, "none");
    EXPECT_EQ(GetProfileInt("windows", "missing", 9), 9);
}

// The writes to one file are held and land together: a read sees them at
// once, the disk at the flush, at a call about another file, or never when
// they cannot be made; a line someone else changed meanwhile stays.
TEST_F(Profile, WritesAreHeldUntilTheCacheIsFlushed) {
    const std::string text = "[GENERAL]\r\nUpdateInterval=30\r\n";
    std::string a = Ini("a.ini", text), b = Ini("b.ini", "[s]\r\nk=1\r\n");
    ASSERT_TRUE(WritePrivateProfileString("GENERAL", "UpdateInterval", "45", a.c_str()));
    ASSERT_TRUE(WritePrivateProfileString("GENERAL", "bAudible", "0", a.c_str()));
    EXPECT_EQ(ReadFile(dir_ / "a.ini"), text) << "held";
    EXPECT_EQ(Get("GENERAL", "UpdateInterval", a), "45") << "a read sees what is held";
    char keys[64];
    EXPECT_EQ(GetPrivateProfileString("GENERAL", nullptr, "", keys, sizeof keys, a.c_str()), 24);
    EXPECT_EQ(FilesIn(dir_), 2);

    EXPECT_EQ(Get("s", "k", b), "1");
    EXPECT_EQ(ReadFile(dir_ / "a.ini"), "[GENERAL]\r\nUpdateInterval=45\r\nbAudible=0\r\n")
        << "a call about another file lands both writes in one replace";

    // A write that cannot be done is refused at once, and holds nothing.
    fs::permissions(dir_ / "b.ini", fs::perms(0444));
    EXPECT_FALSE(WritePrivateProfileString("s", "k", "2", b.c_str()));
    EXPECT_EQ(Get("s", "k", b), "1");
    // Neither can one whose file turns read-only before the flush.
    ASSERT_TRUE(WritePrivateProfileString("GENERAL", "UpdateInterval", "50", a.c_str()));
    fs::permissions(dir_ / "a.ini", fs::perms(0444));
    EXPECT_FALSE(Flush());
    EXPECT_EQ(ReadFile(dir_ / "a.ini"), "[GENERAL]\r\nUpdateInterval=45\r\nbAudible=0\r\n");
    fs::permissions(dir_ / "a.ini", fs::perms(0644));

    // Someone else's change between the write and the flush is kept.
    ASSERT_TRUE(WritePrivateProfileString("GENERAL", "bAudible", "1", a.c_str()));
    WriteFile(dir_ / "a.ini", "; edited\r\n[GENERAL]\r\nUpdateInterval=45\r\nbAudible=0\r\nNew=x\r\n");
    EXPECT_TRUE(Flush());
    EXPECT_EQ(ReadFile(dir_ / "a.ini"), "; edited\r\n[GENERAL]\r\nUpdateInterval=45\r\nbAudible=1\r\nNew=x\r\n");
    EXPECT_TRUE(Flush()) << "nothing held: nothing to do";
    EXPECT_EQ(FilesIn(dir_), 2) << "no temporary file left";
}

namespace {

std::string g_taskIni;

int WINAPI WritingTask(HINSTANCE, HINSTANCE, LPSTR, int) {
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) DispatchMessage(&msg);
    WritePrivateProfileString("GENERAL", "State", "ended", g_taskIni.c_str());
    return 0;
}

}  // namespace

// A task that waits for input has its writes on disk; so has one that ends.
TEST_F(Profile, ATaskWaitingOrEndingFlushesTheCache) {
    g_taskIni = Ini("task.ini", "[GENERAL]\r\n");
    w16::testing::Task task(WritingTask);
    task.Start();
    task.Call([this] {
        EXPECT_TRUE(WritePrivateProfileString("GENERAL", "UpdateInterval", "15", g_taskIni.c_str()));
        EXPECT_EQ(ReadFile(dir_ / "task.ini"), "[GENERAL]\r\n") << "held while the task works";
    });
    EXPECT_EQ(ReadFile(dir_ / "task.ini"), "[GENERAL]\r\nUpdateInterval=15\r\n") << "written when it waits";
    task.Call([] { PostQuitMessage(0); });
    ASSERT_TRUE(task.Finished());
    EXPECT_EQ(ReadFile(dir_ / "task.ini"), "[GENERAL]\r\nUpdateInterval=15\r\nState=ended\r\n") << "written at its end";
}
