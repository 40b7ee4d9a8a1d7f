// The tests' one way to start a process: posix_spawn, never a shell.
#include "process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace txrtest {

std::vector<std::string> Environment() {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    return env;
}

std::vector<std::string> WithChanges(std::vector<std::string> env, const std::map<std::string, std::string>& changes) {
    std::erase_if(env, [&](const std::string& entry) { return changes.contains(entry.substr(0, entry.find('='))); });
    for (const auto& [name, value] : changes)
        if (!value.empty()) env.push_back(name + "=" + value);
    return env;
}

namespace {

void Redirect(posix_spawn_file_actions_t* actions, int from, int to) {
    if (from >= 0)
        posix_spawn_file_actions_adddup2(actions, from, to);
    else if (from == kDiscard)
        posix_spawn_file_actions_addopen(actions, to, "/dev/null", O_WRONLY, 0);
}

}  // namespace

pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, const Redirects& redirects) {
    if (argv.empty()) return -1;
    std::vector<std::string> args = argv, entries = env;
    std::vector<char*> argp, envp;
    for (auto& arg : args) argp.push_back(arg.data());
    argp.push_back(nullptr);
    for (auto& entry : entries) envp.push_back(entry.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    Redirect(&actions, redirects.out, 1);
    Redirect(&actions, redirects.err, 2);
    if (redirects.fd3 >= 0) posix_spawn_file_actions_adddup2(&actions, redirects.fd3, 3);
    if (redirects.in >= 0) posix_spawn_file_actions_adddup2(&actions, redirects.in, 0);
    pid_t pid = -1;
    const int failed = posix_spawnp(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return failed ? -1 : pid;
}

int WaitFor(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace txrtest
