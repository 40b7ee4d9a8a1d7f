// txr-station (or any program) started by a test with its arguments, its
// standard error kept in a file, and killed if the test leaves it running.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace stationtest {

inline const std::string kStation = std::string(TXR_BUILD_DIR) + "/station/txr-station";

class Process {
public:
    // `env` changes this process's environment (an empty value removes one).
    Process(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
            const std::string& stderrFile);
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    pid_t pid() const { return pid_; }
    // The exit status, -1 for a kill by a signal, -2 when still running after `limit`.
    int Wait(std::chrono::milliseconds limit = std::chrono::seconds(20));
    bool Running();
    std::string Stderr() const;

private:
    pid_t pid_ = -1;
    bool reaped_ = false;
    std::string stderrFile_;
};

// Whether `condition` holds within `limit`, looked at every 20 ms.
bool Eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(15));

// A loopback TCP port nothing listens on just now.
int FreePort();

// The text of `path` ("" when it cannot be read).
std::string ReadFile(const std::string& path);

// The processes whose parent is `pid`, from /proc.
std::vector<pid_t> ChildrenOf(pid_t pid);

}  // namespace stationtest
