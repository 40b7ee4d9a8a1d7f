#include "desktop.h"

#include <poll.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace txrdesktop {

void Desktop::SetUp() {
    for (const char* tool : {"Xvfb", "xdotool", "xwd", "xwininfo"})
        if (!OnPath(tool)) GTEST_SKIP() << tool << " is not installed";
    char pattern[] = "/tmp/txr-desktop-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    StartX();
    std::ofstream(dir_ / "bindery.txt") << kZulu.bindery << "\n" << kAlpha.bindery << "\n" << kMike.bindery << "\n";
}

void Desktop::TearDown() {
    for (pid_t pid : programs_) Stop(pid);
    Stop(windowManager_);
    Stop(xserver_);
    std::error_code ignored;  // a viewer the program started may still be writing there
    if (!dir_.empty() && !HasFailure())
        fs::remove_all(dir_, ignored);
    else if (!dir_.empty())
        std::fprintf(stderr, "kept %s\n", dir_.c_str());
}

void Desktop::StartX() {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    xserver_ = Spawn({"Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"}, {}, -1,
                     fds[1]);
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

std::map<std::string, std::string> Desktop::XEnv() const { return {{"DISPLAY", display_}}; }

bool Desktop::StartWindowManager() {
    if (!OnPath("openbox")) return false;
    const fs::path config = dir_ / "openbox";
    fs::create_directories(config);
    windowManager_ = Spawn({"openbox", "--sm-disable"}, {{"DISPLAY", display_}, {"XDG_CONFIG_HOME", config.string()}});
    if (windowManager_ <= 0) return false;
    return Eventually([&] { return !RootProperty("_NET_SUPPORTING_WM_CHECK").empty(); }) && WindowManagerMaps();
}

bool Desktop::WindowManagerMaps() {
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

std::string Desktop::Property(const std::string& window, const std::string& name) {
    const std::string text = RunTool({"xprop", "-id", window, name}, XEnv()).text;
    return text.find("not found") != std::string::npos || text.find("no such atom") != std::string::npos ? "" : text;
}

std::string Desktop::RootProperty(const std::string& name) {
    const std::string text = RunTool({"xprop", "-root", name}, XEnv()).text;
    return text.find("not found") != std::string::npos || text.find("no such atom") != std::string::npos ? "" : text;
}

bool Desktop::IsActive(const std::string& window) {
    std::stringstream active(RootProperty("_NET_ACTIVE_WINDOW"));
    std::string word, last;
    while (active >> word) last = word;
    return last == Hex(window);
}

std::string Desktop::Hex(const std::string& window) {
    std::stringstream s;
    s << "0x" << std::hex << std::stoul(window);
    return s.str();
}

bool Desktop::RequestClose(const std::string& window) {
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

bool Desktop::Viewable(const std::string& window) {
    return RunTool({"xwininfo", "-id", window}, XEnv()).text.find("IsViewable") != std::string::npos;
}

fs::path Desktop::Install(const Edition& edition) {
    const fs::path from = fs::path(TXR_BUILD_DIR) / edition.folder;
    const fs::path to = dir_ / edition.folder;
    fs::create_directories(to);
    for (const char* file : {"txrem", "viewer.exe", "viewer-box", "txr.hlp"})
        if (fs::exists(from / file)) fs::copy_file(from / file, to / file, fs::copy_options::overwrite_existing);
    fs::create_directories(dir_ / "lib");
    for (const auto& entry : fs::directory_iterator(fs::path(TXR_BUILD_DIR) / "lib"))
        if (entry.path().filename().string().rfind("libNWNETAPI.so", 0) == 0)
            fs::copy(entry.path(), dir_ / "lib" / entry.path().filename(), fs::copy_options::overwrite_existing);
    return to;
}

pid_t Desktop::Start(const Edition& edition, std::map<std::string, std::string> extra) {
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

void Desktop::Forget(pid_t pid) { std::erase(programs_, pid); }

bool Desktop::StartOtherClient(const std::string& geometry) {
    const pid_t pid = Spawn({"xlogo", "-geometry", geometry}, XEnv());
    if (pid > 0) programs_.push_back(pid);
    return pid > 0;
}

std::string Desktop::WindowTree() { return RunTool({"xwininfo", "-root", "-tree"}, XEnv()).text; }

std::string Desktop::WaitWindow(const std::string& title) {
    std::string id;
    Eventually([&] {
        auto lines = Lines(RunTool({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"}, XEnv()).text);
        if (!lines.empty()) id = lines.front();
        return !id.empty();
    });
    return id;
}

void Desktop::Keys(const std::string& window, std::vector<std::string> keys) {
    ASSERT_EQ(RunTool({"xdotool", "windowfocus", "--sync", window}, XEnv()).status, 0);
    keys.insert(keys.begin(), {"xdotool", "key", "--delay", "100"});
    ASSERT_EQ(RunTool(keys, XEnv()).status, 0);
}

std::optional<int> Desktop::CloseByKeys(pid_t pid, const std::string& window) {
    Keys(window, {"alt+F4"});
    if (auto status = WaitExit(pid, 4s)) return status;
    if (RunTool({"xdotool", "getwindowname", window}, XEnv()).status == 0) Keys(window, {"alt+F4"});
    return WaitExit(pid, kPatience);
}

std::string Desktop::OpenPopupByKeys(pid_t pid, const std::string& window, const std::vector<std::string>& open) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (auto others = OtherWindows(pid, window); !others.empty()) return others.front();
        Keys(window, open);
        std::string found;
        Eventually(
            [&] {
                auto others = OtherWindows(pid, window);
                if (!others.empty()) found = others.front();
                return !found.empty();
            },
            3s);
        if (!found.empty()) return found;
    }
    return {};
}

void Desktop::MenuKeys(pid_t pid, const std::string& window, std::vector<std::string> open,
                       std::vector<std::string> choose) {
    ASSERT_TRUE(Eventually([&] { return OtherWindows(pid, window).empty(); })) << "a popup is still open";
    ASSERT_FALSE(OpenPopupByKeys(pid, window, open).empty()) << "no popup menu opened";
    choose.insert(choose.begin(), {"xdotool", "key", "--delay", "100"});
    ASSERT_EQ(RunTool(choose, XEnv()).status, 0);
}

void Desktop::Click(const std::string& window, int x, int y, int repeat) {
    ASSERT_EQ(
        RunTool({"xdotool", "mousemove", "--window", window, "--sync", std::to_string(x), std::to_string(y)}, XEnv())
            .status,
        0);
    ASSERT_EQ(RunTool({"xdotool", "click", "--repeat", std::to_string(repeat), "--delay", "60", "1"}, XEnv()).status,
              0);
}

Desktop::Geometry Desktop::GeometryOf(const std::string& window) {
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

Desktop::Geometry Desktop::ScreenGeometry(const std::string& window) {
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

std::vector<std::string> Desktop::Stacking() {
    std::vector<std::string> ids;
    for (const auto& line : Lines(RunTool({"xwininfo", "-root", "-children"}, XEnv()).text)) {
        const auto at = line.find_first_not_of(' ');
        if (at != std::string::npos && at > 0 && line.compare(at, 2, "0x") == 0)
            ids.push_back(std::to_string(std::stoul(line.substr(at), nullptr, 16)));
    }
    return ids;
}

std::vector<std::string> Desktop::OtherWindows(pid_t pid, const std::string& except) {
    std::vector<std::string> found;
    for (const auto& id :
         Lines(RunTool({"xdotool", "search", "--all", "--onlyvisible", "--pid", std::to_string(pid), "--class", ""},
                       XEnv())
                   .text))
        if (id != except) found.push_back(id);
    return found;
}

std::string Desktop::WaitOtherWindow(pid_t pid, const std::string& except) {
    std::string found;
    Eventually([&] {
        auto others = OtherWindows(pid, except);
        if (!others.empty()) found = others.front();
        return !found.empty();
    });
    return found;
}

std::optional<Picture> Desktop::XPicture(const std::string& window) {
    Output dump = RunTool({"xwd", "-silent", "-id", window}, XEnv());
    if (dump.status != 0) return std::nullopt;
    return ParseXwd(dump.text);
}

std::vector<std::string> Desktop::ViewerLog() { return Lines(ReadFile(dir_ / "viewer.log")); }

bool Desktop::ViewerLogHas(size_t lines) {
    return Eventually([&] { return ViewerLog().size() >= lines; }, 5s);
}

int Desktop::LineCentre(int n) {
    if (lineHeight_ <= 0) MeasureLines();
    return lineTop_ + lineHeight_ * n + lineHeight_ / 2;
}

void Desktop::MeasureLines() {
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

std::string Desktop::DesktopEntry(const Edition& edition) {
    std::string text = ReadFile(fs::path(TXR_SOURCE_DIR) / "install" / "edition.desktop.in");
    for (size_t at; (at = text.find("@EDITION@")) != std::string::npos;) text.replace(at, 9, edition.folder);
    return text;
}

std::string Desktop::Settings(const Edition& edition) { return ReadFile(dir_ / edition.folder / "txr.ini"); }

void Desktop::WriteSettings(const Edition& edition, const std::string& text) {
    std::ofstream(dir_ / edition.folder / "txr.ini") << text;
}

std::string Desktop::Difference(const std::string& window, int scale) {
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

bool Desktop::Settled(const std::string& window, std::chrono::milliseconds quiet) {
    const std::optional<Picture> first = ReadPng(dir_ / "present.png");
    std::this_thread::sleep_for(quiet);
    const std::optional<Picture> second = ReadPng(dir_ / "present.png");
    return first && second && first->width == second->width && first->pixels == second->pixels &&
           Difference(window, 1).empty();
}

std::string Desktop::WaitIdleWindow(const Edition& edition, int scale) {
    std::string window = WaitWindow(edition.title);
    EXPECT_FALSE(window.empty()) << "no window titled " << edition.title << "\n" << WindowTree();
    std::string difference;
    EXPECT_TRUE(Eventually([&] { return (difference = Difference(window, scale)).empty(); }))
        << "the X server's picture and the program's differ: " << difference;
    return window;
}

std::string Desktop::StartAndWait(const Edition& edition, pid_t* pid) {
    pid_t p = Start(edition);
    if (pid) *pid = p;
    WaitWindow(edition.title);
    MeasureLines();
    return WaitIdleWindow(edition);
}

}  // namespace txrdesktop
