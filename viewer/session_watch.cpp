// Reading the client's output line by line while it runs.
#include "session_watch.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace viewer {
namespace {

// Blanks run together, and none at either end.
std::string Tidy(const std::string& line) {
    std::string out;
    for (char c : line) {
        const bool blank = c == ' ' || c == '\t' || c == '\r';
        if (blank && (out.empty() || out.back() == ' ')) continue;
        out += blank ? ' ' : c;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

class LineReader {
public:
    // Reads what is there; true at the end of the output.
    bool Read(int fd) {
        char chunk[4096];
        for (;;) {
            const ssize_t n = ::read(fd, chunk, sizeof chunk);
            if (n > 0) {
                pending_.append(chunk, static_cast<std::size_t>(n));
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            return n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
        }
    }
    bool Next(std::string& line) {
        const auto newline = pending_.find('\n');
        if (newline == std::string::npos) return false;
        line = pending_.substr(0, newline);
        pending_.erase(0, newline + 1);
        return true;
    }
    std::string Rest() { return std::exchange(pending_, {}); }

private:
    std::string pending_;
};

std::string Describe(int status) {
    if (WIFSIGNALED(status)) return "ended by signal " + std::to_string(WTERMSIG(status));
    return "ended with status " + std::to_string(WEXITSTATUS(status));
}

}  // namespace

SessionEnd WatchSession(ClientProcess& client, const WatchRules& rules, int interruptFd) {
    const auto deadline = std::chrono::steady_clock::now() + rules.deadline;
    bool connected = rules.connected.empty();
    LineReader reader;
    std::string last;
    bool outputEnded = false;
    auto failed = [&](const std::string& raw) {
        const std::string line = Tidy(raw);
        if (!line.empty()) last = line;
        if (!connected && line.find(rules.connected) != std::string::npos) connected = true;
        for (const auto& text : rules.failures)
            if (!text.empty() && line.find(text) != std::string::npos) return true;
        return false;
    };
    for (;;) {
        // Once the output has ended (a helper may still hold the pipe), the
        // client's exit is looked for every 20 ms.
        pollfd p[] = {{interruptFd, POLLIN, 0}, {client.output(), POLLIN, 0}};
        ::poll(p, outputEnded ? 1 : 2, outputEnded ? 20 : 100);
        if (p[0].revents & POLLIN) {
            client.Terminate();
            return {SessionEnd::How::Interrupted, last};
        }
        if (!outputEnded) outputEnded = reader.Read(client.output());
        for (std::string line; reader.Next(line);) {
            if (failed(line)) {
                client.Terminate();
                return {SessionEnd::How::Failed, Tidy(line)};
            }
        }
        // A client that leaves a helper holding the pipe has still ended.
        if (const auto status = client.Ended()) {
            reader.Read(client.output());
            for (std::string line; reader.Next(line);)
                if (failed(line)) return {SessionEnd::How::Failed, Tidy(line)};
            if (std::string rest = reader.Rest(); failed(rest)) return {SessionEnd::How::Failed, Tidy(rest)};
            const bool clean = WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
            if (clean) return {SessionEnd::How::Closed, last};
            return {SessionEnd::How::Failed, last.empty() ? Describe(*status) : last + " (" + Describe(*status) + ")"};
        }
        if (!connected && std::chrono::steady_clock::now() >= deadline) {
            client.Terminate();
            return {SessionEnd::How::NoAnswer, last};
        }
    }
}

}  // namespace viewer
