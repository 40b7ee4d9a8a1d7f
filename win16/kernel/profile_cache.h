// The profile write cache, as Windows kept one: the writes of a task to one
// profile file are held in memory and reach the disk together, as one
// atomic replace, when the cache is flushed (an all-NULL
// WritePrivateProfileString, a call about another file, the task waiting
// for input, the task's end). A shutdown that writes its settings one key
// at a time thus leaves the old file or the new one, never a mix.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace w16::kernel {

// One WritePrivateProfileString: no key removes the section, no value the key.
struct ProfileEdit {
    std::string section;
    std::optional<std::string> key, value;
};

// The text after an edit; nullopt when the edit finds nothing to change.
using ApplyProfileEdit = std::optional<std::string> (*)(std::string_view text, const ProfileEdit& edit);

// The whole file, in one piece of the size it has; nullopt when it cannot be read.
std::optional<std::string> ReadProfileBytes(const std::string& path);
// Writable in the DOS sense: the read-only attribute is the absence of every
// write bit, which holds even for a user whom the host would let write.
bool DosWritable(const std::string& path);

class ProfileCache {
public:
    explicit ProfileCache(ApplyProfileEdit apply) : apply_(apply) {}

    // `target` is the file a flush writes (links followed, redirection done).
    bool Holds(const std::string& target) const { return held_ && target_ == target; }
    bool HoldsAny() const { return held_; }
    const std::string& Text() const { return text_; }

    // Holds an edit whose result is `after`. The first edit of a file also
    // gives what it was applied to: `base`, read from the target, or from
    // `readPlace` (a redirected file's installed text) while there is no
    // target yet.
    void Hold(const std::string& target, const std::string& readPlace, std::string base, ProfileEdit edit,
              std::string after);

    // Writes what is held, when it differs from the file, and lets it go.
    // Edits are made again on the file as it is now when someone else
    // changed it meanwhile. False when the file could not be written; the
    // held writes are then lost and the file is as it was.
    bool Flush();

private:
    std::string CurrentBase(bool* exists) const;

    ApplyProfileEdit apply_;
    bool held_ = false;
    std::string target_, readPlace_;
    std::string base_, text_;
    std::vector<ProfileEdit> edits_;
};

}  // namespace w16::kernel
