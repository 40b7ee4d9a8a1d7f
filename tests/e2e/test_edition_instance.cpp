// One instance per edition across processes: the first runs in this test
// process under the test driver, the second is the real program file.
#include "e2e_support.h"

#include "txr.h"
#include "w16/testing.h"

#include <chrono>
#include <thread>

namespace {

const char* EditionName() { return TXR_EDITION == TXR_CORVALE ? "corvale" : "spindar"; }

class SecondInstance : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("W16_SESSION", folder_.File("session").c_str(), 1);
        setenv("W16_WINDIR", folder_.File("windows").c_str(), 1);
        w16::testing::TaskOptions options;
        // The same program file as the one started below.
        options.programPath = std::string(TXR_BUILD_DIR) + "/" + EditionName() + "/txrem";
        first_ = std::make_unique<w16::testing::Task>(WinMain, options);
        first_->Start();
    }
    // Starts the real program and keeps the first instance answering until it ends.
    int RunSecond() {
        pid_t pid = txrtest::Spawn(std::string(TXR_BUILD_DIR) + "/" + EditionName() + "/txrem",
                                   txrtest::EnvironmentWith({{"W16_DISPLAY", "headless"}, {"W16_SCRIPT", ""}}));
        if (pid < 0) return -1;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        int status = 0;
        while (std::chrono::steady_clock::now() < deadline) {
            first_->Call([] {});
            pid_t done = waitpid(pid, &status, WNOHANG);
            if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return -2;
    }
    bool Iconic() {
        BOOL iconic = FALSE;
        first_->Call([&] { iconic = IsIconic(MainhWnd); });
        return iconic;
    }
    e2e::TempFolder folder_;
    std::unique_ptr<w16::testing::Task> first_;
};

TEST_F(SecondInstance, RestoresAMinimisedFirstAndEndsWith0) {
    first_->Call([] { ShowWindow(MainhWnd, SW_MINIMIZE); });
    ASSERT_TRUE(Iconic());
    EXPECT_EQ(RunSecond(), 0);
    EXPECT_FALSE(Iconic());
    EXPECT_FALSE(first_->Finished());
}

TEST_F(SecondInstance, BringsAnOpenFirstToTheTopUnchanged) {
    RECT before{}, after{};
    HWND other = 0;
    first_->Call([&] {
        MoveWindow(MainhWnd, 10, 20, 300, 200, TRUE);
        GetWindowRect(MainhWnd, &before);
        // another window of the task in front of it
        other = CreateWindow("listbox", "in front", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 100, 100, 0, 0, hInst, NULL);
    });
    ASSERT_NE(GetTopWindow(0), MainhWnd);
    EXPECT_EQ(RunSecond(), 0);
    first_->Call([&] { GetWindowRect(MainhWnd, &after); });
    EXPECT_EQ(GetTopWindow(0), MainhWnd);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.right, before.right);
    EXPECT_EQ(after.bottom, before.bottom);
    EXPECT_FALSE(Iconic());
    (void)other;
}

}  // namespace
