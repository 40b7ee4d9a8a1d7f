// The text bindery written by stations: each change keeps every other byte,
// and stations writing at once never lose a line nor show a reader half a
// file.
#include <nwnetapi.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "station_directory.h"
#include "temp_folder.h"

namespace {

using namespace std::chrono_literals;

nwnet::StationEntry Entry(const std::string& name, const std::string& rfb = "ws1.example:5900") {
    nwnet::StationEntry entry;
    entry.name = name;
    entry.netAddress = {0x00, 0x00, 0x1A, 0x2B, 0x02, 0xFC, 0x00, 0x00, 0x00, 0x01, 0x40, 0x00};
    entry.rfbAddress = rfb;
    return entry;
}

const std::string kLine = "TXFOO             0458   00001A2B02FC000000014000 rfb=ws1.example:5900\n";

std::unique_ptr<nwnet::StationDirectory> Open(const std::string& path) {
    std::string error;
    auto directory = nwnet::OpenFileStationDirectory(path, error);
    EXPECT_TRUE(directory) << error;
    return directory;
}

struct EditCase {
    const char* what;
    std::string before;
    bool announce;  // else withdraw
    std::string after;
};

TEST(StationFile, ChangesOnlyTheStationsOwnLines) {
    const std::vector<EditCase> cases = {
        {"appended after a last line without its newline, CRLF and comments kept",
         "# site\r\nXXPRINTER 0003 00001A2B00001B000001\r\n\n   # TXFOO 0458 in a comment\nABDESK 0458", true,
         "# site\r\nXXPRINTER 0003 00001A2B00001B000001\r\n\n   # TXFOO 0458 in a comment\nABDESK 0458\n" + kLine},
        {"replaced where it stood, of any case, its repeats dropped; other types and longer names kept",
         "AA 0458\ntxfoo\t0458 00001A2B00000000000A4000 rfb=old:1 # old\nTXFOO 0003 01\nTXFOOBAR 0458\nTxFoo 0458\nZZ "
         "0458\n",
         true, "AA 0458\n" + kLine + "TXFOO 0003 01\nTXFOOBAR 0458\nZZ 0458\n"},
        {"withdrawn, with a byte order mark before it kept", "\xEF\xBB\xBFTXFOO 0458 00\r\nAA 0458\n", false,
         "\xEF\xBB\xBF"
         "AA 0458\n"},
        {"withdrawn where it is not: the file as it was", "# nothing\nAA 0458\n", false, "# nothing\nAA 0458\n"},
        {"a type written in lower case is the same type", "TXFOO 045a\nTXFOO 0458\n", false, "TXFOO 045a\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        txrtest::TempFolder folder("station-file");
        const std::string path = folder.Write("bindery.txt", c.before);
        auto directory = Open(path);
        ASSERT_TRUE(directory);
        std::string error;
        EXPECT_TRUE(c.announce ? directory->Announce(Entry("TXFOO"), 180s, error)
                               : directory->Withdraw(Entry("TXFOO"), error))
            << error;
        EXPECT_EQ(folder.Read("bindery.txt"), c.after);
    }
}

TEST(StationFile, ReadersFindTheAnnouncedStation) {
    txrtest::TempFolder folder("station-file");
    const std::string path = folder.Write("bindery.txt", "AA 0458 00000001000000000001\n");
    auto directory = Open(path);
    ASSERT_TRUE(directory);
    std::string error;
    ASSERT_TRUE(directory->Announce(Entry("TXFOO"), 180s, error)) << error;
    setenv("NWNET_BINDERY", path.c_str(), 1);
    int32_t id = -1;
    char name[90];
    uint16_t type;
    uint8_t flags[3];
    std::vector<std::string> names;
    while (ScanBinderyObject("*", 0x0458, &id, name, &type, &flags[0], &flags[1], &flags[2]) == 0)
        names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"AA", "TXFOO"}));
    uint8_t value[128], more, propertyFlags;
    ASSERT_EQ(ReadPropertyValue("TXFOO", 0x0458, "NET_ADDRESS", 1, value, &more, &propertyFlags), 0);
    EXPECT_EQ(std::vector<uint8_t>(value, value + 12), Entry("TXFOO").netAddress);
    ASSERT_EQ(ReadPropertyValue("TXFOO", 0x0458, "RFB_ADDRESS", 1, value, &more, &propertyFlags), 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(value), "ws1.example:5900");
    unsetenv("NWNET_BINDERY");
}

