#include "processes.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "process.h"

namespace fs = std::filesystem;

namespace txrdesktop {

pid_t Spawn(std::vector<std::string> argv, const std::map<std::string, std::string>& env, int outFd, int passFd,
            bool errorsToo) {
    txrtest::Redirects redirects;
    if (outFd >= 0) redirects.out = outFd;
    if (outFd >= 0 && errorsToo) redirects.err = outFd;
    redirects.fd3 = passFd;
    return txrtest::Spawn(argv, txrtest::EnvironmentWith(env), redirects);
}

std::optional<int> WaitExit(pid_t pid, std::chrono::milliseconds patience) {
    const auto end = Clock::now() + patience;
    for (;;) {
        int status = 0;
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (r < 0 || Clock::now() > end) return std::nullopt;
        std::this_thread::sleep_for(10ms);
    }
}

bool OurChild(pid_t pid) {
    siginfo_t info{};
    return pid > 0 && waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0;
}

void Stop(pid_t pid) {
    if (!OurChild(pid)) return;
    kill(pid, SIGTERM);
    if (!WaitExit(pid, 3s) && OurChild(pid)) {
        kill(pid, SIGKILL);
        WaitExit(pid, 3s);
    }
}

Output RunTool(std::vector<std::string> argv, const std::map<std::string, std::string>& env,
               std::chrono::milliseconds patience, bool errorsToo) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    pid_t pid = Spawn(std::move(argv), env, fds[1], -1, errorsToo);
    close(fds[1]);
    Output out;
    if (pid < 0) {
        close(fds[0]);
        return out;
    }
    const auto end = Clock::now() + patience;
    char buffer[4096];
    for (;;) {
        pollfd p{fds[0], POLLIN, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0) break;
        ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        out.text.append(buffer, static_cast<size_t>(n));
    }
    close(fds[0]);
    auto status = WaitExit(pid, 1s);
    if (!status && OurChild(pid)) {
        kill(pid, SIGKILL);
        status = WaitExit(pid, 3s);
    }
    out.status = status.value_or(-1);
    return out;
}

bool OnPath(const std::string& tool) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':'))
        if (!dir.empty() && access((fs::path(dir) / tool).c_str(), X_OK) == 0) return true;
    return false;
}

bool Eventually(const std::function<bool()>& condition, std::chrono::milliseconds patience) {
    const auto end = Clock::now() + patience;
    while (Clock::now() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(50ms);
    }
    return condition();
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream s(text);
    std::string line;
    while (std::getline(s, line))
        if (!line.empty()) out.push_back(line);
    return out;
}

}  // namespace txrdesktop
