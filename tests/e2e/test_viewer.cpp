// viewer.exe as the program starts it, on the headless display: its
// argument, its log, the bindery, its settings and password file, and the
// message box each failure gives (read from the platform's dump, through
// VIEWER_SCRIPT). The real sessions run in tests/desktop.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "temp_folder.h"

namespace fs = std::filesystem;
using json = nlohmann::json;
using namespace std::chrono_literals;

namespace {

constexpr const char* kOptions = "8138000003A101024512084512045414084E3108531F08";
constexpr const char* kExample = "00031A2B3C4D00A0B1C2D3E48138000003A101024512084512045414084E3108531F081D001000";

std::string Argument(const std::string& networkAndNode) { return "0003" + networkAndNode + kOptions + "1D001000"; }

struct Outcome {
    int status = -1;  // -1: still running after the deadline (then killed)
    std::string out, err;
    json box;  // the first message box shown, or null
};

// A loopback listener the test owns: accepting (the kernel completes the
// handshake), or full, so that a further connection is never answered.
class Listener {
public:
    explicit Listener(bool full) {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(fd_, full ? 0 : 64);
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &size);
        port_ = ntohs(a.sin_port);
        // A backlog of 0 holds one connection that is never accepted; the
        // next one's handshake is dropped.
        for (int i = 0; full && i < 2; ++i) {
            const int c = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a);
            fillers_.push_back(c);
        }
        std::this_thread::sleep_for(100ms);
    }
    ~Listener() {
        for (int c : fillers_) close(c);
        close(fd_);
    }
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
    std::vector<int> fillers_;
};

class ViewerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(dir_.empty());
        fs::create_directories(Config());
        Bindery("");
    }

    fs::path Config() const { return fs::path(dir_) / "config" / "tarvexremote"; }
    void Bindery(const std::string& lines) { folder_.Write("bindery.txt", lines); }
    void Settings(const std::string& text) { folder_.Write("config/tarvexremote/viewer.cfg", text); }

    // Runs the viewer with `args` headless; with a box, its script dumps the
    // state and presses Enter on it.
    Outcome Run(const std::vector<std::string>& args, std::map<std::string, std::string> extra = {},
                const std::string& viewer = VIEWER_EXE) {
        const pid_t pid = Start(args, std::move(extra), viewer);
        return pid > 0 ? Finish(pid) : Outcome{};
    }

    // The viewer started, its output into the folder's files.
    pid_t Start(const std::vector<std::string>& args, std::map<std::string, std::string> extra = {},
                const std::string& viewer = VIEWER_EXE) {
        const std::string dump = folder_.File("state.json");
        fs::remove(dump);
        std::map<std::string, std::string> env = {
            {"PATH", std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin"},
            {"HOME", dir_},
            {"XDG_CONFIG_HOME", dir_ + "/config"},
            {"W16_DISPLAY", "headless"},
            {"W16_SESSION", dir_ + "/session"},
            {"NWNET_BINDERY", folder_.File("bindery.txt")},
            {"VIEWER_SCRIPT", folder_.Write("script.txt", "dump " + dump + "\nkey RETURN\nkey RETURN\n")},
        };
        for (auto& [k, v] : extra) {
            if (v.empty())
                env.erase(k);
            else
                env[k] = v;
        }
        std::vector<std::string> envStrings;
        for (auto& [k, v] : env) envStrings.push_back(k + "=" + v);
        std::vector<std::string> words{viewer};
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char*> argv, envp;
        for (auto& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        for (auto& e : envStrings) envp.push_back(e.data());
        envp.push_back(nullptr);

        const int out = open(folder_.File("out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const int err = open(folder_.File("err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out, 1);
        posix_spawn_file_actions_adddup2(&actions, err, 2);
        pid_t pid = -1;
        const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        close(out);
        close(err);
        return rc == 0 ? pid : -1;
    }

    // Its end (killed after 20 s), output and first box.
    Outcome Finish(pid_t pid) {
        const std::string dump = folder_.File("state.json");
        Outcome outcome;
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        for (;;) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                break;
            }
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(10ms);
        }
        outcome.out = folder_.Read("out.txt");
        outcome.err = folder_.Read("err.txt");
        if (fs::exists(dump)) {
            const json state = json::parse(folder_.Read("state.json"));
            if (!state["messageboxes"].empty()) outcome.box = state["messageboxes"][0];
        }
        return outcome;
    }

    txrtest::TempFolder folder_{"viewer-test"};
    const std::string dir_ = folder_.path();
};

