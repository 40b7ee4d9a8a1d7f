#include "bindery_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <istream>
#include <iterator>
#include <new>
#include <ostream>

namespace nwnet {
namespace {

constexpr size_t kMaxNameLength = 47;

constexpr std::array<unsigned char, 256> MakeUpperTable() {
    std::array<unsigned char, 256> table{};
    for (int c = 0; c < 256; ++c) table[c] = static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return table;
}
constexpr auto kUpper = MakeUpperTable();

unsigned char Upper(char c) { return kUpper[static_cast<unsigned char>(c)]; }

constexpr uint8_t kNotHex = 0xFF;
constexpr std::array<uint8_t, 256> MakeHexTable() {
    std::array<uint8_t, 256> table{};
    for (auto& v : table) v = kNotHex;
    for (int c = '0'; c <= '9'; ++c) table[c] = static_cast<uint8_t>(c - '0');
    for (int c = 'a'; c <= 'f'; ++c) table[c] = static_cast<uint8_t>(c - 'a' + 10);
    for (int c = 'A'; c <= 'F'; ++c) table[c] = static_cast<uint8_t>(c - 'A' + 10);
    return table;
}
constexpr auto kHex = MakeHexTable();

uint8_t HexDigit(char c) { return kHex[static_cast<unsigned char>(c)]; }

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The bytes of a word that are blanks have their top bit set; the lowest one
// set is exact (a borrow only marks bytes above a true match), which is all
// a search for the first blank needs.
uint64_t BlankBytes(uint64_t word) {
    constexpr uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
    auto zeros = [](uint64_t x) { return (x - kOnes) & ~x & kHighs; };
    return zeros(word ^ (kOnes * ' ')) | zeros(word ^ (kOnes * '\t'));
}

// The first blank in [at, end), or end: eight bytes at a time while eight remain.
static_assert(std::endian::native == std::endian::little, "the first byte of a word is its lowest");
const char* NextBlank(const char* at, const char* end) {
    for (; end - at >= 8; at += 8) {
        uint64_t word;
        std::memcpy(&word, at, 8);
        if (const uint64_t blanks = BlankBytes(word)) return at + std::countr_zero(blanks) / 8;
    }
    while (at < end && !IsBlank(*at)) ++at;
    return at;
}

// The fields of a line that lies in the text: found byte by byte, eight
// bytes at a time where the field is long.
struct TextFields {
    static const char* SkipBlanks(const char* at, const char* end) {
        while (at < end && IsBlank(*at)) ++at;
        return at;
    }
    static const char* FieldEnd(const char* at, const char* end) { return NextBlank(at, end); }
};

// Most lines are shorter than a window of 64 bytes: one look at the window
// finds where the line ends and every blank in it.
constexpr size_t kWindow = 64;

struct WindowBits {
    uint64_t blank = 0;    // bit i: byte i is a space or a tab
    uint64_t newline = 0;  // bit i: byte i is '\n'
};

// `at` has kWindow readable bytes.
WindowBits Classify(const char* at) {
    WindowBits bits;
#if defined(__SSE2__)
    const __m128i space = _mm_set1_epi8(' '), tab = _mm_set1_epi8('\t'), newline = _mm_set1_epi8('\n');
    for (size_t k = 0; k < kWindow / 16; ++k) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * k));
        const __m128i blank = _mm_or_si128(_mm_cmpeq_epi8(bytes, space), _mm_cmpeq_epi8(bytes, tab));
        bits.blank |= uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(blank))} << (16 * k);
        bits.newline |= uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, newline)))} << (16 * k);
    }
#else
    for (size_t i = 0; i < kWindow; ++i) {
        bits.blank |= uint64_t{IsBlank(at[i])} << i;
        bits.newline |= uint64_t{at[i] == '\n'} << i;
    }
#endif
    return bits;
}

// The fields of a line shorter than the window, from its blanks' bits.
struct WindowFields {
    const char* base;  // the line's first byte, bit 0
    uint64_t blank;    // only the line's own bytes

