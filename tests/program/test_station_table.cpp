// The station table and the bindery scan that fills it, driven the way a
// refresh drives them, on real bindery files.
#include "program_fixture.h"

#include <cstring>

using namespace txrtest;
using w16::kernel::LiveGlobalBlocks;
using w16::testing::FailNth;
using w16::testing::Fault;

namespace {

class StationTable : public ::testing::Test {
protected:
    void SetUp() override { ProgramGlobalsAtStart(); }
    void TearDown() override {
        FailNth(Fault::GlobalAlloc, 0);
        FailNth(Fault::GlobalReAlloc, 0);
        FailNth(Fault::GlobalLock, 0);
        unsetenv("NWNET_BINDERY");
    }
    void UseBindery(const std::string& text) { setenv("NWNET_BINDERY", folder_.Write("bindery.txt", text).c_str(), 1); }
    TempFolder folder_;
};

TEST_F(StationTable, GrowthBy8Records) {
    struct Case {
        int stations;
        WORD capacity;
        DWORD bytes;
    } cases[] = {{1, 8, 192}, {8, 8, 192}, {9, 16, 384}, {16, 16, 384}, {17, 24, 576}};
    for (const auto& c : cases) {
        if (hStation) GlobalFree(hStation);
        hStation = 0;
        wMaxInMemory = 0;
        wRemoteCount = 0;
        UseBindery(Stations(c.stations));
        ASSERT_TRUE(DriveScan()) << c.stations;
        EXPECT_EQ(wRemoteCount, c.stations);
        EXPECT_EQ(wMaxInMemory, c.capacity) << c.stations;
        ASSERT_NE(hStation, 0);
        EXPECT_EQ(GlobalSize(hStation), c.bytes) << c.stations;
        EXPECT_EQ(LockCount(hStation), 0) << "a completed refresh leaves the table unlocked";
        auto names = RecordNames(wRemoteCount);
        char last[16];
        std::snprintf(last, sizeof last, "%04d", c.stations - 1);
        EXPECT_EQ(names.front(), "0000");
        EXPECT_EQ(names.back(), last);
    }
}

TEST_F(StationTable, NoStationAllocatesNothing) {
    UseBindery("XXPRINTER 0003 00001A2B00001B000001\nABNOADDRESS 0458\n");
    int blocksBefore = LiveGlobalBlocks();
    ASSERT_TRUE(DriveScan());
    EXPECT_EQ(hStation, 0);
    EXPECT_EQ(wMaxInMemory, 0);
    EXPECT_EQ(wRemoteCount, 0);
    EXPECT_EQ(LiveGlobalBlocks(), blocksBefore);
}

TEST_F(StationTable, FewerStationsLaterKeepTheCapacityAndTheOldRecordsBehind) {
    UseBindery(Stations(10));
    ASSERT_TRUE(DriveScan());
    HGLOBAL first = hStation;
    UseBindery(Stations(3, "BB"));
    ASSERT_TRUE(DriveScan());
    EXPECT_EQ(hStation, first);
    EXPECT_EQ(wMaxInMemory, 16);
    EXPECT_EQ(wRemoteCount, 3);
    auto names = RecordNames(10);
    EXPECT_EQ(names[0], "0000");  // from BB0000
    EXPECT_EQ(names[3], "0003");  // left from the first scan
    EXPECT_EQ(names[9], "0009");
}

TEST_F(StationTable, FailedAllocationLeavesNoTable) {
    UseBindery(Stations(3));
    FailNth(Fault::GlobalAlloc, 1);
    EXPECT_FALSE(DriveScan());
    EXPECT_EQ(hStation, 0);
    EXPECT_EQ(wMaxInMemory, 0);
    EXPECT_EQ(wRemoteCount, 0);
    EXPECT_EQ(LiveGlobalBlocks(), 0);
    // The next scan starts again with 8 records.
    ASSERT_TRUE(DriveScan());
    EXPECT_EQ(wMaxInMemory, 8);
    EXPECT_EQ(wRemoteCount, 3);
}

TEST_F(StationTable, FailedReallocationFreesTheBlockAndKeepsTheCount) {
    UseBindery(Stations(8));
    ASSERT_TRUE(DriveScan());
    ASSERT_EQ(LiveGlobalBlocks(), 1);
    UseBindery(Stations(9, "BB"));
    FailNth(Fault::GlobalReAlloc, 1);
    EXPECT_FALSE(DriveScan());
    EXPECT_EQ(hStation, 0);
    EXPECT_EQ(wMaxInMemory, 0);
    EXPECT_EQ(wRemoteCount, 8);
    EXPECT_EQ(LiveGlobalBlocks(), 0) << "the old block must not leak";
    EXPECT_EQ(GlobalLock(hStation), nullptr);  // readers find no table

    ASSERT_TRUE(DriveScan());
    EXPECT_EQ(wMaxInMemory, 16);
    EXPECT_EQ(wRemoteCount, 9);
    EXPECT_EQ(LiveGlobalBlocks(), 1);
}

TEST_F(StationTable, FailedLockAfterGrowthKeepsTheGrownBlockUnlocked) {
    UseBindery(Stations(9));
    // Lock 1 follows the allocation, lock 2 the growth to 16.
    FailNth(Fault::GlobalLock, 2);
    EXPECT_FALSE(DriveScan());
    ASSERT_NE(hStation, 0);
    EXPECT_EQ(wMaxInMemory, 16);
    EXPECT_EQ(wRemoteCount, 0);
    EXPECT_EQ(LockCount(hStation), 0);
    EXPECT_EQ(GlobalSize(hStation), 384u);
    // What the scan stored before the failure stays in the block.
    auto names = RecordNames(8);
    EXPECT_EQ(names[0], "0000");
    EXPECT_EQ(names[7], "0007");
}

TEST_F(StationTable, RecordsHoldNameFromTheThirdCharacterAndAddressInStoredOrder) {
    UseBindery(StationLine("ABFRONTDESK", "1A2B3C4D00A0B1C2D3E4FFEE") + StationLine("XYZERO", "00000000000000000000") +
               "XYSHORT 0458 0102\n");
    ASSERT_TRUE(DriveScan());
    ASSERT_EQ(wRemoteCount, 3);
    auto records = Records(3);
    EXPECT_STREQ(records[0].szRemoteName, "FRONTDESK");
    const BYTE net[] = {0x1A, 0x2B, 0x3C, 0x4D};
    const BYTE mac[] = {0x00, 0xA0, 0xB1, 0xC2, 0xD3, 0xE4};
    EXPECT_EQ(std::memcmp(records[0].ucNetAddr, net, 4), 0);
    EXPECT_EQ(std::memcmp(records[0].ucMacAddr, mac, 6), 0);
    const BYTE zero[6] = {};
    EXPECT_STREQ(records[1].szRemoteName, "ZERO");
    EXPECT_EQ(std::memcmp(records[1].ucNetAddr, zero, 4), 0);
    EXPECT_EQ(std::memcmp(records[1].ucMacAddr, zero, 6), 0);
    // A short value is padded with zeros by the bindery.
    EXPECT_STREQ(records[2].szRemoteName, "SHORT");
    EXPECT_EQ(records[2].ucNetAddr[0], 0x01);
    EXPECT_EQ(records[2].ucNetAddr[1], 0x02);
    EXPECT_EQ(std::memcmp(records[2].ucMacAddr, zero, 6), 0);
}

TEST_F(StationTable, StationNamesOfEveryLength) {
    struct Case {
        std::string object;
        std::string station;
    } cases[] = {
        {"A", ""},
        {"AB", ""},
        {"ABCDEF", "CDEF"},
        {"AB" + std::string("CDEFGHIJKLM"), "CDEFGHIJKLM"},       // 13
        {"AB" + std::string("CDEFGHIJKLMNO"), "CDEFGHIJKLMNO"},   // 15: fills the field
        {"AB" + std::string("CDEFGHIJKLMNOP"), "CDEFGHIJKLMNO"},  // 16: cut to 13
        {std::string(47, 'Q'), std::string(13, 'Q')},
    };
    std::string text;
    for (const auto& c : cases) text += StationLine(c.object);
    UseBindery(text);
    ASSERT_TRUE(DriveScan());
    ASSERT_EQ(wRemoteCount, std::size(cases));
    auto records = Records(wRemoteCount);
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(std::string(records[i].szRemoteName), cases[i].station) << cases[i].object;
        EXPECT_EQ(records[i].szRemoteName[13], '\0') << cases[i].object;
        // the name never runs into the address bytes
        EXPECT_EQ(records[i].ucNetAddr[2], 0x1A) << cases[i].object;
    }
}