TEST_F(ViewerTest, TheArgumentIsPrintedAndLoggedAsGiven) {
    const std::string log = folder_.File("viewer.log");
    Outcome off = Run({kExample}, {{"VIEWER_LOG", log}});
    EXPECT_EQ(off.out.substr(0, off.out.find('\n') + 1),
              "viewer: network 1A2B3C4D node 00A0B1C2D3E4 audible indicator off\n");
    std::string on = kExample;
    on.replace(70, 2, "5D");
    Outcome run = Run({on}, {{"VIEWER_LOG", log}});
    EXPECT_EQ(run.out.substr(0, run.out.find('\n') + 1),
              "viewer: network 1A2B3C4D node 00A0B1C2D3E4 audible indicator on\n");
    EXPECT_EQ(folder_.Read("viewer.log"), std::string(kExample) + "\n" + on + "\n");
}

TEST_F(ViewerTest, MalformedArgumentsAreABoxAndExit2) {
    const std::string example = kExample;
    struct Case {
        std::vector<std::string> args;
        std::string why;
    } cases[] = {
        {{}, "one argument"},
        {{example, "extra"}, "one argument"},
        {{example.substr(0, 77)}, "length 77"},
        {{example + "0"}, "length 79"},
        {{"1" + example.substr(1)}, "0003"},
        {{example.substr(0, 30) + "a" + example.substr(31)}, "character 30"},
        {{example.substr(0, 30) + "G" + example.substr(31)}, "character 30"},
        {{example.substr(0, 40) + "0" + example.substr(41)}, "first option"},
        {{example.substr(0, 77) + "1"}, "second option"},
    };
    const std::string log = folder_.File("bad.log");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        Outcome run = Run(c.args, {{"VIEWER_LOG", log}});
        EXPECT_EQ(run.status, 2) << run.err;
        EXPECT_NE(run.err.find(c.why), std::string::npos) << run.err;
        ASSERT_TRUE(run.box.is_object()) << "no message box";
        EXPECT_EQ(run.box["caption"], "Remote View");
    }
    EXPECT_FALSE(fs::exists(log)) << "a malformed start must log nothing";
}

TEST_F(ViewerTest, ALogThatCannotTakeTheLineIsToldAndAFifoDoesNotBlock) {
    ASSERT_EQ(mkfifo(folder_.File("fifo").c_str(), 0600), 0);
    const struct {
        std::string log, why;
    } cases[] = {{folder_.File("no-such-folder/viewer.log"), "No such file"},
                 {folder_.File("fifo"), "not a regular file"}};
    for (const auto& c : cases) {
        Outcome run = Run({kExample}, {{"VIEWER_LOG", c.log}});
        EXPECT_EQ(run.status, 1) << c.log;
        EXPECT_NE(run.err.find("cannot append to " + c.log + ": " + c.why), std::string::npos) << run.err;
        ASSERT_TRUE(run.box.is_object()) << c.log;
        EXPECT_NE(run.box["text"].get<std::string>().find(c.why), std::string::npos) << run.box;
    }
}

