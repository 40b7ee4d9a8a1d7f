// SIGTERM, SIGHUP, SIGINT and SIGQUIT end the host session: while an object
// of this type lives, the first one reaches the task as Windows' end of
// session once the task has first waited for a message (the task then ends
// with 128 + the signal's number); later ones are ignored, so that nothing
// cuts the shutdown short.
#pragma once

#include <thread>

namespace w16 {

class SessionSignals {
public:
    SessionSignals();
    ~SessionSignals();
    SessionSignals(const SessionSignals&) = delete;
    SessionSignals& operator=(const SessionSignals&) = delete;

private:
    void Watch();
    int pipe_[2] = {-1, -1};
    std::thread watcher_;
};

}  // namespace w16
