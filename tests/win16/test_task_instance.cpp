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

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// Handed to posix_spawn, so the variables SetUp puts in this process reach the programs it starts.
extern char** environ;

namespace {

namespace fs = std::filesystem;

const std::string kProbe = TXR_BUILD_DIR "/tests/demo/instance_probe";

struct Child {
    pid_t pid = -1;
    int out = -1;
    // Bytes read beyond the last line returned. One read may bring several lines, and the later
    // ones wait here for the next call.
    std::string pending;

    ~Child() {
        if (out >= 0) close(out);
        if (pid > 0) {
            kill(pid, SIGKILL);
            // Reaps the killed process, and makes sure it is really gone before the test goes on.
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
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
            pollfd p{out, POLLIN, 0};
            if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0) return "";
            char buffer[256];
            ssize_t n = read(out, buffer, sizeof buffer);
            if (n <= 0) return "";
            pending.append(buffer, static_cast<size_t>(n));
        }
    }

    // Its exit status once its output has ended; `rest` gets the lines
    // that were still to come.
    int Exit(std::vector<std::string>* rest = nullptr) {
        // The output is read to its end before waiting, since a process blocked on a full pipe
        // would never exit.
        for (std::string line = Line(10000); !line.empty(); line = Line(10000))
            if (rest) rest->push_back(line);
        int status = 0;
        waitpid(pid, &status, 0);
        // The process is reaped and its number may be used again, so the destructor must not
        // signal it.
        pid = -1;
        // Death by a signal gives -1, so a test that expects 143 passes only if the program itself
        // exited with that status.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

// With `errors`, its stderr comes through the same pipe.
void Start(Child& c, const std::string& program, const char* arg, bool errors = false) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    if (errors) posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    // The child has no use for the read end; were it to keep it, its writes would not fail once
    // the test had closed its own.
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(arg), nullptr};
    ASSERT_EQ(posix_spawn(&c.pid, program.c_str(), &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must give up its write end, or reading would never come to the end of the output
    // after the child exits.
    close(fds[1]);
    c.out = fds[0];
}

// A peer in the session folder that accepts and then answers nothing
// (silent) or one byte every 2.5 seconds, never a whole line (dripping).
class FakePeer {
public:
    enum class Kind { Silent, Dripping };
    // The sockets are bound and listening before the thread starts and before the constructor
    // returns, so a program started afterwards finds them in the folder.
    FakePeer(Kind kind, const std::vector<std::string>& paths) : kind_(kind) {
        EXPECT_EQ(pipe(stop_), 0);
        for (const std::string& path : paths) {
            int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un a{};
            a.sun_family = AF_UNIX;
            // The address was zeroed and the last byte is left alone, so the path stays
            // terminated.
            std::strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
            EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0) << path;
            EXPECT_EQ(listen(fd, 64), 0);
            listening_.push_back(fd);
        }
        thread_ = std::thread([this] { Run(); });
    }
    ~FakePeer() {
        (void)!write(stop_[1], "x", 1);
        // The byte written above wakes the poll in Run. Joining comes before closing, as the
        // thread uses these descriptors and the accepted_ list until it returns.
        thread_.join();
        for (int fd : listening_) close(fd);
        for (int fd : accepted_) close(fd);
        close(stop_[0]);
        close(stop_[1]);
    }
    int Accepted() const { return accepts_.load(); }

private:
    void Run() {
        auto nextDrip = std::chrono::steady_clock::now();
        for (;;) {
            // Built anew on each turn: the stop pipe is entry 0 and the listening sockets follow
            // from 1.
            std::vector<pollfd> p{{stop_[0], POLLIN, 0}};
            for (int fd : listening_) p.push_back({fd, POLLIN, 0});
            // The wait is cut to 100 ms so that a drip goes out close to its time even when nobody
            // connects.
            if (poll(p.data(), p.size(), 100) < 0) return;
            if (p[0].revents) return;
            for (size_t i = 1; i < p.size(); ++i)
                if (p[i].revents & POLLIN) {
                    int fd = accept(p[i].fd, nullptr, nullptr);
                    if (fd >= 0) {
                        // The connection is kept open, so the program at the other end sees a peer
                        // that does not answer, not one that hung up.
                        accepted_.push_back(fd);
                        ++accepts_;
                    }
                }
            if (kind_ == Kind::Dripping && std::chrono::steady_clock::now() >= nextDrip) {
                // The program may have given up and closed already: MSG_NOSIGNAL keeps that from
                // raising SIGPIPE here, and MSG_DONTWAIT keeps a full socket from holding up the
                // others.
                for (int fd : accepted_) (void)!send(fd, "O", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
                nextDrip += std::chrono::milliseconds(2500);
            }
        }
    }
    Kind kind_;
    int stop_[2] = {-1, -1};
    std::vector<int> listening_, accepted_;
    // Counted on the peer's thread and read from the test's, hence atomic.
    std::atomic<int> accepts_{0};
    std::thread thread_;
};

// Gives each test a fresh folder and points the programs it starts at a session folder inside it.
// That folder is only named here, not made, so a test can make it first with a mode of its own or
// leave it to the program.
class InstanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/w16-instance-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        session = root + "/session";
        setenv("W16_SESSION", session.c_str(), 1);
        setenv("W16_DISPLAY", "headless", 1);
        // A script set in the environment of the test run would otherwise be inherited by the
        // programs.
        unsetenv("W16_SCRIPT");
    }
    void TearDown() override {
        std::error_code ec;
        // The children are locals of the test body, so they have ended before their folder is
        // removed. The error code keeps a failed removal from throwing.
        fs::remove_all(root, ec);
    }
    // A second start of `program` finds the minimised first one, restores
    // and raises it, and ends.
    void ExpectHandOver(Child& first, const std::string& program = kProbe, int patienceMs = 10000) {
        Child second;
        Start(second, program, "second");
        EXPECT_EQ(second.Line(patienceMs), "prev=1 found=1 iconic=1 top=1");
        EXPECT_EQ(second.Exit(), 0);
        // Takes just one line from the first instance; what it prints after that stays for the
        // caller to read.
        EXPECT_EQ(first.Line(), "restored");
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
    EXPECT_EQ(first.Line(), "destroyed");  // task end destroys the window WinMain left
    EXPECT_EQ(first.Exit(), 0);
    EXPECT_TRUE(fs::is_empty(session)) << "an instance that ends leaves nothing behind";
}

TEST_F(InstanceTest, AnotherProgramFileIsNoPreviousInstance) {
    // The same contents under another path, in the same session folder, so only the file's
    // identity tells the two programs apart.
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

TEST_F(InstanceTest, WhatAKilledFirstInstanceLeavesDoesNotStopANewStart) {
    {
        Child killed;
        Start(killed, kProbe, "first");
        ASSERT_EQ(killed.Line(), "ready prev=0");
    }  // SIGKILL: its socket stays in the folder
    ASSERT_FALSE(fs::is_empty(session));

    Child first;
    Start(first, kProbe, "first");
    EXPECT_EQ(first.Line(), "ready prev=0");

    ExpectHandOver(first);
}

TEST_F(InstanceTest, AStoppedFirstInstanceLetsEveryStartRunAloneInTime) {
    Child first;
    Start(first, kProbe, "first");
    ASSERT_EQ(first.Line(), "ready prev=0");
    ASSERT_EQ(kill(first.pid, SIGSTOP), 0);  // Ctrl+Z
    // Stopped once every thread is: until then its listener may still
    // answer, which on a loaded machine it did.
    int status = 0;
    ASSERT_EQ(waitpid(first.pid, &status, WUNTRACED), first.pid);
    ASSERT_TRUE(WIFSTOPPED(status));

    // More starts than a listen backlog of old held.
    const auto begin = std::chrono::steady_clock::now();
    std::vector<std::unique_ptr<Child>> starts;
    for (int i = 0; i < 12; ++i) {
        starts.push_back(std::make_unique<Child>());
        Start(*starts.back(), kProbe, "second", true);
    }
    for (auto& c : starts) {
        const std::string message = c->Line(20000);
        EXPECT_NE(message.find("does not answer; running alone"), std::string::npos) << message;
        EXPECT_EQ(c->Line(20000), "prev=0 found=0 iconic=-1 top=0");
        EXPECT_EQ(c->Exit(), 0);
    }
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begin);
    RecordProperty("twelve_starts_ms", static_cast<int>(took.count()));
}

TEST_F(InstanceTest, ASilentAndADrippingPeerDelayAStartOnlyUntilTheDeadline) {
    Child first;
    Start(first, kProbe, "first");
    ASSERT_EQ(first.Line(), "ready prev=0");
    // Whatever name a peer has, the folder's peers are asked.
    FakePeer silent(FakePeer::Kind::Silent, {session + "/task-1.sock", session + "/program-1.sock"});
    FakePeer dripping(FakePeer::Kind::Dripping, {session + "/task-2.sock", session + "/program-2.sock"});

    const auto begin = std::chrono::steady_clock::now();
    // The reply gets 15 seconds instead of the usual 10, since two peers have to be given up on
    // first. The whole exchange must still fit in 20.
    ExpectHandOver(first, kProbe, 15000);
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(20));
}

