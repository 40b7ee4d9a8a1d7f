// The session folder: every running task listens on a Unix socket there, so
// a second start of the same program file sees hPrevInstance and can find,
// restore and raise the first one's window. Only the same user is served,
// and only these requests: PROGRAM, FIND, ICONIC, RESTORE, TOP.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <sstream>
#include <strings.h>
#include <thread>

#include "display/display.h"
#include "user/user_internal.h"
#include "user/window_internal.h"

namespace w16::user::detail {
namespace {

constexpr size_t kMaxLine = 1024;
constexpr int kReplyTimeoutMs = 3000;
constexpr char kNoTitle[] = "\x01";

struct Request {
    std::string line;
    std::string reply;
    bool done = false;
};

struct Remote {
    std::string socketPath;
    HWND hwnd;
};

struct Session {
    std::string dir;
    std::string socketPath;
    std::string program;
    HINSTANCE instance = 0;
    int listenFd = -1;
    int stopPipe[2] = {-1, -1};
    std::thread listener;
    std::mutex mutex;
    std::condition_variable served;
    std::deque<Request*> pending;
    std::atomic<bool> havePending{false};
    std::map<HWND, Remote> remotes;

    void StopListening();
    // A process that exits while its task runs (an X server that goes away
    // makes Xlib exit) must not leave a running thread behind it.
    ~Session() { StopListening(); }
};

void Session::StopListening() {
    if (listener.joinable()) {
        (void)!write(stopPipe[1], "x", 1);
        listener.join();
    }
    if (listenFd >= 0) {
        close(listenFd);
        unlink(socketPath.c_str());
        listenFd = -1;
    }
    for (int& fd : stopPipe)
        if (fd >= 0) {
            close(fd);
            fd = -1;
        }
}

Session& TheSession() {
    static Session session;
    return session;
}

std::string SessionDirectory() {
    if (const char* s = std::getenv("W16_SESSION"); s && *s) return s;
    if (const char* x = std::getenv("XDG_RUNTIME_DIR"); x && *x) return std::string(x) + "/win16";
    return "/tmp/win16-" + std::to_string(getuid());
}

// The folder must be ours and closed to others, or nothing is shared.
bool PrepareDirectory(const std::string& dir) {
    std::error_code ec;
    std::filesystem::path parent = std::filesystem::path(dir).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        std::fprintf(stderr, "win16: cannot create the session folder %s: %s\n", dir.c_str(), std::strerror(errno));
        return false;
    }
    struct stat st {};
    if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) {
        std::fprintf(stderr, "win16: the session folder %s is not a folder of this user; running alone\n", dir.c_str());
        return false;
    }
    if ((st.st_mode & 077) != 0 && chmod(dir.c_str(), 0700) != 0) return false;
    return true;
}

bool PeerIsUs(int fd) {
    struct ucred cred {};
    socklen_t len = sizeof cred;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == getuid();
}

bool ReadLine(int fd, std::string* line, int timeoutMs) {
    line->clear();
    char c;
    while (line->size() < kMaxLine) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) <= 0) return false;
        ssize_t n = read(fd, &c, 1);
        if (n <= 0) return false;
        if (c == '\n') return true;
        line->push_back(c);
    }
    return false;
}

bool WriteAll(int fd, const std::string& text) {
    size_t off = 0;
    while (off < text.size()) {
        ssize_t n = send(fd, text.data() + off, text.size() - off, MSG_NOSIGNAL);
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

enum class Ask { Ok, Dead, Failed };

// One request to another task; a socket nobody listens on is stale.
Ask AskPeer(const std::string& socketPath, const std::string& line, std::string* reply) {
    if (socketPath.size() >= sizeof(sockaddr_un{}.sun_path)) return Ask::Failed;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return Ask::Failed;
    sockaddr_un a = AddressOf(socketPath);
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        const int err = errno;
        close(fd);
        return (err == ECONNREFUSED || err == ENOENT) ? Ask::Dead : Ask::Failed;
    }
    Ask result = Ask::Failed;
    if (PeerIsUs(fd) && WriteAll(fd, line + "\n") && ReadLine(fd, reply, kReplyTimeoutMs)) result = Ask::Ok;
    close(fd);
    return result;
}

std::vector<std::string> PeerSockets(Session& s) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(s.dir, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("task-", 0) != 0 || name.size() < 10 || name.substr(name.size() - 5) != ".sock") continue;
        const std::string path = entry.path().string();
        if (path != s.socketPath) out.push_back(path);
    }
    return out;
}

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> out;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, '\t')) out.push_back(field);
    return out;
}

