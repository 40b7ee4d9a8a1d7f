// Processes for the desktop tests: the X server, the window manager, the
// program and the X tools, started through the tests' one process helper.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace txrdesktop {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

inline constexpr auto kPatience = 10s;

// Starts a program found on PATH with this process's environment, `env`
// set over it; `outFd` becomes its stdout when given, and `passFd` is handed
// on as descriptor 3; `errorsToo` sends stderr to `outFd` too.
pid_t Spawn(std::vector<std::string> argv, const std::map<std::string, std::string>& env, int outFd = -1,
            int passFd = -1, bool errorsToo = false);

// The exit status, or nullopt when the process did not end in time.
std::optional<int> WaitExit(pid_t pid, std::chrono::milliseconds patience);

// Whether `pid` is still a child of ours, running or not yet waited for: only
// then is the number not another process's (numbers are reused quickly here,
// among thousands of short-lived tools).
bool OurChild(pid_t pid);

// SIGTERM, then SIGKILL when it does not end.
void Stop(pid_t pid);

struct Output {
    int status = -1;
    std::string text;
};

// Runs a tool to its end (killed after `patience`) and keeps what it printed.
Output RunTool(std::vector<std::string> argv, const std::map<std::string, std::string>& env,
               std::chrono::milliseconds patience = kPatience, bool errorsToo = false);

bool OnPath(const std::string& tool);

bool Eventually(const std::function<bool()>& condition, std::chrono::milliseconds patience = kPatience);

std::string ReadFile(const std::filesystem::path& path);

// The lines of `text` that are not empty.
std::vector<std::string> Lines(const std::string& text);

}  // namespace txrdesktop
