// The settings file: its path next to the program file, the three reads with
// their defaults and the three writes in their order, on real files.
#include "program_fixture.h"

#include <cstring>

using namespace txrtest;

namespace {

constexpr HINSTANCE kInstance = 0x0101;

// The lines of a profile file without their line ends.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The settings as the shutdown saves them, on the disk: outside a task
// nothing waits or ends to write what the platform holds.
void SaveToDisk() {
    SaveIniSettings();
    ASSERT_TRUE(WritePrivateProfileString(nullptr, nullptr, nullptr, nullptr));
}

class Settings : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("W16_WINDIR", folder_.File("windows").c_str(), 1);
        mkdir(folder_.File("prog").c_str(), 0755);
    }
    void TearDown() override { unsetenv("W16_WINDIR"); }
    // The program file at `hostPath`; forms the settings path from it.
    void PlaceProgram(const std::string& hostPath) {
        w16::kernel::SetModule(hostPath, kInstance);
        SetIniPath(kInstance);
    }
    TempFolder folder_;
};

TEST_F(Settings, PathIsTxrIniInTheProgramFolderWhateverTheProgramIsCalled) {
    struct Case {
        std::string program;
        std::string ini;
    } cases[] = {
        {"prog/txrem", "prog\\txr.ini"},
        {"prog/TXREM.EXE", "prog\\txr.ini"},
        {"prog/other.name.exe", "prog\\txr.ini"},
        {"elsewhere/deeper/txrem", "elsewhere\\deeper\\txr.ini"},
    };
    std::string dosFolder = "Z:" + folder_.path();
    std::replace(dosFolder.begin(), dosFolder.end(), '/', '\\');
    for (const auto& c : cases) {
        PlaceProgram(folder_.File(c.program));
        EXPECT_EQ(std::string(szIniPath), dosFolder + "\\" + c.ini) << c.program;
    }
}

TEST_F(Settings, PathFallsBackToTheBareNameWhenTheFolderCannotBeHad) {
    // The directory part plus "txr.ini" must fit in 128 characters.
    std::string base = "/t";
    auto programIn = [&](size_t dosFolderLength) {
        // "Z:" + host folder + "\" = dosFolderLength characters
        std::string folder = base + std::string(dosFolderLength - 2 - base.size() - 1, 'd');
        return folder + "/p";
    };
    struct Case {
        std::string program;
        bool fits;
    } cases[] = {
        {programIn(121), true},   // 121 + 7 = 128
        {programIn(122), false},  // 129
        // A program name longer than "txr.ini": the program's path is the
        // limit. 127 characters are known whole; 128 fill the buffer and
        // may have been cut.
        {programIn(115).substr(0, programIn(115).size() - 1) + "txremote.exe", true},   // 115 + 12 = 127
        {programIn(116).substr(0, programIn(116).size() - 1) + "txremote.exe", false},  // 128
        {"/t/" + std::string(140, 'x'), false},                                         // the name itself is cut short
        {"/t/back\\slash/p", false},                                                    // no DOS form: no name at all
    };
    for (const auto& c : cases) {
        std::memset(szIniPath, 'J', sizeof szIniPath);
        PlaceProgram(c.program);
        ASSERT_EQ(szIniPath[128], '\0');
        std::string path = szIniPath;
        if (c.fits) {
            std::string beside = "Z:" + c.program.substr(0, c.program.rfind('/')) + "\\txr.ini";
            std::replace(beside.begin(), beside.end(), '/', '\\');
            EXPECT_EQ(path, beside);
        } else {
            EXPECT_EQ(path, "txr.ini") << c.program;
        }
    }
}

TEST_F(Settings, BareNameIsLookedForInTheWindowsDirectory) {
    PlaceProgram("/t/back\\slash/p");
    ASSERT_STREQ(szIniPath, "txr.ini");
    mkdir(folder_.File("windows").c_str(), 0755);
    folder_.Write("windows/txr.ini", "[GENERAL]\nUpdateInterval=17\n");
    GetIniSettings();
    EXPECT_EQ(wUpdateSeconds, 17);
    wAudibleIndicator = 1;
    wAutoUpdate = 0;
    SaveToDisk();
    EXPECT_EQ(Lines(folder_.Read("windows/txr.ini")),
              (std::vector<std::string>{"[GENERAL]", "UpdateInterval=17", "bAudible=1", "UpdateState=0"}));
}