    const char* SkipBlanks(const char* at, const char*) const {
        // Past the line no bit is a blank, so the first other byte is at
        // most the line's end, which lies within the window.
        const auto from = static_cast<unsigned>(at - base);
        return base + std::countr_zero(~blank & (~0ull << from));
    }
    const char* FieldEnd(const char* at, const char* end) const {
        const auto from = static_cast<unsigned>(at - base);
        const uint64_t after = blank & (~0ull << from);
        return after ? base + std::countr_zero(after) : end;
    }
};

#if defined(__SSE2__)
// Bytes 0 .. n - 1 of a vector set, for n up to 16.
__m128i FirstBytes(size_t n) {
    const __m128i places = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    return _mm_cmpgt_epi8(_mm_set1_epi8(static_cast<char>(std::min<size_t>(n, 16))), places);
}

// Signed compares: a byte of 0x80 or more is negative, in no range here.
__m128i InRange(__m128i bytes, char low, char high) {
    return _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8(static_cast<char>(low - 1))),
                         _mm_cmplt_epi8(bytes, _mm_set1_epi8(static_cast<char>(high + 1))));
}
#endif

// The name upper-cased into `block` (kHashBlock bytes, zeros from the
// name's length on): a..z only, as kUpper. False when the name holds a
// control character (below 0x20, or 0x7F). Sixteen bytes at a time while
// sixteen remain before `readable`, then byte by byte.
bool UpperCaseName(std::string_view name, const char* readable, unsigned char* block) {
    size_t at = 0;
    bool control = false;
#if defined(__SSE2__)
    for (; at < name.size() && readable - (name.data() + at) >= 16; at += 16) {
        const __m128i inName = FirstBytes(name.size() - at);
        const __m128i bytes = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(name.data() + at)), inName);
        const __m128i controls = _mm_or_si128(InRange(bytes, 0, 0x1F), _mm_cmpeq_epi8(bytes, _mm_set1_epi8(0x7F)));
        control |= _mm_movemask_epi8(_mm_and_si128(controls, inName)) != 0;  // not the zeros after the name
        const __m128i lower = _mm_and_si128(InRange(bytes, 'a', 'z'), _mm_set1_epi8(0x20));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(block + at), _mm_xor_si128(bytes, lower));
    }
#endif
    for (; at < name.size(); ++at) {
        const auto c = static_cast<unsigned char>(name[at]);
        control |= c < 0x20 || c == 0x7F;
        block[at] = kUpper[c];
    }
    return !control;
}

// The address bytes of `hex`'s leading digits, into `to` (kAddressBytes
// long): sixteen digits at a time, the last fewer than sixteen too when
// sixteen bytes from them lie before `readable`. How many bytes, or
// kNotHexDigits when a digit is not one; the caller decodes the digits left.
constexpr size_t kNotHexDigits = SIZE_MAX;
size_t LeadingHexBytes(std::string_view hex, const char* readable, uint8_t* to) {
    size_t made = 0;
#if defined(__SSE2__)
    for (size_t at = 0; at + 2 <= hex.size() && readable - (hex.data() + at) >= 16; at += 16) {
        const size_t left = std::min<size_t>(hex.size() - at, 16) & ~size_t{1};  // whole pairs
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hex.data() + at));
        const __m128i folded = _mm_or_si128(bytes, _mm_set1_epi8(0x20));
        const __m128i letter = InRange(folded, 'a', 'f');
        const __m128i valid = _mm_or_si128(InRange(bytes, '0', '9'), letter);
        const int wanted = (1 << left) - 1;
        if ((_mm_movemask_epi8(valid) & wanted) != wanted) return kNotHexDigits;
        // A digit's value is its low four bits, a letter's those plus 9.
        const __m128i nibbles = _mm_add_epi8(_mm_and_si128(bytes, _mm_set1_epi8(0x0F)),
                                             _mm_and_si128(letter, _mm_set1_epi8(9)));
        // The first digit of each pair is the high half of its byte.
        const __m128i pairs = _mm_and_si128(_mm_or_si128(_mm_slli_epi16(nibbles, 4), _mm_srli_epi16(nibbles, 8)),
                                            _mm_set1_epi16(0x00FF));
        const __m128i eight = _mm_packus_epi16(pairs, pairs);
        if (made + 8 <= kAddressBytes) {
            _mm_storel_epi64(reinterpret_cast<__m128i*>(to + made), eight);  // bytes past the digits are not read
        } else {
            uint8_t last[8];
            _mm_storel_epi64(reinterpret_cast<__m128i*>(last), eight);
            std::memcpy(to + made, last, left / 2);
        }
        made += left / 2;
        if (left < 16) break;
    }
