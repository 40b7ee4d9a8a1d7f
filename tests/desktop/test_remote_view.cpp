// Enter on a station in the real program opens its real screen: the
// program, viewer.exe and TigerVNC's viewer on an Xvfb desktop with
// openbox, against Xtigervnc servers the test starts; and each way a
// session cannot open is a message box, with nothing left running.
#include "desktop_fixture.h"
#include "vnc_station.h"

#include <fcntl.h>

namespace {

constexpr const char* kPassword = "desk-pw1";

// A loopback port whose one-place backlog is taken and never accepted: a
// further connection's handshake is never answered.
class FullListener {
public:
    FullListener() {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(fd_, 0);
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &size);
        port_ = ntohs(a.sin_port);
        for (int& filler : fillers_) {
            filler = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            connect(filler, reinterpret_cast<sockaddr*>(&a), sizeof a);
        }
    }
    ~FullListener() {
        for (int filler : fillers_) close(filler);
        close(fd_);
    }
    int port() const { return port_; }

private:
    int fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int port_ = 0;
    int fillers_[2] = {-1, -1};
};

class RemoteView : public ManagedDesktop {
protected:
    void SetUp() override {
        ManagedDesktop::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        for (const char* tool : {"Xtigervnc", "xtigervncviewer", "vncpasswd", "xsetroot"})
            if (!OnPath(tool)) GTEST_SKIP() << tool << " is not installed";
        fs::create_directories(Config());
        ASSERT_TRUE(MakePasswordFile(dir_ / "server.pw", kPassword));
        ASSERT_TRUE(MakePasswordFile(Config() / "vncpasswd", kPassword));
        Install(kCorvale);
    }

    void WriteBindery(const std::vector<std::string>& lines) {
        std::ofstream out(dir_ / "bindery.txt");
        for (const auto& line : lines) out << line << "\n";
    }

    // The program as Start() runs it, its output (and its viewers') kept.
    std::string StartProgram(pid_t* pid = nullptr) {
        const fs::path output = dir_ / "program.out";
        const int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const pid_t p = Spawn({(dir_ / kCorvale.folder / "txrem").string()},
                              {{"DISPLAY", display_},
                               {"W16_DISPLAY", "sdl"},
                               {"W16_SCALE", "1"},
                               {"W16_SESSION", (dir_ / "session").string()},
                               {"NWNET_BINDERY", (dir_ / "bindery.txt").string()},
                               {"XDG_CONFIG_HOME", (dir_ / "config").string()},
                               {"VIEWER_LOG", (dir_ / "viewer.log").string()},
                               {"W16_PRESENT_PNG", (dir_ / "present.png").string()}},
                              fd, -1, true);
        close(fd);
        if (p > 0) programs_.push_back(p);
        if (pid) *pid = p;
        WaitWindow(kCorvale.title);
        MeasureLines();
        return WaitIdleWindow(kCorvale);
    }

    std::string Output() { return ReadFile(dir_ / "program.out"); }

