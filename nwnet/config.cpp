#include "config.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ostream>

namespace fs = std::filesystem;

namespace nwnet {
namespace {

// A configuration file is a few lines; anything larger is not one.
constexpr size_t kMaxConfigBytes = 64 * 1024;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && (IsBlank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// The line without its comment: '#' at its start or after a blank.
std::string_view WithoutComment(std::string_view line) {
    for (size_t i = 0; i < line.size(); ++i)
        if (line[i] == '#' && (i == 0 || IsBlank(line[i - 1]))) return line.substr(0, i);
    return line;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

const char* Variable(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

// SYSCONFDIR of the install this library runs from, found from where the
// library itself lies, so that a moved or unpacked tree finds its own; empty
// for a library that is not installed (the build tree's).
std::string InstalledConfigFile() {
#if defined(NWNET_INSTALL_LIBDIR) && defined(NWNET_SYSCONFDIR_FROM_PREFIX)
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&InstalledConfigFile), &info) || !info.dli_fname) return {};
    std::error_code error;
    const fs::path library = fs::canonical(info.dli_fname, error);
    if (error) return {};
    fs::path prefix = library.parent_path();
#ifdef NWNET_INSTALL_BINDIR
    // txr-station links this reader in, and lies in the install's bin folder.
    if (prefix.filename() == fs::path(NWNET_INSTALL_BINDIR).lexically_normal())
        return (prefix.parent_path() / NWNET_SYSCONFDIR_FROM_PREFIX / "nwnet" / "net.cfg").lexically_normal().string();
#endif
    const fs::path libdir = fs::path(NWNET_INSTALL_LIBDIR).lexically_normal();
    std::vector<fs::path> parts(libdir.begin(), libdir.end());
    for (auto part = parts.rbegin(); part != parts.rend(); ++part) {
        if (part->empty()) continue;
        if (prefix.filename() != *part) return {};
        prefix = prefix.parent_path();
    }
    return (prefix / NWNET_SYSCONFDIR_FROM_PREFIX / "nwnet" / "net.cfg").lexically_normal().string();
#else
    return {};
#endif
}

// The file's text, or why it cannot be had. Opened without blocking and
// checked after opening, so that a FIFO or a device put in its place cannot
// hold the scan.
std::optional<std::string> ReadSmallFile(const std::string& path, std::string& why) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        why = std::strerror(errno);
        return std::nullopt;
    }
    struct Closer {
        int fd;
        ~Closer() { close(fd); }
    } closer{fd};
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        why = std::strerror(errno);
        return std::nullopt;
    }
    if (!S_ISREG(st.st_mode)) {
        why = "not a regular file";
        return std::nullopt;
    }
    std::string text;
    char chunk[4096];
    for (;;) {
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = std::strerror(errno);
            return std::nullopt;
        }
        if (n == 0) return text;
        if (text.size() + static_cast<size_t>(n) > kMaxConfigBytes) {
            why = "larger than 64 KiB";
            return std::nullopt;
        }
        text.append(chunk, static_cast<size_t>(n));
    }
}

bool IsDirectoryKey(const std::string& key) {
    return key == "directory" || key == "base" || key == "bind dn" || key == "bind password file" || key == "starttls";
}

// One setting of the directory server into `config`; why it is not used, or nullopt.
std::optional<std::string> DirectorySetting(Config& config, const std::string& key, std::string_view value,
                                            const std::string& fileName, long lineNo) {
    if (!config.directory) config.directory.emplace();
    DirectoryConfig& directory = *config.directory;
    auto once = [&](std::string& field) -> std::optional<std::string> {
        if (value.empty()) return key + " is empty";
        if (!field.empty()) return key + " set again";
        field = std::string(value);
        return std::nullopt;
    };
    if (key == "directory") {
        const std::string lower = Lower(value);
        if (!lower.starts_with("ldap://") && !lower.starts_with("ldaps://"))
            return "directory is not an ldap:// or ldaps:// address";
        if (auto why = once(directory.uri)) return why;
        directory.line = lineNo;
        return std::nullopt;
    }
    if (key == "base") return once(directory.base);
    if (key == "bind dn") return once(directory.bindDn);
    if (key == "bind password file") {
        if (auto why = once(directory.bindPasswordFile)) return why;
        fs::path file(directory.bindPasswordFile);
        if (file.is_relative())
            directory.bindPasswordFile = (fs::path(fileName).parent_path() / file).lexically_normal().string();
        return std::nullopt;
    }
    const std::string lower = Lower(value);
    if (lower == "yes" || lower == "true" || lower == "1")
        directory.startTls = true;
    else if (lower == "no" || lower == "false" || lower == "0")
        directory.startTls = false;
    else
        return "starttls is neither yes nor no";
    return std::nullopt;
}

std::string Joined(const std::vector<std::string>& items) {
    std::string out;
    for (const auto& item : items) out += (out.empty() ? "" : ", ") + item;
    return out;
}

}  // namespace

