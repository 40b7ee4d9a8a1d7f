// Reads the bindery file: only a regular file, at most kMaxBinderyBytes, in
// one read into a buffer kept from the read before; parsed only when its
// bytes differ from those of the bindery it replaces.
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

FileStamp::Identity IdentityOf(const struct stat& st) {
    constexpr int64_t kNano = 1000000000;
    return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), static_cast<uint64_t>(st.st_size),
            st.st_mtim.tv_sec * kNano + st.st_mtim.tv_nsec, st.st_ctim.tv_sec * kNano + st.st_ctim.tv_nsec};
}

// In place, so that the path's room is kept.
void Forget(FileStamp& stamp) {
    stamp.path.clear();
    stamp.identity = {};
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

LoadResult Load(const std::string& path, FileStamp& stamp, std::ostream& warnings, Bindery previous,
                ReadBuffer& spare) {
    LoadResult result;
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
        // The spare buffer where it fits, so memory stays of the order of
        // the file.
        std::unique_ptr<char[]> text;
        if (spare.bytes && spare.capacity >= capacity && spare.capacity / 2 <= capacity) {
            text = std::move(spare.bytes);
            capacity = spare.capacity;
        } else {
            text = std::make_unique_for_overwrite<char[]>(capacity);
        }
        spare = {};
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
        const FileStamp::Identity identity = IdentityOf(st);
        const bool sameFile = stamp.identity == identity && stamp.path == path;
        if (!sameFile) {
            stamp.path = path;  // in place: its room is kept
            stamp.identity = identity;
        }
        // A timer's refresh mostly finds the file as it was: the bytes
        // compared, not the times, since a rewrite can keep those.
        if (sameFile && previous.ParsedFrom(text.get(), size)) {
            spare = {std::move(text), capacity};
            result.bindery = std::move(previous);
            return result;
        }
        ReadBuffer old;
        old.bytes = previous.ReleaseText(old.capacity);
        result.bindery = ParseBinderyText(std::move(text), capacity, size, path, sameFile ? nullptr : &warnings,
                                          std::move(previous));
        spare = std::move(old);
    } catch (const std::bad_alloc&) {
        result.bindery = Bindery();
        result.unreadable = "too large to hold in memory";
    }
    return result;
}

}  // namespace

LoadResult LoadBindery(const std::string& path, FileStamp& stamp, std::ostream& warnings, Bindery previous,
                       ReadBuffer& spare) {
    if (path.empty()) {
        Forget(stamp);
        return {};
    }
    LoadResult result = Load(path, stamp, warnings, std::move(previous), spare);
    // A file that could not be read leaves no stamp, so that it warns again once it can be.
    if (!result.unreadable.empty()) Forget(stamp);
    return result;
}

}  // namespace nwnet
