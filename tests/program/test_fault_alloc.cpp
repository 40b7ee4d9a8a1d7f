// Allocation campaign: the k-th GlobalAlloc, GlobalReAlloc or GlobalLock
// fails during a refresh that grows the table to 40 stations. Whatever k,
// the table stays sound, the list is as before, empty or complete, a launch reads
// only listed records, and the next refresh lists everything.
#include "program_fixture.h"

#include <tuple>

using namespace txrtest;
using w16::kernel::FailNthMemoryCall;
using w16::kernel::MemoryCall;

namespace {

constexpr int kGrown = 40;

// The 20 address digits of a list line ("NAME\tNNNNNNNN\tMMMMMMMMMMMM").
std::string AddressOf(const std::string& line) {
    const size_t tab = line.find('\t');
    std::string digits = line.substr(tab + 1);
    digits.erase(std::remove(digits.begin(), digits.end(), '\t'), digits.end());
    return digits;
}

// Distinct addresses per station, so a launch shows which record it read.
std::string Grown(int count) {
    std::string text;
    char name[16], net[16], node[16];
    for (int i = 0; i < count; ++i) {
        std::snprintf(name, sizeof name, "AB%04d", i);
        std::snprintf(net, sizeof net, "%08X", 0x1000 + i);
        std::snprintf(node, sizeof node, "%012X", 0xC0DE00 + i);
        text += Station(name, net, node);
    }
    return text;
}

using Case = std::tuple<MemoryCall, int, int>;  // call, k, stations before

class AllocationFault : public ProgramTest, public ::testing::WithParamInterface<Case> {
protected:
    void ExpectTableSound() {
        EXPECT_EQ(pRemote, nullptr);
        if (hStation == 0) {
            EXPECT_EQ(wMaxInMemory, 0);
            return;
        }
        EXPECT_LE(wRemoteCount, wMaxInMemory);
        EXPECT_EQ(wMaxInMemory % STATION_GROWTH, 0);
        EXPECT_GE(GlobalSize(hStation), (DWORD)wMaxInMemory * sizeof(REMOTE));
        EXPECT_EQ(LockCount(hStation), 0) << "a refresh leaves the table unlocked";
    }

    // Every line launched: the command line carries that line's address,
    // or nothing starts when the table behind the list is gone.
    void ExpectLaunchesMatchLines(const std::vector<std::string>& lines) {
        for (size_t i = 0; i < lines.size(); ++i) {
            const size_t before = Execs(Dump()).size();
            Select((int)i);
            Command(IDM_VIEW);
            auto execs = Execs(Dump());
            if (hStation == 0) {
                EXPECT_EQ(execs.size(), before) << "no table, no launch";
                continue;
            }
            ASSERT_EQ(execs.size(), before + 1) << lines[i];
            EXPECT_EQ(execs.back().substr(15, 20), AddressOf(lines[i])) << lines[i];
        }
        EXPECT_EQ(Dump()["cursor"], "arrow");
    }
};

TEST_P(AllocationFault, TableSoundListBeforeOrCompleteNextRefreshComplete) {
    const auto [call, k, startCount] = GetParam();
    SetBindery(Grown(startCount));
    StartProgram();
    const std::vector<std::string> before = Lines(Dump());
    ASSERT_EQ(before.size(), (size_t)startCount);

    SetBindery(Grown(kGrown));
    FailNthMemoryCall(call, k);
    Command(IDM_UPDATENOW);
    FailNthMemoryCall(call, 0);

    const std::vector<std::string> after = Lines(Dump());
    ExpectTableSound();
    const bool complete = after.size() == (size_t)kGrown;
    // emptied: the failure came when the scan had stored over the old records
    const bool emptied = after.empty() && wRemoteCount == 0 && MenuItem(Dump(), IDM_VIEW)["grayed"] == true;
    EXPECT_TRUE(after == before || complete || emptied) << "k=" << k << ": " << after.size() << " lines";
    if (complete) {
        EXPECT_EQ(wRemoteCount, kGrown);
        EXPECT_EQ(ItemData(Dump()).size(), (size_t)kGrown);
    }
    ExpectLaunchesMatchLines(after);

    Command(IDM_UPDATENOW);
    ExpectTableSound();
    const auto recovered = Lines(Dump());
    ASSERT_EQ(recovered.size(), (size_t)kGrown);
    EXPECT_EQ(wRemoteCount, kGrown);
    ExpectLaunchesMatchLines(recovered);
}

// The first allocation and the first lock of a refresh from an empty table
// are the table's own: the campaign really reaches the failure paths.
TEST_F(ProgramTest, FirstFailureOfARefreshLeavesTheListAsBefore) {
    struct {
        MemoryCall call;
        int start;
    } cases[] = {{MemoryCall::Alloc, 0}, {MemoryCall::Lock, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE((int)c.call);
        SetBindery(Grown(c.start));
        if (!task_) StartProgram();
        SetBindery(Grown(kGrown));
        FailNthMemoryCall(c.call, 1);
        Command(IDM_UPDATENOW);
        FailNthMemoryCall(c.call, 0);
        EXPECT_TRUE(Lines(Dump()).empty()) << "the refresh went ahead without its table";
        EXPECT_EQ(wRemoteCount, 0);
        if (hStation) {
            EXPECT_EQ(LockCount(hStation), 0);
        }
    }
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    const char* names[] = {"Alloc", "ReAlloc", "Lock"};
    return std::string(names[(int)std::get<0>(info.param)]) + "_k" + std::to_string(std::get<1>(info.param)) +
           "_from" + std::to_string(std::get<2>(info.param));
}

// 40 stations take one allocation, four reallocations and five locks; k runs
// past each count so the last cases see the refresh complete.
INSTANTIATE_TEST_SUITE_P(Campaign, AllocationFault,
                         ::testing::Combine(::testing::Values(MemoryCall::Alloc, MemoryCall::ReAlloc, MemoryCall::Lock),
                                            ::testing::Range(1, 9), ::testing::Values(0, 3)),
                         CaseName);

}  // namespace
