// Starting viewer-box, handing it boxes and reading its answers.
#include "box_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>

#include "spawn_attributes.h"

extern char** environ;

namespace fs = std::filesystem;

namespace viewer {
namespace {

// Beside the running file: a user's link to viewer.exe still finds the
// install's viewer-box.
fs::path BoxProgramFile() {
    std::error_code error;
    const fs::path self = fs::canonical("/proc/self/exe", error);
    return error ? fs::path() : self.parent_path() / "viewer-box";
}

bool WriteAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// A field ends at its NUL; the text cannot carry one.
std::string Field(std::string text) {
    for (char& c : text)
        if (c == '\0') c = ' ';
    return text + '\0';
}

bool Reaped(pid_t pid, std::chrono::milliseconds patience) {
    const auto end = std::chrono::steady_clock::now() + patience;
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done != 0 && !(done < 0 && errno == EINTR)) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace

BoxProgram::~BoxProgram() { End(); }

bool BoxProgram::Start(std::string& why) {
    const fs::path program = BoxProgramFile();
    // A box program that has gone cannot take a request: an error, not SIGPIPE.
    signal(SIGPIPE, SIG_IGN);
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0) {
        why = std::strerror(errno);
        return false;
    }
    UniqueFd childIn(in[0]);
    requests_.reset(in[1]);
    if (::pipe2(out, O_CLOEXEC) != 0) {
        why = std::strerror(errno);
        return false;
    }
    UniqueFd childOut(out[1]);
    answers_.reset(out[0]);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, childIn.get(), 0);
    posix_spawn_file_actions_adddup2(&actions, childOut.get(), 1);
    const ChildSpawnAttributes attr;
    std::string path = program.string();
    char* argv[] = {path.data(), nullptr};
    const int error = ::posix_spawn(&pid_, path.c_str(), &actions, attr.get(), argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        pid_ = -1;
        why = path + ": " + std::strerror(error);
        return false;
    }
    return true;
}

bool BoxProgram::Show(BoxIcon icon, const std::string& caption, const std::string& text, std::string& why) {
    why.clear();
    if (pid_ < 0 && !Start(why)) return false;
    if (!WriteAll(requests_.get(),
                  Field(icon == BoxIcon::Stop ? "stop" : "exclamation") + Field(caption) + Field(text))) {
        why = "viewer-box did not take the box";
        return false;
    }
    for (;;) {
        if (const auto newline = pending_.find('\n'); newline != std::string::npos) {
            pending_.erase(0, newline + 1);
            return true;
        }
        pollfd fds[] = {{answers_.get(), POLLIN, 0}, {interruptFd_, POLLIN, 0}};
        if (::poll(fds, interruptFd_ >= 0 ? 2 : 1, -1) < 0) {
            if (errno == EINTR) continue;
            why = std::strerror(errno);
            return false;
        }
        if (fds[1].revents & POLLIN) return false;
        char chunk[64];
        const ssize_t n = ::read(answers_.get(), chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            why = "viewer-box ended without an answer";
            return false;
        }
        pending_.append(chunk, static_cast<std::size_t>(n));
    }
}

void BoxProgram::End() {
    if (pid_ < 0) return;
    // The end of its input ends it; one still showing a box is asked to end.
    requests_.reset();
    using namespace std::chrono_literals;
    if (!Reaped(pid_, 200ms)) {
        ::kill(pid_, SIGTERM);
        if (!Reaped(pid_, 2s)) {
            ::kill(pid_, SIGKILL);
            int status = 0;
            while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {}
        }
    }
    pid_ = -1;
}

}  // namespace viewer
