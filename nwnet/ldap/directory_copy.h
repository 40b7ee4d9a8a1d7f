// The library's own copy of the directory server's bindery objects, kept
// current by a thread of its own, so that a scan never waits on the network.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "config.h"

namespace nwnet::ldap {

// The copy as bindery text (one object a line), and which version it is.
struct CopyVersion {
    std::shared_ptr<const std::string> text;  // null until the server first answered
    uint64_t generation = 0;                  // grows with each change of the text
};

class DirectoryCopy {
public:
    // Starts the thread; the first search begins at once.
    explicit DirectoryCopy(const DirectoryConfig& config);
    // The thread is told to stop and left to end by itself: a search it
    // waits on ends within the network timeout, and nobody waits for that.
    ~DirectoryCopy();
    DirectoryCopy(const DirectoryCopy&) = delete;
    DirectoryCopy& operator=(const DirectoryCopy&) = delete;

    CopyVersion Latest() const;
    // Waits at most `limit` for the server's first answer (or its first
    // failure); true when a copy is there.
    bool WaitForFirst(std::chrono::milliseconds limit) const;

    struct Shared;

private:
    std::shared_ptr<Shared> shared_;
};

// How often the copy asks the server again.
inline constexpr std::chrono::milliseconds kPollInterval{1000};

}  // namespace nwnet::ldap