TEST_F(InstanceTest, AnotherUsersSocketIsNeverConnectedTo) {
    if (geteuid() != 0) GTEST_SKIP() << "making a socket of another user needs root";
    ASSERT_EQ(mkdir(session.c_str(), 0700), 0);
    FakePeer foreign(FakePeer::Kind::Silent, {session + "/task-1.sock", session + "/program-1.sock"});
    for (const char* name : {"/task-1.sock", "/program-1.sock"})
        ASSERT_EQ(lchown((session + name).c_str(), 4321, 4321), 0);

    Child first;
    Start(first, kProbe, "first");
    ASSERT_EQ(first.Line(), "ready prev=0");
    ExpectHandOver(first);
    EXPECT_EQ(foreign.Accepted(), 0);
}

// However the starts interleave, one runs and every other hands over to it.
TEST_F(InstanceTest, SimultaneousStartsLeaveExactlyOneInstance) {
    for (int count : {10, 50}) {
        SCOPED_TRACE(std::to_string(count) + " starts");
        std::vector<std::unique_ptr<Child>> starts;
        std::vector<std::chrono::steady_clock::time_point> started;
        for (int i = 0; i < count; ++i) {
            starts.push_back(std::make_unique<Child>());
            started.push_back(std::chrono::steady_clock::now());
            Start(*starts.back(), kProbe, "single");
        }
        int running = -1, handedOver = 0;
        for (int i = 0; i < count; ++i) {
            const std::string line = starts[i]->Line(30000);
            if (line == "ready prev=0") {
                EXPECT_EQ(running, -1) << "a second instance runs: start " << i;
                running = i;
            } else {
                EXPECT_EQ(line.rfind("prev=1 found=", 0), 0u) << "start " << i << ": " << line;
                ++handedOver;
            }
        }
        EXPECT_EQ(handedOver, count - 1);
        long longest = 0;
        for (int i = 0; i < count; ++i) {
            if (i == running) continue;
            EXPECT_EQ(starts[i]->Exit(), 0);
            longest = std::max<long>(longest, std::chrono::duration_cast<std::chrono::milliseconds>(
                                                  std::chrono::steady_clock::now() - started[i])
                                                  .count());
        }
        RecordProperty("longest_hand_over_ms_" + std::to_string(count), static_cast<int>(longest));
        ASSERT_GE(running, 0);
        int status = 0;
        EXPECT_EQ(waitpid(starts[running]->pid, &status, WNOHANG), 0) << "the one instance still runs";
    }
}

