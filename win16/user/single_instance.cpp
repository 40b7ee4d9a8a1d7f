// The session folder. The first task of a program file claims it with a lock
// on a file named after that program file (the lock goes with the process,
// so a crash leaves no claim behind) and listens on a socket of the same
// name; any later start of that file sees the claim, asks the holder for its
// instance (hPrevInstance) and can find, restore and raise its window. Only
// the same user is served, and only these requests: PROGRAM, FIND, ICONIC,
// RESTORE, TOP. Every exchange has one deadline, connect included.
#include <fcntl.h>
#include <pwd.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <strings.h>
#include <thread>
#include <vector>

#include "display/display.h"
#include "user/instance_socket.h"
#include "user/user_internal.h"
#include "user/window_internal.h"

namespace w16::user::detail {
namespace {

using namespace instance_socket;

constexpr auto kExchangeTime = std::chrono::milliseconds(2000);
constexpr auto kRequestReadTime = std::chrono::milliseconds(500);
constexpr auto kTaskAnswerTime = std::chrono::milliseconds(1500);
constexpr char kNoTitle[] = "\x01";
constexpr char kPrefix[] = "program-";

// Shared by the listener and the task: whichever side gives up first, the
// other may still hold it.
struct Request {
    std::string line;
    std::string reply;
    bool done = false;
};

// A window of another task, known here by a handle of ours (its stand-in).
struct Remote {
    HWND standIn;
    std::string socketPath;
    HWND hwnd;  // the handle in the task that owns it
};

struct Session {
    std::string dir;
    std::string lockPath;
    std::string socketPath;
    std::string program;
    HINSTANCE instance = 0;
    int lockFd = -1;
    bool claimed = false;
    int listenFd = -1;
    int stopPipe[2] = {-1, -1};
    std::thread listener;
    std::mutex mutex;
    std::condition_variable served;
    std::deque<std::shared_ptr<Request>> pending;
    std::atomic<bool> havePending{false};
    std::vector<Remote> remotes;  // sorted by stand-in

