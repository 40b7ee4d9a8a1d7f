// Profile files ("[section]" and "key=value" lines). A write changes the one
// line it is about and keeps every other byte (a UTF-8 byte-order mark
// included); the new file is written beside the old one and renamed over it,
// so a crash leaves one or the other whole. A write that changes nothing
// leaves the file alone.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "kernel/kernel_internal.h"
#include "kernel/safe_file.h"
#include "kernel/trace.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kWinIni = "win.ini";
constexpr const char* kNewFileLineEnd = "\r\n";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr int kMaxLinks = 40;

struct Line {
    std::string text;    // without its line end
    std::string ending;  // "\r\n", "\n" or "" (last line without one)
};

enum class Kind { Other, Section, Key };

struct Parsed {
    Kind kind = Kind::Other;
    std::string name;
    std::string value;
    size_t valueStart = 0;  // where the value begins in the line's text
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

Parsed Parse(const std::string& text) {
    Parsed parsed;
    std::string_view trimmed = Trim(text);
    if (trimmed.empty() || trimmed.front() == ';') return parsed;
    if (trimmed.front() == '[') {
        std::string_view inside = trimmed.substr(1);
        inside = inside.substr(0, inside.find(']'));
        parsed.kind = Kind::Section;
        parsed.name = Trim(inside);
        return parsed;
    }
    size_t equals = text.find('=');
    if (equals == std::string::npos) return parsed;
    parsed.kind = Kind::Key;
    parsed.name = Trim(std::string_view(text).substr(0, equals));
    size_t start = equals + 1;
    while (start < text.size() && IsBlank(text[start])) ++start;
    parsed.valueStart = start;
    parsed.value = Trim(std::string_view(text).substr(start));
    return parsed;
}

struct Text {
    bool byteOrderMark = false;
    std::vector<Line> lines;
};

Text SplitLines(const std::string& bytes) {
    Text text;
    std::vector<Line>& lines = text.lines;
    size_t at = 0;
    if (std::string_view(bytes).substr(0, kByteOrderMark.size()) == kByteOrderMark) {
        text.byteOrderMark = true;
        at = kByteOrderMark.size();
    }
    while (at < bytes.size()) {
        size_t newline = bytes.find('\n', at);
        if (newline == std::string::npos) {
            lines.push_back({bytes.substr(at), ""});
            break;
        }
        size_t end = newline;
        if (end > at && bytes[end - 1] == '\r') --end;
        lines.push_back({bytes.substr(at, end - at), bytes.substr(end, newline + 1 - end)});
        at = newline + 1;
    }
    return text;
}

std::string JoinLines(const Text& text) {
    std::string bytes(text.byteOrderMark ? kByteOrderMark : "");
    for (const Line& line : text.lines) bytes += line.text + line.ending;
    return bytes;
}

// A name without drive or folder lives in the Windows directory.
std::optional<fs::path> ResolveProfilePath(LPCSTR file) {
    if (!file || !*file) return std::nullopt;
    std::string name(file);
    if (name.find_first_of("\\/:") == std::string::npos) return fs::path(w16::kernel::WindowsDirectory()) / name;
    auto host = w16::kernel::ToHostPath(name);
    if (!host) return std::nullopt;
    return fs::path(*host);
}

std::optional<std::string> ReadWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return bytes.str();
}

std::vector<Line> LoadLines(const fs::path& path) {
    std::error_code error;
    if (!fs::is_regular_file(path, error)) return {};
    auto bytes = ReadWhole(path);
    return bytes ? SplitLines(*bytes).lines : std::vector<Line>{};
}

// Index range [first, end) of a section's lines after its header; nullopt
// when there is no such section.
struct SectionRange {
    size_t header;
    size_t end;
};

std::optional<SectionRange> FindSection(const std::vector<Line>& lines, std::string_view section) {
    for (size_t i = 0; i < lines.size(); ++i) {
        Parsed parsed = Parse(lines[i].text);
        if (parsed.kind != Kind::Section || !SameName(parsed.name, section)) continue;
        size_t end = i + 1;
        while (end < lines.size() && Parse(lines[end].text).kind != Kind::Section) ++end;
        return SectionRange{i, end};
    }
    return std::nullopt;
}

std::optional<size_t> FindKey(const std::vector<Line>& lines, const SectionRange& range, std::string_view key) {
    for (size_t i = range.header + 1; i < range.end; ++i) {
        Parsed parsed = Parse(lines[i].text);
        if (parsed.kind == Kind::Key && SameName(parsed.name, key)) return i;
    }
    return std::nullopt;
}