HWND ParseHandle(const std::string& text) {
    char* end = nullptr;
    unsigned long v = std::strtoul(text.c_str(), &end, 10);
    return (end && *end == 0 && v > 0 && v < 0xFFFF) ? static_cast<HWND>(v) : 0;
}

// Runs on the task's thread: the same calls the program would make.
std::string Execute(const std::string& line) {
    std::vector<std::string> f = Fields(line);
    if (f.empty()) return "ERR";
    if (f[0] == "FIND" && f.size() == 3) {
        const char* title = f[2] == kNoTitle ? nullptr : f[2].c_str();
        for (HWND h : TopLevels()) {
            Window* w = Find(h);
            if (!w || w->destroying || strcasecmp(w->cls->name.c_str(), f[1].c_str()) != 0) continue;
            if (title && w->text != title) continue;
            return "OK " + std::to_string(h);
        }
        return "OK 0";
    }
    if (f.size() != 2) return "ERR";
    HWND h = ParseHandle(f[1]);
    Window* w = Find(h);
    if (!w || w->isChild()) return "ERR";
    if (f[0] == "ICONIC") return w->iconic() ? "OK 1" : "OK 0";
    if (f[0] == "RESTORE") return ShowWindow(h, SW_RESTORE) ? "OK 1" : "OK 0";
    if (f[0] == "TOP") return BringWindowToTop(h) ? "OK 1" : "OK 0";
    return "ERR";
}

void Serve(Session& s, int fd) {
    std::string line;
    if (!PeerIsUs(fd) || !ReadLine(fd, &line, kReplyTimeoutMs)) return;
    if (line == "PROGRAM") {
        WriteAll(fd, "OK " + std::to_string(s.instance) + "\t" + s.program + "\n");
        return;
    }
    Request request{line, "", false};
    {
        std::unique_lock lock(s.mutex);
        s.pending.push_back(&request);
        s.havePending = true;
    }
    display::Current().Wake();
    std::unique_lock lock(s.mutex);
    if (!s.served.wait_for(lock, std::chrono::milliseconds(kReplyTimeoutMs), [&] { return request.done; })) {
        std::erase(s.pending, &request);
        lock.unlock();
        WriteAll(fd, "ERR busy\n");
        return;
    }
    lock.unlock();
    WriteAll(fd, request.reply + "\n");
}

