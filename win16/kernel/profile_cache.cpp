// The profile write cache: one file's held writes and their flush.
#include "kernel/profile_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "kernel/safe_file.h"
#include "kernel/trace.h"

namespace w16::kernel {

namespace fs = std::filesystem;

std::optional<std::string> ReadProfileBytes(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    std::string bytes;
    bool ok = ::fstat(fd, &info) == 0;
    if (ok) bytes.resize(static_cast<size_t>(info.st_size));
    size_t done = 0;
    while (ok) {
        if (done == bytes.size()) bytes.resize(done + 4096);  // it grew meanwhile
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n >= 0;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    if (!ok) return std::nullopt;
    bytes.resize(done);
    return bytes;
}

bool DosWritable(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return false;
    return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 && ::access(path.c_str(), W_OK) == 0;
}

void ProfileCache::Hold(const std::string& target, const std::string& readPlace, std::string base, ProfileEdit edit,
                        std::string after) {
    if (!Holds(target)) {
        held_ = true;
        target_ = target;
        readPlace_ = readPlace;
        base_ = std::move(base);
        edits_.clear();
    }
    edits_.push_back(std::move(edit));
    text_ = std::move(after);
}

// What the held edits apply to now: the target's bytes, else the installed
// text of a redirected file, else nothing.
std::string ProfileCache::CurrentBase(bool* exists) const {
    std::error_code error;
    *exists = fs::exists(fs::symlink_status(target_, error));
    if (*exists) return ReadProfileBytes(target_).value_or(base_);
    if (!readPlace_.empty() && fs::is_regular_file(readPlace_, error)) return ReadProfileBytes(readPlace_).value_or("");
    return {};
}

bool ProfileCache::Flush() {
    if (!held_) return true;
    held_ = false;
    const std::vector<ProfileEdit> edits = std::move(edits_);
    edits_.clear();
    std::string text = std::move(text_);
    text_.clear();

    bool exists = false;
    const std::string now = CurrentBase(&exists);
    if (now != base_) {
        // Changed by someone else since the first held write: ours go on top.
        text = now;
        for (const ProfileEdit& edit : edits)
            if (std::optional<std::string> after = apply_(text, edit)) text = std::move(*after);
    }
    W16_TRACE(Profile, "flush %s: %zu writes held", target_.c_str(), edits.size());
    if (exists && text == now) {
        W16_TRACE(Profile, "flush %s: unchanged", target_.c_str());
        return true;
    }
    std::string why;
    const fs::path folder = fs::path(target_).parent_path().empty() ? fs::path(".") : fs::path(target_).parent_path();
    bool ok = true;
    struct stat info {};
    if (exists && (::stat(target_.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || !DosWritable(target_)))
        ok = false, why = "the file is read-only or not a file";
    else if (std::error_code gone; !fs::is_directory(folder, gone))
        ok = false, why = "the folder is gone";
    else if (!DosWritable(folder.string()))
        ok = false, why = "the folder is read-only";
    else
        ok = ReplaceFile(target_, text, &why);
    W16_TRACE(Profile, "flush %s: %s%s%s", target_.c_str(), ok ? "written" : "failed (", ok ? "" : why.c_str(),
              ok ? "" : ")");
    // Said even untraced: the writes were accepted, and are now lost.
    if (!ok) std::fprintf(stderr, "win16: %s: the settings were not saved (%s)\n", target_.c_str(), why.c_str());
    return ok;
}

}  // namespace w16::kernel
