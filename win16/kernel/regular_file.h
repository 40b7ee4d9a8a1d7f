// Reading a file whose name comes from outside (an environment variable, a
// file beside the program): opened without blocking, so that a FIFO with no
// writer cannot hold the caller, and read only when it is a regular file of
// bounded size, so that /dev/zero or a huge file cannot exhaust memory.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace w16::kernel {

// The file's bytes, or nullopt and, in `why`, the reason in a few words
// ("not a regular file", "larger than 1 MiB", the system's error text).
std::optional<std::string> ReadRegularFile(const std::string& path, size_t maxBytes, std::string& why);

}  // namespace w16::kernel
