// Viewer campaign: viewer.exe missing, not executable, or a folder of that
// name first on PATH. The launch starts nothing, shows nothing, puts the
// arrow cursor back, and the program goes on (the next refresh and launch
// work as before).
#include "program_fixture.h"

#include <filesystem>

using namespace txrtest;
namespace fs = std::filesystem;

namespace {

enum class Viewer { Missing, NotExecutable, FolderFirstOnPath };

class ViewerFault : public ProgramTest, public ::testing::WithParamInterface<Viewer> {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        const char* path = getenv("PATH");
        savedPath_ = path ? path : "";
        fs::create_directories(folder_.File("bin"));
        setenv("PATH", folder_.File("bin").c_str(), 1);
    }
    void TearDown() override {
        setenv("PATH", savedPath_.c_str(), 1);
        ProgramTest::TearDown();
    }
    std::string savedPath_;
};

TEST_P(ViewerFault, NothingStartsArrowBackProgramGoesOn) {
    switch (GetParam()) {
    case Viewer::Missing: break;
    case Viewer::NotExecutable:
        folder_.Write("viewer.exe", "#!/bin/sh\nexit 0\n");
        fs::permissions(folder_.File("viewer.exe"), fs::perms::owner_read | fs::perms::owner_write);
        break;
    case Viewer::FolderFirstOnPath: fs::create_directories(folder_.File("bin/viewer.exe")); break;
    }
    SetBindery(Station("ABFRONTDESK") + Station("ABBACKOFFICE"));
    StartProgram();
    const int lastChild = w16::kernel::LastWinExecProcess();

    for (int line : {0, 1}) {
        Select(line);
        Command(IDM_VIEW);
        json dump = Dump();
        ASSERT_EQ(dump["exec"].size(), (size_t)line + 1);
        EXPECT_LT(dump["exec"].back()["result"].get<int>(), 32) << "WinExec reports the failure";
        EXPECT_EQ(dump["cursor"], "arrow");
        EXPECT_TRUE(dump["messageboxes"].empty());
        EXPECT_EQ(dump["windows"].size(), 1u) << "no window of any kind appears";
        EXPECT_EQ(w16::kernel::LastWinExecProcess(), lastChild) << "no process was started";
    }

    // the program goes on: the timer still refreshes, the list still works
    SetBindery(Station("ABFRONTDESK") + Station("ABBACKOFFICE") + Station("ABRECEPTION"));
    task().Wait(61);
    EXPECT_EQ(Lines(Dump()).size(), 3u);
    EXPECT_FALSE(task().Finished());
    EXPECT_EQ(LockCount(hStation), 0);
}

std::string ViewerName(const ::testing::TestParamInfo<Viewer>& info) {
    const char* names[] = {"Missing", "NotExecutable", "FolderFirstOnPath"};
    return names[(int)info.param];
}

INSTANTIATE_TEST_SUITE_P(Campaign, ViewerFault,
                         ::testing::Values(Viewer::Missing, Viewer::NotExecutable, Viewer::FolderFirstOnPath),
                         ViewerName);

}  // namespace