#else
    (void)hex, (void)readable, (void)to;
#endif
    return made;
}

// SipHash-1-3 under a key drawn once per process: names that clash in the
// indexes, or in object ids, cannot be made in advance.
struct SipKey {
    uint64_t k0 = 0, k1 = 0;
};

const SipKey& ProcessKey() {
    static const SipKey key = [] {
        SipKey k;
        uint64_t words[2] = {0, 0};
        if (getrandom(words, sizeof words, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof words)) {
            // No entropy yet (early in boot): the clock and the address space,
            // which a file written beforehand cannot know either.
            words[0] = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
            words[1] = reinterpret_cast<uintptr_t>(&k) ^ (static_cast<uint64_t>(getpid()) << 32);
        }
        k.k0 = words[0];
        k.k1 = words[1];
        return k;
    }();
    return key;
}

uint64_t Rotl(uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

void SipRound(uint64_t& v0, uint64_t& v1, uint64_t& v2, uint64_t& v3) {
    v0 += v1; v1 = Rotl(v1, 13); v1 ^= v0; v0 = Rotl(v0, 32);
    v2 += v3; v3 = Rotl(v3, 16); v3 ^= v2;
    v0 += v3; v3 = Rotl(v3, 21); v3 ^= v0;
    v2 += v1; v1 = Rotl(v1, 17); v1 ^= v2; v2 = Rotl(v2, 32);
}

// A name's upper-case copy lies in a block of its own, zeros after it, so
// that the hash reads its last bytes as one word.
constexpr size_t kHashBlock = 48;
static_assert(kHashBlock % 8 == 0 && kHashBlock > kMaxNameLength);

// `data` holds kHashBlock bytes, zeros from `length` on.
uint64_t SipHash(const unsigned char* data, size_t length) {
    const SipKey& key = ProcessKey();
    uint64_t v0 = 0x736f6d6570736575ull ^ key.k0;
    uint64_t v1 = 0x646f72616e646f6dull ^ key.k1;
    uint64_t v2 = 0x6c7967656e657261ull ^ key.k0;
    uint64_t v3 = 0x7465646279746573ull ^ key.k1;
    size_t at = 0;
    for (; at + 8 <= length; at += 8) {
        uint64_t m;
        std::memcpy(&m, data + at, 8);  // little-endian hosts only; a hash, not a format
        v3 ^= m;
        SipRound(v0, v1, v2, v3);
        v0 ^= m;
    }
    uint64_t last;
    std::memcpy(&last, data + at, 8);
    last |= static_cast<uint64_t>(length) << 56;
    v3 ^= last;
    SipRound(v0, v1, v2, v3);
    v0 ^= last;
    v2 ^= 0xFF;
    for (int r = 0; r < 3; ++r) SipRound(v0, v1, v2, v3);
    return v0 ^ v1 ^ v2 ^ v3;
}

// A bijection of 64 bits: spreads a keyed name hash and a type over the
// whole word, so two types of one name get unrelated ids.
uint64_t Mix(uint64_t x) {
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdull;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ull;
    x ^= x >> 33;
    return x;
}

uint64_t NameTypeHash(uint64_t nameHash, uint16_t type) { return Mix(nameHash + 0x9E3779B97F4A7C15ull * (type + 1u)); }

uint64_t IdHash(uint32_t id) { return static_cast<uint64_t>(id) << 32; }

// As the parser hashes a name, so that a look-up finds what it stored. A
// name with a control character is in no bindery, so its hash finds nothing.
uint64_t NameHash(std::string_view name) {
    unsigned char upper[kHashBlock] = {};
    name = name.substr(0, kMaxNameLength);
    UpperCaseName(name, name.data() + name.size(), upper);
    return SipHash(upper, name.size());
}

bool Usable(uint32_t id) { return id != 0 && id != 0xFFFFFFFFu; }

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kRfbField = "rfb=";

bool IsHostNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_';
}

}  // namespace

void IndexTable::Place(uint64_t slot) {
    for (size_t s = (slot >> 32) & mask_;; s = (s + 1) & mask_) {
        if (slots_[s] == 0) {
            slots_[s] = slot;
            return;
        }
    }
}

