// Single instance between real processes: the probe program started twice
// with the same session folder.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

extern char** environ;

namespace {

namespace fs = std::filesystem;

const std::string kProbe = TXR_BUILD_DIR "/tests/demo/instance_probe";

struct Child {
    pid_t pid = -1;
    int out = -1;
    std::string pending;

    ~Child() {
        if (out >= 0) close(out);
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }

    // The next line of its stdout, or "" when none comes within the time.
    std::string Line(int timeoutMs = 10000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            if (size_t nl = pending.find('\n'); nl != std::string::npos) {
                std::string line = pending.substr(0, nl);
                pending.erase(0, nl + 1);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
            pollfd p{out, POLLIN, 0};
            if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0) return "";
            char buffer[256];
            ssize_t n = read(out, buffer, sizeof buffer);
            if (n <= 0) return "";
            pending.append(buffer, static_cast<size_t>(n));
        }
    }

    // Its exit status once its output has ended.
    int Exit() {
        while (!Line(10000).empty()) {
        }
        int status = 0;
        waitpid(pid, &status, 0);
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

void Start(Child& c, const std::string& program, const char* arg) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(arg), nullptr};
    ASSERT_EQ(posix_spawn(&c.pid, program.c_str(), &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    c.out = fds[0];
}

class InstanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/w16-instance-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        session = root + "/session";
        setenv("W16_SESSION", session.c_str(), 1);
        setenv("W16_DISPLAY", "headless", 1);
        unsetenv("W16_SCRIPT");
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    std::string root, session;
};

TEST_F(InstanceTest, SecondStartSeesThePreviousInstanceAndRestoresItsWindow) {
    Child first;
    Start(first, kProbe, "first");
    ASSERT_EQ(first.Line(), "ready prev=0");

    struct stat st {};
    ASSERT_EQ(stat(session.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    Child second;
    Start(second, kProbe, "second");
    EXPECT_EQ(second.Line(), "prev=1 found=1 iconic=1 top=1");
    EXPECT_EQ(second.Exit(), 0);

    EXPECT_EQ(first.Line(), "restored");
    EXPECT_EQ(first.Line(), "top=1 iconic=0");
    EXPECT_EQ(first.Line(), "destroyed");   // task end destroys the window WinMain left
    EXPECT_EQ(first.Exit(), 0);
}

TEST_F(InstanceTest, AnotherProgramFileIsNoPreviousInstance) {
    const std::string copy = root + "/other_probe";
    fs::copy_file(kProbe, copy);
    fs::permissions(copy, fs::perms::owner_all);
    Child first;
    Start(first, kProbe, "first");
    ASSERT_EQ(first.Line(), "ready prev=0");
    Child other;
    Start(other, copy, "second");
    const std::string line = other.Line();
    EXPECT_EQ(line.rfind("prev=0 ", 0), 0u) << line;
    EXPECT_EQ(other.Exit(), 0);
}

TEST_F(InstanceTest, StaleSocketOfADeadTaskDoesNotStopANewStart) {
    ASSERT_EQ(mkdir(session.c_str(), 0700), 0);
    const std::string stale = session + "/task-999999.sock";
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::strncpy(a.sun_path, stale.c_str(), sizeof a.sun_path - 1);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    close(fd);   // bound, never listened on: what a crashed task leaves
    ASSERT_TRUE(fs::exists(stale));

    Child first;
    Start(first, kProbe, "first");
    EXPECT_EQ(first.Line(), "ready prev=0");
    EXPECT_FALSE(fs::exists(stale));

    Child second;
    Start(second, kProbe, "second");
    EXPECT_EQ(second.Line(), "prev=1 found=1 iconic=1 top=1");
    EXPECT_EQ(second.Exit(), 0);
    EXPECT_EQ(first.Line(), "restored");
}

TEST_F(InstanceTest, AFolderOpenToOthersIsClosedBeforeUse) {
    ASSERT_EQ(mkdir(session.c_str(), 0755), 0);
    Child first;
    Start(first, kProbe, "first");
    ASSERT_EQ(first.Line(), "ready prev=0");
    struct stat st {};
    ASSERT_EQ(stat(session.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

}  // namespace
