// The VNC password file, in vncpasswd's format: found, and refused when
// other users could read it.
#pragma once

#include <string>

namespace viewer {

struct PasswordFile {
    std::string path;     // empty: none, the client asks
    std::string refused;  // why the file found may not be used
};

// `configured` when set, else the user's vncpasswd, else the site's.
PasswordFile FindPasswordFile(const std::string& configured);

// Why the file at `path` may not be used (empty: it may). A user's own file
// must be theirs and private (no group or other access); a site's
// (`shared`) may be shared with a group but not with everyone.
std::string CheckPasswordFile(const std::string& path, bool shared);

}  // namespace viewer
