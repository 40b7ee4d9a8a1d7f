#include "bindery_file.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <istream>
#include <iterator>
#include <optional>
#include <ostream>

namespace nwnet {
namespace {

constexpr size_t kMaxNameLength = 47;
constexpr size_t kMaxAddressBytes = 128;

unsigned char Upper(char c) { return static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(c))); }

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::optional<int> HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return std::nullopt;
}

// A line's blank-separated fields; a field that begins with '#' starts a
// comment that runs to the end of the line. More than three is an error, so
// only the count is kept past the third.
struct Fields {
    std::array<std::string_view, 3> field;
    size_t count = 0;
    bool empty() const { return count == 0; }
    size_t size() const { return count; }
    std::string_view operator[](size_t i) const { return field[i]; }
};

Fields Split(std::string_view line) {
    Fields fields;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsBlank(line[i])) ++i;
        if (i == line.size() || line[i] == '#') break;
        size_t start = i;
        while (i < line.size() && !IsBlank(line[i])) ++i;
        if (fields.count < fields.field.size()) fields.field[fields.count] = line.substr(start, i - start);
        ++fields.count;
    }
    return fields;
}

// A stable 32-bit id from the object's identity (FNV-1a over the upper-case
// name and the type); never 0 and never -1, which marks the start of a scan.
uint32_t HashId(std::string_view name, uint16_t type) {
    uint32_t h = 2166136261u;
    auto mix = [&h](unsigned char byte) {
        h ^= byte;
        h *= 16777619u;
    };
    for (char c : name) mix(Upper(c));
    mix(static_cast<unsigned char>(type >> 8));
    mix(static_cast<unsigned char>(type & 0xFF));
    return h;
}

bool Usable(uint32_t id) { return id != 0 && id != 0xFFFFFFFFu; }

// Why the fields cannot make an object, or nullopt when they can.
std::optional<std::string> Parse(const Fields& fields, BinderyObject& object) {
    if (fields.size() < 2) return "an object needs a name and a type";
    if (fields.size() > 3) return "more than three fields";
    std::string_view name = fields[0];
    if (name.size() > kMaxNameLength) return "name longer than 47 characters";
    for (char c : name) {
        if (std::iscntrl(static_cast<unsigned char>(c))) return "control character in the name";
    }
    std::string_view type = fields[1];
    if (type.size() != 4) return "type is not 4 hexadecimal digits";
    uint16_t typeValue = 0;
    for (char c : type) {
        auto digit = HexDigit(c);
        if (!digit) return "type is not 4 hexadecimal digits";
        typeValue = static_cast<uint16_t>(typeValue << 4 | *digit);
    }
    object.name = std::string(name);
    object.type = typeValue;
    if (fields.size() == 3) {
        std::string_view hex = fields[2];
        if (hex.size() % 2 != 0) return "address has an odd number of hexadecimal digits";
        if (hex.size() / 2 > kMaxAddressBytes) return "address longer than 128 bytes";
        for (size_t k = 0; k < hex.size(); k += 2) {
            auto hi = HexDigit(hex[k]);
            auto lo = HexDigit(hex[k + 1]);
            if (!hi || !lo) return "address is not hexadecimal";
            object.address[k / 2] = static_cast<uint8_t>(*hi << 4 | *lo);
        }
        object.hasAddress = true;
    }
    return std::nullopt;
}

}  // namespace

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (Upper(a[i]) != Upper(b[i])) return false;
    }
    return true;
}

bool MatchesPattern(std::string_view pattern, std::string_view name) {
    // Iterative glob with one backtrack point for the last '*'.
    size_t p = 0, n = 0;
    size_t starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || Upper(pattern[p]) == Upper(name[n]))) {
            ++p;
            ++n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

Bindery ParseBindery(std::string_view text, const std::string& sourceName, std::ostream& warnings) {
    Bindery bindery;
    const size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    bindery.objects.reserve(lines);
    bindery.nextOfName.reserve(lines);
    bindery.byId.reserve(lines);
    bindery.byName.reserve(lines);
    size_t at = 0;
    for (long lineNo = 1; at < text.size(); ++lineNo) {
        const size_t end = std::min(text.find('\n', at), text.size());
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const Fields fields = Split(line);
        if (fields.empty()) continue;
        BinderyObject object;
        auto problem = Parse(fields, object);
        size_t* lastOfName = nullptr;   // where this object joins its name's chain
        std::string upper;
        if (!problem) {
            upper = UpperName(object.name);
            auto named = bindery.byName.find(upper);
            if (named != bindery.byName.end()) {
                for (lastOfName = &named->second; ; lastOfName = &bindery.nextOfName[*lastOfName]) {
                    if (bindery.objects[*lastOfName].type == object.type) {
                        problem = "the same name and type stand on an earlier line";
                        break;
                    }
                    if (bindery.nextOfName[*lastOfName] == Bindery::kNoObject) {
                        lastOfName = &bindery.nextOfName[*lastOfName];
                        break;
                    }
                }
            }
        }
        if (problem) {
            warnings << "nwnet: " << sourceName << ":" << lineNo << ": " << *problem << "; line skipped\n";
            continue;
        }
        // The rare clash of two hashes is settled in file order, so an id
        // stays the same while the file does.
        uint32_t id = HashId(object.name, object.type);
        while (!Usable(id) || bindery.byId.count(id)) ++id;
        object.id = id;
        const size_t index = bindery.objects.size();
        bindery.byId.emplace(id, index);
        if (lastOfName) *lastOfName = index;
        else bindery.byName.emplace(std::move(upper), index);
        bindery.nextOfName.push_back(Bindery::kNoObject);
        bindery.objects.push_back(std::move(object));
    }
    return bindery;
}

Bindery ParseBindery(std::istream& in, const std::string& sourceName, std::ostream& warnings) {
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return ParseBindery(std::string_view(text), sourceName, warnings);
}

std::string UpperName(std::string_view name) {
    std::string upper;
    upper.reserve(name.size());
    for (char c : name) upper.push_back(static_cast<char>(Upper(c)));
    return upper;
}

const BinderyObject* Bindery::Find(std::string_view name, uint16_t type, bool anyType) const {
    auto it = byName.find(UpperName(name));
    if (it == byName.end()) return nullptr;
    for (size_t index = it->second; index != kNoObject; index = nextOfName[index])
        if (anyType || objects[index].type == type) return &objects[index];
    return nullptr;
}

Bindery LoadBindery(const std::string& path, std::ostream& warnings) {
    if (path.empty()) return {};
    std::ifstream file(path, std::ios::binary);
    if (!file) return {};
    // All of it first, then parsed: the snapshot is the file of one moment.
    std::string text;
    char chunk[1 << 16];
    while (file.read(chunk, sizeof chunk) || file.gcount() > 0) text.append(chunk, static_cast<size_t>(file.gcount()));
    return ParseBindery(std::string_view(text), path, warnings);
}

}  // namespace nwnet
