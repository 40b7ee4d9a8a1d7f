// Time from Enter to a station's first frame on the desk's screen, for
// bench/run, on an X display (DISPLAY) without a window manager:
//   txr_viewbench RUNS COLOUR PROGRAM VNCVIEWER ADDRESS [REMMINA]
// PROGRAM is an edition already configured (NWNET_BINDERY) so that its
// first line is the station at ADDRESS (HOST::PORT), whose screen is one
// colour (0xRRGGBB). After one run that is not counted, each run, in turn:
// Return in the program's window, focused beforehand and untimed as a
// person's would be (viewer.exe, then the VNC viewer); VNCVIEWER started
// directly on ADDRESS (the floor); and, when given, Remmina opening
// vnc://ADDRESS. Each ends when a new top-level window shows COLOUR in its
// middle; the window is then closed as a person closes it. Prints
// "<way>_ms_median", "_min" and for the program and Remmina "<way>_ratio":
// the median of the runs' own ratios to the floor, with "_ratio_q1" and
// "_ratio_q3", its quartiles.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

pid_t Spawn(std::vector<std::string> words) {
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

void EndProcess(pid_t pid) {
    if (pid <= 0) return;
    for (int i = 0; i < 300; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        std::this_thread::sleep_for(10ms);
    }
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

class Desk {
public:
    Desk() : x_(XOpenDisplay(nullptr)) {}
    ~Desk() {
        if (x_) XCloseDisplay(x_);
    }
    bool ok() const { return x_ != nullptr; }

    std::set<Window> TopLevels() {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        std::set<Window> out;
        if (XQueryTree(x_, DefaultRootWindow(x_), &root, &parent, &children, &count)) {
            for (unsigned i = 0; i < count; ++i) {
                XWindowAttributes a;
                if (XGetWindowAttributes(x_, children[i], &a) && a.map_state == IsViewable) out.insert(children[i]);
            }
            XFree(children);
        }
        return out;
    }

    Window Named(const std::string& name, std::chrono::milliseconds patience) {
        const auto end = Clock::now() + patience;
        while (Clock::now() < end) {
            for (Window w : TopLevels()) {
                char* text = nullptr;
                if (XFetchName(x_, w, &text) && text) {
                    const bool match = name == text;
                    XFree(text);
                    if (match) return w;
                }
            }
            std::this_thread::sleep_for(20ms);
        }
        return 0;
    }

    // The window, not among `before`, whose middle shows `colour`.
    Window WaitColour(const std::set<Window>& before, unsigned long colour, std::chrono::milliseconds patience) {
        const auto end = Clock::now() + patience;
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });  // windows come and go
        while (Clock::now() < end) {
            for (Window w : TopLevels()) {
                if (before.count(w)) continue;
                XWindowAttributes a;
                if (!XGetWindowAttributes(x_, w, &a) || a.width < 20 || a.height < 20) continue;
                XImage* image = XGetImage(x_, w, a.width / 2, a.height / 2, 1, 1, AllPlanes, ZPixmap);
                if (!image) continue;
                const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
                XDestroyImage(image);
                if (pixel == colour) return w;
            }
            std::this_thread::sleep_for(1ms);
        }
        return 0;
    }

    // The window raised and given the keyboard, and what it does on that
    // done, as a person's window is before they press a key.
    void Focus(Window w) {
        XRaiseWindow(x_, w);
        XSetInputFocus(x_, w, RevertToParent, CurrentTime);
        XSync(x_, False);
        std::this_thread::sleep_for(150ms);
    }

    void PressReturn() {
        const KeyCode code = XKeysymToKeycode(x_, XK_Return);
        XTestFakeKeyEvent(x_, code, True, CurrentTime);
        XTestFakeKeyEvent(x_, code, False, CurrentTime);
        XFlush(x_);
    }

    void RequestClose(Window w) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = XInternAtom(x_, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(XInternAtom(x_, "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(x_, w, False, NoEventMask, &e);
        XFlush(x_);
    }

    bool Gone(Window w, std::chrono::milliseconds patience) {
        const auto end = Clock::now() + patience;
        while (Clock::now() < end) {
            if (!TopLevels().count(w)) return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }

private:
    Display* x_;
};

// The value a fraction `at` of the way through the sorted values.
double Quantile(std::vector<double> v, double at) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const double place = at * static_cast<double>(v.size() - 1);
    const std::size_t below = static_cast<std::size_t>(place);
    const double above = below + 1 < v.size() ? v[below + 1] : v[below];
    return v[below] + (place - static_cast<double>(below)) * (above - v[below]);
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 6) {
        std::fprintf(stderr, "usage: txr_viewbench RUNS COLOUR PROGRAM VNCVIEWER ADDRESS [REMMINA]\n");
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    const unsigned long colour = std::strtoul(argv[2], nullptr, 16);
    const std::string program = argv[3], vncviewer = argv[4], address = argv[5];
    const std::string remmina = argc > 6 ? argv[6] : "";
    Desk screen;
    if (!screen.ok()) return 1;

    const pid_t desk = Spawn({program});
    const Window main = screen.Named("Corvale Remote Support", 20s);
    if (!main) {
        std::fprintf(stderr, "txr_viewbench: the program's window did not appear\n");
        return 1;
    }
    std::this_thread::sleep_for(500ms);

    std::vector<double> ours, floor, theirs, ourRatio, theirRatio;
    // Run -1 is not counted: the first start of each way reads what later
    // ones find in memory, and the program's way went first.
    for (int run = -1; run < runs; ++run) {
        auto once = [&](auto start, auto end, Window focus = 0) -> double {
            if (focus) screen.Focus(focus);
            const auto before = screen.TopLevels();
            const auto t0 = Clock::now();
            const pid_t pid = start();
            const Window w = screen.WaitColour(before, colour, 20s);
            const double ms = Ms(Clock::now() - t0);
            if (!w) {
                if (pid > 0) kill(pid, SIGTERM);
                EndProcess(pid);
                return -1;
            }
            end(w, pid);
            return ms;
        };
        auto closeWindow = [&](Window w, pid_t pid) {
            screen.RequestClose(w);
            screen.Gone(w, 5s);
            EndProcess(pid);
        };
        const double a = once(
            [&] {
                screen.PressReturn();
                return pid_t(-1);
            },
            closeWindow, main);
        const double b = once([&] { return Spawn({vncviewer, address}); }, closeWindow);
        if (a < 0 || b < 0) {
            std::fprintf(stderr, "txr_viewbench: run %d showed no frame (program %.1f, floor %.1f)\n", run, a, b);
            kill(desk, SIGTERM);
            EndProcess(desk);
            return 1;
        }
        if (run >= 0) {
            ours.push_back(a);
            floor.push_back(b);
            ourRatio.push_back(a / b);
        }
        if (!remmina.empty()) {
            const std::string url =
                "vnc://" + address.substr(0, address.find("::")) + ":" + address.substr(address.find("::") + 2);
            const double c = once(
                [&] {
                    return Spawn({remmina, "-c", url});
                },
                [&](Window, pid_t pid) {
                    kill(pid, SIGTERM);
                    EndProcess(pid);
                });
            if (c > 0 && run >= 0) {
                theirs.push_back(c);
                theirRatio.push_back(c / b);
            }
        }
        std::this_thread::sleep_for(200ms);
    }
    kill(desk, SIGTERM);
    EndProcess(desk);

    auto print = [](const char* way, const std::vector<double>& v) {
        std::printf("%s_ms_median %.2f\n%s_ms_min %.2f\n", way, Median(v), way, *std::min_element(v.begin(), v.end()));
    };
    print("program", ours);
    print("floor", floor);
    auto ratios = [](const char* way, const std::vector<double>& v) {
        std::printf("%s_ratio %.3f\n%s_ratio_q1 %.3f\n%s_ratio_q3 %.3f\n", way, Median(v), way, Quantile(v, 0.25), way,
                    Quantile(v, 0.75));
    };
    ratios("program", ourRatio);
    if (!theirs.empty()) {
        print("remmina", theirs);
        ratios("remmina", theirRatio);
    }
    return 0;
}
