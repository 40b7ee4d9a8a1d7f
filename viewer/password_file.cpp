// Finding and checking the password file; it is never read here, only its
// owner, mode and size are looked at: the client reads it.
#include "password_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "config_folders.h"
#include "unique_fd.h"

namespace viewer {
namespace {

std::string Octal(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

}  // namespace

std::string CheckPasswordFile(const std::string& path, bool shared) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd) return std::string("cannot be opened: ") + std::strerror(errno);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return std::strerror(errno);
    if (!S_ISREG(st.st_mode)) return "is not a regular file";
    const mode_t forbidden = shared ? S_IRWXO : (S_IRWXG | S_IRWXO);
    if (st.st_mode & forbidden)
        return "can be read by other users (mode " + Octal(st.st_mode) + "); make it private with chmod " +
               (shared ? "640" : "600");
    if (!shared && st.st_uid != ::getuid()) return "belongs to another user";
    if (shared && st.st_uid != 0 && st.st_uid != ::getuid()) return "belongs neither to root nor to you";
    // vncpasswd writes 8 bytes, or 16 with a view-only password.
    if (st.st_size != 8 && st.st_size != 16)
        return "is not a vncpasswd file (" + std::to_string(st.st_size) + " bytes)";
    return {};
}

PasswordFile FindPasswordFile(const std::string& configured) {
    if (!configured.empty()) return {configured, CheckPasswordFile(configured, false)};
    for (const auto& [folder, shared] : {std::pair{UserConfigFolder(), false}, std::pair{SiteConfigFolder(), true}}) {
        if (folder.empty()) continue;
        const std::string path = (folder / "vncpasswd").string();
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0) continue;
        return {path, CheckPasswordFile(path, shared)};
    }
    return {};
}

}  // namespace viewer
