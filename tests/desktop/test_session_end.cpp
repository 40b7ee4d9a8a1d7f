// The end of a desktop session: the X server going away, or a signal to the
// program on it, reaches the program as Windows' end of session, so its
// settings are written before it ends, and it leaves the session folder
// (its instance socket and lock) as it found it.
#include "desktop_fixture.h"

namespace {

enum class Ending { DisplayLost, Sigterm };

class SessionEnd : public Desktop, public ::testing::WithParamInterface<Ending> {};

TEST_P(SessionEnd, WritesTheSettingsBeforeTheProgramEnds) {
    Install(kCorvale);
    // Read as on, written as 1; the two missing keys are written with their defaults.
    WriteSettings(kCorvale, "[GENERAL]\r\nUpdateState=5\r\n");
    const pid_t pid = Start(kCorvale);
    ASSERT_FALSE(WaitWindow(kCorvale.title).empty());

    std::optional<int> status;
    if (GetParam() == Ending::DisplayLost) {
        kill(xserver_, SIGTERM);
        ASSERT_TRUE(WaitExit(xserver_, 10s).has_value());
        xserver_ = 0;
        status = WaitExit(pid, 20s);
        EXPECT_EQ(status, 1) << "the lost display ends the program as before";
    } else {
        kill(pid, SIGTERM);
        status = WaitExit(pid, 20s);
        EXPECT_EQ(status, 143);
    }
    ASSERT_TRUE(status.has_value()) << "the program ended";
    Forget(pid);
    EXPECT_EQ(Settings(kCorvale), "[GENERAL]\r\nUpdateState=1\r\nbAudible=1\r\nUpdateInterval=60\r\n");
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir_ / "session")) left.push_back(entry.path().filename());
    EXPECT_TRUE(left.empty()) << "left in the session folder: " << ::testing::PrintToString(left);
}

INSTANTIATE_TEST_SUITE_P(Desktop, SessionEnd, ::testing::Values(Ending::DisplayLost, Ending::Sigterm),
                         [](const auto& info) {
                             return info.param == Ending::DisplayLost ? "DisplayLost" : "Sigterm";
                         });

}  // namespace
