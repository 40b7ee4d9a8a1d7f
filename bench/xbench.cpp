// Measurements of whole programs on an X display (DISPLAY), for bench/run:
//   txr_xbench first-map RUNS PROGRAM...   time from spawn to the first map of
//       a top-level window, the programs interleaved run by run; one
//       "first_map_ms_median_K" and "first_map_ms_min_K" per program K, and
//       for each but the last "first_map_ratio_K": the median over the runs
//       of K's time over the last program's in the same run
//   txr_xbench update RUNS PROGRAM          one UpdateNow! (Alt, Right, Right,
//       Return on the menu bar) from the Return to the last repaint of the
//       window, by the X server's damage reports; "update_ms_median", and
//       "update_damage_median": how many rectangles the X server reported
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

class Connection {
public:
    Connection() : display_(XOpenDisplay(nullptr)) {}
    ~Connection() {
        if (display_) XCloseDisplay(display_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ::Display* get() const { return display_; }

private:
    ::Display* display_;
};

pid_t Spawn(const std::string& program) {
    pid_t pid = 0;
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int failed = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        std::fprintf(stderr, "txr_xbench: cannot start %s\n", program.c_str());
        std::exit(1);
    }
    return pid;
}

void Stop(pid_t pid) {
    kill(pid, SIGTERM);
    for (int i = 0; i < 300; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// Waits up to `patience` for the next event of the connection.
bool NextEvent(::Display* x, XEvent* event, Clock::time_point until) {
    while (!XPending(x)) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        if (left <= 0) return false;
        pollfd p{ConnectionNumber(x), POLLIN, 0};
        poll(&p, 1, static_cast<int>(std::min<long long>(left, 100)));
    }
    XNextEvent(x, event);
    return true;
}

// Spawns `program` and waits for the first top-level window it maps.
std::optional<std::pair<double, Window>> FirstMap(::Display* x, const std::string& program, pid_t* pid) {
    XSelectInput(x, DefaultRootWindow(x), SubstructureNotifyMask);
    XSync(x, True);  // drop what came before
    const auto start = Clock::now();
    *pid = Spawn(program);
    XEvent event;
    while (NextEvent(x, &event, start + std::chrono::seconds(10))) {
        if (event.type == MapNotify && !event.xmap.override_redirect)
            return std::make_pair(Ms(Clock::now() - start), event.xmap.window);
    }
    return std::nullopt;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

int FirstMaps(int runs, const std::vector<std::string>& programs) {
    Connection x;
    if (!x.get()) return std::fprintf(stderr, "txr_xbench: no X display\n"), 1;
    const size_t n = programs.size();
    std::vector<std::vector<double>> ms(n, std::vector<double>(static_cast<size_t>(runs)));
    for (int run = 0; run < runs; ++run) {
        // Each run starts with the next program, so none always comes first.
        for (size_t i = 0; i < n; ++i) {
            const size_t k = (static_cast<size_t>(run) + i) % n;
            pid_t pid = 0;
            const auto mapped = FirstMap(x.get(), programs[k], &pid);
            Stop(pid);
            if (!mapped) return std::fprintf(stderr, "txr_xbench: %s mapped no window\n", programs[k].c_str()), 1;
            ms[k][static_cast<size_t>(run)] = mapped->first;
        }
    }
    for (size_t k = 0; k < n; ++k)
        std::printf("first_map_ms_median_%zu %.2f\nfirst_map_ms_min_%zu %.2f\n", k, Median(ms[k]), k,
                    *std::min_element(ms[k].begin(), ms[k].end()));
    // The programs of one run start within a fraction of a second of each
    // other, so a ratio within a run is spared the machine's slower swings.
    for (size_t k = 0; k + 1 < n; ++k) {
        std::vector<double> ratios;
        for (size_t run = 0; run < ms[k].size(); ++run) ratios.push_back(ms[k][run] / ms[n - 1][run]);
        std::printf("first_map_ratio_%zu %.3f\n", k, Median(ratios));
    }
    return 0;
}

void Key(::Display* x, KeySym sym) {
    const KeyCode code = XKeysymToKeycode(x, sym);
    XTestFakeKeyEvent(x, code, True, CurrentTime);
    XTestFakeKeyEvent(x, code, False, CurrentTime);
    XFlush(x);
}

// Time of the last damage report before the window stays quiet for `quiet`.
double LastDamage(::Display* x, int damageEvent, Clock::time_point from, std::chrono::milliseconds quiet,
                  int* reports = nullptr) {
    auto last = from;
    XEvent event;
    while (NextEvent(x, &event, last + quiet)) {
        if (event.type != damageEvent + XDamageNotify) continue;
        last = Clock::now();
        if (reports) ++*reports;
    }
    return Ms(last - from);
}

int Update(int runs, const std::string& program) {
    Connection x;
    if (!x.get()) return std::fprintf(stderr, "txr_xbench: no X display\n"), 1;
    int damageEvent = 0, damageError = 0, major = 0, minor = 0, base = 0;
    if (!XDamageQueryExtension(x.get(), &damageEvent, &damageError) ||
        !XTestQueryExtension(x.get(), &base, &base, &major, &minor))
        return std::fprintf(stderr, "txr_xbench: the X server lacks DAMAGE or XTEST\n"), 1;
    pid_t pid = 0;
    const auto mapped = FirstMap(x.get(), program, &pid);
    if (!mapped) return std::fprintf(stderr, "txr_xbench: no window\n"), 1;
    const Window window = mapped->second;
    XSetInputFocus(x.get(), window, RevertToParent, CurrentTime);
    const Damage damage = XDamageCreate(x.get(), window, XDamageReportRawRectangles);
    LastDamage(x.get(), damageEvent, Clock::now(), std::chrono::milliseconds(1000));  // start-up settles
    std::vector<double> ms, damages;
    for (int run = 0; run < runs; ++run) {
        Key(x.get(), XK_Alt_L);
        Key(x.get(), XK_Right);
        Key(x.get(), XK_Right);
        LastDamage(x.get(), damageEvent, Clock::now(), std::chrono::milliseconds(300));
        const auto start = Clock::now();
        Key(x.get(), XK_Return);
        int reports = 0;
        ms.push_back(LastDamage(x.get(), damageEvent, start, std::chrono::milliseconds(300), &reports));
        damages.push_back(reports);
    }
    XDamageDestroy(x.get(), damage);
    XSync(x.get(), False);
    Stop(pid);
    std::printf("update_ms_median %.2f\nupdate_ms_min %.2f\nupdate_damage_median %.0f\n", Median(ms),
                *std::min_element(ms.begin(), ms.end()), Median(damages));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // A window that goes away under a request is the program's business; the
    // times are taken from what came before it.
    XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "first-map" && argc >= 4)
        return FirstMaps(std::max(1, std::atoi(argv[2])), std::vector<std::string>(argv + 3, argv + argc));
    if (mode == "update" && argc == 4) return Update(std::max(1, std::atoi(argv[2])), argv[3]);
    std::fprintf(stderr, "usage: txr_xbench first-map RUNS PROGRAM... | update RUNS PROGRAM\n");
    return 2;
}
