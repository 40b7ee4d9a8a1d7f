// The bindery as a text file: one object a line (name, type, optional first
// segment of NET_ADDRESS in hex). Internal to the NWNETAPI library.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace nwnet {

struct BinderyObject {
    std::string name;
    uint16_t type = 0;
    uint32_t id = 0;
    bool hasAddress = false;
    std::array<uint8_t, 128> address{};  // segment 1 of NET_ADDRESS, zero-padded
};

struct Bindery {
    std::vector<BinderyObject> objects;  // in file order
    // Where each object stands, so that a scan and its property reads cost
    // one look-up per call, not a walk through the file.
    std::unordered_map<uint32_t, size_t> byId;
    // Upper-case name -> its first object; the others of that name follow
    // through `nextOfName` in file order (kNoObject ends the chain).
    std::unordered_map<std::string, size_t> byName;
    std::vector<size_t> nextOfName;   // parallel to objects
    static constexpr size_t kNoObject = static_cast<size_t>(-1);

    const BinderyObject* Find(std::string_view name, uint16_t type, bool anyType) const;
};

std::string UpperName(std::string_view name);

// Reads a bindery from `text` (or all of `in`); every malformed line is
// skipped with one warning on `warnings` that names `sourceName` and the line
// number.
Bindery ParseBindery(std::string_view text, const std::string& sourceName, std::ostream& warnings);
Bindery ParseBindery(std::istream& in, const std::string& sourceName, std::ostream& warnings);

// Reads the file at `path`; an empty path or an unreadable file is an empty bindery.
Bindery LoadBindery(const std::string& path, std::ostream& warnings);

// The bindery's own wildcard rule: '*' any run of characters, '?' any one,
// letters compared without regard to case.
bool MatchesPattern(std::string_view pattern, std::string_view name);

// Bindery names compare without regard to case.
bool SameName(std::string_view a, std::string_view b);

}  // namespace nwnet
