// The signals that end txr-station (SIGTERM, SIGINT, SIGHUP) and SIGCHLD,
// blocked while it runs and read from a descriptor, so that an announcement
// is never cut off halfway and every way of ending withdraws it.
#pragma once

#include <signal.h>

#include <chrono>

namespace station {

class Signals {
public:
    Signals();   // blocks them; valid() says whether their descriptor was made
    ~Signals();  // the mask as it was
    Signals(const Signals&) = delete;
    Signals& operator=(const Signals&) = delete;

    bool valid() const { return fd_ >= 0; }
    // The next signal within `timeout`, or 0 when none came.
    int Wait(std::chrono::milliseconds timeout) const;
    // Whether a stopping signal waits to be read.
    bool StopPending() const;
    static bool Stops(int signal) { return signal == SIGTERM || signal == SIGINT || signal == SIGHUP; }

private:
    sigset_t previous_{};
    int fd_ = -1;
};

}  // namespace station
