// The bindery as a text file: one object a line (name, type, optional first
// segment of NET_ADDRESS in hex). Internal to the NWNETAPI library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nwnet {

// A larger file is refused unread: far beyond any real bindery (2728
// stations take 150 KB), and small enough that what it parses to fits in
// memory (some 100 bytes an object).
inline constexpr size_t kMaxBinderyBytes = size_t{16} << 20;
inline constexpr size_t kAddressBytes = 128;

struct BinderyObject {
    std::string_view name;  // into the bindery's own copy of the file
    std::string_view rfb;   // HOST:PORT of RFB_ADDRESS, into the text too; empty: no such property
    uint64_t nameHash = 0;  // keyed, of the upper-case name
    uint32_t id = 0;
    uint32_t addressAt = 0;  // into the bindery's address bytes
    uint16_t type = 0;
    uint8_t addressLength = 0;  // bytes the file gives; the rest of the segment is zeros
    bool hasAddress = false;
};

// Object indexes found by a keyed hash, so that the file cannot choose which
// of its names crowd one slot. Each slot keeps 32 bits of its hash beside
// the index (and finds its place from them), so that growing needs no help
// from the objects.
class IndexTable {
public:
    template <class Matches>
    std::optional<uint32_t> Find(uint64_t hash, Matches matches) const {
        if (slots_.empty()) return std::nullopt;
        const uint32_t tag = static_cast<uint32_t>(hash >> 32);
        for (size_t s = tag & mask_;; s = (s + 1) & mask_) {
            const uint64_t slot = slots_[s];
            if (slot == 0) return std::nullopt;
            const uint32_t index = static_cast<uint32_t>(slot) - 1;
            if (static_cast<uint32_t>(slot >> 32) == tag && matches(index)) return index;
        }
    }
    void Insert(uint64_t hash, uint32_t index);
    // Empty, with its room kept.
    void Clear();
    // Room for `count` entries without growing.
    void Reserve(size_t count);
    size_t size() const { return count_; }

private:
    void Place(uint64_t slot);
    std::vector<uint64_t> slots_;  // hash tag << 32 | (index + 1); 0 is free
    size_t mask_ = 0;
    size_t count_ = 0;
};

class Bindery {
public:
    Bindery() = default;
    Bindery(Bindery&&) = default;
    Bindery& operator=(Bindery&&) = default;
    Bindery(const Bindery&) = delete;
    Bindery& operator=(const Bindery&) = delete;

    std::vector<BinderyObject> objects;  // in file order

    // Not for two threads at once: the first look-up by name alone builds
    // its index.
    const BinderyObject* Find(std::string_view name, uint16_t type, bool anyType) const;
    std::optional<size_t> IndexOf(uint32_t id) const;
    // Segment 1 of the object's NET_ADDRESS, zero-padded to kAddressBytes.
    void CopyAddress(const BinderyObject& object, uint8_t* to) const;
    // Segment 1 of the object's RFB_ADDRESS: the text, NUL, then zeros.
    static void CopyRfbAddress(const BinderyObject& object, uint8_t* to);

    // For reading a file that needs `capacity` bytes into this bindery's
    // storage: its text buffer (and in `capacity` that buffer's size), the
    // bindery emptied with the room of its tables kept. Null when the buffer
    // is too small or more than twice the need, and then the bindery gives
    // all its storage up.
    std::unique_ptr<char[]> TakeStorage(size_t& capacity);
    // Its text buffer whatever its size (and in `capacity` that size), the
    // bindery emptied with the room of its tables kept.
    std::unique_ptr<char[]> ReleaseText(size_t& capacity);
    // Whether these are the very bytes it was parsed from.
    bool ParsedFrom(const char* bytes, size_t size) const;

private:
    friend class BinderyParser;
    // The object of this name and type (its keyed hashes given), or null
    // and, in `freeId`, the id a new one of them would take.
    const BinderyObject* FindNameType(std::string_view name, uint16_t type, uint64_t nameHash, uint64_t nameType,
                                      uint32_t* freeId = nullptr) const;

    std::unique_ptr<char[]> text_;  // names point into it
    size_t textCapacity_ = 0;
    size_t textSize_ = 0;
    std::vector<uint8_t> addresses_;
    IndexTable byId_;  // object id; the name and type lead to the id
    // Upper-case name -> its first object in file order. Only a look-up of
    // any type needs it (a scan asks by name and type), so it is made then.
    mutable IndexTable byName_;
    mutable bool byNameMade_ = false;
};

// Reads a bindery from `text`; every malformed line is skipped, with one
// warning on `warnings` (when given) that names `sourceName` and the line.
Bindery ParseBindery(std::string_view text, const std::string& sourceName, std::ostream* warnings);
Bindery ParseBindery(std::istream& in, const std::string& sourceName, std::ostream& warnings);
// The same over `size` bytes of `text` (a buffer of `capacity`), which the
// result keeps; `into` gives the room of its tables.
Bindery ParseBinderyText(std::unique_ptr<char[]> text, size_t capacity, size_t size, const std::string& sourceName,
                         std::ostream* warnings, Bindery into = {});

// The path and identity of a file read (device, inode, size, change
// times): equal stamps mean the same file, already warned about.
struct FileStamp {
    struct Identity {
        uint64_t device = 0, inode = 0, size = 0;
        int64_t modified = 0, changed = 0;  // nanoseconds
        bool operator==(const Identity&) const = default;
    };
    std::string path;
    Identity identity;
    bool operator==(const FileStamp&) const = default;
};

// What a load found out about the file, besides its objects.
struct LoadResult {
    Bindery bindery;
    std::string unreadable;  // why the file gave an empty bindery; empty when it was read
};

// The buffer the next read goes into: the text of the bindery before last.
struct ReadBuffer {
    std::unique_ptr<char[]> bytes;
    size_t capacity = 0;
};

// Reads the regular file at `path` (at most kMaxBinderyBytes), warning on
// `warnings` about malformed lines only when its stamp differs from
// `stamp`, the last file's, which it then becomes (empty when the file
// could not be read). `previous` is the bindery the result replaces. The
// file is read into `spare` where it fits, and `spare` is left holding the
// storage the result does not use, so reading one file again and again
// allocates nothing. When the stamp is the same and the bytes are those
// `previous` was parsed from, `previous` is the result, unparsed.
LoadResult LoadBindery(const std::string& path, FileStamp& stamp, std::ostream& warnings, Bindery previous,
                       ReadBuffer& spare);

// Whether `value` is HOST:PORT as RFB_ADDRESS holds it: a host name, an
// IPv4 address or a bracketed IPv6 address, and a port from 1 to 65535;
// at most kAddressBytes - 1 characters, so the text and its NUL fill one
// segment. Null when it is, else why not.
const char* RfbAddressProblem(std::string_view value);

// The bindery's own wildcard rule: '*' any run of characters, '?' any one,
// letters compared without regard to case.
bool MatchesPattern(std::string_view pattern, std::string_view name);

// Bindery names compare without regard to case.
bool SameName(std::string_view a, std::string_view b);

}  // namespace nwnet