void IndexTable::Reserve(size_t count) {
    size_t wanted = 16;
    while (wanted < 2 * count) wanted *= 2;
    if (wanted <= slots_.size()) return;
    std::vector<uint64_t> old(wanted);
    old.swap(slots_);
    mask_ = slots_.size() - 1;
    for (uint64_t slot : old)
        if (slot) Place(slot);
}

void IndexTable::Clear() {
    std::fill(slots_.begin(), slots_.end(), 0);
    count_ = 0;
}

void IndexTable::Insert(uint64_t hash, uint32_t index) {
    if (2 * (count_ + 1) > slots_.size()) Reserve(count_ + 1);
    Place((hash & 0xFFFFFFFF00000000ull) | (static_cast<uint64_t>(index) + 1));
    ++count_;
}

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

// Builds a bindery line by line; the bindery owns the text its names point into.
class BinderyParser {
public:
    // `into` is empty, perhaps with room from an earlier file.
    static Bindery Parse(std::unique_ptr<char[]> text, size_t capacity, size_t size, const std::string& sourceName,
                         std::ostream* warnings, Bindery into = {}) {
        BinderyParser parser;
        parser.bindery_ = std::move(into);
        Bindery& b = parser.bindery_;
        const char* at = text.get();
        const char* const end = at + size;
        parser.textEnd_ = end;
        if (std::string_view(at, size).starts_with(kByteOrderMark)) at += kByteOrderMark.size();
        b.text_ = std::move(text);
        b.textCapacity_ = capacity;
        for (long lineNo = 1; at < end; ++lineNo) {
            const char* problem;
            const char* lineEnd = nullptr;
            if (static_cast<size_t>(end - at) >= kWindow) {
                const WindowBits bits = Classify(at);
                if (bits.newline) {
                    lineEnd = at + std::countr_zero(bits.newline);
                    const char* contentEnd = lineEnd;
                    if (contentEnd > at && contentEnd[-1] == '\r') --contentEnd;
                    const auto length = static_cast<unsigned>(contentEnd - at);  // below 64
                    problem = parser.Line(at, contentEnd, WindowFields{at, bits.blank & ((1ull << length) - 1)});
                }
            }
            if (!lineEnd) {
                lineEnd = static_cast<const char*>(std::memchr(at, '\n', static_cast<size_t>(end - at)));
                if (!lineEnd) lineEnd = end;
                const char* contentEnd = lineEnd;
                if (contentEnd > at && contentEnd[-1] == '\r') --contentEnd;
                problem = parser.Line(at, contentEnd, TextFields{});
            }
            if (problem && warnings)
                *warnings << "nwnet: " << sourceName << ":" << lineNo << ": " << problem << "; line skipped\n";
            if (parser.remark_) {
                if (warnings)
                    *warnings << "nwnet: " << sourceName << ":" << lineNo << ": rfb= " << parser.remark_
                              << "; the object has no RFB_ADDRESS\n";
                parser.remark_ = nullptr;
            }
            at = lineEnd + 1;
        }
        return std::move(parser.bindery_);
    }

private:
    // Why the line cannot make an object, or null when it made one (or holds
    // none).
    template <class Fields>
    const char* Line(const char* at, const char* end, const Fields& fields) {
        auto skipBlanks = [&] {
            at = fields.SkipBlanks(at, end);
            return at < end && *at != '#';  // another field follows
        };
        if (!skipBlanks()) return nullptr;

        // Each field is found first and then read as a whole: the checks
        // and the decoding run over known lengths, without a test per byte
        // for the field's end.
        auto field = [&] {
            const char* from = at;
            at = fields.FieldEnd(at, end);
            return std::string_view(from, static_cast<size_t>(at - from));
        };
        const std::string_view name = field();
        if (!skipBlanks()) return "an object needs a name and a type";
        const std::string_view type = field();
        std::string_view hex, rfb;
        bool hasAddress = skipBlanks();
        if (hasAddress) {
            hex = field();
            if (hex.starts_with(kRfbField)) {
                // A remote view without a network address: still an object.
                rfb = hex;
                hex = {};
                hasAddress = false;
            } else if (skipBlanks()) {
                rfb = field();
                if (!rfb.starts_with(kRfbField)) return "a field after the address that is not rfb=HOST:PORT";
            }
            if (skipBlanks()) return "more than four fields";
        }
        if (name.size() > kMaxNameLength) return "name longer than 47 characters";
        unsigned char upper[kHashBlock] = {};  // zeros past the name, as SipHash reads whole words
        if (!UpperCaseName(name, textEnd_, upper)) return "control character in the name";
        BinderyObject object;
        if (type.size() != 4) return "type is not 4 hexadecimal digits";
        const uint8_t t0 = HexDigit(type[0]), t1 = HexDigit(type[1]), t2 = HexDigit(type[2]), t3 = HexDigit(type[3]);
        if ((t0 | t1 | t2 | t3) > 15) return "type is not 4 hexadecimal digits";
        object.type = static_cast<uint16_t>(t0 << 12 | t1 << 8 | t2 << 4 | t3);
        object.name = name;
        auto& addresses = bindery_.addresses_;
        uint8_t address[kAddressBytes];
        if (hasAddress) {
            if (hex.size() % 2 != 0) return "address has an odd number of hexadecimal digits";
            if (hex.size() / 2 > kAddressBytes) return "address longer than 128 bytes";
            size_t b = LeadingHexBytes(hex, textEnd_, address);
            if (b == kNotHexDigits) return "address is not hexadecimal";
            uint8_t digits = 0;  // above 15 once any is not a hexadecimal digit
            for (; b < hex.size() / 2; ++b) {
                const uint8_t high = HexDigit(hex[2 * b]), low = HexDigit(hex[2 * b + 1]);
                digits |= high | low;
                address[b] = static_cast<uint8_t>(high << 4 | (low & 15));
            }
            if (digits > 15) return "address is not hexadecimal";
            object.hasAddress = true;
            object.addressAt = static_cast<uint32_t>(addresses.size());
            object.addressLength = static_cast<uint8_t>(hex.size() / 2);
        }
        if (!rfb.empty()) {
            rfb.remove_prefix(kRfbField.size());
            if (const char* why = RfbAddressProblem(rfb)) {
                remark_ = why;  // the object stands, without the property
            } else {
                object.rfb = rfb;
            }
        }
        auto& objects = bindery_.objects;
        object.nameHash = SipHash(upper, name.size());
        const uint64_t nameType = NameTypeHash(object.nameHash, object.type);
        if (bindery_.FindNameType(name, object.type, object.nameHash, nameType, &object.id))
            return "the same name and type stand on an earlier line";
        const auto index = static_cast<uint32_t>(objects.size());
        objects.push_back(object);
        if (object.hasAddress) addresses.insert(addresses.end(), address, address + object.addressLength);
        bindery_.byId_.Insert(IdHash(object.id), index);
        return nullptr;
    }