TEST_F(StationTable, UnreadableAddressesOtherTypesAndTheEditionRule) {
    UseBindery(StationLine("ABFIRST") + "ABNOADDRESS 0458\n" + StationLine("ABAFTER") +
               "XXPRINTER 0003 00001A2B00001B000001\n" + StationLine("SXSALES") + StationLine("sxlower") +
               StationLine("ASNOTFIRST"));
    ASSERT_TRUE(DriveScan());
    std::vector<std::string> expected = {"FIRST", "AFTER"};
    if (!IsCorvale()) expected.push_back("SALES");
    expected.push_back("lower");
    expected.push_back("NOTFIRST");
    EXPECT_EQ(RecordNames(wRemoteCount), expected);
}

TEST_F(StationTable, ObjectsLeftOutCauseNoGrowth) {
    // 8 stations, then objects that are not listed: capacity stays 8.
    UseBindery(Stations(8) + "ZZNOADDRESS 0458\nXXPRINTER 0003 0011\n" + (IsCorvale() ? StationLine("SXONE") : ""));
    ASSERT_TRUE(DriveScan());
    EXPECT_EQ(wRemoteCount, 8);
    EXPECT_EQ(wMaxInMemory, 8);
}

TEST_F(StationTable, AtMost2728StationsAndTheScanStillCompletes) {
    for (int count : {2728, 2729, 2740}) {
        if (hStation) GlobalFree(hStation);
        hStation = 0;
        wMaxInMemory = 0;
        wRemoteCount = 0;
        UseBindery(Stations(count));
        ASSERT_TRUE(DriveScan()) << count;
        EXPECT_EQ(wRemoteCount, 2728) << count;
        EXPECT_EQ(wMaxInMemory, 2728) << count;
        EXPECT_EQ(GlobalSize(hStation), 65472u) << count;
        auto records = Records(wRemoteCount);
        EXPECT_STREQ(records[0].szRemoteName, "0000");
        EXPECT_STREQ(records[2727].szRemoteName, "2727");
    }
}

}  // namespace
