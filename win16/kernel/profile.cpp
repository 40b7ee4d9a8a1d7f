// Profile files ("[section]" and "key=value" lines). A write changes the one
// line it is about and keeps every other byte (a UTF-8 byte-order mark
// included). Writes are held in the cache (profile_cache.h) and land as one
// new file written beside the old one and renamed over it, so a crash leaves
// one or the other whole. A write that changes nothing leaves the file alone.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <vector>

#include "kernel/kernel_internal.h"
#include "kernel/profile_cache.h"
#include "kernel/trace.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kWinIni = "win.ini";
constexpr const char* kNewFileLineEnd = "\r\n";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr int kMaxLinks = 40;

// One line of a file, seen in place: nothing is copied, so a file of
// millions of lines costs its bytes and no more.
struct Line {
    std::string_view text;    // without its line end
    std::string_view ending;  // "\r\n", "\n" or "" (last line without one)
    size_t begin = 0;         // where it starts in the file's text
    size_t next() const { return begin + text.size() + ending.size(); }
};

class LineReader {
public:
    explicit LineReader(std::string_view body) : body_(body) {}
    bool Next(Line* line) {
        if (at_ >= body_.size()) return false;
        const size_t newline = body_.find('\n', at_);
        line->begin = at_;
        if (newline == std::string_view::npos) {
            line->text = body_.substr(at_);
            line->ending = {};
        } else {
            size_t end = newline;
            if (end > at_ && body_[end - 1] == '\r') --end;
            line->text = body_.substr(at_, end - at_);
            line->ending = body_.substr(end, newline + 1 - end);
        }
        at_ = line->next();
        return true;
    }

private:
    std::string_view body_;
    size_t at_ = 0;
};

enum class Kind { Other, Section, Key };