    void StopListening();
    // A process that exits while its task runs (an X server that goes away
    // makes Xlib exit) must not leave a running thread behind it.
    ~Session() { StopListening(); }
};

void CloseFd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

void Session::StopListening() {
    if (listener.joinable()) {
        (void)!write(stopPipe[1], "x", 1);
        listener.join();
    }
    if (listenFd >= 0) {
        CloseFd(listenFd);
        unlink(socketPath.c_str());
    }
    for (int& fd : stopPipe) CloseFd(fd);
    // Last: a start that sees the claim go may take it at once. The holder
    // removes the file it locked; a start that locked it meanwhile sees
    // that its file is gone and makes a new one.
    if (claimed) unlink(lockPath.c_str());
    claimed = false;
    CloseFd(lockFd);
}

Session& TheSession() {
    static Session session;
    return session;
}

std::string SessionDirectory() {
    if (const char* s = std::getenv("W16_SESSION"); s && *s) return s;
    if (const char* x = std::getenv("XDG_RUNTIME_DIR"); x && *x) return std::string(x) + "/win16";
    // No runtime folder (a start over ssh, from cron): a folder in the
    // user's own cache, which no other user can make first, as anyone can a
    // name in /tmp. Named after the machine: a home shared over the network
    // may hold the sockets of several.
    std::string cache;
    if (const char* c = std::getenv("XDG_CACHE_HOME"); c && c[0] == '/') {
        cache = c;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || home[0] != '/') {
            const passwd* entry = getpwuid(getuid());
            home = entry && entry->pw_dir && entry->pw_dir[0] == '/' ? entry->pw_dir : nullptr;
        }
        if (home) cache = std::string(home) + "/.cache";
    }
    if (cache.empty()) return "/tmp/win16-" + std::to_string(getuid());  // no home at all
    char host[256] = "";
    if (gethostname(host, sizeof host - 1) != 0 || !*host || std::strchr(host, '/')) std::strcpy(host, "localhost");
    return cache + "/win16/session-" + host;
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

// Names in the folder are short whatever the program's path.
std::string KeyOf(const std::string& program) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : program) h = (h ^ c) * 0x100000001b3ull;
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

std::vector<std::string> PeerSockets(Session& s) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(s.dir, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(kPrefix, 0) != 0 || name.size() < 6 || name.substr(name.size() - 5) != ".sock") continue;
        const std::string path = entry.path().string();
        if ((s.listenFd >= 0 && path == s.socketPath) || !OwnSocket(path)) continue;
        out.push_back(path);
    }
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
    if (!PeerIsUs(fd) || !ReadLine(fd, &line, Clock::now() + kRequestReadTime)) return;
    const auto replyBy = Clock::now() + kTaskAnswerTime;
    if (line == "PROGRAM") {
        WriteAll(fd, "OK " + std::to_string(s.instance) + "\t" + Escape(s.program) + "\n", replyBy);
        return;
    }
    auto request = std::make_shared<Request>();
    request->line = line;
    {
        std::lock_guard lock(s.mutex);
        s.pending.push_back(request);
        s.havePending = true;
    }
    display::Current().Wake();
    std::unique_lock lock(s.mutex);
    if (!s.served.wait_until(lock, replyBy, [&] { return request->done; })) {
        std::erase(s.pending, request);
        lock.unlock();
        WriteAll(fd, "ERR busy\n", replyBy + kRequestReadTime);
        return;
    }
    const std::string reply = request->reply;
    lock.unlock();
    WriteAll(fd, reply + "\n", replyBy + kRequestReadTime);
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
        int fd = accept4(s->listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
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

std::vector<Remote>::iterator PlaceOf(std::vector<Remote>& remotes, HWND standIn) {
    return std::lower_bound(remotes.begin(), remotes.end(), standIn,
                            [](const Remote& r, HWND h) { return r.standIn < h; });
}

const Remote* RemoteOf(HWND hwnd) {
    auto& remotes = TheSession().remotes;
    auto it = PlaceOf(remotes, hwnd);
    return it != remotes.end() && it->standIn == hwnd ? &*it : nullptr;
}

long AskAbout(HWND hwnd, const char* verb) {
    const Remote* r = RemoteOf(hwnd);
    if (!r) return 0;
    std::string reply;
    long value = 0;
    if (AskPeer(r->socketPath, std::string(verb) + "\t" + std::to_string(r->hwnd), &reply,
                Clock::now() + kExchangeTime) != Ask::Ok ||
        !Answer(reply, &value))
        return 0;
    return value;
}

bool StartListening(Session& s) {
    if (s.socketPath.size() >= sizeof(sockaddr_un{}.sun_path)) {
        std::fprintf(stderr, "win16: the session folder path is too long for a socket; running alone\n");
        return false;
    }
    unlink(s.socketPath.c_str());  // the claim is ours: what is there is a dead holder's
    s.listenFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un a = AddressOf(s.socketPath);
    if (s.listenFd < 0 || bind(s.listenFd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        chmod(s.socketPath.c_str(), 0600) != 0 || listen(s.listenFd, SOMAXCONN) != 0 ||
        pipe2(s.stopPipe, O_CLOEXEC) != 0) {
        std::fprintf(stderr, "win16: cannot listen in the session folder %s: %s\n", s.dir.c_str(),
                     std::strerror(errno));
        CloseFd(s.listenFd);
        unlink(s.socketPath.c_str());
        return false;
    }
    display::Current();  // the listener wakes the display: it must exist before the thread does
    s.listener = std::thread(Listen, &s);
    return true;
}

enum class Claim { Ours, Held, None };

Claim TryClaim(Session& s) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        if (s.lockFd < 0) {
            s.lockFd = open(s.lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
            struct stat st {};
            if (s.lockFd < 0 || fstat(s.lockFd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != getuid()) {
                CloseFd(s.lockFd);
                return Claim::None;
            }
        }
        if (flock(s.lockFd, LOCK_EX | LOCK_NB) != 0) return errno == EWOULDBLOCK ? Claim::Held : Claim::None;
        struct stat locked {
        }, named{};
        if (fstat(s.lockFd, &locked) == 0 && stat(s.lockPath.c_str(), &named) == 0 && locked.st_ino == named.st_ino &&
            locked.st_dev == named.st_dev) {
            s.claimed = true;
            return Claim::Ours;
        }
        CloseFd(s.lockFd);  // a holder removed it as it ended
    }
    return Claim::None;
}

// The holder's instance, once it answers; 0 when the claim became ours
// meanwhile; nullopt when no answer came in time.
std::optional<HINSTANCE> AskHolder(Session& s) {
    const auto deadline = Clock::now() + kExchangeTime;
    for (;;) {
        std::string reply;
        const Ask a = AskPeer(s.socketPath, "PROGRAM", &reply, deadline);
        if (a == Ask::Ok) {
            std::vector<std::string> f = Fields(reply);
            long inst = 0;
            if (f.size() == 2 && Answer(f[0], &inst) && f[1] == s.program)
                return static_cast<HINSTANCE>(inst > 0 && inst <= 0xFFFF ? inst : 1);
            return std::nullopt;
        }
        // Not listening yet, or just gone: the claim tells which.
        if (a == Ask::Failed || MsLeft(deadline) == 0) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (TryClaim(s) == Claim::Ours) return 0;
    }
}

}  // namespace

HINSTANCE JoinSession(const std::string& programHostPath, HINSTANCE instance) {
    Session& s = TheSession();
    s.instance = instance;
    std::error_code ec;
    std::filesystem::path canonical =
        std::filesystem::weakly_canonical(std::filesystem::absolute(programHostPath, ec), ec);
    s.program = ec ? programHostPath : canonical.string();
    s.dir = SessionDirectory();
    if (!PrepareDirectory(s.dir)) return 0;
    const std::string base = s.dir + "/" + kPrefix + KeyOf(s.program);
    s.lockPath = base + ".lock";
    s.socketPath = base + ".sock";

    // Decided before anything is shown: the claim is atomic, however many
    // starts race for it.
    Claim claim = TryClaim(s);
    if (claim == Claim::Held) {
        if (std::optional<HINSTANCE> previous = AskHolder(s)) {
            if (*previous) {
                CloseFd(s.lockFd);
                return *previous;
            }
            claim = Claim::Ours;
        } else {
            CloseFd(s.lockFd);
            std::fprintf(stderr, "win16: the running instance of %s does not answer; running alone\n",
                         s.program.c_str());
            return 0;
        }
    }
    if (claim == Claim::None) {
        std::fprintf(stderr, "win16: cannot claim %s in the session folder; running alone\n", s.lockPath.c_str());
        return 0;
    }
    if (!StartListening(s)) s.StopListening();
    return 0;
}

void LeaveSession() {
    Session& s = TheSession();
    s.StopListening();
    for (const Remote& r : s.remotes) ReleaseHandle(r.standIn);
    s.remotes.clear();
}

void ServeRemoteRequests() {
    Session& s = TheSession();
    if (!s.havePending.load()) return;
    std::deque<std::shared_ptr<Request>> work;
    {
        std::lock_guard lock(s.mutex);
        work.swap(s.pending);
        s.havePending = false;
    }
    for (const auto& r : work) {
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
    const std::string request = "FIND\t" + Escape(className) + "\t" + Escape(windowName ? windowName : kNoTitle);
    for (const std::string& peer : PeerSockets(s)) {
        std::string reply;
        long found = 0;
        if (AskPeer(peer, request, &reply, Clock::now() + kExchangeTime) != Ask::Ok || !Answer(reply, &found) ||
            found <= 0 || found >= 0xFFFF)
            continue;
        for (const Remote& r : s.remotes)
            if (r.socketPath == peer && r.hwnd == found) return r.standIn;
        HWND standIn = AllocateHandle();
        if (!standIn) return 0;
        s.remotes.insert(PlaceOf(s.remotes, standIn), Remote{standIn, peer, static_cast<HWND>(found)});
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