    Bindery bindery_;
    const char* textEnd_ = nullptr;  // the end of the text the lines lie in
    const char* remark_ = nullptr;   // what was wrong with a line's rfb= field, which does not skip it
};

Bindery ParseBindery(std::string_view text, const std::string& sourceName, std::ostream* warnings) {
    auto copy = std::make_unique_for_overwrite<char[]>(text.size());
    if (!text.empty()) std::memcpy(copy.get(), text.data(), text.size());
    return BinderyParser::Parse(std::move(copy), text.size(), text.size(), sourceName, warnings);
}

Bindery ParseBindery(std::istream& in, const std::string& sourceName, std::ostream& warnings) {
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return ParseBindery(std::string_view(text), sourceName, &warnings);
}

std::unique_ptr<char[]> Bindery::TakeStorage(size_t& capacity) {
    if (!text_ || textCapacity_ < capacity || textCapacity_ / 2 > capacity) {
        *this = Bindery();
        return nullptr;
    }
    objects.clear();
    addresses_.clear();
    byId_.Clear();
    byName_.Clear();
    byNameMade_ = false;
    capacity = textCapacity_;
    textCapacity_ = 0;
    return std::move(text_);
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
const BinderyObject* Bindery::FindNameType(std::string_view name, uint16_t type, uint64_t nameHash,
                                           uint64_t nameType, uint32_t* freeId) const {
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

const char* RfbAddressProblem(std::string_view value) {
    if (value.size() > kAddressBytes - 1) return "value longer than 127 characters";
    const size_t colon = value.rfind(':');
    if (colon == std::string_view::npos) return "value is not HOST:PORT";
    const std::string_view host = value.substr(0, colon), port = value.substr(colon + 1);
    if (host.empty()) return "value has no host";
    if (host.front() == '[') {
        // An IPv6 address: hexadecimal groups, colons, and a dotted IPv4 tail.
        if (host.size() < 4 || host.back() != ']') return "IPv6 host is not in brackets";
        for (char c : host.substr(1, host.size() - 2))
            if (HexDigit(c) > 15 && c != ':' && c != '.') return "IPv6 host holds a character that is not hexadecimal";
        if (host.substr(1, host.size() - 2).find(':') == std::string_view::npos) return "IPv6 host has no colon";
    } else {
        for (char c : host)
            if (!IsHostNameCharacter(c)) return "host holds a character no host name has";
        if (host.front() == '-' || host.front() == '.') return "host begins with '-' or '.'";
    }
    if (port.empty() || port.size() > 5) return "port is not a number from 1 to 65535";
    unsigned number = 0;
    for (char c : port) {
        if (c < '0' || c > '9') return "port is not a number from 1 to 65535";
        number = number * 10 + static_cast<unsigned>(c - '0');
    }
    if (number == 0 || number > 65535) return "port is not a number from 1 to 65535";
    return nullptr;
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

namespace {

std::string Stamp(const std::string& path, const struct stat& st) {
    return path + "\n" + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + ":" + std::to_string(st.st_size) + ":" +
           std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) + ":" +
           std::to_string(st.st_ctim.tv_sec) + "." + std::to_string(st.st_ctim.tv_nsec);
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

LoadResult LoadBindery(const std::string& path, const std::string& lastStamp, std::ostream& warnings,
                       Bindery previous) {
    LoadResult result;
    if (path.empty()) return result;
    // Non-blocking, so that a FIFO cannot hold the open; only a regular file is read.
    const FileDescriptor file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0) {
        result.unreadable = std::strerror(errno);
        return result;
    }
    struct stat st {};
    if (fstat(file.get(), &st) != 0) {
        result.unreadable = std::strerror(errno);
        return result;
    }
    if (!S_ISREG(st.st_mode)) {
        result.unreadable = "not a regular file";
        return result;
    }
    constexpr const char* kTooLarge = "larger than 16 MiB";
    if (static_cast<uint64_t>(st.st_size) > kMaxBinderyBytes) {
        result.unreadable = kTooLarge;
        return result;
    }
    try {
        // One read of the whole file (it may have grown since fstat: one byte
        // more than the size it gave tells, and the reading goes on).
        size_t capacity = static_cast<size_t>(st.st_size) + 1;
        // The last file's storage where it fits, so memory stays of the
        // order of the file.
        std::unique_ptr<char[]> text = previous.TakeStorage(capacity);
        if (!text) text = std::make_unique_for_overwrite<char[]>(capacity);
        size_t size = 0;
        for (;;) {
            if (size == capacity) {
                if (capacity > kMaxBinderyBytes) {
                    result.unreadable = kTooLarge;
                    return result;
                }
                const size_t larger = std::min(2 * capacity, kMaxBinderyBytes + 1);
                auto grown = std::make_unique_for_overwrite<char[]>(larger);
                std::memcpy(grown.get(), text.get(), size);
                text = std::move(grown);
                capacity = larger;
            }
            const ssize_t got = read(file.get(), text.get() + size, capacity - size);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                result.unreadable = std::strerror(errno);
                return result;
            }
            if (got == 0) break;
            size += static_cast<size_t>(got);
            // The whole file as fstat saw it: asking again only to hear of
            // its end would cost a refresh one more system call.
            if (size == static_cast<size_t>(st.st_size)) break;
        }
        result.stamp = Stamp(path, st);
        result.bindery = BinderyParser::Parse(std::move(text), capacity, size, path,
                                              result.stamp == lastStamp ? nullptr : &warnings, std::move(previous));
    } catch (const std::bad_alloc&) {
        result.bindery = Bindery();
        result.stamp.clear();
        result.unreadable = "too large to hold in memory";
    }
    return result;
}

}  // namespace nwnet
