// Allocation campaign: the k-th GlobalAlloc, GlobalReAlloc or GlobalLock
// fails during a refresh that grows the table to 40 stations. Whatever k,
// the table stays sound, the list is as before, empty or complete, a launch
// reads only listed records, and the next refresh lists everything. k runs
// over the calls a refresh without faults makes, as the fault points count
// them, so every case reaches its failure.
#include "program_fixture.h"

#include <sys/wait.h>

#include <array>
#include <tuple>

using namespace txrtest;
using w16::testing::FailNth;
using w16::testing::Fault;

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

using Case = std::tuple<Fault, int, int>;  // call, k, stations before
constexpr Fault kCalls[] = {Fault::GlobalAlloc, Fault::GlobalReAlloc, Fault::GlobalLock};
constexpr int kStarts[] = {0, 3};

// The calls of each kind a refresh from `start` stations makes without
// faults, counted in a child process: the program's globals live for the
// process, and each case starts from none.
std::array<int, 3> CountCalls(int start) {
    std::array<int, 3> counts{};
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return counts;
    const pid_t child = fork();
    if (child == 0) {
        close(pipeFds[0]);
        {
            // Gone before _exit, which runs no destructors.
            TempFolder folder;
            ProgramGlobalsAtStart();
            setenv("W16_WINDIR", folder.File("windows").c_str(), 1);
            setenv("NWNET_BINDERY", folder.Write("bindery.txt", Grown(start)).c_str(), 1);
            w16::testing::TaskOptions options;
            options.programPath = folder.File("txrem");
            w16::testing::Task task(WinMain, options);
            task.Start();
            folder.Write("bindery.txt", Grown(kGrown));
            for (Fault call : kCalls) FailNth(call, 0);
            task.Call([] { SendMessage(MainhWnd, WM_COMMAND, IDM_UPDATENOW, 0); });
            for (size_t i = 0; i < counts.size(); ++i) counts[i] = w16::testing::Report(kCalls[i]).calls;
        }
        const bool written = write(pipeFds[1], counts.data(), sizeof counts) == (ssize_t)sizeof counts;
        _exit(written ? 0 : 1);
    }
    close(pipeFds[1]);
    if (child > 0) {
        if (read(pipeFds[0], counts.data(), sizeof counts) != (ssize_t)sizeof counts) counts = {};
        int status = 0;
        waitpid(child, &status, 0);
    }
    close(pipeFds[0]);
    return counts;
}

// One case for each call of each kind a refresh really makes.
std::vector<Case> CountedCases() {
    std::vector<Case> cases;
    for (int start : kStarts) {
        const std::array<int, 3> counts = CountCalls(start);
        for (size_t i = 0; i < counts.size(); ++i)
            for (int k = 1; k <= counts[i]; ++k) cases.emplace_back(kCalls[i], k, start);
    }
    return cases;
}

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
    FailNth(call, k);
    Command(IDM_UPDATENOW);
    const w16::testing::FaultReport report = w16::testing::Report(call);
    ASSERT_TRUE(report.fired) << "k=" << k << " of " << report.calls << " calls";
    FailNth(call, 0);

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
        Fault call;
        int start;
    } cases[] = {{Fault::GlobalAlloc, 0}, {Fault::GlobalLock, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE((int)c.call);
        SetBindery(Grown(c.start));
        if (!task_) StartProgram();
        SetBindery(Grown(kGrown));
        FailNth(c.call, 1);
        Command(IDM_UPDATENOW);
        EXPECT_TRUE(w16::testing::Report(c.call).fired);
        FailNth(c.call, 0);
        EXPECT_TRUE(Lines(Dump()).empty()) << "the refresh went ahead without its table";
        EXPECT_EQ(wRemoteCount, 0);
        if (hStation) {
            EXPECT_EQ(LockCount(hStation), 0);
        }
    }
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    const char* names[] = {"Alloc", "ReAlloc", "Lock"};
    return std::string(names[(int)std::get<0>(info.param)]) + "_k" + std::to_string(std::get<1>(info.param)) + "_from" +
           std::to_string(std::get<2>(info.param));
}

INSTANTIATE_TEST_SUITE_P(Campaign, AllocationFault, ::testing::ValuesIn(CountedCases()), CaseName);

// The counted ranges reach every kind of call: a campaign that found none of
// a kind would pass without testing it.
TEST(AllocationCampaign, ARefreshMakesCallsOfEveryKind) {
    const std::vector<Case> cases = CountedCases();
    for (Fault call : kCalls) {
        SCOPED_TRACE(static_cast<int>(call));
        EXPECT_TRUE(std::any_of(cases.begin(), cases.end(), [call](const Case& c) { return std::get<0>(c) == call; }));
    }
}

}  // namespace
