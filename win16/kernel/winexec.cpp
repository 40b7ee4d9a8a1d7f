// WinExec: the command line is split here and the program started directly
// with posix_spawn, never through a shell. Children are reaped as they end.
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "kernel/kernel_internal.h"
#include "kernel/records.h"
#include "kernel/trace.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr UINT kStarted = 33;

struct Children {
    std::atomic<int> lastStarted{0};
    std::mutex mutex;
    std::vector<pid_t> unreaped;  // only when no reaper thread could be made
};

Children& TheChildren() {
    static Children children;
    return children;
}

void Reap(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
}

// Waits for this one child only: a process-wide SIGCHLD setting would also
// swallow the exit status of children that other code waits for.
void ReapWhenDone(pid_t pid) {
    Children& children = TheChildren();
    {
        std::lock_guard guard(children.mutex);
        std::erase_if(children.unreaped, [](pid_t p) {
            int status = 0;
            return ::waitpid(p, &status, WNOHANG) != 0;
        });
    }
    try {
        std::thread(Reap, pid).detach();
    } catch (const std::system_error&) {
        std::lock_guard guard(children.mutex);
        children.unreaped.push_back(pid);
    }
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

struct CommandLine {
    std::string program;
    std::vector<std::string> arguments;
};

// The program is the first word; the child's argument string is what
// follows the one blank after it, split into words.
CommandLine Split(std::string_view line) {
    CommandLine parsed;
    while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
    size_t end = 0;
    while (end < line.size() && !IsBlank(line[end])) ++end;
    parsed.program = line.substr(0, end);
    std::string_view rest = end < line.size() ? line.substr(end + 1) : std::string_view{};
    while (!rest.empty()) {
        while (!rest.empty() && IsBlank(rest.front())) rest.remove_prefix(1);
        size_t word = 0;
        while (word < rest.size() && !IsBlank(rest[word])) ++word;
        if (word) parsed.arguments.emplace_back(rest.substr(0, word));
        rest.remove_prefix(word);
    }
    return parsed;
}

struct Search {
    std::optional<fs::path> found;
    bool sawNonProgram = false;  // a file of that name that cannot be run
};

// The names a program may have: as given, and with ".exe" when it has no
// extension (DOS adds it; a host program usually has none).
std::vector<std::string> Spellings(const std::string& name) {
    std::vector<std::string> names{name};
    if (fs::path(name).extension().empty()) names.push_back(name + ".exe");
    return names;
}

void Consider(const fs::path& candidate, Search& search) {
    struct stat info {};
    if (search.found || ::stat(candidate.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return;
    if (S_ISREG(info.st_mode) && (info.st_mode & 0111) && ::access(candidate.c_str(), X_OK) == 0)
        search.found = candidate;
    else
        search.sawNonProgram = true;
}

// The folder of the calling program's file, then each folder of PATH.
// Neither the current directory nor a relative PATH entry is searched.
std::vector<fs::path> SearchFolders() {
    std::vector<fs::path> folders;
    fs::path own = fs::path(w16::kernel::ModuleHostPath()).parent_path();
    if (own.is_absolute()) folders.push_back(own);
    if (const char* path = std::getenv("PATH")) {
        std::string_view rest(path);
        while (true) {
            size_t colon = rest.find(':');
            fs::path entry(std::string(rest.substr(0, colon)));
            if (entry.is_absolute()) folders.push_back(entry);
            if (colon == std::string_view::npos) break;
            rest.remove_prefix(colon + 1);
        }
    }
    return folders;
}

UINT Locate(const std::string& program, fs::path& where) {
    Search search;
    if (program.find_first_of("\\/:") != std::string::npos) {
        auto host = w16::kernel::ToHostPath(program);
        if (!host) return WINEXEC_PATH_NOT_FOUND;
        fs::path given(*host);
        std::error_code error;
        if (given.has_parent_path() && !fs::is_directory(given.parent_path(), error)) return WINEXEC_PATH_NOT_FOUND;
        for (const std::string& name : Spellings(given.filename().string()))
            Consider(given.parent_path() / name, search);
    } else {
        for (const fs::path& folder : SearchFolders())
            for (const std::string& name : Spellings(program)) Consider(folder / name, search);
    }
    if (search.found) {
        where = *search.found;
        return kStarted;
    }
    return search.sawNonProgram ? WINEXEC_INVALID_EXE : WINEXEC_FILE_NOT_FOUND;
}

UINT FromErrno(int error) {
    switch (error) {
    case ENOENT: return WINEXEC_FILE_NOT_FOUND;
    case ENOTDIR: return WINEXEC_PATH_NOT_FOUND;
    case EACCES:
    case EPERM: return WINEXEC_ACCESS_DENIED;
    case ENOEXEC: return WINEXEC_INVALID_EXE;
    case ENOMEM:
    case E2BIG:
    case EAGAIN: return WINEXEC_INSUFFICIENT_MEMORY;
    default: return WINEXEC_OUT_OF_MEMORY;
    }
}

UINT Spawn(const fs::path& program, const std::vector<std::string>& arguments, pid_t& child) {
    std::vector<std::string> words{program.string()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    // The child starts with default signal handling and nothing blocked,
    // whatever this process has set up for itself.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (int sig : {SIGPIPE, SIGCHLD, SIGINT, SIGQUIT, SIGXFSZ, SIGTERM, SIGHUP}) sigaddset(&defaults, sig);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    int error = ::posix_spawn(&child, program.c_str(), nullptr, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    return error == 0 ? kStarted : FromErrno(error);
}

}  // namespace

namespace w16::kernel {

int LastWinExecProcess() { return TheChildren().lastStarted.load(); }

}  // namespace w16::kernel

UINT WINAPI WinExec(LPCSTR cmdLine, UINT cmdShow) {
    std::string line = cmdLine ? cmdLine : "";
    CommandLine parsed = Split(line);
    fs::path program;
    UINT result = parsed.program.empty() ? WINEXEC_FILE_NOT_FOUND : Locate(parsed.program, program);
    if (result > 31) {
        pid_t child = 0;
        result = Spawn(program, parsed.arguments, child);
        if (result > 31) {
            TheChildren().lastStarted = child;
            ReapWhenDone(child);
        }
    }
    w16::records::Add(w16::records::ExecRecord{line, cmdShow, result});
    W16_TRACE(Exec, "WinExec(\"%s\", %u) = %u%s%s", line.c_str(), cmdShow, result, result > 31 ? " " : "",
              result > 31 ? program.c_str() : "");
    return result;
}
