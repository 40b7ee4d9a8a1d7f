// The spawn attributes of the viewer's children (the VNC client, the box
// program): nothing blocked and every signal the viewer handles itself back
// at its default, whatever the viewer has set up for its own ending.
#pragma once

#include <signal.h>
#include <spawn.h>

namespace viewer {

class ChildSpawnAttributes {
public:
    ChildSpawnAttributes() {
        posix_spawnattr_init(&attr_);
        sigset_t none, defaults;
        sigemptyset(&none);
        sigemptyset(&defaults);
        for (int sig : {SIGPIPE, SIGCHLD, SIGINT, SIGQUIT, SIGXFSZ, SIGTERM, SIGHUP}) sigaddset(&defaults, sig);
        posix_spawnattr_setsigmask(&attr_, &none);
        posix_spawnattr_setsigdefault(&attr_, &defaults);
        posix_spawnattr_setflags(&attr_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~ChildSpawnAttributes() { posix_spawnattr_destroy(&attr_); }
    ChildSpawnAttributes(const ChildSpawnAttributes&) = delete;
    ChildSpawnAttributes& operator=(const ChildSpawnAttributes&) = delete;

    const posix_spawnattr_t* get() const { return &attr_; }

private:
    posix_spawnattr_t attr_;
};

}  // namespace viewer
