// The text bindery as a directory that stations write to. Every change reads
// the file, edits the station's own line and puts the result in place with
// one rename, all under an exclusive lock on a file beside the bindery.
//
// The lock lies on `<bindery>.lock`, not on the bindery: the rename puts a
// new inode under the bindery's name, so a writer that waited on the old
// one would then edit a file that is no longer the bindery, and the other
// writer's line would be lost. The lock file is never replaced.
//
// The text bindery keeps no time: an announcement stays until it is
// withdrawn, and a refresh only puts back a line that is gone or changed.
#include "station_directory.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>

namespace fs = std::filesystem;

namespace nwnet {
namespace {

// As the reader refuses a larger file unread, so does the writer: it would
// rewrite a file that no desk can read.
constexpr size_t kMaxFileBytes = size_t{16} << 20;
constexpr size_t kMaxNameLength = 47;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string Errno(const std::string& what) { return what + ": " + std::strerror(errno); }

class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }

private:
    int fd_;
};

// The new file being written beside the bindery; removed unless it was put
// in the bindery's place.
class TemporaryFile {
public:
    explicit TemporaryFile(const fs::path& beside) {
        path_ = (beside.parent_path() / ("." + beside.filename().string() + ".XXXXXX")).string();
        fd_ = mkostemp(path_.data(), O_CLOEXEC);
    }
    ~TemporaryFile() {
        if (fd_ >= 0) close(fd_);
        if (!kept_) unlink(path_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    int fd() const { return fd_; }
    const std::string& path() const { return path_; }
    void Kept() { kept_ = true; }
    bool Close() {
        const int fd = fd_;
        fd_ = -1;
        return close(fd) == 0;
    }

private:
    std::string path_;
    int fd_ = -1;
    bool kept_ = false;
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Upper(a[i]) != Upper(b[i])) return false;
    return true;
}

// Whether the line holds the object of this name and type, read as the
// bindery's reader reads it: blanks separate fields, '#' where a field
// would begin starts a comment, the type is four hexadecimal digits.
bool HoldsObject(std::string_view line, std::string_view name, uint16_t type) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    auto field = [&]() -> std::string_view {
        size_t at = 0;
        while (at < line.size() && IsBlank(line[at])) ++at;
        if (at == line.size() || line[at] == '#') return {};
        size_t end = at;
        while (end < line.size() && !IsBlank(line[end])) ++end;
        const std::string_view found = line.substr(at, end - at);
        line.remove_prefix(end);
        return found;
    };
    if (!SameName(field(), name)) return false;
    const std::string_view typeField = field();
    if (typeField.size() != 4) return false;
    unsigned value = 0;
    for (const char c : typeField) {
        const char u = Upper(c);
        if (u >= '0' && u <= '9')
            value = value << 4 | static_cast<unsigned>(u - '0');
        else if (u >= 'A' && u <= 'F')
            value = value << 4 | static_cast<unsigned>(u - 'A' + 10);
        else
            return false;
    }
    return value == type;
}

// Why the entry cannot stand on a line of the bindery, or null.
const char* EntryProblem(const StationEntry& entry) {
    if (entry.name.empty() || entry.name.size() > kMaxNameLength) return "the name is not 1 to 47 characters";
    for (const char c : entry.name)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F) return "the name holds a blank or a control character";
    if (entry.name.front() == '#') return "the name begins with #";
    if (entry.netAddress.empty() || entry.netAddress.size() > 128) return "the network address is not 1 to 128 bytes";
    for (const char c : entry.rfbAddress)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F)
            return "the remote-view address holds a blank or a control character";
    return nullptr;
}

std::string LineOf(const StationEntry& entry) {
    std::string line = entry.name;
    line.append(line.size() < 17 ? 18 - line.size() : 1, ' ');
    char type[8];
    std::snprintf(type, sizeof type, "%04X   ", entry.type);
    line += type;
    for (const uint8_t byte : entry.netAddress) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02X", byte);
        line += hex;
    }
    if (!entry.rfbAddress.empty()) line += " rfb=" + entry.rfbAddress;
    return line + "\n";
}

// The file's bytes, or nullopt (with `error`) when it cannot be read; an
// absent file is an empty bindery, with `st` zeroed.
std::optional<std::string> ReadWhole(const std::string& path, struct stat& st, std::string& error) {
    std::memset(&st, 0, sizeof st);
    FileDescriptor fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.valid()) {
        if (errno == ENOENT) return std::string();
        error = Errno(path);
        return std::nullopt;
    }
    if (fstat(fd.get(), &st) != 0) {
        error = Errno(path);
        return std::nullopt;
    }
    if (!S_ISREG(st.st_mode)) {
        error = path + ": not a regular file";
        return std::nullopt;
    }
    if (static_cast<unsigned long long>(st.st_size) > kMaxFileBytes) {
        error = path + ": larger than 16 MiB, which no reader takes";
        return std::nullopt;
    }
    std::string text;
    char chunk[65536];
    for (;;) {
        const ssize_t n = read(fd.get(), chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = Errno(path);
            return std::nullopt;
        }
        if (n == 0) return text;
        if (text.size() + static_cast<size_t>(n) > kMaxFileBytes) {
            error = path + ": larger than 16 MiB, which no reader takes";
            return std::nullopt;
        }
        text.append(chunk, static_cast<size_t>(n));
    }
}

