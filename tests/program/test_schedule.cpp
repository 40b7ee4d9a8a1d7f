// The one-second timer, automatic and manual refreshes and the Configure
// menu, under virtual time. A refresh shows as the list catching up with a
// bindery file that changed since the last one.
#include "program_fixture.h"

#include "kernel/trace.h"

using namespace txrtest;

namespace {

class Schedule : public ProgramTest {
protected:
    void TearDown() override {
        w16::testing::FailNth(w16::testing::Fault::SetTimer, 0);
        ProgramTest::TearDown();
    }
    // Station "NAME" becomes the bindery's only station.
    void Only(const std::string& name) { SetBindery(Station("XX" + name)); }
    std::string Shown() {
        auto lines = Lines(Dump());
        if (lines.empty()) return "";
        return lines[0].substr(0, lines[0].find('\t'));
    }
    json Item(int id) { return MenuItem(Dump(), id); }
    std::string IniValue(const std::string& key) {
        std::string ini = Ini();
        size_t at = ini.find(key + "=");
        if (at == std::string::npos) return "(none)";
        size_t end = ini.find_first_of("\r\n", at);
        return ini.substr(at + key.size() + 1, end - at - key.size() - 1);
    }
};

TEST_F(Schedule, DefaultIntervalRefreshesAtTheSixtiethTickAndEverySixtyAfter) {
    Only("START");
    StartProgram();
    ASSERT_EQ(Shown(), "START");
    Only("FIRST");
    task().Wait(59);
    EXPECT_EQ(Shown(), "START");
    task().Wait(1);
    EXPECT_EQ(Shown(), "FIRST");
    Only("SECOND");
    task().Wait(59);
    EXPECT_EQ(Shown(), "FIRST");
    task().Wait(1);
    EXPECT_EQ(Shown(), "SECOND");
}

TEST_F(Schedule, UpdateNowRefreshesAtOnceAndPutsTheNextRefreshAFullIntervalLater) {
    Only("START");
    StartProgram();
    task().Wait(60);
    task().Wait(50);
    Only("NOW");
    task().Menu({"UpdateNow!"});
    EXPECT_EQ(Shown(), "NOW");
    Only("LATER");
    task().Wait(10);
    EXPECT_EQ(Shown(), "NOW") << "not 10 ticks after";
    task().Wait(49);
    EXPECT_EQ(Shown(), "NOW");
    task().Wait(1);
    EXPECT_EQ(Shown(), "LATER");
}

TEST_F(Schedule, TurnedOnAgainAfterALongPauseRefreshesAtTheNextTick) {
    Only("START");
    StartProgram();
    task().Menu({"&Configure", "&AutoUpdate"});
    EXPECT_FALSE(Item(IDM_AUTOUPDATE)["checked"]);
    EXPECT_TRUE(Item(IDM_UPDATEINTERVAL)["grayed"]);
    Only("PAUSED");
    task().Wait(100);
    EXPECT_EQ(Shown(), "START") << "no automatic refresh while it is off";
    task().Menu({"&Configure", "&AutoUpdate"});
    EXPECT_TRUE(Item(IDM_AUTOUPDATE)["checked"]);
    EXPECT_FALSE(Item(IDM_UPDATEINTERVAL)["grayed"]);
    EXPECT_EQ(Shown(), "START");
    task().Wait(1);
    EXPECT_EQ(Shown(), "PAUSED");
}

TEST_F(Schedule, IntervalZeroFromTheFileRefreshesAtEveryTick) {
    SetIni("[GENERAL]\nUpdateInterval=0\n");
    Only("START");
    StartProgram();
    for (const char* name : {"ONE", "TWO", "THREE"}) {
        Only(name);
        task().Wait(1);
        EXPECT_EQ(Shown(), name);
    }
    task().Menu({"&File", "E&xit"});
    EXPECT_EQ(IniValue("UpdateInterval"), "0");
}

TEST_F(Schedule, TheCounterWrapsAt65536) {
    SetIni("[GENERAL]\nUpdateInterval=65535\nUpdateState=0\n");
    Only("START");
    StartProgram();
    task().Wait(65535);  // the counter stands at 65535
    task().Menu({"&Configure", "&AutoUpdate"});
    Only("WRAPPED");
    task().Wait(1);  // 65536th tick: the counter is 0 again, below the interval
    EXPECT_EQ(Shown(), "START");
    task().Wait(65534);
    EXPECT_EQ(Shown(), "START");
    task().Wait(1);
    EXPECT_EQ(Shown(), "WRAPPED");
}

TEST_F(Schedule, ATimerThatFailsAtStartIsReportedAndLeavesTheProgramStopped) {
    w16::testing::FailNth(w16::testing::Fault::SetTimer, 1);
    Only("START");
    StartProgram();
    // The warning stands before the main window is shown.
    json dump = Dump();
    ASSERT_EQ(dump["messageboxes"].size(), 1u);
    EXPECT_EQ(dump["messageboxes"][0]["text"], "Unable to Set Timer. Manual Updates Reguired!");
    EXPECT_TRUE(dump["messageboxes"][0]["caption"].is_null());
    EXPECT_EQ(dump["messageboxes"][0]["flags"], MB_OK | MB_ICONEXCLAMATION);
    EXPECT_NE(dump["messageboxes"][0]["owner"], 0);
    EXPECT_FALSE(MainWindow(dump)["visible"]);
    task().Key("RETURN");
    EXPECT_TRUE(MainWindow(Dump())["visible"]);

    // Stopped: no ticks, AutoUpdate off, UpdateInterval greyed.
    EXPECT_FALSE(Item(IDM_AUTOUPDATE)["checked"]);
    EXPECT_TRUE(Item(IDM_UPDATEINTERVAL)["grayed"]);
    Only("LATER");
    task().Wait(120);
    EXPECT_EQ(Shown(), "START");

    // The first AutoUpdate only starts the timer; the second turns it on.
    task().Menu({"&Configure", "&AutoUpdate"});
    EXPECT_FALSE(Item(IDM_AUTOUPDATE)["checked"]);
    EXPECT_EQ(Dump()["messageboxes"].size(), 1u);
    task().Menu({"&Configure", "&AutoUpdate"});
    EXPECT_TRUE(Item(IDM_AUTOUPDATE)["checked"]);
    task().Wait(120);  // the counter ran in Manual already
    EXPECT_EQ(Shown(), "LATER");
}

TEST_F(Schedule, AFailedRetryWarnsAgainAndUpdateStateIsWritten0) {
    w16::testing::FailNth(w16::testing::Fault::SetTimer, 1);
    StartProgram();
    task().Key("RETURN");
    w16::testing::FailNth(w16::testing::Fault::SetTimer, 1);
    task().Menu({"&Configure", "&AutoUpdate"});
    json dump = Dump();
    EXPECT_EQ(dump["messageboxes"].size(), 2u);
    task().Key("RETURN");
    EXPECT_FALSE(Item(IDM_AUTOUPDATE)["checked"]);

    // Shutdown from Stopped stops no timer.
    setenv("W16_TRACE", "timer", 1);
    w16::trace::Reload();
    ::testing::internal::CaptureStderr();
    task().Menu({"&File", "E&xit"});
    std::string trace = ::testing::internal::GetCapturedStderr();
    unsetenv("W16_TRACE");
    w16::trace::Reload();
    EXPECT_EQ(trace.find("KillTimer"), std::string::npos) << trace;
    EXPECT_EQ(IniValue("UpdateState"), "0");
}

TEST_F(Schedule, ShutdownStopsARunningTimer) {
    StartProgram();
    setenv("W16_TRACE", "timer", 1);
    w16::trace::Reload();
    ::testing::internal::CaptureStderr();
    task().Menu({"&File", "E&xit"});
    std::string trace = ::testing::internal::GetCapturedStderr();
    unsetenv("W16_TRACE");
    w16::trace::Reload();
    EXPECT_NE(trace.find("KillTimer"), std::string::npos) << trace;
}

TEST_F(Schedule, UpdateNowInStoppedStartsTheTimerWithoutAWord) {
    w16::testing::FailNth(w16::testing::Fault::SetTimer, 1);
    Only("START");
    StartProgram();
    task().Key("RETURN");
    Only("NOW");
    task().Menu({"UpdateNow!"});
    EXPECT_EQ(Shown(), "NOW");
    EXPECT_EQ(Dump()["messageboxes"].size(), 1u);
    EXPECT_TRUE(bTimerSet);
    // Manual now: one AutoUpdate turns it on.
    task().Menu({"&Configure", "&AutoUpdate"});
    EXPECT_TRUE(Item(IDM_AUTOUPDATE)["checked"]);
}

TEST_F(Schedule, AudibleIndicatorToggles) {
    SetIni("[GENERAL]\nbAudible=7\n");
    StartProgram();
    EXPECT_TRUE(Item(IDM_AUDIBLE)["checked"]);
    task().Menu({"&Configure", "&AudibleIndicator"});
    EXPECT_FALSE(Item(IDM_AUDIBLE)["checked"]);
    EXPECT_EQ(wAudibleIndicator, 0);
    task().Menu({"&Configure", "&AudibleIndicator"});
    EXPECT_TRUE(Item(IDM_AUDIBLE)["checked"]);
    EXPECT_EQ(wAudibleIndicator, 1);
    task().Menu({"&File", "E&xit"});
    EXPECT_EQ(IniValue("bAudible"), "1");
}

struct WrittenCase {
    const char* ini;
    bool toggle;
    const char* written;
};

class UpdateStateWritten : public Schedule, public ::testing::WithParamInterface<WrittenCase> {};

TEST_P(UpdateStateWritten, FromTheCheckMarkAtShutdown) {
    SetIni(GetParam().ini);
    StartProgram();
    if (GetParam().toggle) task().Menu({"&Configure", "&AutoUpdate"});
    task().Wait(1);
    task().Menu({"&File", "E&xit"});
    EXPECT_EQ(IniValue("UpdateState"), GetParam().written);
}

INSTANTIATE_TEST_SUITE_P(Cases, UpdateStateWritten,
                         ::testing::Values(WrittenCase{"[GENERAL]\nUpdateState=5\n", false, "1"},
                                           WrittenCase{"[GENERAL]\nUpdateState=5\n", true, "0"},
                                           WrittenCase{"[GENERAL]\nUpdateState=0\n", false, "0"},
                                           WrittenCase{"[GENERAL]\nUpdateState=0\n", true, "1"}));

}  // namespace