TEST_F(InstanceTest, AProgramFolderWithANewlineInItsPathStillHasOneInstance) {
    const std::string odd = root + "/odd\nfolder";
    fs::create_directories(odd);
    fs::copy_file(kProbe, odd + "/probe");
    fs::permissions(odd + "/probe", fs::perms::owner_all);
    Child first;
    Start(first, odd + "/probe", "first");
    ASSERT_EQ(first.Line(), "ready prev=0");
    ExpectHandOver(first, odd + "/probe");
}

// The first is busy past the listener's patience while it restores, and
// the raise asked next times out too. The restore's answer, once it comes,
// must go to the restore's own request (outliving the listener's wait), not
// into the memory the next request took: the raise is not reported done.
TEST_F(InstanceTest, ARequestOutlivesAListenerThatGaveUpOnIt) {
    Child first;
    Start(first, kProbe, "slow");
    ASSERT_EQ(first.Line(), "ready prev=0");
    Child second;
    Start(second, kProbe, "second");
    // The previous window was found minimised, but top=0: the raise was not reported as done. The
    // lines read from the first instance below show that it did restore and reach the top once it
    // was free.
    EXPECT_EQ(second.Line(20000), "prev=1 found=1 iconic=1 top=0");
    EXPECT_EQ(second.Exit(), 0);
    EXPECT_EQ(first.Line(), "restored");
    EXPECT_EQ(first.Line(), "top=1 iconic=0");
    EXPECT_EQ(first.Line(), "destroyed");
    EXPECT_EQ(first.Exit(), 0);
}