    // Processes of this test's own viewers, their box programs and VNC
    // clients: their command lines name the test's folder (the viewer's
    // program file, the password file).
    std::vector<std::string> Leftovers() {
        std::vector<std::string> found;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator("/proc", error)) {
            // A process may end while it is read: what could be read counts.
            const int fd = open((entry.path() / "cmdline").c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) continue;
            std::string cmdline;
            char chunk[4096];
            for (ssize_t n; (n = read(fd, chunk, sizeof chunk)) > 0;) cmdline.append(chunk, static_cast<size_t>(n));
            close(fd);
            std::replace(cmdline.begin(), cmdline.end(), '\0', ' ');
            if (cmdline.find(dir_.string()) == std::string::npos) continue;
            if (cmdline.find("viewer.exe") != std::string::npos || cmdline.find("viewer-box") != std::string::npos ||
                cmdline.find("xtigervncviewer") != std::string::npos)
                found.push_back(cmdline);
        }
        return found;
    }

    // The colour most of the window's middle shows.
    uint32_t MiddleColour(const std::string& window) {
        const auto picture = XPicture(window);
        if (!picture || picture->width < 20 || picture->height < 20) return 0xFFFFFFFF;
        return picture->at(picture->width / 2, picture->height / 2);
    }

    bool ShowsColour(const std::string& window, uint32_t colour) {
        return Eventually([&] { return MiddleColour(window) == colour; }, 10s);
    }

    // Whether a shown window has this title now, without waiting for one.
    bool Shown(const std::string& title) {
        return !RunTool({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"}, XEnv()).text.empty();
    }

    fs::path Config() const { return dir_ / "config" / "tarvexremote"; }
};

TEST_F(RemoteView, EnterOpensEachStationsScreenAndAServerEndingIsTold) {
    VncStation alpha, mike;
    ASSERT_TRUE(alpha.Start(dir_, "alpha-desk", "#3366cc", dir_ / "server.pw"));
    ASSERT_TRUE(mike.Start(dir_, "mike-desk", "#cc6633", dir_ / "server.pw"));
    WriteBindery({std::string(kAlpha.bindery) + " " + alpha.rfb(), std::string(kMike.bindery) + " " + mike.rfb()});
    const std::string window = StartProgram();

    // Alpha is the first line, selected at start.
    Keys(window, {"Return"});
    const std::string alphaView = WaitWindow("alpha-desk - TigerVNC");
    ASSERT_FALSE(alphaView.empty()) << Output() << WindowTree();
    EXPECT_TRUE(ShowsColour(alphaView, 0x3366CC)) << std::hex << MiddleColour(alphaView);

    Keys(window, {"Down", "Return"});
    const std::string mikeView = WaitWindow("mike-desk - TigerVNC");
    ASSERT_FALSE(mikeView.empty()) << Output() << WindowTree();
    EXPECT_TRUE(ShowsColour(mikeView, 0xCC6633)) << std::hex << MiddleColour(mikeView);
    EXPECT_TRUE(Shown("alpha-desk - TigerVNC")) << "the second session closed the first";
    EXPECT_EQ(Leftovers().size(), 4u) << "two viewers, two clients";

    // The station's server goes away: its session ends with a message, the
    // other stays.
    alpha.End();
    const std::string box = WaitWindow("Remote View");
    ASSERT_FALSE(box.empty()) << Output();
    EXPECT_NE(Output().find("viewer: XXALPHA: the session failed"), std::string::npos) << Output();
    Keys(box, {"Return"});
    EXPECT_TRUE(Eventually([&] { return Leftovers().size() == 2; })) << ::testing::PrintToString(Leftovers());
    EXPECT_TRUE(Shown("mike-desk - TigerVNC"));
}

TEST_F(RemoteView, EachFailureIsAMessageBoxAndLeavesNothingRunning) {
    VncStation alpha;
    ASSERT_TRUE(alpha.Start(dir_, "alpha-desk", "#3366cc", dir_ / "server.pw"));
    const int closed = FreeLoopbackPort();
    FullListener silent;
    // Lines sort Alpha, Mike, Silent, Zulu.
    WriteBindery({std::string(kAlpha.bindery) + " " + alpha.rfb(),
                  std::string(kMike.bindery) + " rfb=127.0.0.1:" + std::to_string(closed),
                  "XXSILENT 0458 00001A2B0000C04E12A14000 rfb=127.0.0.1:" + std::to_string(silent.port()),
                  kZulu.bindery});
    const std::string window = StartProgram();

    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::vector<std::string> keys;  // from the line before, in the main window
        std::string line;               // the viewer's line on stderr
    } cases[] = {
        {"wrong password",
         [&] { ASSERT_TRUE(MakePasswordFile(Config() / "vncpasswd", "not-it")); },
         {"Return"},
         "viewer: XXALPHA: the session failed: CConn: Authentication failure"},
        {"password file others can read",
         [&] { fs::permissions(Config() / "vncpasswd", fs::perms::others_read, fs::perm_options::add); },
         {"Return"},
         "can be read by other users (mode 0604)"},
        {"missing VNC viewer",
         [&] {
             ASSERT_TRUE(MakePasswordFile(Config() / "vncpasswd", kPassword));
             std::ofstream(Config() / "viewer.cfg") << "client = txr-no-such-vnc-viewer\n";
         },
         {"Return"},
         "viewer: the VNC viewer txr-no-such-vnc-viewer is not installed"},
        {"closed port",
         [&] { fs::remove(Config() / "viewer.cfg"); },
         {"Down", "Return"},
         "viewer: XXMIKE: the session failed: CConn: unable to connect to socket: Connection refused"},
        {"a server that does not answer",
         [&] { std::ofstream(Config() / "viewer.cfg") << "connect timeout = 2\n"; },
         {"Down", "Return"},
         "viewer: XXSILENT: 127.0.0.1:" + std::to_string(silent.port()) +
             " does not answer (no connection within 2 s)"},
        {"no RFB_ADDRESS",
         [&] { fs::remove(Config() / "viewer.cfg"); },
         {"Down", "Return"},
         "viewer: XXZULU has no RFB_ADDRESS"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        Keys(window, c.keys);
        const std::string box = WaitWindow("Remote View");
        ASSERT_FALSE(box.empty()) << Output();
        EXPECT_TRUE(Eventually([&] { return Output().find(c.line) != std::string::npos; }, 5s)) << Output();
        EXPECT_FALSE(Shown("alpha-desk - TigerVNC")) << "a session opened";
        Keys(box, {"Return"});
        EXPECT_TRUE(Eventually([&] { return Leftovers().empty(); })) << ::testing::PrintToString(Leftovers());
    }
}

}  // namespace
