// What the desktop tests share: processes, X pictures, the station lines of
// the sample bindery, and the Desktop fixture that gives each test its own
// Xvfb server. Each test program includes it once.
#pragma once
#include <gtest/gtest.h>
#include <png.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kPatience = 10s;

// ---- Processes ----

std::vector<std::string> EnvironmentWith(const std::map<std::string, std::string>& overrides) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string entry(*e);
        if (!overrides.count(entry.substr(0, entry.find('=')))) env.push_back(entry);
    }
    for (const auto& [name, value] : overrides) env.push_back(name + "=" + value);
    return env;
}

std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (auto& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// Starts a program found on PATH; `outFd` becomes its stdout when given, and
// `passFd` is handed on as descriptor 3; `errorsToo` sends stderr to `outFd` too.
pid_t Spawn(std::vector<std::string> argv, const std::map<std::string, std::string>& env, int outFd = -1,
            int passFd = -1, bool errorsToo = false) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (outFd >= 0) posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    if (outFd >= 0 && errorsToo) posix_spawn_file_actions_adddup2(&actions, outFd, 2);
    if (passFd >= 0) posix_spawn_file_actions_adddup2(&actions, passFd, 3);
    std::vector<std::string> envStrings = EnvironmentWith(env);
    auto args = Pointers(argv);
    auto envp = Pointers(envStrings);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// The exit status, or nullopt when the process did not end in time.
std::optional<int> WaitExit(pid_t pid, std::chrono::milliseconds patience) {
    const auto end = Clock::now() + patience;
    for (;;) {
        int status = 0;
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (r < 0 || Clock::now() > end) return std::nullopt;
        std::this_thread::sleep_for(10ms);
    }
}

// Whether `pid` is still a child of ours, running or not yet waited for: only
// then is the number not another process's (numbers are reused quickly here,
// among thousands of short-lived tools).
bool OurChild(pid_t pid) {
    siginfo_t info{};
    return pid > 0 && waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0;
}

void Stop(pid_t pid) {
    if (!OurChild(pid)) return;
    kill(pid, SIGTERM);
    if (!WaitExit(pid, 3s) && OurChild(pid)) {
        kill(pid, SIGKILL);
        WaitExit(pid, 3s);
    }
}

struct Output {
    int status = -1;
    std::string text;
};

// Runs a tool to its end (killed after `patience`) and keeps what it printed.
Output RunTool(std::vector<std::string> argv, const std::map<std::string, std::string>& env,
           std::chrono::milliseconds patience = kPatience, bool errorsToo = false) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    pid_t pid = Spawn(std::move(argv), env, fds[1], -1, errorsToo);
    close(fds[1]);
    Output out;
    if (pid < 0) {
        close(fds[0]);
        return out;
    }
    const auto end = Clock::now() + patience;
    char buffer[4096];
    for (;;) {
        pollfd p{fds[0], POLLIN, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0) break;
        ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        out.text.append(buffer, static_cast<size_t>(n));
    }
    close(fds[0]);
    auto status = WaitExit(pid, 1s);
    if (!status && OurChild(pid)) {
        kill(pid, SIGKILL);
        status = WaitExit(pid, 3s);
    }
    out.status = status.value_or(-1);
    return out;
}

bool OnPath(const std::string& tool) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':'))
        if (!dir.empty() && access((fs::path(dir) / tool).c_str(), X_OK) == 0) return true;
    return false;
}

bool Eventually(const std::function<bool()>& condition, std::chrono::milliseconds patience = kPatience) {
    const auto end = Clock::now() + patience;
    while (Clock::now() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(50ms);
    }
    return condition();
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream s(text);
    std::string line;
    while (std::getline(s, line))
        if (!line.empty()) out.push_back(line);
    return out;
}

// ---- Pictures ----

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // 0xRRGGBB
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

std::optional<Picture> ReadPng(const fs::path& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
    image.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    Picture p{static_cast<int>(image.width), static_cast<int>(image.height), {}};
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) p.pixels.push_back((rgb[i] << 16) | (rgb[i + 1] << 8) | rgb[i + 2]);
    return p;
}

