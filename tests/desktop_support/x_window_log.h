// The X server's own account of the windows, for the desktop tests.
#pragma once

#include <X11/Xlib.h>

#include <string>
#include <vector>

namespace txrdesktop {

// Top-level windows made and unmade, as the X server tells every client that
// asks: a window replaced behind the back of those who found it shows here.
class XWindowLog {
public:
    explicit XWindowLog(const std::string& display) : x_(XOpenDisplay(display.c_str())) {
        if (!x_) return;
        XSelectInput(x_, DefaultRootWindow(x_), SubstructureNotifyMask);
        XSync(x_, False);  // watching before anything the test starts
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

    std::vector<std::string> created, destroyed;  // window ids as xdotool writes them

private:
    ::Display* x_;
};

}  // namespace txrdesktop