TEST(StationFile, KeepsModeLinkAndRewritesOnlyWhatChanged) {
    txrtest::TempFolder folder("station-file");
    const std::string real = folder.Write("real.txt", "AA 0458\n");
    ASSERT_EQ(chmod(real.c_str(), 0640), 0);
    const std::string link = folder.File("bindery.txt");
    ASSERT_EQ(symlink("real.txt", link.c_str()), 0);
    auto directory = Open(link);
    ASSERT_TRUE(directory);
    std::string error;
    ASSERT_TRUE(directory->Announce(Entry("TXFOO"), 180s, error)) << error;

    struct stat st {};
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link was replaced by a file";
    ASSERT_EQ(stat(real.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(folder.Read("real.txt"), "AA 0458\n" + kLine);

    // A refresh of a line that stands as announced leaves the file alone ...
    const ino_t announced = st.st_ino;
    ASSERT_TRUE(directory->Refresh(Entry("TXFOO"), 180s, error)) << error;
    ASSERT_EQ(stat(real.c_str(), &st), 0);
    EXPECT_EQ(st.st_ino, announced);
    // ... and puts back one that someone took out.
    folder.Write("real.txt", "AA 0458\n");
    ASSERT_TRUE(directory->Refresh(Entry("TXFOO"), 180s, error)) << error;
    EXPECT_EQ(folder.Read("real.txt"), "AA 0458\n" + kLine);

    // No temporary file is left beside it.
    std::set<std::string> files;
    for (const auto& name : {"real.txt", "bindery.txt", "real.txt.lock"}) files.insert(name);
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        EXPECT_TRUE(files.contains(entry.path().filename().string())) << entry.path();
}

TEST(StationFile, MissingFileAndBadEntries) {
    txrtest::TempFolder folder("station-file");
    const std::string path = folder.File("bindery.txt");
    auto directory = Open(path);
    ASSERT_TRUE(directory);
    std::string error;
    EXPECT_TRUE(directory->Withdraw(Entry("TXFOO"), error)) << error;
    EXPECT_FALSE(std::filesystem::exists(path)) << "withdrawing made a bindery";
    EXPECT_TRUE(directory->Announce(Entry("TXFOO"), 180s, error)) << error;
    EXPECT_EQ(folder.Read("bindery.txt"), kLine);

    for (const std::string& name : {std::string(), std::string("TX FOO"), std::string(48, 'N'), std::string("#TX")}) {
        SCOPED_TRACE(name);
        error.clear();
        EXPECT_FALSE(directory->Announce(Entry(name), 180s, error));
        EXPECT_FALSE(error.empty());
    }
    EXPECT_FALSE(directory->Announce(Entry("TXBAD", "host:59 00"), 180s, error));
    EXPECT_EQ(folder.Read("bindery.txt"), kLine);

    EXPECT_FALSE(nwnet::OpenFileStationDirectory(folder.File("no/such/folder/bindery.txt"), error));
    EXPECT_NE(error.find("no/such/folder"), std::string::npos) << error;
}

// Ten processes each announce, re-announce with another address and
// withdraw their station many times over, while this process scans the
// bindery through the program's own call.
TEST(StationFile, TenStationsAtOnceAndAReaderThatNeverSeesHalfAFile) {
    txrtest::TempFolder folder("station-file");
    // Large enough that a file written in place would be caught half-way.
    std::string fixed = "# the site's own objects\n";
    for (int i = 0; i < 3000; ++i) {
        char line[80];
        std::snprintf(line, sizeof line, "AB%05d           0458   00001A2B0000%08X4000\n", i, i);
        fixed += line;
    }
    const std::string path = folder.Write("bindery.txt", fixed);
    constexpr int kStations = 10, kRounds = 25;

    // Errors of the reading library go to stderr: a half file would warn.
    const std::string warningsPath = folder.File("warnings.txt");
    const int savedStderr = dup(2);
    const int warnings = open(warningsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(warnings, 0);

    std::vector<pid_t> writers;
    for (int s = 0; s < kStations; ++s) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            std::string error;
            auto directory = nwnet::OpenFileStationDirectory(path, error);
            bool ok = directory != nullptr;
            const std::string name = "TXST" + std::to_string(s);
            for (int round = 0; ok && round < kRounds; ++round) {
                ok = directory->Announce(Entry(name, "ws.example:" + std::to_string(5900 + round)), 180s, error) &&
                     directory->Announce(Entry(name, "ws.example:" + std::to_string(6000 + s)), 180s, error) &&
                     (round == kRounds - 1 && s % 2 == 1 ? true : directory->Withdraw(Entry(name), error));
            }
            _exit(ok ? 0 : 1);
        }
        writers.push_back(pid);
    }
    dup2(warnings, 2);

    int scans = 0, shortScans = 0;
    std::set<std::string> strangers;
    std::vector<int> statuses;
    setenv("NWNET_BINDERY", path.c_str(), 1);
    while (statuses.size() < writers.size()) {
        int32_t id = -1;
        char name[90];
        uint16_t type;
        uint8_t flags[3];
        int fixedSeen = 0;
        while (ScanBinderyObject("*", 0x0458, &id, name, &type, &flags[0], &flags[1], &flags[2]) == 0) {
            if (std::strncmp(name, "AB", 2) == 0)
                ++fixedSeen;
            else if (!(std::strncmp(name, "TXST", 4) == 0 && std::strlen(name) == 5))
                strangers.insert(name);
        }
        ++scans;
        if (fixedSeen != 3000) ++shortScans;
        for (pid_t& pid : writers) {
            int status = 0;
            if (pid > 0 && waitpid(pid, &status, WNOHANG) == pid) {
                statuses.push_back(status);
                pid = 0;
            }
        }
    }
    unsetenv("NWNET_BINDERY");
    dup2(savedStderr, 2);
    close(savedStderr);
    close(warnings);
    ASSERT_EQ(statuses.size(), static_cast<size_t>(kStations));
    for (const int status : statuses) EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    EXPECT_GT(scans, 1);
    EXPECT_EQ(shortScans, 0) << "of " << scans << " scans";
    EXPECT_TRUE(strangers.empty()) << *strangers.begin();
    const std::string warned = folder.Read("warnings.txt");
    EXPECT_TRUE(warned.empty()) << warned.substr(0, 400);

    // The site's lines as they were, and the odd stations each once with its
    // last address, in the order they last came.
    const std::string after = folder.Read("bindery.txt");
    ASSERT_TRUE(after.starts_with(fixed));
    std::multiset<std::string> lines;
    for (size_t at = fixed.size(); at < after.size();) {
        const size_t end = after.find('\n', at);
        lines.insert(after.substr(at, end - at));
        at = end + 1;
    }
    std::multiset<std::string> expected;
    for (int s = 1; s < kStations; s += 2) {
        char line[100];
        std::snprintf(line, sizeof line, "TXST%d             0458   00001A2B02FC000000014000 rfb=ws.example:%d", s,
                      6000 + s);
        expected.insert(line);
    }
    EXPECT_EQ(lines, expected);
}

}  // namespace
