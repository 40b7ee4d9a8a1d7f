// Bindery campaign: the file changing under the program between refreshes,
// a very large file, and names and addresses at the edges of the format. The
// program keeps running and lists exactly the stations the file holds.
#include "program_fixture.h"

#include <cstdio>

using namespace txrtest;

namespace {

class BinderyFault : public ProgramTest {
protected:
    std::vector<std::string> Refresh() {
        Command(IDM_UPDATENOW);
        return Lines(Dump());
    }
    void ExpectRunning() {
        EXPECT_FALSE(task().Finished());
        EXPECT_TRUE(Dump()["messageboxes"].empty());
        EXPECT_EQ(LockCount(hStation), 0);
    }
    std::string Path() const { return folder_.File("bindery.txt"); }
};

TEST_F(BinderyFault, FileRemovedTruncatedOrRewrittenBetweenRefreshes) {
    const std::string three = Station("ABONE") + Station("ABTWO") + Station("ABTHREE");
    SetBindery(three);
    StartProgram();
    ASSERT_EQ(Lines(Dump()).size(), 3u);

    std::remove(Path().c_str());
    EXPECT_TRUE(Refresh().empty()) << "a missing file is an empty bindery";
    EXPECT_TRUE(MenuItem(Dump(), IDM_VIEW)["grayed"]);
    ExpectRunning();

    folder_.Write("bindery.txt", three);
    EXPECT_EQ(Refresh().size(), 3u);

    // cut in the middle of the second line: the first line stays, the torn
    // one is malformed and skipped
    folder_.Write("bindery.txt", three.substr(0, three.find('\n') + 9));
    EXPECT_EQ(Refresh(), std::vector<std::string>{"ONE\t00001A2B\t0000C04E129F"});
    ExpectRunning();

    folder_.Write("bindery.txt", "");
    EXPECT_TRUE(Refresh().empty());

    folder_.Write("bindery.txt", Station("ABNEW", "0000BEEF", "000000000042") + three);
    auto lines = Refresh();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "NEW\t0000BEEF\t000000000042");
    ExpectRunning();
}

TEST_F(BinderyFault, TenThousandObjectsListTheFirst2728Stations) {
    // 10,000 objects: 9,000 stations and 1,000 printers, mixed
    std::string text;
    char line[96];
    for (int i = 0; i < 10000; ++i) {
        if (i % 10 == 9)
            std::snprintf(line, sizeof line, "PR%05d 0003 00001A2B00001B000001\n", i);
        else
            std::snprintf(line, sizeof line, "AB%05d 0458 0000%04X0000C04E%04X4000\n", i, i % 0x10000, i);
        text += line;
    }
    SetBindery(text);
    StartProgram();
    auto lines = Lines(Dump());
    ASSERT_EQ(lines.size(), (size_t)MAX_STATIONS) << "the table holds what a 16-bit size allows";
    EXPECT_EQ(wRemoteCount, MAX_STATIONS);
    EXPECT_EQ(lines.front().substr(0, 6), "00000\t");
    // the 2728th station is object 3030 (every tenth object is a printer)
    EXPECT_EQ(lines.back().substr(0, 6), "03030\t");
    ExpectRunning();
}

TEST_F(BinderyFault, NamesAndAddressesAtTheEdges) {
    const std::string name47 = "AB" + std::string(45, 'N');
    const std::string name48 = "AB" + std::string(46, 'N');
    std::string text = Station(name47, "00000047", "000000000047") +  // longest name: listed, cut to 13
                       Station(name48, "00000048", "000000000048") +  // one too long: skipped
                       "AB\x01"
                       "CTRL 0458 00000001000000000001\n" +  // control character: skipped
                       "ABDEL\x7F 0458 00000002000000000002\n" +
                       Station("AB\xC3\xA9T\xC3\xA9", "00000003", "000000000003") +  // UTF-8 bytes are name bytes
                       "ABODD 0458 00000004000000000004400\n" +  // odd number of hex digits: skipped
                       "ABHALF 0458 0000000500\n" +              // short address: zero-padded
                       "ABBADHEX 0458 0000000G000000000006\n";   // not hex: skipped
    SetBindery(text);
    StartProgram();
    auto lines = Lines(Dump());
    std::vector<std::string> expected = {
        "HALF\t00000005\t000000000000",
        std::string(13, 'N') + "\t00000047\t000000000047",
        // the name's two UTF-8 bytes are two ANSI characters; the dump shows each in UTF-8
        "\xC3\x83\xC2\xA9T\xC3\x83\xC2\xA9\t00000003\t000000000003",
    };
    std::vector<std::string> listed = lines;
    std::sort(listed.begin(), listed.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listed, expected);
    ExpectRunning();
    // every listed line launches the record it shows
    for (size_t i = 0; i < lines.size(); ++i) {
        Select((int)i);
        Command(IDM_VIEW);
        auto execs = Execs(Dump());
        ASSERT_EQ(execs.size(), i + 1);
        std::string digits = lines[i].substr(lines[i].find('\t') + 1);
        digits.erase(std::remove(digits.begin(), digits.end(), '\t'), digits.end());
        EXPECT_EQ(execs.back().substr(15, 20), digits);
    }
}

}  // namespace
