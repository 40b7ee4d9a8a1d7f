// Starting x11vnc with posix_spawn (its argv, never a shell) and ending it.
#include "vnc_server.h"

#include <netdb.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

#include "signals.h"

extern char** environ;

namespace station {
namespace {

std::string Status(int status) {
    if (WIFEXITED(status)) return "exited with status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return std::string("was killed by ") + strsignal(WTERMSIG(status));
    return "ended";
}

}  // namespace

std::string PasswordFileProblem(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return path + ": " + std::strerror(errno);
    if (!S_ISREG(st.st_mode)) return path + ": not a regular file";
    if (st.st_uid != geteuid()) return path + ": not the user's own file";
    if (st.st_mode & (S_IRWXG | S_IRWXO))
        return path + ": others can read or change it; allow only its owner (chmod 600 " + path + ")";
    return {};
}

bool PortAnswers(const std::string& host, int port) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    const std::string name = host.empty() ? "127.0.0.1" : host.front() == '[' ? host.substr(1, host.size() - 2) : host;
    if (getaddrinfo(name.c_str(), service.c_str(), &hints, &found) != 0) return false;
    bool answers = false;
    for (addrinfo* at = found; at && !answers; at = at->ai_next) {
        const int fd = socket(at->ai_family, at->ai_socktype | SOCK_CLOEXEC, at->ai_protocol);
        if (fd < 0) continue;
        answers = connect(fd, at->ai_addr, at->ai_addrlen) == 0;
        close(fd);
    }
    freeaddrinfo(found);
    return answers;
}

std::unique_ptr<VncServer> VncServer::Start(const VncSettings& settings, std::string& error) {
    std::vector<std::string> args = {settings.program,
                                     "-display",
                                     settings.display,
                                     "-rfbauth",
                                     settings.passwordFile,
                                     "-rfbport",
                                     std::to_string(settings.port),
                                     "-forever",
                                     "-shared"};
    if (!settings.listenHost.empty()) args.insert(args.end(), {"-listen", settings.listenHost});
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGCHLD, SIGPIPE}) sigaddset(&defaults, signal);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // A group of its own: a Ctrl-C at the terminal reaches the station, which
    // withdraws first and then ends the server.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    pid_t pid = -1;
    const int failed = posix_spawnp(&pid, settings.program.c_str(), nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (failed != 0) {
        error = "cannot start the VNC server " + settings.program + ": " + std::strerror(failed);
        return nullptr;
    }
    return std::unique_ptr<VncServer>(new VncServer(pid, settings));
}

VncServer::~VncServer() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    for (int waited = 0; waited < 100; ++waited) {
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
}

bool VncServer::Ended(std::string& how) {
    if (pid_ <= 0) return true;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
    pid_ = -1;
    how = settings_.program + " " + Status(status);
    return true;
}

bool VncServer::WaitUntilListening(std::chrono::seconds limit, const Signals& signals, std::string& error) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!PortAnswers(settings_.listenHost, settings_.port)) {
        std::string how;
        if (Ended(how)) {
            error = "the VNC server " + how + " before it took connections on port " + std::to_string(settings_.port);
            return false;
        }
        if (signals.StopPending()) {
            error = "stopped while the VNC server was starting";
            return false;
        }
        if (std::chrono::steady_clock::now() > until) {
            error = "the VNC server takes no connections on port " + std::to_string(settings_.port) + " after " +
                    std::to_string(limit.count()) + " s";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

}  // namespace station
