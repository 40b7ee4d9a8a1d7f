// viewer.exe stand-in: checks the one argument the station list builds,
// prints what it decodes, and appends the argument to $VIEWER_LOG.
//
//   0003 NNNNNNNN MMMMMMMMMMMM <46 option characters> FF 001000   (78, run together)
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "viewer_argument.h"

namespace {

bool AppendToLog(const char* path, std::string_view argument) {
    int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    std::string line(argument);
    line.push_back('\n');
    // One write with O_APPEND: lines of viewers started together do not mix.
    bool ok = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    ok = (::close(fd) == 0) && ok;
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "viewer: expected one argument of %zu characters, got %d arguments\n",
                     viewer::kArgumentLength, argc - 1);
        return 2;
    }
    std::string_view argument = argv[1];
    std::string problem;
    auto decoded = viewer::Decode(argument, problem);
    if (!decoded) {
        std::fprintf(stderr, "viewer: malformed argument: %s\n", problem.c_str());
        return 2;
    }
    std::printf("viewer: network %s node %s audible indicator %s\n", decoded->network.c_str(),
                decoded->node.c_str(), decoded->audible ? "on" : "off");
    std::fflush(stdout);

    if (const char* log = std::getenv("VIEWER_LOG"); log && *log) {
        if (!AppendToLog(log, argument)) {
            std::fprintf(stderr, "viewer: cannot append to %s: %s\n", log, std::strerror(errno));
            return 1;
        }
    }
    return 0;
}