std::optional<std::string> LookUp(LPCSTR section, LPCSTR key, LPCSTR file) {
    auto path = ResolveProfilePath(file);
    if (!path || !section || !key) return std::nullopt;
    std::vector<Line> lines = LoadLines(*path);
    auto range = FindSection(lines, Trim(section));
    if (!range) return std::nullopt;
    auto index = FindKey(lines, *range, Trim(key));
    if (!index) return std::nullopt;
    return Parse(lines[*index].text).value;
}

int CopyOut(std::string_view text, LPSTR buffer, int size) {
    size_t copied = std::min(text.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, text.data(), copied);
    buffer[copied] = '\0';
    return static_cast<int>(copied);
}

// Every key of a section, each with its NUL, and one more NUL at the end.
int ListKeys(LPCSTR section, LPSTR buffer, int size, LPCSTR file) {
    std::string names;
    if (auto path = ResolveProfilePath(file); path && section) {
        std::vector<Line> lines = LoadLines(*path);
        if (auto range = FindSection(lines, Trim(section)))
            for (size_t i = range->header + 1; i < range->end; ++i)
                if (Parsed parsed = Parse(lines[i].text); parsed.kind == Kind::Key && !parsed.name.empty())
                    names += parsed.name + '\0';
    }
    if (size < 2) {
        buffer[0] = '\0';
        return 0;
    }
    // Too small a buffer: what fits, cut off with two NULs, and size - 2.
    if (names.size() + 1 > static_cast<size_t>(size)) {
        std::memcpy(buffer, names.data(), size - 2);
        buffer[size - 2] = '\0';
        buffer[size - 1] = '\0';
        return size - 2;
    }
    std::memcpy(buffer, names.data(), names.size());
    buffer[names.size()] = '\0';
    if (names.empty() && size > 1) buffer[1] = '\0';
    return static_cast<int>(names.size());
}

// Writable in the DOS sense: the read-only attribute is the absence of every
// write bit, which holds even for a user whom the host would let write.
bool Writable(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return false;
    return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 && ::access(path.c_str(), W_OK) == 0;
}

// The file a chain of links ends at (created there when it does not exist).
std::optional<fs::path> FollowLinks(fs::path path) {
    for (int hops = 0; hops < kMaxLinks; ++hops) {
        std::error_code error;
        const fs::file_status status = fs::symlink_status(path, error);
        if (status.type() == fs::file_type::not_found) return path;
        if (error) return std::nullopt;
        if (!fs::is_symlink(status)) return path;
        const fs::path link = fs::read_symlink(path, error);
        if (error) return std::nullopt;
        path = link.is_absolute() ? link : path.parent_path() / link;
    }
    return std::nullopt;
}

bool HasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

enum class Outcome { Written, Unchanged, Failed };

