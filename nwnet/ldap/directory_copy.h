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

// What the library's scans read of a copy. The copy lives in the directory
// module (directory_module.h) and is reached only through this.
class CopySource {
public:
    virtual ~CopySource() = default;
    virtual CopyVersion Latest() const = 0;
    // Waits at most `limit` for the server's first answer (or its first
    // failure); true when a copy is there.
    virtual bool WaitForFirst(std::chrono::milliseconds limit) const = 0;
};

class DirectoryCopy final : public CopySource {
public:
    // Starts the thread; the first search begins at once.
    explicit DirectoryCopy(const DirectoryConfig& config);
    // The thread is told to stop and left to end by itself: a search it
    // waits on ends within the network timeout, and nobody waits for that.
    ~DirectoryCopy() override;
    DirectoryCopy(const DirectoryCopy&) = delete;
    DirectoryCopy& operator=(const DirectoryCopy&) = delete;

    CopyVersion Latest() const override;
    bool WaitForFirst(std::chrono::milliseconds limit) const override;

    struct Shared;

private:
    std::shared_ptr<Shared> shared_;
};

// How often the copy asks the server again.
inline constexpr std::chrono::milliseconds kPollInterval{1000};

}  // namespace nwnet::ldap
