// Replacing a file safely: the new bytes go to a private file in the
// target's folder that is then renamed over the target.
#pragma once

#include <string>
#include <string_view>

namespace w16::kernel {

// Writes `bytes` to a new file made with mkstemp beside `target` and renames
// it over `target`, so a crash leaves the old file or the new one, never a
// part. The target must be a regular file or nothing: a link, a device or a
// FIFO is refused. A replaced file's owner, group and mode are kept where
// this process may keep them; a new one gets 0666 less the umask. Writers
// of one folder take turns, and leftovers of writers that died on this
// target are removed first. On failure the target is as it was and `error`
// (when given) says why.
bool ReplaceFile(const std::string& target, std::string_view bytes, std::string* error = nullptr);

}  // namespace w16::kernel
