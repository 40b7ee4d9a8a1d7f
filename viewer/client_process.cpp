// Starting, watching and ending the client process.
#include "client_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "spawn_attributes.h"

extern char** environ;

namespace viewer {

ClientProcess::~ClientProcess() { Terminate(); }

int ClientProcess::Start(const std::vector<std::string>& argv) {
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return errno;
    UniqueFd readEnd(pipeFds[0]), writeEnd(pipeFds[1]);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, writeEnd.get(), 1);
    posix_spawn_file_actions_adddup2(&actions, writeEnd.get(), 2);

    const ChildSpawnAttributes attr;

    std::vector<std::string> words = argv;
    std::vector<char*> pointers;
    for (std::string& word : words) pointers.push_back(word.data());
    pointers.push_back(nullptr);
    pid_t child = -1;
    const int error = ::posix_spawnp(&child, pointers[0], &actions, attr.get(), pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) return error;
    pid_ = child;
    output_ = std::move(readEnd);
    ::fcntl(output_.get(), F_SETFL, O_NONBLOCK);
    return 0;
}

std::optional<int> ClientProcess::Ended() {
    if (pid_ < 0) return std::nullopt;
    int status = 0;
    pid_t done;
    do done = ::waitpid(pid_, &status, WNOHANG);
    while (done < 0 && errno == EINTR);
    if (done == 0) return std::nullopt;
    pid_ = -1;
    return status;
}

void ClientProcess::Terminate() {
    if (pid_ < 0) return;
    ::kill(pid_, SIGTERM);
    using namespace std::chrono;
    const auto end = steady_clock::now() + seconds(2);
    while (steady_clock::now() < end) {
        if (Ended()) return;
        std::this_thread::sleep_for(milliseconds(10));
    }
    ::kill(pid_, SIGKILL);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {}
    pid_ = -1;
}

}  // namespace viewer