TEST_F(ViewerTest, EachFailureBeforeTheSessionIsABoxAndALine) {
    Listener open(false);
    Bindery(
        "LISTED 0458 00001A2B0000C04E129F4000\n"
        "OPEN   0458 00001A2B0000C04E12A34000 rfb=127.0.0.1:" +
        std::to_string(open.port()) + "\n");
    const std::string noClient = "client = txr-no-such-vnc-viewer\n";
    const std::string notExecutable = "client = " + folder_.Write("client.txt", "#!/bin/sh\n") + "\n";
    struct Case {
        std::string node, settings, line, box;
    } cases[] = {
        {"0000C04E12FF", "", "no station with the address 00001A2B:0000C04E12FF", "No remote station has the address"},
        {"0000C04E129F", "", "LISTED has no RFB_ADDRESS", "no remote-view address (RFB_ADDRESS)"},
        {"0000C04E12A3", noClient, "the VNC viewer txr-no-such-vnc-viewer is not installed", "tigervnc-viewer"},
        {"0000C04E12A3", notExecutable,
         "the VNC viewer " + folder_.File("client.txt") + " cannot be started: Permission denied", "cannot be started"},
        {"0000C04E12A3", "connect timeout = soon\nclient\n" + noClient,
         "settings: " + (Config() / "viewer.cfg").string() + ":1: connect timeout must be", "lines it skipped"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        Settings(c.settings);
        Outcome run = Run({Argument("00001A2B" + c.node)}, {{"PATH", "/usr/bin:/bin"}});
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find("viewer: " + c.line), std::string::npos) << run.err;
        ASSERT_TRUE(run.box.is_object()) << run.err;
        EXPECT_NE(run.box["text"].get<std::string>().find(c.box), std::string::npos) << run.box;
    }
    // The settings' warning comes first, its line numbered, then the session goes on.
    EXPECT_NE(folder_.Read("err.txt").find("viewer.cfg:2: expected KEY = VALUE"), std::string::npos);
}

TEST_F(ViewerTest, APasswordFileOthersCouldReadIsRefused) {
    Listener open(false);
    Bindery("OPEN 0458 00001A2B0000C04E12A34000 rfb=127.0.0.1:" + std::to_string(open.port()) + "\n");
    const std::string user = (Config() / "vncpasswd").string();
    const std::string elsewhere = folder_.File("elsewhere.pw");
    const struct {
        std::string file;
        mode_t mode;
        std::string bytes, settings, why;
    } cases[] = {
        {user, 0644, "12345678", "", "can be read by other users (mode 0644); make it private with chmod 600"},
        {user, 0640, "12345678", "", "can be read by other users (mode 0640)"},
        {user, 0600, "secret", "", "is not a vncpasswd file (6 bytes)"},
        {elsewhere, 0604, "12345678", "password file = " + elsewhere + "\n", "can be read by other users (mode 0604)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        fs::remove(c.file);
        folder_.Write(fs::relative(c.file, dir_).string(), c.bytes);
        ASSERT_EQ(chmod(c.file.c_str(), c.mode), 0);
        Settings(c.settings);
        Outcome run = Run({Argument("00001A2B0000C04E12A3")});
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find("password file " + c.file + " " + c.why), std::string::npos) << run.err;
        ASSERT_TRUE(run.box.is_object());
        EXPECT_NE(run.box["text"].get<std::string>().find("It is not used."), std::string::npos) << run.box;
    }
}

// The client's command from the settings' templates, as a site names
// another client: each placeholder fills its own word, and the password
// file is there only when one is.
TEST_F(ViewerTest, TheClientGetsItsWordsFromTheTemplates) {
    Listener open(false);
    Bindery("OPEN 0458 00001A2B0000C04E12A34000 rfb=127.0.0.1:" + std::to_string(open.port()) + "\n");
    const std::string record = folder_.File("argv.txt");
    const std::string client =
        folder_.Write("client.sh", "#!/bin/sh\nfor a in \"$@\"; do echo \"[$a]\"; done > " + record + "\n");
    ASSERT_EQ(chmod(client.c_str(), 0700), 0);
    Settings("client = " + client +
             "\narguments = vnc://%host%:%port% --title=%station%;x 100%%\n"
             "password arguments = --pw %passwordfile%\nsilent arguments = --no-bell\naudible arguments = --bell\n");
    Outcome quiet = Run({Argument("00001A2B0000C04E12A3")});
    EXPECT_EQ(quiet.status, 0) << quiet.err;
    const std::string at = "[vnc://127.0.0.1:" + std::to_string(open.port()) + "]\n[--title=OPEN;x]\n[100%]\n";
    EXPECT_EQ(folder_.Read("argv.txt"), "[--no-bell]\n" + at);

    folder_.Write("config/tarvexremote/vncpasswd", "12345678");
    ASSERT_EQ(chmod((Config() / "vncpasswd").c_str(), 0600), 0);
    std::string audible = Argument("00001A2B0000C04E12A3");
    audible.replace(70, 2, "5D");
    Outcome run = Run({audible});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(folder_.Read("argv.txt"), "[--pw]\n[" + (Config() / "vncpasswd").string() + "]\n[--bell]\n" + at);
    EXPECT_TRUE(run.box.is_null()) << "a session that ends well shows nothing";
}

