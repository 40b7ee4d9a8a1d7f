// Reads the bindery file: only a regular file, at most kMaxBinderyBytes, in
// one read into the storage of the bindery it replaces.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <ostream>

#include "bindery_file.h"

namespace nwnet {

namespace {

std::string Stamp(const std::string& path, const struct stat& st) {
    return path + "\n" + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + ":" +
           std::to_string(st.st_size) + ":" + std::to_string(st.st_mtim.tv_sec) + "." +
           std::to_string(st.st_mtim.tv_nsec) + ":" + std::to_string(st.st_ctim.tv_sec) + "." +
           std::to_string(st.st_ctim.tv_nsec);
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

LoadResult LoadBindery(const std::string& path, const std::string& lastStamp, std::ostream& warnings,
                       Bindery previous) {
    LoadResult result;
    if (path.empty()) return result;
    // Non-blocking, so that a FIFO cannot hold the open; only a regular file is read.
    const FileDescriptor file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0) {
        result.unreadable = std::strerror(errno);
        return result;
    }
    struct stat st {};
    if (fstat(file.get(), &st) != 0) {
        result.unreadable = std::strerror(errno);
        return result;
    }
    if (!S_ISREG(st.st_mode)) {
        result.unreadable = "not a regular file";
        return result;
    }
    constexpr const char* kTooLarge = "larger than 16 MiB";
    if (static_cast<uint64_t>(st.st_size) > kMaxBinderyBytes) {
        result.unreadable = kTooLarge;
        return result;
    }
    try {
        // One read of the whole file (it may have grown since fstat: one byte
        // more than the size it gave tells, and the reading goes on).
        size_t capacity = static_cast<size_t>(st.st_size) + 1;
        // The last file's storage where it fits, so memory stays of the
        // order of the file.
        std::unique_ptr<char[]> text = previous.TakeStorage(capacity);
        if (!text) text = std::make_unique_for_overwrite<char[]>(capacity);
        size_t size = 0;
        for (;;) {
            if (size == capacity) {
                if (capacity > kMaxBinderyBytes) {
                    result.unreadable = kTooLarge;
                    return result;
                }
                const size_t larger = std::min(2 * capacity, kMaxBinderyBytes + 1);
                auto grown = std::make_unique_for_overwrite<char[]>(larger);
                std::memcpy(grown.get(), text.get(), size);
                text = std::move(grown);
                capacity = larger;
            }
            const ssize_t got = read(file.get(), text.get() + size, capacity - size);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                result.unreadable = std::strerror(errno);
                return result;
            }
            if (got == 0) break;
            size += static_cast<size_t>(got);
            // The whole file as fstat saw it: asking again only to hear of
            // its end would cost a refresh one more system call.
            if (size == static_cast<size_t>(st.st_size)) break;
        }
        result.stamp = Stamp(path, st);
        result.bindery = ParseBinderyText(std::move(text), capacity, size, path,
                                          result.stamp == lastStamp ? nullptr : &warnings, std::move(previous));
    } catch (const std::bad_alloc&) {
        result.bindery = Bindery();
        result.stamp.clear();
        result.unreadable = "too large to hold in memory";
    }
    return result;
}
}  // namespace nwnet