// `text` with every line of the entry's name and type taken out and, when
// `replacement` is not empty, that line put where the first of them stood
// (at the end when there was none). Every other byte stays as it was.
std::string Edited(std::string_view text, const StationEntry& entry, const std::string& replacement) {
    std::string out;
    out.reserve(text.size() + replacement.size() + 1);
    bool placed = replacement.empty();
    for (size_t at = 0; at < text.size();) {
        const size_t newline = text.find('\n', at);
        const size_t end = newline == std::string_view::npos ? text.size() : newline + 1;
        std::string_view line = text.substr(at, end - at);
        std::string_view content = line;
        if (!content.empty() && content.back() == '\n') content.remove_suffix(1);
        if (at == 0 && content.starts_with(kByteOrderMark)) {
            out += kByteOrderMark;
            line.remove_prefix(kByteOrderMark.size());
            content.remove_prefix(kByteOrderMark.size());
        }
        if (HoldsObject(content, entry.name, entry.type)) {
            if (!placed) {
                out += replacement;
                placed = true;
            }
        } else {
            out += line;
        }
        at = end;
    }
    if (!placed) {
        if (!out.empty() && out.back() != '\n') out += '\n';
        out += replacement;
    }
    return out;
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

class FileStationDirectory final : public StationDirectory {
public:
    explicit FileStationDirectory(std::string path) : path_(std::move(path)) {}

    bool Announce(const StationEntry& entry, std::chrono::seconds, std::string& error) override {
        return Change(entry, true, false, error);
    }
    bool Refresh(const StationEntry& entry, std::chrono::seconds, std::string& error) override {
        return Change(entry, true, true, error);
    }
    bool Withdraw(const StationEntry& entry, std::string& error) override { return Change(entry, false, true, error); }
    std::string Where() const override { return path_; }

private:
    // Puts the entry's line in (`present`) or takes it out, under the lock;
    // with `onlyWhenDifferent` a file that already says so is left alone.
    bool Change(const StationEntry& entry, bool present, bool onlyWhenDifferent, std::string& error) {
        if (present) {
            if (const char* why = EntryProblem(entry)) {
                error = entry.name + ": " + why;
                return false;
            }
        }
        // A bindery reached through a link is replaced where it lies, and the
        // link stays.
        std::error_code failed;
        fs::path target = fs::weakly_canonical(path_, failed);
        if (failed) target = path_;
        const std::string file = target.string();
        const std::string lockPath = file + ".lock";
        int lockFd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (lockFd < 0) lockFd = open(lockPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);  // made by another user
        const FileDescriptor lock(lockFd);
        if (!lock.valid()) {
            error = Errno(lockPath + " (the bindery's lock)");
            return false;
        }
        while (flock(lock.get(), LOCK_EX) != 0) {
            if (errno == EINTR) continue;
            error = Errno(lockPath + " (the bindery's lock)");
            return false;
        }

        struct stat st {};
        const std::optional<std::string> text = ReadWhole(file, st, error);
        if (!text) return false;
        const bool existed = st.st_ino != 0;
        if (!existed && !present) return true;
        const std::string edited = Edited(*text, entry, present ? LineOf(entry) : std::string());
        if (onlyWhenDifferent && edited == *text) return true;

        TemporaryFile temporary(target);
        if (temporary.fd() < 0) {
            error = Errno(target.parent_path().string() + " (a new bindery beside " + file + ")");
            return false;
        }
        if (existed) {
            if (fchmod(temporary.fd(), st.st_mode & 07777) != 0) {
                error = Errno(temporary.path());
                return false;
            }
            // Keeping the owner takes privilege; the group is kept where the
            // writer belongs to it.
            if (fchown(temporary.fd(), st.st_uid, st.st_gid) != 0)
                (void)!fchown(temporary.fd(), static_cast<uid_t>(-1), st.st_gid);
        } else {
            const mode_t mask = umask(0);
            umask(mask);
            (void)fchmod(temporary.fd(), 0666 & ~mask);
        }
        if (!WriteAll(temporary.fd(), edited) || fsync(temporary.fd()) != 0 || !temporary.Close()) {
            error = Errno(temporary.path());
            return false;
        }
        if (rename(temporary.path().c_str(), file.c_str()) != 0) {
            error = Errno(file);
            return false;
        }
        temporary.Kept();
        // The rename itself lasts once the folder is on disk.
        FileDescriptor folder(open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (folder.valid()) fsync(folder.get());
        return true;
    }

    std::string path_;
};

}  // namespace

std::unique_ptr<StationDirectory> OpenFileStationDirectory(const std::string& path, std::string& error) {
    if (path.empty()) {
        error = "no bindery file named";
        return nullptr;
    }
    const fs::path folder = fs::absolute(path).parent_path();
    if (access(folder.c_str(), W_OK | X_OK) != 0) {
        error = Errno(folder.string() + " (the bindery's folder, where its new copy is written)");
        return nullptr;
    }
    return std::make_unique<FileStationDirectory>(fs::absolute(path).string());
}

}  // namespace nwnet
