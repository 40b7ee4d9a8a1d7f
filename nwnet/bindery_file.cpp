// The bindery in memory: look-ups by id, by name and type, and by name alone;
// property values; the wildcard and name rules every backend shares.
#include "bindery_file.h"

#include <cstring>

#include "line_scan.h"
#include "name_hash.h"

namespace nwnet {
namespace {

using namespace line_scan;
using namespace name_hash;

}  // namespace

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (Upper(a[i]) != Upper(b[i])) return false;
    }
    return true;
}

bool MatchesPattern(std::string_view pattern, std::string_view name) {
    if (pattern == "*") return true;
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

std::unique_ptr<char[]> Bindery::TakeStorage(size_t& capacity) {
    if (!text_ || textCapacity_ < capacity || textCapacity_ / 2 > capacity) {
        *this = Bindery();
        return nullptr;
    }
    return ReleaseText(capacity);
}

std::unique_ptr<char[]> Bindery::ReleaseText(size_t& capacity) {
    objects.clear();
    addresses_.clear();
    byId_.Clear();
    byName_.Clear();
    byNameMade_ = false;
    capacity = text_ ? textCapacity_ : 0;
    textCapacity_ = 0;
    textSize_ = 0;
    return std::move(text_);
}

bool Bindery::ParsedFrom(const char* bytes, size_t size) const {
    return text_ && textSize_ == size && std::memcmp(text_.get(), bytes, size) == 0;
}

const BinderyObject* Bindery::Find(std::string_view name, uint16_t type, bool anyType) const {
    if (name.size() > kMaxNameLength) return nullptr;
    const uint64_t nameHash = NameHash(name);
    if (anyType) {
        if (!byNameMade_) {
            byName_.Reserve(objects.size());
            for (size_t i = 0; i < objects.size(); ++i) {
                const std::string_view other = objects[i].name;
                if (!byName_.Find(objects[i].nameHash, [&](uint32_t k) { return SameName(objects[k].name, other); }))
                    byName_.Insert(objects[i].nameHash, static_cast<uint32_t>(i));
            }
            byNameMade_ = true;
        }
        const auto index = byName_.Find(nameHash, [&](uint32_t i) { return SameName(objects[i].name, name); });
        return index ? &objects[*index] : nullptr;
    }
    return FindNameType(name, type, nameHash, NameTypeHash(nameHash, type));
}

// An object's id is the first usable one, from its name and type's hash on,
// that no earlier line took; a clash is settled in file order, so an id
// stays the same while the file does, and the key leaves clashes to chance.
// Ids are never given up, so the object of a name and type lies on the
// unbroken run of taken ids from that hash.
const BinderyObject* Bindery::FindNameType(std::string_view name, uint16_t type, uint64_t nameHash, uint64_t nameType,
                                           uint32_t* freeId) const {
    uint32_t id = static_cast<uint32_t>(nameType);
    for (;; ++id) {
        if (!Usable(id)) continue;
        const auto index = IndexOf(id);
        if (!index) break;
        const BinderyObject& other = objects[*index];
        if (other.nameHash == nameHash && other.type == type && SameName(other.name, name)) return &other;
    }
    if (freeId) *freeId = id;
    return nullptr;
}

std::optional<size_t> Bindery::IndexOf(uint32_t id) const {
    const auto index = byId_.Find(IdHash(id), [&](uint32_t i) { return objects[i].id == id; });
    if (!index) return std::nullopt;
    return *index;
}

void Bindery::CopyRfbAddress(const BinderyObject& object, uint8_t* to) {
    std::memcpy(to, object.rfb.data(), object.rfb.size());
    std::memset(to + object.rfb.size(), 0, kAddressBytes - object.rfb.size());
}

void Bindery::CopyAddress(const BinderyObject& object, uint8_t* to) const {
    const size_t given = object.hasAddress ? object.addressLength : 0;
    if (given) std::memcpy(to, addresses_.data() + object.addressAt, given);
    std::memset(to + given, 0, kAddressBytes - given);
}

}  // namespace nwnet