// key == nullopt removes the section, value == nullopt removes the key.
Outcome Write(LPCSTR sectionArg, LPCSTR keyArg, LPCSTR valueArg, LPCSTR file) {
    auto resolved = ResolveProfilePath(file);
    if (!resolved || !sectionArg) return Outcome::Failed;
    std::string_view section = Trim(sectionArg);
    std::optional<std::string_view> key, value;
    if (keyArg) key = Trim(keyArg);
    if (keyArg && valueArg) value = valueArg;
    // What cannot be stored as one line of its own is refused, not mangled
    // into further lines.
    if (section.empty() || HasLineBreak(section) || section.find(']') != std::string_view::npos) return Outcome::Failed;
    if (key && (key->empty() || HasLineBreak(*key) || key->find('=') != std::string_view::npos ||
                key->front() == '[' || key->front() == ';'))
        return Outcome::Failed;
    if (value && HasLineBreak(*value)) return Outcome::Failed;

    std::error_code error;
    // Write through a link to the file it names, so the link stays; a
    // dangling one gets its file made where it points.
    std::optional<fs::path> followed = FollowLinks(*resolved);
    if (!followed) return Outcome::Failed;
    const fs::path target = *followed;
    bool inWindowsDirectory = std::string_view(file).find_first_of("\\/:") == std::string_view::npos;
    if (inWindowsDirectory) fs::create_directories(target.parent_path(), error);

    Text text;
    std::optional<std::string> before;
    if (fs::exists(fs::symlink_status(target, error))) {
        struct stat info {};
        if (::stat(target.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || !Writable(target)) return Outcome::Failed;
        before = ReadWhole(target);
        if (!before) return Outcome::Failed;  // what cannot be read cannot be kept
        text = SplitLines(*before);
    }
    std::vector<Line>& lines = text.lines;

    std::string lineEnd = kNewFileLineEnd;
    for (const Line& line : lines)
        if (!line.ending.empty()) {
            lineEnd = line.ending;
            break;
        }
    auto terminateLast = [&] {
        if (!lines.empty() && lines.back().ending.empty()) lines.back().ending = lineEnd;
    };

    auto range = FindSection(lines, section);
    if (!key) {
        if (!range) return Outcome::Unchanged;
        lines.erase(lines.begin() + range->header, lines.begin() + range->end);
    } else if (!range) {
        if (!value) return Outcome::Unchanged;
        terminateLast();
        if (!lines.empty() && !Trim(lines.back().text).empty()) lines.push_back({"", lineEnd});
        lines.push_back({"[" + std::string(section) + "]", lineEnd});
        lines.push_back({std::string(*key) + "=" + std::string(*value), lineEnd});
    } else if (auto index = FindKey(lines, *range, *key)) {
        if (value) {
            Line& line = lines[*index];
            line.text = line.text.substr(0, Parse(line.text).valueStart) + std::string(*value);
        } else {
            lines.erase(lines.begin() + *index);
        }
    } else {
        if (!value) return Outcome::Unchanged;
        // After the section's last line that is not blank, so that a blank
        // line before the next section stays where it is.
        size_t after = range->header;
        for (size_t i = range->header + 1; i < range->end; ++i)
            if (!Trim(lines[i].text).empty()) after = i;
        if (lines[after].ending.empty()) lines[after].ending = lineEnd;
        lines.insert(lines.begin() + after + 1, Line{std::string(*key) + "=" + std::string(*value), lineEnd});
    }
    const std::string after = JoinLines(text);
    if (before && *before == after) return Outcome::Unchanged;
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    if (!Writable(folder)) return Outcome::Failed;
    return w16::kernel::ReplaceFile(target.string(), after) ? Outcome::Written : Outcome::Failed;
}

}  // namespace

UINT WINAPI GetPrivateProfileInt(LPCSTR section, LPCSTR key, int def, LPCSTR file) {
    auto value = LookUp(section, key, file);
    UINT result = static_cast<UINT>(def);
    // Decimal digits after the blanks, up to the first other character; a
    // present value without a leading digit is 0, and more than 16 bits hold
    // gives the largest number there is.
    if (value && !value->empty()) {
        unsigned long number = 0;
        for (char c : *value) {
            if (c < '0' || c > '9') break;
            number = std::min<unsigned long>(number * 10 + static_cast<unsigned long>(c - '0'), 0xFFFF);
        }
        result = static_cast<UINT>(number);
    }
    W16_TRACE(Profile, "GetPrivateProfileInt [%s] %s in %s = %u", section ? section : "(null)", key ? key : "(null)",
              file ? file : "(null)", result);
    return result;
}

int WINAPI GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR buffer, int size, LPCSTR file) {
    if (!buffer || size <= 0) return 0;
    if (!key) return ListKeys(section, buffer, size, file);
    auto value = LookUp(section, key, file);
    int copied = CopyOut(value ? std::string_view(*value) : std::string_view(def ? def : ""), buffer, size);
    W16_TRACE(Profile, "GetPrivateProfileString [%s] %s in %s = \"%s\"%s", section ? section : "(null)", key,
              file ? file : "(null)", buffer, value ? "" : " (default)");
    return copied;
}

BOOL WINAPI WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file) {
    const Outcome outcome = Write(section, key, value, file);
    W16_TRACE(Profile, "WritePrivateProfileString [%s] %s=%s in %s: %s", section ? section : "(null)",
              key ? key : "(null)", value ? value : "(null)", file ? file : "(null)",
              outcome == Outcome::Written ? "done" : outcome == Outcome::Unchanged ? "unchanged" : "failed");
    return outcome == Outcome::Failed ? FALSE : TRUE;
}

UINT WINAPI GetProfileInt(LPCSTR section, LPCSTR key, int def) {
    return GetPrivateProfileInt(section, key, def, kWinIni);
}

int WINAPI GetProfileString(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR buffer, int size) {
    return GetPrivateProfileString(section, key, def, buffer, size, kWinIni);
}

BOOL WINAPI WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value) {
    return WritePrivateProfileString(section, key, value, kWinIni);
}