// An X window dump (xwd): a header of big-endian 32-bit fields, the window
// name, the colour map, then the image rows in the server's byte order.
std::optional<Picture> ParseXwd(const std::string& data) {
    auto field = [&](size_t i) -> uint32_t {
        const auto* b = reinterpret_cast<const unsigned char*>(data.data()) + i * 4;
        return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
    };
    if (data.size() < 100) return std::nullopt;
    const uint32_t headerSize = field(0), format = field(2), width = field(4), height = field(5),
                   byteOrder = field(7), bitsPerPixel = field(11), bytesPerLine = field(12), redMask = field(14),
                   greenMask = field(15), blueMask = field(16), colours = field(19);
    if (format != 2 || (bitsPerPixel != 32 && bitsPerPixel != 24)) return std::nullopt;
    const size_t start = headerSize + static_cast<size_t>(colours) * 12;
    if (data.size() < start + static_cast<size_t>(bytesPerLine) * height) return std::nullopt;
    auto channel = [](uint32_t value, uint32_t mask) {
        if (!mask) return 0u;
        int shift = 0;
        while (!((mask >> shift) & 1)) ++shift;
        return (value & mask) >> shift;
    };
    Picture p{static_cast<int>(width), static_cast<int>(height), {}};
    const size_t bytes = bitsPerPixel / 8;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const auto* b = reinterpret_cast<const unsigned char*>(data.data()) + start + y * bytesPerLine + x * bytes;
            uint32_t v = 0;
            for (size_t k = 0; k < bytes; ++k)
                v |= uint32_t(b[byteOrder == 0 ? k : bytes - 1 - k]) << (8 * k);
            p.pixels.push_back((channel(v, redMask) << 16) | (channel(v, greenMask) << 8) | channel(v, blueMask));
        }
    return p;
}

// ---- The X server's own account of the windows ----

// Top-level windows made and unmade, as the X server tells every client that
// asks: a window replaced behind the back of those who found it shows here.
class XWindowLog {
public:
    explicit XWindowLog(const std::string& display) : x_(XOpenDisplay(display.c_str())) {
        if (!x_) return;
        XSelectInput(x_, DefaultRootWindow(x_), SubstructureNotifyMask);
        XSync(x_, False);   // watching before anything the test starts
    }
    ~XWindowLog() {
        if (x_) XCloseDisplay(x_);
    }
    XWindowLog(const XWindowLog&) = delete;
    XWindowLog& operator=(const XWindowLog&) = delete;

    bool Watching() const { return x_ != nullptr; }

    // Reads what the server has sent so far.
    void Catch() {
        XSync(x_, False);
        while (XPending(x_)) {
            XEvent event;
            XNextEvent(x_, &event);
            if (event.type == CreateNotify) created.push_back(std::to_string(event.xcreatewindow.window));
            if (event.type == DestroyNotify) destroyed.push_back(std::to_string(event.xdestroywindow.window));
        }
    }

    std::vector<std::string> created, destroyed;   // window ids as xdotool writes them

private:
    ::Display* x_;
};

// ---- The stations of the fixture bindery ----

struct Station {
    const char* bindery;   // the line of the bindery file
    const char* address;   // network number and node address as the viewer gets them
};
// In file order; the list sorts them, so a line's position is not its record.
constexpr Station kZulu{"XXZULU      0458  0000BEEF00A0C91122334000", "0000BEEF00A0C9112233"};
constexpr Station kAlpha{"XXALPHA     0458  00001A2B0000C04E129F4000", "00001A2B0000C04E129F"};
constexpr Station kMike{"XXMIKE      0458  00001A2C0060089A7F014000", "00001A2C0060089A7F01"};

[[maybe_unused]] std::string ViewerArgument(const Station& s, const char* flags) {
    return std::string("0003") + s.address + "8138000003A101024512084512045414084E3108531F08" + flags + "001000";
}

struct Offset {
    int x, y;
};

struct Edition {
    const char* folder;
    const char* title;
    const char* windowClass;   // the main window's class
};
constexpr Edition kCorvale{"corvale", "Corvale Remote Support", "CorvaleRemote"};
constexpr Edition kSpindar{"spindar", "Spindar Remote Support", "SpindarRemote"};

// ---- One X server and one installed copy of an edition per test ----