struct Parsed {
    Kind kind = Kind::Other;
    std::string_view name;
    std::string_view value;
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

Parsed Parse(std::string_view text) {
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
    if (equals == std::string_view::npos) return parsed;
    parsed.kind = Kind::Key;
    parsed.name = Trim(text.substr(0, equals));
    size_t start = equals + 1;
    while (start < text.size() && IsBlank(text[start])) ++start;
    parsed.valueStart = start;
    parsed.value = Trim(text.substr(start));
    return parsed;
}

// The file's text after a byte-order mark, which a write keeps.
std::string_view Body(std::string_view bytes) {
    if (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark) bytes.remove_prefix(kByteOrderMark.size());
    return bytes;
}

// What a look-up or a write needs of the first section of a name.
struct Section {
    Line header;
    size_t end = 0;           // where its lines end: the next section's header, or the end of the file
    std::optional<Line> key;  // the first line of the key asked for
    Line lastFilled;          // its last line that is not blank (the header when there is none)
};

// Calls `each` with every line of the section after its header.
template <typename Each>
std::optional<Section> FindSection(std::string_view body, std::string_view name, Each each) {
    LineReader reader(body);
    Line line;
    while (reader.Next(&line)) {
        const Parsed parsed = Parse(line.text);
        if (parsed.kind != Kind::Section || !SameName(parsed.name, name)) continue;
        Section section{line, body.size(), std::nullopt, line};
        while (reader.Next(&line)) {
            if (Parse(line.text).kind == Kind::Section) {
                section.end = line.begin;
                break;
            }
            if (!Trim(line.text).empty()) section.lastFilled = line;
            each(line, &section);
        }
        return section;
    }
    return std::nullopt;
}

std::optional<Section> FindKey(std::string_view body, std::string_view name, std::string_view key) {
    return FindSection(body, name, [key](const Line& line, Section* section) {
        if (section->key) return;
        const Parsed parsed = Parse(line.text);
        if (parsed.kind == Kind::Key && SameName(parsed.name, key)) section->key = line;
    });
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

std::string ReadProfile(const fs::path& path) {
    std::error_code error;
    if (!fs::is_regular_file(path, error)) return {};
    return w16::kernel::ReadProfileBytes(path.string()).value_or("");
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

// Where a profile call on a file goes: the file a look-up reads (the
// user's copy of a program's own profile first), and the one a write makes,
// links followed. The cache knows a file by the latter, so every name of
// one file (through a link, a redirection) meets the same held writes.
struct Place {
    fs::path read;
    fs::path target;
    std::string userFolder;  // empty unless redirected
    bool redirected() const { return !userFolder.empty(); }
};

std::optional<Place> PlaceOf(LPCSTR file) {
    auto resolved = ResolveProfilePath(file);
    if (!resolved) return std::nullopt;
    const w16::kernel::OwnFilePlaces places = w16::kernel::PlacesOfOwnFile(resolved->string());
    std::optional<fs::path> followed = FollowLinks(places.write);
    if (!followed) return std::nullopt;
    std::error_code error;
    fs::path target = fs::weakly_canonical(fs::absolute(*followed, error), error);
    if (error) target = fs::absolute(*followed).lexically_normal();
    return Place{places.read, target, places.userFolder};
}

std::optional<std::string> ApplyEdit(std::string_view text, const w16::kernel::ProfileEdit& edit);

w16::kernel::ProfileCache& TheCache() {
    static w16::kernel::ProfileCache cache(ApplyEdit);
    return cache;
}

// The text a call about `place` sees: what is held for it, else the file.
// A call about another file first lets the held writes go.
std::string TextOf(const Place& place) {
    w16::kernel::ProfileCache& cache = TheCache();
    if (cache.Holds(place.target.string())) return cache.Text();
    cache.Flush();
    return ReadProfile(place.read);
}

// The text a look-up about `file` sees. With nothing held, it is the file
// where reads go, and the links to the file a write would make need not be
// followed: every look-up would pay for them.
std::optional<std::string> LookUpText(LPCSTR file) {
    if (!TheCache().HoldsAny()) {
        auto resolved = ResolveProfilePath(file);
        if (!resolved) return std::nullopt;
        return ReadProfile(w16::kernel::PlacesOfOwnFile(resolved->string()).read);
    }
    auto place = PlaceOf(file);
    if (!place) return std::nullopt;
    return TextOf(*place);
}

std::optional<std::string> LookUp(LPCSTR section, LPCSTR key, LPCSTR file) {
    if (!section || !key) return std::nullopt;
    const std::optional<std::string> text = LookUpText(file);
    if (!text) return std::nullopt;
    const std::string& bytes = *text;
    const std::optional<Section> found = FindKey(Body(bytes), Trim(section), Trim(key));
    if (!found || !found->key) return std::nullopt;
    return std::string(Parse(found->key->text).value);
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
    if (const std::optional<std::string> text = section ? LookUpText(file) : std::nullopt) {
        const std::string& bytes = *text;
        FindSection(Body(bytes), Trim(section), [&names](const Line& line, Section*) {
            if (Parsed parsed = Parse(line.text); parsed.kind == Kind::Key && !parsed.name.empty()) {
                names += parsed.name;
                names += '\0';
            }
        });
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

// The user's folder for a program's own files, made private to the user
// (folder by folder, as XDG asks of the configuration home).
bool MakeUserFolder(const fs::path& folder) {
    fs::path made;
    for (const fs::path& part : folder) {
        made /= part;
        if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    std::error_code error;
    return fs::is_directory(folder, error);
}

bool HasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

// The one line an edit is about changed, added or removed; every other byte
// stays.
std::optional<std::string> ApplyEdit(std::string_view before, const w16::kernel::ProfileEdit& edit) {
    const std::string_view section = edit.section;
    std::optional<std::string_view> key, value;
    if (edit.key) key = *edit.key;
    if (edit.key && edit.value) value = *edit.value;
    const std::string_view body = Body(before);
    const std::string_view mark = before.substr(0, before.size() - body.size());

    // New lines end as the file's first line does.
    std::string_view lineEnd = kNewFileLineEnd;
    if (const size_t newline = body.find('\n'); newline != std::string_view::npos)
        lineEnd = newline > 0 && body[newline - 1] == '\r' ? "\r\n" : "\n";
    const std::string keyLine = key && value ? std::string(*key) + "=" + std::string(*value) : std::string();

    std::string after(mark);
    const std::optional<Section> found =
        key ? FindKey(body, section, *key) : FindSection(body, section, [](auto&, auto*) {});
    if (!key) {
        if (!found) return std::nullopt;
        after += body.substr(0, found->header.begin);
        after += body.substr(found->end);
    } else if (!found) {
        if (!value) return std::nullopt;
        after += body;
        if (!body.empty()) {
            if (body.back() != '\n') after += lineEnd;
            // A blank line before the new section, unless the file ends with one.
            std::string_view last = body.substr(0, body.size() - (body.back() == '\n' ? 1 : 0));
            if (const size_t newline = last.rfind('\n'); newline != std::string_view::npos)
                last.remove_prefix(newline + 1);
            if (!Trim(last).empty()) after += lineEnd;
        }
        after += "[" + std::string(section) + "]";
        after += lineEnd;
        after += keyLine;
        after += lineEnd;
    } else if (const std::optional<Line>& line = found->key) {
        after += body.substr(0, line->begin);
        if (value) {
            after += line->text.substr(0, Parse(line->text).valueStart);
            after += *value;
            after += line->ending;
        }
        after += body.substr(line->next());
    } else {
        if (!value) return std::nullopt;
        // After the section's last line that is not blank, so that a blank
        // line before the next section stays where it is.
        const Line& last = found->lastFilled;
        after += body.substr(0, last.next());
        if (last.ending.empty()) after += lineEnd;
        after += keyLine;
        after += lineEnd;
        after += body.substr(last.next());
    }
    return after;
}

enum class Outcome { Written, Unchanged, Failed };

// A write is checked as if it went to the disk at once, so that what cannot
// be done is refused now; what can is held until the cache is flushed.
Outcome Write(LPCSTR sectionArg, LPCSTR keyArg, LPCSTR valueArg, LPCSTR file) {
    if (!sectionArg) return Outcome::Failed;
    w16::kernel::ProfileEdit edit{std::string(Trim(sectionArg)), std::nullopt, std::nullopt};
    if (keyArg) edit.key = std::string(Trim(keyArg));
    if (keyArg && valueArg) edit.value = valueArg;
    const std::string_view section = edit.section;
    // What cannot be stored as one line of its own is refused, not mangled
    // into further lines.
    if (section.empty() || HasLineBreak(section) || section.find(']') != std::string_view::npos) return Outcome::Failed;
    if (const std::optional<std::string>& key = edit.key;
        key && (key->empty() || HasLineBreak(*key) || key->find('=') != std::string::npos || key->front() == '[' ||
                key->front() == ';'))
        return Outcome::Failed;
    if (edit.value && HasLineBreak(*edit.value)) return Outcome::Failed;

    const std::optional<Place> place = PlaceOf(file);
    if (!place) return Outcome::Failed;
    w16::kernel::ProfileCache& cache = TheCache();
    const std::string target = place->target.string();
    const bool held = cache.Holds(target);
    if (!held) cache.Flush();

    std::error_code error;
    // A program's own profile in an install's folder is written to the
    // user's copy, which starts as the installed file's text.
    if (place->redirected() && !MakeUserFolder(place->userFolder)) return Outcome::Failed;
    const bool inWindowsDirectory = std::string_view(file).find_first_of("\\/:") == std::string_view::npos;
    if (inWindowsDirectory) fs::create_directories(place->target.parent_path(), error);

    std::string before;
    bool exists = false;
    if (fs::exists(fs::symlink_status(target, error))) {
        struct stat info {};
        if (::stat(target.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || !w16::kernel::DosWritable(target))
            return Outcome::Failed;
        exists = true;
        if (!held) {
            std::optional<std::string> bytes = w16::kernel::ReadProfileBytes(target);
            if (!bytes) return Outcome::Failed;  // what cannot be read cannot be kept
            before = std::move(*bytes);
        }
    } else if (!held && place->redirected()) {
        before = ReadProfile(place->read);
    }
    if (held) before = cache.Text();

    std::optional<std::string> after = ApplyEdit(before, edit);
    if (!after || ((exists || held) && *after == before)) return Outcome::Unchanged;
    const fs::path folder = place->target.parent_path().empty() ? fs::path(".") : place->target.parent_path();
    if (!w16::kernel::DosWritable(folder.string())) return Outcome::Failed;
    cache.Hold(target, place->redirected() ? place->read.string() : std::string(), std::move(before), std::move(edit),
               std::move(*after));
    return Outcome::Written;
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
    // Section, key and value all NULL: the held writes go to the disk now.
    if (!section && !key && !value) return w16::kernel::FlushProfileCache() ? TRUE : FALSE;
    const Outcome outcome = Write(section, key, value, file);
    W16_TRACE(Profile, "WritePrivateProfileString [%s] %s=%s in %s: %s", section ? section : "(null)",
              key ? key : "(null)", value ? value : "(null)", file ? file : "(null)",
              outcome == Outcome::Written     ? "done"
              : outcome == Outcome::Unchanged ? "unchanged"
                                              : "failed");
    return outcome == Outcome::Failed ? FALSE : TRUE;
}

namespace w16::kernel {

bool FlushProfileCache() {
    try {
        return TheCache().Flush();
    } catch (const std::exception& error) {  // out of memory: the held writes are lost, the file stays
        std::fprintf(stderr, "win16: the settings were not saved (%s)\n", error.what());
        return false;
    }
}

}  // namespace w16::kernel

UINT WINAPI GetProfileInt(LPCSTR section, LPCSTR key, int def) {
    return GetPrivateProfileInt(section, key, def, kWinIni);
}

int WINAPI GetProfileString(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR buffer, int size) {
    return GetPrivateProfileString(section, key, def, buffer, size, kWinIni);
}

BOOL WINAPI WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value) {
    return WritePrivateProfileString(section, key, value, kWinIni);
}
