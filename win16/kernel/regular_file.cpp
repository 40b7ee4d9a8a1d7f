#include "kernel/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

namespace w16::kernel {
namespace {

class OpenFile {
public:
    explicit OpenFile(const std::string& path)
        : fd_(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)) {}
    ~OpenFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

std::string Size(size_t bytes) {
    if (bytes % (size_t{1} << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    if (bytes % 1024 == 0) return std::to_string(bytes >> 10) + " KiB";
    return std::to_string(bytes) + " bytes";
}

}  // namespace

std::optional<std::string> ReadRegularFile(const std::string& path, size_t maxBytes, std::string& why) {
    const OpenFile file(path);
    struct stat st {};
    if (file.fd() < 0 || ::fstat(file.fd(), &st) != 0) {
        why = std::strerror(errno);
        return std::nullopt;
    }
    if (!S_ISREG(st.st_mode)) {
        why = "not a regular file";
        return std::nullopt;
    }
    const std::string tooLarge = "larger than " + Size(maxBytes);
    if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
        why = tooLarge;
        return std::nullopt;
    }
    try {
        // One byte more than the size fstat gave tells a file that grew since.
        std::string text(static_cast<size_t>(st.st_size) + 1, '\0');
        size_t size = 0;
        for (;;) {
            if (size == text.size()) {
                if (size > maxBytes) {
                    why = tooLarge;
                    return std::nullopt;
                }
                text.resize(std::min(2 * size, maxBytes + 1));
            }
            const ssize_t got = ::read(file.fd(), text.data() + size, text.size() - size);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                why = std::strerror(errno);
                return std::nullopt;
            }
            if (got == 0) break;
            size += static_cast<size_t>(got);
        }
        if (size > maxBytes) {
            why = tooLarge;
            return std::nullopt;
        }
        text.resize(size);
        return text;
    } catch (const std::bad_alloc&) {
        why = "too large to hold in memory";
        return std::nullopt;
    }
}

}  // namespace w16::kernel
