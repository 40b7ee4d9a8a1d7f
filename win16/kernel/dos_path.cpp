// The program sees the host file system as drive Z:.
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "kernel/kernel_internal.h"

namespace fs = std::filesystem;

namespace w16::kernel {

std::string HomeDirectory() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) return entry->pw_dir;
    return "/";
}

std::optional<std::string> ToDosPath(const std::string& hostPath) {
    if (hostPath.empty() || hostPath.find('\\') != std::string::npos) return std::nullopt;
    std::error_code error;
    fs::path absolute = fs::absolute(hostPath, error);
    if (error) return std::nullopt;
    std::string text = absolute.lexically_normal().string();
    // lexically_normal keeps a trailing slash for "/a/b/"; DOS has none.
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    std::replace(text.begin(), text.end(), '/', '\\');
    return "Z:" + text;
}

std::optional<std::string> ToHostPath(const std::string& dosPath) {
    std::string_view rest(dosPath);
    if (rest.empty()) return std::nullopt;
    bool hasDrive = rest.size() >= 2 && rest[1] == ':';
    if (hasDrive) {
        if (rest[0] != 'Z' && rest[0] != 'z') return std::nullopt;  // the only drive there is
        rest.remove_prefix(2);
        if (rest.empty()) return std::string(".");
    }
    std::string host(rest);
    std::replace(host.begin(), host.end(), '\\', '/');
    // "Z:name" is relative to the drive's current directory, the host's.
    return host;
}

std::string WindowsDirectory() {
    if (const char* windir = std::getenv("W16_WINDIR"); windir && *windir) return windir;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
        return (fs::path(data) / "win16" / "windows").string();
    return (fs::path(HomeDirectory()) / ".local" / "share" / "win16" / "windows").string();
}

}  // namespace w16::kernel

UINT WINAPI GetWindowsDirectory(LPSTR buffer, UINT size) {
    auto dos = w16::kernel::ToDosPath(w16::kernel::WindowsDirectory());
    if (!dos) return 0;
    // Too small a buffer: nothing is copied and the size needed is returned.
    if (!buffer || dos->size() + 1 > size) return static_cast<UINT>(dos->size() + 1);
    std::memcpy(buffer, dos->c_str(), dos->size() + 1);
    return static_cast<UINT>(dos->size());
}
