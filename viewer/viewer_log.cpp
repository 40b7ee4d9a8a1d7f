// The viewer log: appended to, never read.
#include "viewer_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "unique_fd.h"

namespace viewer {

bool AppendLogLine(const std::string& path, std::string_view line, std::string& why) {
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644));
    if (!fd) {
        // A FIFO nobody reads, or a device without a driver behind it.
        why = errno == ENXIO ? "not a regular file" : std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        why = std::strerror(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        why = "not a regular file";
        return false;
    }
    std::string text(line);
    text.push_back('\n');
    // One write with O_APPEND: lines of viewers started together do not mix.
    if (::write(fd.get(), text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        why = errno ? std::strerror(errno) : "short write";
        return false;
    }
    if (::close(fd.release()) != 0) {
        why = std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace viewer
