// Watching the client through its session: a line of its output that
// names a failure, or its exit, ends the watch.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "client_process.h"

namespace viewer {

struct SessionEnd {
    enum class How { Closed, Failed } how = How::Closed;
    std::string line;  // the client's words for the failure, or its last line
};

// Runs until the client ends or reports one of `failures`; then the client
// has ended. `idle` runs between reads (at least ten times a second).
SessionEnd WatchSession(ClientProcess& client, const std::vector<std::string>& failures,
                        const std::function<void()>& idle);

}  // namespace viewer
