// Watching the client through its session: a line of its output that
// names a failure, or its exit, ends the watch.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "client_process.h"

namespace viewer {

struct SessionEnd {
    enum class How { Closed, Failed, NoAnswer, Interrupted } how = How::Closed;
    std::string line;  // the client's words for the failure, or its last line
};

struct WatchRules {
    std::vector<std::string> failures;   // texts of a failure line
    std::string connected;               // text of the line that says it is up
    std::chrono::milliseconds deadline;  // for that line, when there is one
};

// Runs until the client ends, reports a failure, has not said it is
// connected by the deadline, or `interruptFd` is readable; then the client
// has ended.
SessionEnd WatchSession(ClientProcess& client, const WatchRules& rules, int interruptFd);

}  // namespace viewer