class Desktop : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"Xvfb", "xdotool", "xwd", "xwininfo"})
            if (!OnPath(tool)) GTEST_SKIP() << tool << " is not installed";
        char pattern[] = "/tmp/txr-desktop-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        StartX();
        std::ofstream(dir_ / "bindery.txt") << kZulu.bindery << "\n" << kAlpha.bindery << "\n" << kMike.bindery << "\n";
    }

    void TearDown() override {
        for (pid_t pid : programs_) Stop(pid);
        Stop(windowManager_);
        Stop(xserver_);
        if (!dir_.empty() && !HasFailure()) fs::remove_all(dir_);
        else if (!dir_.empty()) std::fprintf(stderr, "kept %s\n", dir_.c_str());
    }

    // Xvfb picks a free display number itself and tells it on descriptor 3.
    void StartX() {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        xserver_ = Spawn({"Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"},
                         {}, -1, fds[1]);
        close(fds[1]);
        ASSERT_GT(xserver_, 0) << "cannot start Xvfb";
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char c = 0;
        while (poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        ASSERT_FALSE(number.empty()) << "Xvfb did not start";
        display_ = ":" + number;
    }

    std::map<std::string, std::string> XEnv() const { return {{"DISPLAY", display_}}; }

    // Openbox on the test's server, ready once it has claimed the screen
    // (the root names its check window); false when it cannot start.
    bool StartWindowManager() {
        if (!OnPath("openbox")) return false;
        const fs::path config = dir_ / "openbox";
        fs::create_directories(config);
        windowManager_ = Spawn({"openbox", "--sm-disable"},
                               {{"DISPLAY", display_}, {"XDG_CONFIG_HOME", config.string()}});
        if (windowManager_ <= 0) return false;
        return Eventually([&] { return !RootProperty("_NET_SUPPORTING_WM_CHECK").empty(); }) &&
               WindowManagerMaps();
    }

    // Openbox names its check window before its event loop runs, and a
    // window mapped in between waits, unmanaged and unmapped, for the next
    // event that wakes openbox: under load the program's first window waited
    // forty seconds in SDL_ShowWindow. A probe window is mapped until openbox
    // has managed it, each quiet 200 ms nudged with a root property change.
    bool WindowManagerMaps() {
        ::Display* x = XOpenDisplay(display_.c_str());
        if (!x) return false;
        const Window root = DefaultRootWindow(x);
        const Window probe = XCreateSimpleWindow(x, root, 0, 0, 8, 8, 0, 0, 0);
        XSelectInput(x, probe, StructureNotifyMask);
        XMapWindow(x, probe);
        XFlush(x);
        const Atom nudge = XInternAtom(x, "_TXR_TEST_NUDGE", False);
        bool mapped = false;
        for (const auto end = Clock::now() + kPatience; !mapped && Clock::now() < end;) {
            while (XPending(x) && !mapped) {
                XEvent event;
                XNextEvent(x, &event);
                mapped = event.type == MapNotify && event.xmap.window == probe;
            }
            pollfd p{ConnectionNumber(x), POLLIN, 0};
            if (!mapped && poll(&p, 1, 200) == 0) {
                const long value = 0;
                XChangeProperty(x, root, nudge, XA_CARDINAL, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(&value), 1);
                XFlush(x);
            }
        }
        XDestroyWindow(x, probe);
        XDeleteProperty(x, root, nudge);
        XCloseDisplay(x);
        return mapped;
    }

    // xprop's account of a property of a window ("" when it has none).
    std::string Property(const std::string& window, const std::string& name) {
        const std::string text = RunTool({"xprop", "-id", window, name}, XEnv()).text;
        return text.find("not found") != std::string::npos || text.find("no such atom") != std::string::npos ? ""
                                                                                                           : text;
    }

    std::string RootProperty(const std::string& name) {
        const std::string text = RunTool({"xprop", "-root", name}, XEnv()).text;
        return text.find("not found") != std::string::npos || text.find("no such atom") != std::string::npos ? ""
                                                                                                           : text;
    }

    // Whether the window manager names this window (a decimal id) the active one.
    bool IsActive(const std::string& window) {
        std::stringstream active(RootProperty("_NET_ACTIVE_WINDOW"));
        std::string word, last;
        while (active >> word) last = word;
        return last == Hex(window);
    }

    // The window as xprop names it in WINDOW properties (0x...).
    static std::string Hex(const std::string& window) {
        std::stringstream s;
        s << "0x" << std::hex << std::stoul(window);
        return s.str();
    }

    // What a window manager sends when the person clicks the frame's close
    // button: WM_DELETE_WINDOW, as a client message to the window itself.
    bool RequestClose(const std::string& window) {
        ::Display* x = XOpenDisplay(display_.c_str());
        if (!x) return false;
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = std::stoul(window);
        e.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        const bool sent = XSendEvent(x, e.xclient.window, False, NoEventMask, &e) != 0;
        XCloseDisplay(x);
        return sent;
    }

    // Mapped and shown (not minimised, not withdrawn).
    bool Viewable(const std::string& window) {
        return RunTool({"xwininfo", "-id", window}, XEnv()).text.find("IsViewable") != std::string::npos;
    }

    // A copy of the edition's folder, so each test has its own settings file.
    fs::path Install(const Edition& edition) {
        const fs::path from = fs::path(TXR_BUILD_DIR) / edition.folder;
        const fs::path to = dir_ / edition.folder;
        fs::create_directories(to);
        for (const char* file : {"txrem", "viewer.exe", "txr.hlp"})
            if (fs::exists(from / file)) fs::copy_file(from / file, to / file, fs::copy_options::overwrite_existing);
        fs::create_directories(dir_ / "lib");
        for (const auto& entry : fs::directory_iterator(fs::path(TXR_BUILD_DIR) / "lib"))
            if (entry.path().filename().string().rfind("libNWNETAPI.so", 0) == 0)
                fs::copy(entry.path(), dir_ / "lib" / entry.path().filename(), fs::copy_options::overwrite_existing);
        return to;
    }

    pid_t Start(const Edition& edition, std::map<std::string, std::string> extra = {}) {
        std::map<std::string, std::string> env = {
            {"DISPLAY", display_},
            {"W16_DISPLAY", "sdl"},
            {"W16_SCALE", "1"},
            {"W16_SESSION", (dir_ / "session").string()},
            {"NWNET_BINDERY", (dir_ / "bindery.txt").string()},
            {"VIEWER_LOG", (dir_ / "viewer.log").string()},
            {"W16_PRESENT_PNG", (dir_ / "present.png").string()},
        };
        for (auto& [k, v] : extra) env[k] = v;
        pid_t pid = Spawn({(dir_ / edition.folder / "txrem").string()}, env);
        if (pid > 0) programs_.push_back(pid);
        return pid;
    }

    void Forget(pid_t pid) { std::erase(programs_, pid); }

    // Another X client's window (xlogo), stopped with the test; false when
    // it cannot start.
    bool StartOtherClient(const std::string& geometry) {
        const pid_t pid = Spawn({"xlogo", "-geometry", geometry}, XEnv());
        if (pid > 0) programs_.push_back(pid);
        return pid > 0;
    }

    // Every window on the server with its name and place, for a failure's account.
    std::string WindowTree() { return RunTool({"xwininfo", "-root", "-tree"}, XEnv()).text; }

    // The id of the shown window with exactly this title.
    std::string WaitWindow(const std::string& title) {
        std::string id;
        Eventually([&] {
            auto lines = Lines(RunTool({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"}, XEnv()).text);
            if (!lines.empty()) id = lines.front();
            return !id.empty();
        });
        return id;
    }

    void Keys(const std::string& window, std::vector<std::string> keys) {
        ASSERT_EQ(RunTool({"xdotool", "windowfocus", "--sync", window}, XEnv()).status, 0);
        keys.insert(keys.begin(), {"xdotool", "key", "--delay", "100"});
        ASSERT_EQ(RunTool(keys, XEnv()).status, 0);
    }

    // Alt+F4, and the exit status. Pressed once more when the program is
    // still there after a while, as a person would: on two loaded cores the
    // chord was seen lost about once in thirty runs.
    std::optional<int> CloseByKeys(pid_t pid, const std::string& window) {
        Keys(window, {"alt+F4"});
        if (auto status = WaitExit(pid, 4s)) return status;
        if (RunTool({"xdotool", "getwindowname", window}, XEnv()).status == 0) Keys(window, {"alt+F4"});
        return WaitExit(pid, kPatience);
    }

    // Keys that open a popup menu; pressed again when no menu shows, as a
    // person would whose key went to a window still taking the focus (seen
    // on a loaded two-core machine). The popup's id, or empty.
    std::string OpenPopupByKeys(pid_t pid, const std::string& window, const std::vector<std::string>& open) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (auto others = OtherWindows(pid, window); !others.empty()) return others.front();
            Keys(window, open);
            std::string found;
            Eventually([&] {
                auto others = OtherWindows(pid, window);
                if (!others.empty()) found = others.front();
                return !found.empty();
            }, 3s);
            if (!found.empty()) return found;
        }
        return {};
    }

    // Keys that open a popup menu, then the keys for it once it is on the
    // screen, as a person waits to see the menu before choosing from it.
    void MenuKeys(pid_t pid, const std::string& window, std::vector<std::string> open,
                  std::vector<std::string> choose) {
        ASSERT_TRUE(Eventually([&] { return OtherWindows(pid, window).empty(); })) << "a popup is still open";
        ASSERT_FALSE(OpenPopupByKeys(pid, window, open).empty()) << "no popup menu opened";
        choose.insert(choose.begin(), {"xdotool", "key", "--delay", "100"});
        ASSERT_EQ(RunTool(choose, XEnv()).status, 0);
    }

    void Click(const std::string& window, int x, int y, int repeat = 1) {
        ASSERT_EQ(RunTool({"xdotool", "mousemove", "--window", window, "--sync", std::to_string(x), std::to_string(y)},
                      XEnv()).status, 0);
        ASSERT_EQ(RunTool({"xdotool", "click", "--repeat", std::to_string(repeat), "--delay", "60", "1"}, XEnv()).status, 0);
    }

    struct Geometry {
        int x = 0, y = 0, width = 0, height = 0;
    };
    Geometry GeometryOf(const std::string& window) {
        Geometry g;
        for (const auto& line : Lines(RunTool({"xdotool", "getwindowgeometry", "--shell", window}, XEnv()).text)) {
            const auto eq = line.find('=');
            if (eq == std::string::npos) continue;
            const std::string key = line.substr(0, eq);
            const int value = std::atoi(line.c_str() + eq + 1);
            if (key == "X") g.x = value;
            if (key == "Y") g.y = value;
            if (key == "WIDTH") g.width = value;
            if (key == "HEIGHT") g.height = value;
        }
        return g;
    }

    // Where the window itself lies on the screen, frame excluded, as the X
    // server says (xdotool's geometry counts a window manager's frame offset in).
    Geometry ScreenGeometry(const std::string& window) {
        Geometry g;
        for (const auto& line : Lines(RunTool({"xwininfo", "-id", window}, XEnv()).text)) {
            auto value = [&](const char* key, int* out) {
                if (line.find(key) != std::string::npos) *out = std::atoi(line.c_str() + line.find(':') + 1);
            };
            value("Absolute upper-left X", &g.x);
            value("Absolute upper-left Y", &g.y);
            value("Width:", &g.width);
            value("Height:", &g.height);
        }
        return g;
    }

    // Top-level X windows, topmost first.
    std::vector<std::string> Stacking() {
        std::vector<std::string> ids;
        for (const auto& line : Lines(RunTool({"xwininfo", "-root", "-children"}, XEnv()).text)) {
            const auto at = line.find_first_not_of(' ');
            if (at != std::string::npos && at > 0 && line.compare(at, 2, "0x") == 0)
                ids.push_back(std::to_string(std::stoul(line.substr(at), nullptr, 16)));
        }
        return ids;
    }

    // Shown windows of the program other than `except` (a popup menu has no
    // title): those that name its process, wherever a window manager put them.
    std::vector<std::string> OtherWindows(pid_t pid, const std::string& except) {
        std::vector<std::string> found;
        for (const auto& id : Lines(RunTool({"xdotool", "search", "--all", "--onlyvisible", "--pid", std::to_string(pid),
                                             "--class", ""}, XEnv()).text))
            if (id != except) found.push_back(id);
        return found;
    }

    std::string WaitOtherWindow(pid_t pid, const std::string& except) {
        std::string found;
        Eventually([&] {
            auto others = OtherWindows(pid, except);
            if (!others.empty()) found = others.front();
            return !found.empty();
        });
        return found;
    }

    std::optional<Picture> XPicture(const std::string& window) {
        Output dump = RunTool({"xwd", "-silent", "-id", window}, XEnv());
        if (dump.status != 0) return std::nullopt;
        return ParseXwd(dump.text);
    }

    std::vector<std::string> ViewerLog() { return Lines(ReadFile(dir_ / "viewer.log")); }

    bool ViewerLogHas(size_t lines) {
        return Eventually([&] { return ViewerLog().size() >= lines; }, 5s);
    }

    // Vertical centre of list line `n`, from the program's own picture: line 0
    // is selected at start-up, its left edge in the highlight colour or in the
    // focus rectangle's dots (the highlight inverted).
    int LineCentre(int n) {
        if (lineHeight_ <= 0) MeasureLines();
        return lineTop_ + lineHeight_ * n + lineHeight_ / 2;
    }

    void MeasureLines() {
        constexpr uint32_t kHighlight = 0x000080, kDots = 0xFFFF7F;
        int top = -1, bottom = -1;
        // The list fills after the window first shows.
        Eventually([&] {
            const std::optional<Picture> p = ReadPng(dir_ / "present.png");
            if (!p) return false;
            // A row of the selected line holds the highlight somewhere: its
            // first column may be a glyph's ink or the focus dots.
            auto lit = [&](int y) {
                for (int x = 0; x < p->width; ++x)
                    if (p->at(x, y) == kHighlight) return true;
                return p->at(0, y) == kDots;
            };
            top = bottom = -1;
            for (int y = 0; y < p->height && top < 0; ++y)
                if (lit(y)) top = y;
            if (top < 0) return false;
            while (top > 0 && lit(top - 1)) --top;
            bottom = top;
            while (bottom < p->height && lit(bottom)) ++bottom;
            return true;
        });
        ASSERT_GT(bottom, top) << "no highlighted line in the program's picture";
        lineTop_ = top;
        lineHeight_ = bottom - top;
    }

    // The edition's desktop entry as the install writes it from its template.
    std::string DesktopEntry(const Edition& edition) {
        std::string text = ReadFile(fs::path(TXR_SOURCE_DIR) / "install" / "edition.desktop.in");
        for (size_t at; (at = text.find("@EDITION@")) != std::string::npos;) text.replace(at, 9, edition.folder);
        return text;
    }

    std::string Settings(const Edition& edition) { return ReadFile(dir_ / edition.folder / "txr.ini"); }

    void WriteSettings(const Edition& edition, const std::string& text) {
        std::ofstream(dir_ / edition.folder / "txr.ini") << text;
    }

    // Where the X server's picture of the window first differs from the
    // program's last presented picture magnified `scale` times (-1: nowhere).
    std::string Difference(const std::string& window, int scale) {
        const std::optional<Picture> own = ReadPng(dir_ / "present.png"), x = XPicture(window);
        if (!own || !x) return "no picture";
        if (x->width != own->width * scale || x->height != own->height * scale)
            return "sizes " + std::to_string(x->width) + "x" + std::to_string(x->height) + " and " +
                   std::to_string(own->width) + "x" + std::to_string(own->height);
        for (int y = 0; y < x->height; ++y)
            for (int xx = 0; xx < x->width; ++xx)
                if (x->at(xx, y) != own->at(xx / scale, y / scale))
                    return "pixel " + std::to_string(xx) + "," + std::to_string(y);
        return "";
    }

    // Whether the program has stopped presenting: its last picture is the
    // same `quiet` later and on the X server's screen, so a layout it was
    // still working through (a menu bar wrapping, bars coming) is over.
    bool Settled(const std::string& window, std::chrono::milliseconds quiet = 400ms) {
        const std::optional<Picture> first = ReadPng(dir_ / "present.png");
        std::this_thread::sleep_for(quiet);
        const std::optional<Picture> second = ReadPng(dir_ / "present.png");
        return first && second && first->width == second->width && first->pixels == second->pixels &&
               Difference(window, 1).empty();
    }

    // The window once the program is idle: what it presented last is on the
    // X server's screen.
    std::string WaitIdleWindow(const Edition& edition, int scale = 1) {
        std::string window = WaitWindow(edition.title);
        EXPECT_FALSE(window.empty()) << "no window titled " << edition.title << "\n" << WindowTree();
        std::string difference;
        EXPECT_TRUE(Eventually([&] { return (difference = Difference(window, scale)).empty(); }))
            << "the X server's picture and the program's differ: " << difference;
        return window;
    }

    // Started, the list filled and on the screen.
    std::string StartAndWait(const Edition& edition, pid_t* pid = nullptr) {
        pid_t p = Start(edition);
        if (pid) *pid = p;
        WaitWindow(edition.title);
        MeasureLines();
        return WaitIdleWindow(edition);
    }

    fs::path dir_;
    std::string display_;
    pid_t xserver_ = -1;
    pid_t windowManager_ = -1;
    std::vector<pid_t> programs_;
    int lineTop_ = 0, lineHeight_ = 0;
};

// The same, with a window manager (openbox) running: the desktop as a person
// has it. Skipped where openbox or xprop is not installed.
class ManagedDesktop : public Desktop {
protected:
    void SetUp() override {
        Desktop::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (!OnPath("openbox") || !OnPath("xprop")) GTEST_SKIP() << "openbox or xprop is not installed";
        ASSERT_TRUE(StartWindowManager()) << "openbox did not take the screen";
    }
};
}  // namespace
