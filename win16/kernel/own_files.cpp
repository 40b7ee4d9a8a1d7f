// The program's own files (its profile beside the program file) when the
// program folder is an install's: the user's copy lives in the user's
// configuration folder, and nothing is written into the program folder.
#include <cstdlib>
#include <fstream>
#include <filesystem>

#include "kernel/kernel_internal.h"
#include "kernel/trace.h"

namespace fs = std::filesystem;

namespace {

// The folder named by the install's note: one relative line, such as
// "vendor/program", that cannot climb out of the configuration folder.
std::optional<fs::path> NotedUserFolder(const fs::path& programFolder) {
    const fs::path path = programFolder / w16::kernel::kUserFolderNote;
    std::error_code error;
    if (!fs::is_regular_file(path, error)) return std::nullopt;  // never a FIFO that would block
    std::ifstream note(path);
    std::string line;
    if (!note || !std::getline(note, line)) return std::nullopt;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
    const fs::path folder(line);
    if (line.empty() || folder.is_absolute()) return std::nullopt;
    for (const fs::path& part : folder)
        if (part == ".." || part == ".") return std::nullopt;
    return folder;
}

fs::path ConfigurationHome() {
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/') return config;
    return fs::path(w16::kernel::HomeDirectory()) / ".config";
}

fs::path Normal(const fs::path& path) {
    std::error_code error;
    fs::path canonical = fs::weakly_canonical(fs::absolute(path, error), error);
    return error ? fs::absolute(path).lexically_normal() : canonical;
}

// The program's folder in its canonical form, worked out once for each
// program path: every profile call asks, and each working out reads every
// link on the way.
const fs::path& ProgramFolder(const std::string& module) {
    static std::string forModule;
    static fs::path folder;
    if (module != forModule || folder.empty()) {
        folder = Normal(fs::path(module).parent_path());
        forModule = module;
    }
    return folder;
}

}  // namespace

namespace w16::kernel {

OwnFilePlaces PlacesOfOwnFile(const std::string& hostPath) {
    OwnFilePlaces places{hostPath, hostPath, {}};
    const std::string& module = ModuleHostPath();
    if (module.empty() || hostPath.empty()) return places;
    const fs::path given = fs::path(hostPath).lexically_normal();
    if (given.filename().empty()) return places;
    const fs::path& programFolder = ProgramFolder(module);

    // Only an install marks its folder: a build tree, or a copy the user
    // made, keeps its files beside the program, read-only or not. Asked
    // first, since it is one look where the name's folder takes many.
    const std::optional<fs::path> name = NotedUserFolder(programFolder);
    if (!name) return places;
    // The folder is compared, not the file, which may be a link.
    const fs::path file = Normal(given.parent_path().empty() ? fs::path(".") : given.parent_path()) / given.filename();
    if (file.parent_path() != programFolder) return places;
    const fs::path userFolder = ConfigurationHome() / *name;
    const fs::path copy = userFolder / file.filename();
    std::error_code error;
    places.write = copy.string();
    places.read = fs::exists(fs::symlink_status(copy, error)) ? copy.string() : file.string();
    places.userFolder = userFolder.string();
    W16_TRACE(Kernel, "own file %s: read %s, written to %s", hostPath.c_str(), places.read.c_str(),
              places.write.c_str());
    return places;
}

}  // namespace w16::kernel
