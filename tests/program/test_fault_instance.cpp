// Single instance: the session entry a crashed first instance leaves behind
// (its socket, nobody listening) does not stop a new start, and of many
// simultaneous starts of the program file exactly one keeps running.
#include "program_fixture.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <thread>

using namespace txrtest;
namespace fs = std::filesystem;

namespace {

class StaleSession : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(BuiltProgramFile())) GTEST_SKIP() << "needs the program file " << BuiltProgramFile();
        InstallProgramCopy(folder_);
    }

    // script empty: the headless program runs on real time until killed
    pid_t Start(const std::string& script) {
        if (script.empty()) return StartProgramCopy(folder_, {});
        return StartProgramCopy(folder_, {"W16_SCRIPT=" + script});
    }
    std::vector<std::string> SessionEntries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder_.File("session"))) names.push_back(e.path().filename());
        return names;
    }

    TempFolder folder_;
};

TEST_F(StaleSession, ASocketLeftByACrashedFirstInstanceDoesNotStopANewStart) {
    const pid_t first = Start("");
    // it registers once it is up
    for (int i = 0; i < 500 && SessionEntries().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_FALSE(SessionEntries().empty()) << "the first instance registered in the session folder";
    kill(first, SIGKILL);
    int status = 0;
    waitpid(first, &status, 0);
    ASSERT_FALSE(SessionEntries().empty()) << "the crash leaves its entry behind";

    folder_.Write("run.script", "dump " + folder_.File("dump.json") + "\n");
    const pid_t second = Start(folder_.File("run.script"));
    waitpid(second, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    // 0 would be a hand-over to the dead first instance; 3 is a run of its
    // own that the script ended
    EXPECT_EQ(WEXITSTATUS(status), 3);
    json dump = json::parse(folder_.Read("dump.json"));
    ASSERT_EQ(dump["windows"].size(), 1u);
    EXPECT_EQ(dump["windows"][0]["class"], szClass);
    EXPECT_TRUE(dump["windows"][0]["visible"]);
    EXPECT_EQ(dump["windows"][0]["children"][0]["items"].size(), 1u);
}

TEST_F(StaleSession, OfTenSimultaneousStartsOneRunsAndNineHandOver) {
    constexpr int kStarts = 10;
    std::vector<pid_t> pids;
    for (int i = 0; i < kStarts; ++i) pids.push_back(Start(""));
    // The nine that hand over end by themselves, with 0.
    std::vector<pid_t> running = pids;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (running.size() > 1 && std::chrono::steady_clock::now() < deadline) {
        std::erase_if(running, [](pid_t pid) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) != pid) return false;
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a start that handed over";
            return true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(running.size(), 1u) << "instances left running";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    int status = 0;
    EXPECT_EQ(waitpid(running[0], &status, WNOHANG), 0) << "the one instance still runs";
    // It ends as a desktop session ends it.
    kill(running[0], SIGTERM);
    waitpid(running[0], &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 143);
}

}  // namespace