TEST_F(InstanceTest, AFolderOpenToOthersIsClosedBeforeUse) {
    // Made beforehand with more than the owner's permissions, so the program meets an existing
    // folder and has to narrow it to 0700.
    ASSERT_EQ(mkdir(session.c_str(), 0755), 0);
    Child first;
    Start(first, kProbe, "first");
    ASSERT_EQ(first.Line(), "ready prev=0");
    struct stat st {};
    ASSERT_EQ(stat(session.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// Without a runtime folder (a start over ssh or from cron) the rendezvous
// lies in the user's own cache, where no other user can make it first; a
// name in /tmp could be taken by anyone, who would then make every start
// run alone.
TEST_F(InstanceTest, WithoutARuntimeFolderTheSessionLivesInTheUsersCache) {
    unsetenv("W16_SESSION");
    unsetenv("XDG_RUNTIME_DIR");
    unsetenv("XDG_CACHE_HOME");
    const std::string home = root + "/home";
    ASSERT_EQ(mkdir(home.c_str(), 0700), 0);
    setenv("HOME", home.c_str(), 1);
    char host[256] = "";
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    const std::string expected = home + "/.cache/win16/session-" + host;

    Child first;
    Start(first, kProbe, "first");
    ASSERT_EQ(first.Line(), "ready prev=0");
    struct stat st {};
    ASSERT_EQ(lstat(expected.c_str(), &st), 0) << expected;
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ExpectHandOver(first);
    EXPECT_EQ(first.Line(), "top=1 iconic=0");
    EXPECT_EQ(first.Line(), "destroyed");
    EXPECT_EQ(first.Exit(), 0);
}

// A signal that ends the host's session is the platform's end of session.
using SessionEndTest = InstanceTest;

TEST_F(SessionEndTest, SigtermAndSighupAskEndTellThenEndTheTask) {
    // "late": the signal comes while the task is still starting, before
    // it first waits for a message.
    const struct {
        int signo;
        // The status is 128 plus the signal's number: SIGTERM is 15 and gives 143, SIGHUP is 1 and
        // gives 129.
        int status;
        const char* mode;
    } cases[] = {{SIGTERM, 143, "session"}, {SIGHUP, 129, "session"}, {SIGTERM, 143, "late"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(strsignal(c.signo)) + " " + c.mode);
        Child probe;
        Start(probe, kProbe, c.mode);
        ASSERT_EQ(probe.Line(), "ready prev=0");
        ASSERT_EQ(kill(probe.pid, c.signo), 0);
        std::vector<std::string> lines;
        EXPECT_EQ(probe.Exit(&lines), c.status);
        // The order matters: the window is asked first, then told that the session ends, and is
        // destroyed last.
        EXPECT_EQ(lines, (std::vector<std::string>{"query", "endsession 1", "destroyed"}));
    }
}

// A second signal while the first's end of session runs cannot cut it
// short: the shutdown goes on to its end, with the first signal's status.
TEST_F(SessionEndTest, ASecondSignalDuringTheEndOfSessionIsIgnored) {
    for (int second : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(second));
        Child probe;
        Start(probe, kProbe, "hold");
        ASSERT_EQ(probe.Line(), "ready prev=0");
        ASSERT_EQ(kill(probe.pid, SIGTERM), 0);
        ASSERT_EQ(probe.Line(), "query");  // it now takes its time to answer
        ASSERT_EQ(kill(probe.pid, second), 0);
        std::vector<std::string> lines;
        EXPECT_EQ(probe.Exit(&lines), 143);
        EXPECT_EQ(lines, (std::vector<std::string>{"endsession 1", "destroyed"}));
    }
}

}  // namespace
