// The single-instance protocol's transport: one request line and one reply
// line over a Unix socket of the session folder, each exchange before one
// deadline, and only with a peer of the same user.
#include "user/instance_socket.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace w16::user::instance_socket {
namespace {

constexpr size_t kMaxLine = 16384;  // a program path of PATH_MAX, every byte escaped

bool WaitFor(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        const int n = poll(&p, 1, MsLeft(deadline));
        if (n > 0) return true;
        if (n == 0 || errno != EINTR) return false;
    }
}

}  // namespace

// Fields are separated by tabs and a request or reply ends at a newline, so
// both are escaped inside a field: any path or title goes through.
std::string Escape(const std::string& field) {
    std::string out;
    for (char c : field) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> out(1);
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '\t') {
            out.emplace_back();
        } else if (c == '\\' && i + 1 < line.size()) {
            const char n = line[++i];
            out.back() += n == 't' ? '\t' : n == 'n' ? '\n' : n;
        } else {
            out.back() += c;
        }
    }
    return out;
}

int MsLeft(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

bool PeerIsUs(int fd) {
    struct ucred cred {};
    socklen_t len = sizeof cred;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == getuid();
}

// One line, whole, before the deadline: a peer that drips gains nothing.
bool ReadLine(int fd, std::string* line, Clock::time_point deadline) {
    line->clear();
    char buffer[512];
    for (;;) {
        if (!WaitFor(fd, POLLIN, deadline)) return false;
        const ssize_t n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (n <= 0) return false;
        line->append(buffer, static_cast<size_t>(n));
        if (size_t nl = line->find('\n'); nl != std::string::npos) {
            line->resize(nl);
            return true;
        }
        if (line->size() > kMaxLine) return false;
    }
}

bool WriteAll(int fd, const std::string& text, Clock::time_point deadline) {
    size_t off = 0;
    while (off < text.size()) {
        const ssize_t n = send(fd, text.data() + off, text.size() - off, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            if (!WaitFor(fd, POLLOUT, deadline)) return false;
            continue;
        }
        if (n <= 0) return false;
        off += static_cast<size_t>(n);
    }
    return true;
}

sockaddr_un AddressOf(const std::string& path) {
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
    return a;
}

// A socket of ours, looked at before anything connects to it.
bool OwnSocket(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == getuid();
}

// One request to another task, all of it (connect included) before `deadline`.
Ask AskPeer(const std::string& socketPath, const std::string& line, std::string* reply, Clock::time_point deadline) {
    if (socketPath.size() >= sizeof(sockaddr_un{}.sun_path)) return Ask::Failed;
    struct stat st {};
    if (lstat(socketPath.c_str(), &st) != 0) return Ask::Dead;
    if (!S_ISSOCK(st.st_mode) || st.st_uid != getuid()) return Ask::Failed;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return Ask::Failed;
    sockaddr_un a = AddressOf(socketPath);
    Ask result = Ask::Failed;
    for (;;) {
        if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) break;
        // A full backlog (a stopped peer) is tried again until the deadline.
        if (errno == EAGAIN && MsLeft(deadline) > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        if (errno == EINPROGRESS && WaitFor(fd, POLLOUT, deadline)) {
            int error = 0;
            socklen_t len = sizeof error;
            if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0) break;
            errno = error;
        }
        result = (errno == ECONNREFUSED || errno == ENOENT) ? Ask::Dead : Ask::Failed;
        close(fd);
        return result;
    }
    if (PeerIsUs(fd) && WriteAll(fd, line + "\n", deadline) && ReadLine(fd, reply, deadline)) result = Ask::Ok;
    close(fd);
    return result;
}

}  // namespace w16::user::instance_socket
