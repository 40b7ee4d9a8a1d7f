#include "kernel/safe_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace w16::kernel {
namespace {

namespace fs = std::filesystem;

constexpr size_t kUniqueLength = 6;  // mkstemp's XXXXXX

mode_t CurrentUmask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
    return 022;
}

bool Fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// Held while a writer's temporary file exists, so that one seen by the
// holder belongs to a writer that died. Waited for a bounded time: a folder
// someone keeps locked costs the clean-up, not the write.
class FolderTurn {
public:
    explicit FolderTurn(const fs::path& folder) : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (fd_ >= 0 && !held_) {
            held_ = ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
            if (held_ || errno != EWOULDBLOCK || std::chrono::steady_clock::now() > end) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    ~FolderTurn() {
        if (fd_ >= 0) ::close(fd_);
    }
    FolderTurn(const FolderTurn&) = delete;
    FolderTurn& operator=(const FolderTurn&) = delete;
    bool Held() const { return held_; }
    int Fd() const { return fd_; }

private:
    int fd_;
    bool held_ = false;
};

void RemoveDeadWriters(const FolderTurn& turn, const std::string& prefix) {
    const int dirFd = ::dup(turn.Fd());
    if (dirFd < 0) return;
    DIR* dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return;
    }
    std::vector<std::string> dead;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() != prefix.size() + kUniqueLength || name.compare(0, prefix.size(), prefix) != 0) continue;
        struct stat st {};
        if (::fstatat(turn.Fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
            st.st_uid == ::geteuid())
            dead.push_back(name);
    }
    ::closedir(dir);
    for (const std::string& name : dead) ::unlinkat(turn.Fd(), name.c_str(), 0);
}

}  // namespace

bool ReplaceFile(const std::string& targetText, std::string_view bytes, std::string* error) {
    const fs::path target(targetText);
    if (target.filename().empty()) return Fail(error, "not a file name");
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();

    struct stat old {};
    const bool exists = ::lstat(target.c_str(), &old) == 0;
    if (!exists && errno != ENOENT) return Fail(error, std::strerror(errno));
    if (exists && !S_ISREG(old.st_mode)) return Fail(error, "not a regular file");

    FolderTurn turn(folder);
    const std::string prefix = "." + target.filename().string() + ".";
    if (turn.Held()) RemoveDeadWriters(turn, prefix);

    std::string pattern = (folder / (prefix + std::string(kUniqueLength, 'X'))).string();
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return Fail(error, std::strerror(errno));
    bool ok = WriteAll(fd, bytes);
    if (ok && exists) {
        // Another user's file stays theirs when we may give it back; else
        // at least its group.
        if (::fchown(fd, old.st_uid, old.st_gid) != 0) (void)!::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
        ok = ::fchmod(fd, old.st_mode & 07777) == 0;
    } else if (ok) {
        ok = ::fchmod(fd, 0666 & ~CurrentUmask()) == 0;
    }
    ok = ok && ::fsync(fd) == 0;
    const int saved = errno;
    ok = ::close(fd) == 0 && ok;
    if (ok) {
        // Once more just before: what sat there may have changed meanwhile.
        struct stat now {};
        if (::lstat(target.c_str(), &now) == 0 && !S_ISREG(now.st_mode)) {
            ::unlink(pattern.c_str());
            return Fail(error, "not a regular file");
        }
        ok = ::rename(pattern.c_str(), target.c_str()) == 0;
    }
    if (!ok) {
        const std::string why = std::strerror(errno ? errno : saved);
        ::unlink(pattern.c_str());
        return Fail(error, why);
    }
    // Make the rename itself durable.
    if (turn.Fd() >= 0) ::fsync(turn.Fd());
    return true;
}

}  // namespace w16::kernel
