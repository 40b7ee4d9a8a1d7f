// The VNC server txr-station starts for the local display (x11vnc), as a
// child it ends when the station ends.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <string>

namespace station {

class Signals;

struct VncSettings {
    std::string program;  // x11vnc, looked up in PATH
    std::string display;
    std::string passwordFile;  // its -rfbauth file
    std::string listenHost;    // empty: every interface
    int port = 0;
};

// Why the password file must not be used (absent, not a regular file, not
// the user's own, readable or writable by others), or empty.
std::string PasswordFileProblem(const std::string& path);

// Whether something on `host` (empty: this host's loopback) takes TCP
// connections on `port`.
bool PortAnswers(const std::string& host, int port);

class VncServer {
public:
    // Starts the server, its signals as at a fresh start; null and, in
    // `error`, why when it cannot be.
    static std::unique_ptr<VncServer> Start(const VncSettings& settings, std::string& error);
    // Stops the server: SIGTERM, and SIGKILL when it has not ended in 5 s.
    ~VncServer();
    VncServer(const VncServer&) = delete;
    VncServer& operator=(const VncServer&) = delete;

    // Waits until the server takes connections. False and, in `error`, why
    // when it ended, did not within `limit`, or `signals` asked to stop.
    bool WaitUntilListening(std::chrono::seconds limit, const Signals& signals, std::string& error);
    // Whether it has ended (reaping it); `how` says how.
    bool Ended(std::string& how);
    pid_t pid() const { return pid_; }

private:
    VncServer(pid_t pid, VncSettings settings) : pid_(pid), settings_(std::move(settings)) {}
    pid_t pid_;
    VncSettings settings_;
};

}  // namespace station
