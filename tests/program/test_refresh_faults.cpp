// A refresh abandoned at any allocation or lock of the table, after a list of
// other stations: no line may then launch an address other than its own.
#include "program_fixture.h"

using namespace txrtest;
using w16::testing::FailNth;
using w16::testing::Fault;

namespace {

// `count` stations, each with an address of its own that starts with `net`.
std::string Distinct(int count, const char* prefix, unsigned net) {
    std::string text;
    char name[16], netText[16], node[16];
    for (int i = 0; i < count; ++i) {
        std::snprintf(name, sizeof name, "%s%04d", prefix, i);
        std::snprintf(netText, sizeof netText, "%08X", net + i);
        std::snprintf(node, sizeof node, "%012X", 0xC0DE00 + i);
        text += Station(name, netText, node);
    }
    return text;
}

enum class Outcome { Kept, Emptied };

struct Failure {
    Fault call;
    int k;
};

struct FaultCase {
    const char* name;
    std::vector<Failure> refreshes;  // one failing refresh each, in turn
    Outcome outcome;                 // of the last of them
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class RefreshFault : public ProgramTest, public ::testing::WithParamInterface<FaultCase> {
protected:
    // Each line launched: its own address, or nothing when no table is left.
    void ExpectEveryLineLaunchesItsOwnAddress() {
        const auto lines = Lines(Dump());
        for (size_t i = 0; i < lines.size(); ++i) {
            const size_t before = Execs(Dump()).size();
            Select((int)i);
            Command(IDM_VIEW);
            const auto execs = Execs(Dump());
            std::string shown = lines[i].substr(lines[i].find('\t') + 1);
            shown.erase(shown.find('\t'), 1);
            if (execs.size() == before) {
                EXPECT_EQ(hStation, 0) << lines[i] << " launched nothing though a table exists";
                continue;
            }
            EXPECT_EQ(execs.back().substr(15, 20), shown) << lines[i];
        }
    }
};

const FaultCase kCases[] = {
    {"LockAfterTheGrowthFrom8To16", {{Fault::GlobalLock, 2}}, Outcome::Emptied},
    {"LockAfterALaterGrowth", {{Fault::GlobalLock, 4}}, Outcome::Emptied},
    {"FirstGrowth", {{Fault::GlobalReAlloc, 1}}, Outcome::Kept},
    {"LaterGrowth", {{Fault::GlobalReAlloc, 3}}, Outcome::Kept},
    {"TheRefreshsOwnLock", {{Fault::GlobalLock, 1}}, Outcome::Kept},
    {"NewTablesAllocationAfterAFailedGrowth", {{Fault::GlobalReAlloc, 1}, {Fault::GlobalAlloc, 1}}, Outcome::Kept},
    {"NewTablesFirstLockAfterAFailedGrowth", {{Fault::GlobalReAlloc, 1}, {Fault::GlobalLock, 1}}, Outcome::Emptied},
};

TEST_P(RefreshFault, NoLineLaunchesAnotherStationsAddress) {
    const FaultCase& c = GetParam();
    SetBindery(Distinct(8, "ABOLD", 0x2000));
    StartProgram();
    const auto before = Lines(Dump());
    ASSERT_EQ(before.size(), 8u);
    ASSERT_EQ(wRemoteCount, 8);

    SetBindery(Distinct(40, "ABNEW", 0x1000));
    for (const auto& f : c.refreshes) {
        FailNth(f.call, f.k);
        Command(IDM_UPDATENOW);
        EXPECT_TRUE(w16::testing::Report(f.call).fired) << "the refresh did not reach the failure";
        FailNth(f.call, 0);
    }
    json dump = Dump();
    if (c.outcome == Outcome::Kept) {
        EXPECT_EQ(Lines(dump), before);
    } else {
        EXPECT_TRUE(Lines(dump).empty());
        EXPECT_EQ(ListBox(dump)["cursel"], -1);
        EXPECT_EQ(wRemoteCount, 0);
        EXPECT_TRUE(MenuItem(dump, IDM_VIEW)["grayed"]);
        ASSERT_NE(hStation, 0);
        EXPECT_EQ(LockCount(hStation), 0);
    }
    EXPECT_EQ(pRemote, nullptr);
    ExpectEveryLineLaunchesItsOwnAddress();

    // The next refresh lists everything again.
    Command(IDM_UPDATENOW);
    ASSERT_EQ(Lines(Dump()).size(), 40u);
    EXPECT_FALSE(MenuItem(Dump(), IDM_VIEW)["grayed"]);
    ExpectEveryLineLaunchesItsOwnAddress();
}

INSTANTIATE_TEST_SUITE_P(FailurePoints, RefreshFault, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FaultCase>& info) { return info.param.name; });

}  // namespace
