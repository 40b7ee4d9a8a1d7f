// Reading viewer.cfg.
#include "viewer_config.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "config_folders.h"
#include "unique_fd.h"

namespace viewer {
namespace {

constexpr std::size_t kLargestFile = 64 * 1024;

std::string Trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t\r");
    return std::string(s.substr(first, last - first + 1));
}

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::vector<std::string> Words(const std::string& value) {
    std::vector<std::string> words;
    std::istringstream in(value);
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// The file's text, opened without blocking and only when it is a regular
// file, so a FIFO in its place cannot hold the viewer.
bool ReadText(const std::string& path, std::string& text, std::string& why) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd) {
        why = std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        why = "not a regular file";
        return false;
    }
    if (static_cast<std::size_t>(st.st_size) > kLargestFile) {
        why = "larger than 64 KB";
        return false;
    }
    char chunk[4096];
    for (ssize_t n; (n = ::read(fd.get(), chunk, sizeof chunk)) != 0;) {
        if (n < 0) {
            if (errno == EINTR) continue;
            why = std::strerror(errno);
            return false;
        }
        text.append(chunk, static_cast<std::size_t>(n));
    }
    return true;
}

bool Apply(const std::string& key, const std::string& value, Settings& settings, std::string& problem) {
    if (key == "client") {
        if (value.empty()) {
            problem = "client needs a program";
            return false;
        }
        settings.client = value;
    } else if (key == "arguments") {
        settings.arguments = Words(value);
    } else if (key == "password arguments") {
        settings.passwordArguments = Words(value);
    } else if (key == "audible arguments") {
        settings.audibleArguments = Words(value);
    } else if (key == "silent arguments") {
        settings.silentArguments = Words(value);
    } else if (key == "failure") {
        // Each line adds a text; an empty one starts the list afresh.
        if (value.empty())
            settings.failures.clear();
        else
            settings.failures.push_back(value);
    } else if (key == "connected text") {
        settings.connectedText = value;
    } else if (key == "password file") {
        settings.passwordFile = value;
    } else if (key == "connect timeout") {
        int seconds = 0;
        const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seconds);
        if (error != std::errc() || end != value.data() + value.size() || seconds < 1 || seconds > 600) {
            problem = "connect timeout must be 1 to 600 seconds";
            return false;
        }
        settings.connectSeconds = seconds;
    } else {
        problem = "unknown setting \"" + key + "\"";
        return false;
    }
    return true;
}

}  // namespace

bool ReadSettingsFile(const std::string& path, Settings& settings, std::vector<std::string>& warnings,
                      std::string& why) {
    std::string text;
    if (!ReadText(path, text, why)) return false;
    std::istringstream lines(text);
    bool failuresSeen = false;
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        ++number;
        if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        const std::string content = Trim(line);
        if (content.empty()) continue;
        const auto equals = content.find('=');
        std::string problem;
        if (equals == std::string::npos) {
            problem = "expected KEY = VALUE";
        } else {
            const std::string key = Lower(Trim(std::string_view(content).substr(0, equals)));
            const std::string value = Trim(std::string_view(content).substr(equals + 1));
            // A file's failure texts replace those it inherits.
            if (key == "failure" && !failuresSeen) {
                settings.failures.clear();
                failuresSeen = true;
            }
            Apply(key, value, settings, problem);
        }
        if (!problem.empty()) warnings.push_back(path + ":" + std::to_string(number) + ": " + problem);
    }
    return true;
}

bool LoadSettings(Settings& settings, std::vector<std::string>& warnings, std::string& why) {
    for (const auto& folder : {SiteConfigFolder(), UserConfigFolder()}) {
        if (folder.empty()) continue;
        const std::string path = (folder / "viewer.cfg").string();
        std::string ignored;
        if (::access(path.c_str(), F_OK) != 0) continue;
        if (!ReadSettingsFile(path, settings, warnings, ignored))
            warnings.push_back(path + ": cannot be read: " + ignored);
    }
    if (const char* extra = std::getenv("TXR_VIEWER_CONFIG"); extra && *extra) {
        std::string problem;
        if (!ReadSettingsFile(extra, settings, warnings, problem)) {
            why = std::string(extra) + ": " + problem;
            return false;
        }
    }
    return true;
}

}  // namespace viewer
