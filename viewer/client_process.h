// The VNC client as a child process: started from argv with posix_spawn
// (never a shell), its output read through a pipe, and ended with this
// object whatever way the viewer leaves.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "unique_fd.h"

namespace viewer {

class ClientProcess {
public:
    ClientProcess() = default;
    ~ClientProcess();
    ClientProcess(const ClientProcess&) = delete;
    ClientProcess& operator=(const ClientProcess&) = delete;

    // Starts argv[0] (looked up on PATH unless it has a slash) with stdin
    // from /dev/null and stdout and stderr into a pipe. 0, or the errno.
    int Start(const std::vector<std::string>& argv);

    // The pipe's read end: the client's output.
    int output() const { return output_.get(); }
    pid_t pid() const { return pid_; }

    // The wait status once the client has ended, without waiting.
    std::optional<int> Ended();

    // SIGTERM, and SIGKILL when it has not ended within two seconds.
    void Terminate();

private:
    pid_t pid_ = -1;
    UniqueFd output_;
};

}  // namespace viewer