TEST_F(Settings, ReadingTakesTheNumbersAsTheyAreWithDefaults60And1And1) {
    PlaceProgram(folder_.File("prog/txrem"));
    struct Case {
        const char* file;  // nullptr: no file at all
        WORD interval, state, audible;
    } cases[] = {
        {nullptr, 60, 1, 1},
        {"", 60, 1, 1},
        {"[OTHER]\nUpdateInterval=5\n", 60, 1, 1},
        {"[GENERAL]\nUpdateState=5\nbAudible=7\n", 60, 5, 7},
        {"[general]\nupdateinterval=0\nUPDATESTATE=0\nBAUDIBLE=0\n", 0, 0, 0},
        {"[GENERAL]\nUpdateInterval=65535\n", 65535, 1, 1},
        {"[GENERAL]\n UpdateInterval = 30 \n", 30, 1, 1},
    };
    for (const auto& c : cases) {
        unlink(folder_.File("prog/txr.ini").c_str());
        if (c.file) folder_.Write("prog/txr.ini", c.file);
        wUpdateSeconds = 1234;
        wAutoUpdate = 1234;
        wAudibleIndicator = 1234;
        GetIniSettings();
        std::string which = c.file ? c.file : "(no file)";
        EXPECT_EQ(wUpdateSeconds, c.interval) << which;
        EXPECT_EQ(wAutoUpdate, c.state) << which;
        EXPECT_EQ(wAudibleIndicator, c.audible) << which;
    }
}

TEST_F(Settings, WritingCreatesTheFileWithTheThreeKeysInOrder) {
    PlaceProgram(folder_.File("prog/txrem"));
    GetIniSettings();
    wAutoUpdate = MF_CHECKED;  // as the menu leaves it with the timer running
    SaveToDisk();
    EXPECT_EQ(Lines(folder_.Read("prog/txr.ini")),
              (std::vector<std::string>{"[GENERAL]", "bAudible=1", "UpdateInterval=60", "UpdateState=1"}));
}

TEST_F(Settings, WrittenValues) {
    PlaceProgram(folder_.File("prog/txrem"));
    struct Case {
        WORD audible, interval, autoUpdate;
        std::vector<std::string> lines;
    } cases[] = {
        {7, 0, MF_CHECKED, {"bAudible=7", "UpdateInterval=0", "UpdateState=1"}},
        {0, 65535, 0, {"bAudible=0", "UpdateInterval=65535", "UpdateState=0"}},
        // anything but the check value is "off"
        {1, 60, 5, {"bAudible=1", "UpdateInterval=60", "UpdateState=0"}},
        {1, 60, 1, {"bAudible=1", "UpdateInterval=60", "UpdateState=0"}},
    };
    for (const auto& c : cases) {
        unlink(folder_.File("prog/txr.ini").c_str());
        wAudibleIndicator = c.audible;
        wUpdateSeconds = c.interval;
        wAutoUpdate = c.autoUpdate;
        SaveToDisk();
        auto lines = Lines(folder_.Read("prog/txr.ini"));
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()), c.lines);
    }
}

TEST_F(Settings, OtherSectionsAndKeysStayAsTheyWere) {
    PlaceProgram(folder_.File("prog/txrem"));
    folder_.Write("prog/txr.ini",
                  "; kept comment\r\n[Colors]\r\nText=Blue\r\n\r\n[GENERAL]\r\nUpdateState=5\r\nOwnKey=x\r\n"
                  "bAudible=7\r\n[Last]\r\nA=1\r\n");
    GetIniSettings();
    EXPECT_EQ(wAutoUpdate, 5);
    wAutoUpdate = 0;  // turned off by the user
    SaveToDisk();
    auto lines = Lines(folder_.Read("prog/txr.ini"));
    std::vector<std::string> expected = {"; kept comment",    "[Colors]",      "Text=Blue", "",
                                         "[GENERAL]",         "UpdateState=0", "OwnKey=x",  "bAudible=7",
                                         "UpdateInterval=60", "[Last]",        "A=1"};
    EXPECT_EQ(lines, expected);
}

TEST_F(Settings, ASecondSaveWritesTheSameAgain) {
    PlaceProgram(folder_.File("prog/txrem"));
    GetIniSettings();
    SaveToDisk();
    std::string once = folder_.Read("prog/txr.ini");
    SaveToDisk();
    EXPECT_EQ(folder_.Read("prog/txr.ini"), once);
}

}  // namespace