// Installed, the viewer reads the site's settings and password file under
// the install's configuration folder, found from its own place; the user's
// settings come after the site's. A site's password file may be shared with
// a group, not with everyone.
TEST_F(ViewerTest, AnInstalledViewerTakesTheSitesSettingsThenTheUsers) {
    const fs::path prefix = fs::path(dir_) / "prefix";
    const fs::path edition = prefix / VIEWER_INSTALL_ROOT / "corvale";
    const fs::path site = (prefix / VIEWER_SYSCONFDIR_FROM_PREFIX / "tarvexremote").lexically_normal();
    fs::create_directories(edition);
    fs::create_directories(prefix / VIEWER_INSTALL_ROOT / "lib");
    fs::create_directories(site);
    fs::copy_file(VIEWER_EXE, edition / "viewer.exe");
    const fs::path library = NWNET_LIBRARY;
    for (const auto& entry : fs::directory_iterator(library.parent_path()))
        if (entry.path().filename().string().rfind("libNWNETAPI.so", 0) == 0)
            fs::copy(entry.path(), prefix / VIEWER_INSTALL_ROOT / "lib" / entry.path().filename());

    Listener open(false);
    Bindery("OPEN 0458 00001A2B0000C04E12A34000 rfb=127.0.0.1:" + std::to_string(open.port()) + "\n");
    const std::string record = folder_.File("argv.txt");
    const std::string client =
        folder_.Write("client.sh", "#!/bin/sh\nfor a in \"$@\"; do echo \"[$a]\"; done > " + record + "\n");
    ASSERT_EQ(chmod(client.c_str(), 0700), 0);
    std::ofstream(site / "viewer.cfg") << "client = " << client << "\narguments = site %port%\n";
    std::ofstream(site / "vncpasswd") << "12345678";
    ASSERT_EQ(chmod((site / "vncpasswd").c_str(), 0640), 0);
    const std::string installed = (edition / "viewer.exe").string();
    const std::string port = std::to_string(open.port());

    Outcome run = Run({Argument("00001A2B0000C04E12A3")}, {}, installed);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(folder_.Read("argv.txt"), "[-passwd]\n[" + (site / "vncpasswd").string() + "]\n[site]\n[" + port + "]\n");

    Settings("arguments = user %port%\n");
    run = Run({Argument("00001A2B0000C04E12A3")}, {}, installed);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(folder_.Read("argv.txt"), "[-passwd]\n[" + (site / "vncpasswd").string() + "]\n[user]\n[" + port + "]\n");

    ASSERT_EQ(chmod((site / "vncpasswd").c_str(), 0644), 0);
    run = Run({Argument("00001A2B0000C04E12A3")}, {}, installed);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("can be read by other users (mode 0644); make it private with chmod 640"), std::string::npos)
        << run.err;

    // The build tree's viewer has no site.
    Settings("");
    run = Run({Argument("00001A2B0000C04E12A3")}, {{"PATH", "/usr/bin:/bin"}});
    EXPECT_EQ(folder_.Read("argv.txt"), "[-passwd]\n[" + (site / "vncpasswd").string() + "]\n[user]\n[" + port + "]\n")
        << "the build tree's viewer ran the site's client";
}