Config ParseConfig(std::string_view text, const std::string& fileName, std::ostream& warnings) {
    Config config;
    config.file = fileName;
    auto warn = [&](long line, const std::string& why) {
        warnings << "nwnet: " << fileName << ":" << line << ": " << why << "; line ignored\n";
    };
    // Editors on other systems begin UTF-8 files with a byte order mark.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    long lineNo = 0;
    for (size_t at = 0; at < text.size();) {
        const size_t end = std::min(text.find('\n', at), text.size());
        std::string_view line = Trim(WithoutComment(text.substr(at, end - at)));
        at = end + 1;
        ++lineNo;
        if (line.empty()) continue;
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos || Trim(line.substr(0, equals)).empty()) {
            warn(lineNo, "not a setting (KEY = VALUE)");
            continue;
        }
        const std::string key = Lower(Trim(line.substr(0, equals)));
        const std::string_view value = Trim(line.substr(equals + 1));
        if (IsDirectoryKey(key)) {
            if (auto why = DirectorySetting(config, key, value, fileName, lineNo)) warn(lineNo, *why);
        } else if (key != "bindery") {
            warn(lineNo, "unknown setting \"" + std::string(Trim(line.substr(0, equals))) + "\"");
        } else if (value.empty()) {
            warn(lineNo, "bindery names no file");
        } else if (config.binderyLine != 0) {
            warn(lineNo, "bindery set again (first on line " + std::to_string(config.binderyLine) + ")");
        } else {
            fs::path bindery(value);
            if (bindery.is_relative()) bindery = fs::path(fileName).parent_path() / bindery;
            config.bindery = bindery.lexically_normal().string();
            config.binderyLine = lineNo;
        }
    }
    if (config.directory && (config.directory->uri.empty() || config.directory->base.empty())) {
        warnings << "nwnet: " << fileName << ": a directory server needs both `directory` and `base`; "
                 << "the directory settings are ignored\n";
        config.directory.reset();
    }
    return config;
}

std::vector<std::string> ConfigCandidates() {
    if (const char* named = Variable("NWNET_CONFIG")) return {named};
    std::vector<std::string> candidates;
    // Only an absolute XDG_CONFIG_HOME counts; a relative one would depend
    // on the current directory.
    const char* xdg = Variable("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/')
        candidates.push_back((fs::path(xdg) / "nwnet" / "net.cfg").string());
    else if (const char* home = Variable("HOME"))
        candidates.push_back((fs::path(home) / ".config" / "nwnet" / "net.cfg").string());
    if (std::string installed = InstalledConfigFile(); !installed.empty()) candidates.push_back(installed);
    return candidates;
}

std::optional<Config> FindConfig(std::ostream& warnings, std::string& why) {
    const bool named = Variable("NWNET_CONFIG") != nullptr;
    const std::vector<std::string> candidates = ConfigCandidates();
    for (const auto& candidate : candidates) {
        std::error_code error;
        // A file that is not there passes to the next, unless it was named.
        if (!named && !fs::exists(fs::symlink_status(candidate, error))) continue;
        std::string unreadable;
        const std::optional<std::string> text = ReadSmallFile(candidate, unreadable);
        if (!text) {
            why = candidate + ": cannot be read (" + unreadable + ")";
            return std::nullopt;
        }
        return ParseConfig(*text, candidate, warnings);
    }
    why = candidates.empty()
              ? "NWNET_BINDERY is not set and there is no configuration file"
              : "NWNET_BINDERY is not set and there is no configuration file (looked for " + Joined(candidates) + ")";
    return std::nullopt;
}

void BinderySource::ReadConfig(std::ostream& messages) {
    configRead_ = true;
    config_ = FindConfig(messages, noBindery_);
    if (config_ && config_->bindery.empty()) noBindery_ = config_->file + " names no bindery";
}

const DirectoryConfig* BinderySource::Directory(std::ostream& messages) {
    if (Variable("NWNET_BINDERY")) return nullptr;
    if (!configRead_) ReadConfig(messages);
    return config_ && config_->directory ? &*config_->directory : nullptr;
}

const std::string& BinderySource::Path(std::ostream& messages) {
    if (const char* variable = Variable("NWNET_BINDERY")) return path_ = variable;
    if (!configRead_) ReadConfig(messages);
    if (config_ && !config_->bindery.empty()) return config_->bindery;
    if (!toldNoBindery_) {
        messages << "nwnet: no bindery: " << noBindery_ << "; the bindery is empty\n";
        toldNoBindery_ = true;
    }
    path_.clear();
    return path_;
}

void BinderySource::Unreadable(const std::string& path, const std::string& reason, std::ostream& messages) {
    if (std::find(toldUnreadable_.begin(), toldUnreadable_.end(), path) != toldUnreadable_.end()) return;
    toldUnreadable_.push_back(path);
    messages << "nwnet: " << path << ": cannot be read (" << reason << "); the bindery is empty";
    if (config_ && path == config_->bindery)
        messages << " (named in " << config_->file << ":" << config_->binderyLine << ")";
    messages << "\n";
}

}  // namespace nwnet