void Listen(Session* s) {
    for (;;) {
        pollfd p[2] = {{s->listenFd, POLLIN, 0}, {s->stopPipe[0], POLLIN, 0}};
        if (poll(p, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (p[1].revents) return;
        if (!(p[0].revents & POLLIN)) continue;
        int fd = accept4(s->listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        Serve(*s, fd);
        close(fd);
    }
}

bool Answer(const std::string& reply, long* value) {
    if (reply.rfind("OK ", 0) != 0) return false;
    *value = std::strtol(reply.c_str() + 3, nullptr, 10);
    return true;
}

const Remote* RemoteOf(HWND hwnd) {
    auto& remotes = TheSession().remotes;
    auto it = remotes.find(hwnd);
    return it == remotes.end() ? nullptr : &it->second;
}

long AskAbout(HWND hwnd, const char* verb) {
    const Remote* r = RemoteOf(hwnd);
    if (!r) return 0;
    std::string reply;
    long value = 0;
    if (AskPeer(r->socketPath, std::string(verb) + "\t" + std::to_string(r->hwnd), &reply) != Ask::Ok ||
        !Answer(reply, &value))
        return 0;
    return value;
}

}  // namespace

HINSTANCE JoinSession(const std::string& programHostPath, HINSTANCE instance) {
    Session& s = TheSession();
    s.instance = instance;
    std::error_code ec;
    std::filesystem::path canonical = std::filesystem::weakly_canonical(std::filesystem::absolute(programHostPath, ec), ec);
    s.program = ec ? programHostPath : canonical.string();
    s.dir = SessionDirectory();
    if (!PrepareDirectory(s.dir)) return 0;
    s.socketPath = s.dir + "/task-" + std::to_string(getpid()) + ".sock";

    HINSTANCE previous = 0;
    for (const std::string& peer : PeerSockets(s)) {
        std::string reply;
        Ask a = AskPeer(peer, "PROGRAM", &reply);
        if (a == Ask::Dead) {
            unlink(peer.c_str());   // a task that died without cleaning up
            continue;
        }
        if (a != Ask::Ok || reply.rfind("OK ", 0) != 0) continue;
        const size_t tab = reply.find('\t');
        if (tab == std::string::npos) continue;
        if (reply.substr(tab + 1) == s.program && !previous) {
            long inst = std::strtol(reply.c_str() + 3, nullptr, 10);
            previous = static_cast<HINSTANCE>(inst > 0 && inst <= 0xFFFF ? inst : 1);
        }
    }

    if (s.socketPath.size() >= sizeof(sockaddr_un{}.sun_path)) {
        std::fprintf(stderr, "win16: the session folder path is too long for a socket; running alone\n");
        return previous;
    }
    unlink(s.socketPath.c_str());   // a stale one of a dead task with our pid
    s.listenFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un a = AddressOf(s.socketPath);
    if (s.listenFd < 0 || bind(s.listenFd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        chmod(s.socketPath.c_str(), 0600) != 0 || listen(s.listenFd, 8) != 0 || pipe2(s.stopPipe, O_CLOEXEC) != 0) {
        std::fprintf(stderr, "win16: cannot listen in the session folder %s: %s\n", s.dir.c_str(), std::strerror(errno));
        if (s.listenFd >= 0) close(s.listenFd);
        s.listenFd = -1;
        unlink(s.socketPath.c_str());
        return previous;
    }
    display::Current();   // the listener wakes the display: it must exist before the thread does
    s.listener = std::thread(Listen, &s);
    return previous;
}

void LeaveSession() {
    Session& s = TheSession();
    s.StopListening();
    for (auto& [h, r] : s.remotes) ReleaseHandle(h);
    s.remotes.clear();
}

void ServeRemoteRequests() {
    Session& s = TheSession();
    if (!s.havePending.load()) return;
    std::deque<Request*> work;
    {
        std::lock_guard lock(s.mutex);
        work.swap(s.pending);
        s.havePending = false;
    }
    for (Request* r : work) {
        std::string reply = Execute(r->line);
        std::lock_guard lock(s.mutex);
        r->reply = reply;
        r->done = true;
    }
    s.served.notify_all();
}

bool IsRemote(HWND hwnd) { return RemoteOf(hwnd) != nullptr; }

HWND FindRemoteWindow(LPCSTR className, LPCSTR windowName) {
    Session& s = TheSession();
    if (s.dir.empty() || !className || IS_INTRESOURCE(className)) return 0;
    const std::string cls = className, title = windowName ? windowName : kNoTitle;
    auto plain = [](const std::string& t) { return t.find_first_of("\t\n") == std::string::npos; };
    if (!plain(cls) || !plain(title)) return 0;
    for (const std::string& peer : PeerSockets(s)) {
        std::string reply;
        long found = 0;
        if (AskPeer(peer, "FIND\t" + cls + "\t" + title, &reply) != Ask::Ok || !Answer(reply, &found) || found <= 0 ||
            found >= 0xFFFF)
            continue;
        for (const auto& [h, r] : s.remotes)
            if (r.socketPath == peer && r.hwnd == found) return h;
        HWND standIn = AllocateHandle();
        if (!standIn) return 0;
        s.remotes[standIn] = Remote{peer, static_cast<HWND>(found)};
        return standIn;
    }
    return 0;
}

BOOL RemoteIsIconic(HWND hwnd) { return AskAbout(hwnd, "ICONIC") != 0; }

BOOL RemoteShowWindow(HWND hwnd, int cmdShow) {
    // Only the restore is served across tasks.
    if (cmdShow != SW_RESTORE) return FALSE;
    return AskAbout(hwnd, "RESTORE") != 0;
}

BOOL RemoteBringToTop(HWND hwnd) { return AskAbout(hwnd, "TOP") != 0; }

BOOL RemoteIsWindow(HWND hwnd) { return IsRemote(hwnd); }

}  // namespace w16::user::detail