// viewer.exe loads no display: the client starts without waiting for one.
// A signal that ends the desk's session ends the client with it, and the
// viewer says nothing. Without its box program beside it, a failure is
// still its line, with why there is no box.
TEST_F(ViewerTest, TheViewerLoadsNoDisplayAndASignalEndsItsClient) {
    Listener open(false);
    Bindery("OPEN 0458 00001A2B0000C04E12A34000 rfb=127.0.0.1:" + std::to_string(open.port()) + "\n");
    const std::string started = folder_.File("client.pid");
    const std::string client = folder_.Write("client.sh", "#!/bin/sh\necho $$ > " + started + ".new\nmv " + started +
                                                              ".new " + started + "\nexec sleep 30\n");
    ASSERT_EQ(chmod(client.c_str(), 0700), 0);
    Settings("client = " + client + "\nconnected text =\n");
    const pid_t viewer = Start({Argument("00001A2B0000C04E12A3")});
    ASSERT_GT(viewer, 0);
    ASSERT_TRUE([&] {
        for (int i = 0; i < 500 && !fs::exists(started); ++i) std::this_thread::sleep_for(10ms);
        return fs::exists(started);
    }()) << folder_.Read("err.txt");
    const pid_t clientPid = std::stoi(folder_.Read("client.pid"));
    std::ifstream mapsFile("/proc/" + std::to_string(viewer) + "/maps");
    const std::string maps{std::istreambuf_iterator<char>(mapsFile), {}};
    EXPECT_NE(maps.find("libNWNETAPI"), std::string::npos) << "not the viewer's maps";
    // Nor the directory server's libraries, on a desk that reads the file.
    for (const char* library : {"libSDL2", "libX11", "libxcb", "libwayland", "libldap", "libgnutls", "nwnet-directory"})
        EXPECT_EQ(maps.find(library), std::string::npos) << library << " is loaded";

    ASSERT_EQ(kill(viewer, SIGTERM), 0);
    Outcome ended = Finish(viewer);
    EXPECT_EQ(ended.status, 128 + SIGTERM) << ended.err;
    EXPECT_TRUE(ended.box.is_null()) << ended.box;
    EXPECT_EQ(ended.err, "");
    EXPECT_NE(kill(clientPid, 0), 0) << "the client outlived the viewer";

    // Its library where its run path looks: the folder above its own.
    const fs::path alone = fs::path(dir_) / "alone" / "viewer.exe";
    fs::create_directories(alone.parent_path());
    fs::copy_file(VIEWER_EXE, alone);
    fs::create_directory_symlink(fs::path(NWNET_LIBRARY).parent_path(), fs::path(dir_) / "lib");
    Outcome run = Run({Argument("00001A2B0000C04E12FF")}, {}, alone.string());
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("viewer: no station with the address"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("the message box could not be shown: " + (alone.parent_path() / "viewer-box").string()),
              std::string::npos)
        << run.err;
}

// A library installed without its directory module still reads the file,
// and for a directory server says what is missing instead of listing
// nothing in silence.
TEST_F(ViewerTest, ALibraryWithoutItsDirectoryModuleSaysSo) {
    const fs::path lib = fs::path(dir_) / "lib";
    fs::create_directories(lib);
    for (const auto& entry : fs::directory_iterator(fs::path(NWNET_LIBRARY).parent_path()))
        if (entry.path().filename().string().rfind("libNWNETAPI.so", 0) == 0)
            fs::copy(entry.path(), lib / entry.path().filename());
    const std::string config = folder_.Write("net.cfg", "directory = ldap://127.0.0.1:9/\nbase = dc=nw,dc=test\n");
    const std::map<std::string, std::string> env = {
        {"LD_LIBRARY_PATH", lib.string()}, {"NWNET_BINDERY", ""}, {"NWNET_CONFIG", config}};
    Outcome run = Run({Argument("00001A2B0000C04E12A3")}, env);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("nwnet: ldap://127.0.0.1:9/: the directory module cannot be used (" + lib.string() +
                           "/libnwnet-directory.so"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("viewer: no station with the address"), std::string::npos) << run.err;
}

// A viewer started by a scripted program must not run that program's
// script; headless without a script of its own it shows no box nobody
// could answer, and does not wait.
TEST_F(ViewerTest, AnInheritedScriptIsNotTheViewersOwn) {
    const std::string theirs = folder_.File("program.json");
    Outcome run = Run({Argument("00001A2B0000C04E12FF")},
                      {{"VIEWER_SCRIPT", ""}, {"W16_SCRIPT", folder_.Write("program.txt", "dump " + theirs + "\n")}});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("no station with the address"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(theirs));
}

}  // namespace
