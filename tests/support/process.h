// Starting a program as a real process from a test, and waiting for it.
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

inline constexpr int kInheritStderr = -2;
inline constexpr int kDiscardStderr = -1;

// Starts `program` with no arguments and exactly the environment `env`; its
// standard error goes to `stderrFd` (or is inherited, or discarded). Returns
// the child's pid, or -1.
pid_t Spawn(const std::string& program, const std::vector<std::string>& env, int stderrFd = kInheritStderr);

// The exit status of the child, or -1 when it did not exit normally.
int WaitFor(pid_t pid);

}  // namespace txrtest
