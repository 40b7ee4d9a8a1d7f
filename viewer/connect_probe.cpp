// A non-blocking connect to each address the host name gives, in turn,
// all within one deadline.
#include "connect_probe.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "unique_fd.h"

namespace viewer {
namespace {

using Clock = std::chrono::steady_clock;

ProbeResult FromError(int error) {
    switch (error) {
        case ECONNREFUSED: return ProbeResult::Refused;
        case ETIMEDOUT: return ProbeResult::NoAnswer;
        default: return ProbeResult::Unreachable;
    }
}

}  // namespace

ProbeResult ProbeServer(const RfbAddress& address, std::chrono::milliseconds deadline, std::string& detail) {
    const auto end = Clock::now() + deadline;
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV | AI_ADDRCONFIG;
    addrinfo* found = nullptr;
    if (const int error = ::getaddrinfo(address.host.c_str(), address.port.c_str(), &hints, &found); error != 0) {
        detail = ::gai_strerror(error);
        return error == EAI_NONAME || error == EAI_NODATA ? ProbeResult::UnknownHost : ProbeResult::Unreachable;
    }
    std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> list(found, ::freeaddrinfo);
    ProbeResult result = ProbeResult::Unreachable;
    detail = "no address";
    for (const addrinfo* a = found; a; a = a->ai_next) {
        UniqueFd fd(::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol));
        if (!fd) continue;
        int error = 0;
        if (::connect(fd.get(), a->ai_addr, a->ai_addrlen) != 0) {
            if (errno != EINPROGRESS) {
                error = errno;
            } else {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
                pollfd p{fd.get(), POLLOUT, 0};
                int ready;
                do ready = ::poll(&p, 1, left > 0 ? static_cast<int>(left) : 0);
                while (ready < 0 && errno == EINTR);
                if (ready == 0) {
                    detail = "no answer within " + std::to_string(deadline.count()) + " ms";
                    return ProbeResult::NoAnswer;
                }
                socklen_t size = sizeof error;
                if (::getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &error, &size) != 0) error = errno;
            }
        }
        if (error == 0) return ProbeResult::Accepted;
        detail = std::strerror(error);
        result = FromError(error);
        if (Clock::now() >= end) break;
    }
    return result;
}

}  // namespace viewer
