// A live station's screen for tests: a real Xtigervnc on a free loopback
// port with a VNC password, its root painted one colour. Include after
// desktop_fixture.h (it uses Spawn, RunTool and Stop).
#pragma once

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "process.h"

// A loopback port nobody listens on at the time of asking.
inline int FreeLoopbackPort() {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    int port = -1;
    if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size) == 0)
        port = ntohs(a.sin_port);
    if (fd >= 0) close(fd);
    return port;
}

// `vncpasswd -f` of `password` into `file`, mode 0600.
inline bool MakePasswordFile(const fs::path& file, const std::string& password) {
    int in[2];
    if (pipe2(in, O_CLOEXEC) != 0) return false;
    fs::remove(file);  // a file there keeps its mode
    const int out = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    txrtest::Redirects redirects;
    redirects.out = out;
    redirects.in = in[0];
    const pid_t pid = txrtest::Spawn({"vncpasswd", "-f"}, txrtest::Environment(), redirects);
    close(in[0]);
    close(out);
    const std::string line = password + "\n";
    const bool written = write(in[1], line.data(), line.size()) == static_cast<ssize_t>(line.size());
    close(in[1]);
    if (pid < 0) return false;
    return WaitExit(pid, 10s) == 0 && written && fs::file_size(file) == 8;
}

class VncStation {
public:
    VncStation() = default;
    VncStation(const VncStation&) = delete;
    VncStation& operator=(const VncStation&) = delete;
    ~VncStation() { End(); }

    // Xtigervnc named `desktop` in `dir`, its root `colour` ("#RRGGBB").
    bool Start(const fs::path& dir, const std::string& desktop, const std::string& colour, const fs::path& passwords) {
        port_ = FreeLoopbackPort();
        int fds[2];
        if (port_ < 0 || pipe2(fds, O_CLOEXEC) != 0) return false;
        const int log = open((dir / (desktop + ".log")).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        server_ = Spawn({"Xtigervnc", "-displayfd", "3", "-rfbport", std::to_string(port_), "-localhost", "-rfbauth",
                         passwords.string(), "-SecurityTypes", "VncAuth", "-desktop", desktop, "-geometry", "400x300",
                         "-nolisten", "tcp"},
                        {}, log, fds[1], true);
        close(log);
        close(fds[1]);
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char c = 0;
        while (server_ > 0 && poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (number.empty()) return false;
        display_ = ":" + number;
        return RunTool({"xsetroot", "-solid", colour}, {{"DISPLAY", display_}}).status == 0;
    }

    void End() {
        Stop(server_);
        server_ = -1;
    }

    int port() const { return port_; }
    std::string rfb() const { return "rfb=127.0.0.1:" + std::to_string(port_); }

private:
    pid_t server_ = -1;
    int port_ = -1;
    std::string display_;
};
