// Starting a program as a real process from a test, and waiting for it: the
// one place the tests start processes.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

namespace txrtest {

// The environment of this process as "NAME=value" entries.
std::vector<std::string> Environment();
// `env` with the variables of `changes` set (an empty value removes one).
std::vector<std::string> WithChanges(std::vector<std::string> env, const std::map<std::string, std::string>& changes);
// This process's environment with `changes`.
inline std::vector<std::string> EnvironmentWith(const std::map<std::string, std::string>& changes) {
    return WithChanges(Environment(), changes);
}

inline constexpr int kInherit = -2;
inline constexpr int kDiscard = -1;
inline constexpr int kInheritStderr = kInherit;
inline constexpr int kDiscardStderr = kDiscard;

// Where the child's output goes: a descriptor of ours, or kInherit/kDiscard.
// `fd3`, when given, is handed on as the child's descriptor 3; `in`, when
// given, is its standard input.
struct Redirects {
    int out = kInherit;
    int err = kInherit;
    int fd3 = -1;
    int in = -1;
};

// Starts `argv` (argv[0] looked up on PATH when it names no folder) with
// exactly the environment `env`. Returns the child's pid, or -1.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, const Redirects& redirects = {});
// A program without arguments, its standard error to `stderrFd`.
inline pid_t Spawn(const std::string& program, const std::vector<std::string>& env, int stderrFd = kInherit) {
    return Spawn(std::vector<std::string>{program}, env, Redirects{kInherit, stderrFd, -1});
}

// The exit status of the child, or -1 when it did not exit normally.
int WaitFor(pid_t pid);

}  // namespace txrtest
