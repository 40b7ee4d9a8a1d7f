// The two configuration folders.
#include "config_folders.h"

#include <cstdlib>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace viewer {

fs::path UserConfigFolder() {
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') return fs::path(xdg) / "tarvexremote";
    if (const char* home = std::getenv("HOME"); home && *home == '/')
        return fs::path(home) / ".config" / "tarvexremote";
    return {};
}

fs::path SiteConfigFolder() {
#if defined(VIEWER_INSTALL_ROOT) && defined(VIEWER_SYSCONFDIR_FROM_PREFIX)
    // Installed as PREFIX/VIEWER_INSTALL_ROOT/<edition>/viewer.exe; a user's
    // program folder links here, and /proc/self/exe names the real file.
    std::error_code error;
    const fs::path self = fs::canonical("/proc/self/exe", error);
    if (error) return {};
    fs::path prefix = self.parent_path().parent_path();
    const fs::path root = fs::path(VIEWER_INSTALL_ROOT).lexically_normal();
    std::vector<fs::path> parts(root.begin(), root.end());
    for (auto part = parts.rbegin(); part != parts.rend(); ++part) {
        if (part->empty()) continue;
        if (prefix.filename() != *part) return {};
        prefix = prefix.parent_path();
    }
    return (prefix / VIEWER_SYSCONFDIR_FROM_PREFIX / "tarvexremote").lexically_normal();
#else
    return {};
#endif
}

}  // namespace viewer
