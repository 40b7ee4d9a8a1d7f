// Line scanning for the text bindery: blanks, line ends, upper-casing and
// hexadecimal digits, many bytes at a time. Internal to the NWNETAPI library;
// inline, as the parser spends its time here.
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "bindery_file.h"

namespace nwnet::line_scan {

inline constexpr size_t kMaxNameLength = 47;

inline constexpr std::array<unsigned char, 256> MakeUpperTable() {
    std::array<unsigned char, 256> table{};
    for (int c = 0; c < 256; ++c) table[c] = static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return table;
}
inline constexpr auto kUpper = MakeUpperTable();

inline unsigned char Upper(char c) { return kUpper[static_cast<unsigned char>(c)]; }

inline constexpr uint8_t kNotHex = 0xFF;
inline constexpr std::array<uint8_t, 256> MakeHexTable() {
    std::array<uint8_t, 256> table{};
    for (auto& v : table) v = kNotHex;
    for (int c = '0'; c <= '9'; ++c) table[c] = static_cast<uint8_t>(c - '0');
    for (int c = 'a'; c <= 'f'; ++c) table[c] = static_cast<uint8_t>(c - 'a' + 10);
    for (int c = 'A'; c <= 'F'; ++c) table[c] = static_cast<uint8_t>(c - 'A' + 10);
    return table;
}
inline constexpr auto kHex = MakeHexTable();

inline uint8_t HexDigit(char c) { return kHex[static_cast<unsigned char>(c)]; }

inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The bytes of a word that are blanks have their top bit set; the lowest one
// set is exact (a borrow only marks bytes above a true match), which is all
// a search for the first blank needs.
inline uint64_t BlankBytes(uint64_t word) {
    constexpr uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
    auto zeros = [](uint64_t x) { return (x - kOnes) & ~x & kHighs; };
    return zeros(word ^ (kOnes * ' ')) | zeros(word ^ (kOnes * '\t'));
}

// The first blank in [at, end), or end: eight bytes at a time while eight remain.
static_assert(std::endian::native == std::endian::little, "the first byte of a word is its lowest");
inline const char* NextBlank(const char* at, const char* end) {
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
inline constexpr size_t kWindow = 64;

struct WindowBits {
    uint64_t blank = 0;    // bit i: byte i is a space or a tab
    uint64_t newline = 0;  // bit i: byte i is '\n'
};

// `at` has kWindow readable bytes.
inline WindowBits Classify(const char* at) {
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
inline __m128i FirstBytes(size_t n) {
    const __m128i places = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    return _mm_cmpgt_epi8(_mm_set1_epi8(static_cast<char>(std::min<size_t>(n, 16))), places);
}

// Signed compares: a byte of 0x80 or more is negative, in no range here.
inline __m128i InRange(__m128i bytes, char low, char high) {
    return _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8(static_cast<char>(low - 1))),
                         _mm_cmplt_epi8(bytes, _mm_set1_epi8(static_cast<char>(high + 1))));
}
#endif

// The name upper-cased into `block` (kHashBlock bytes, zeros from the
// name's length on): a..z only, as kUpper. False when the name holds a
// control character (below 0x20, or 0x7F). Sixteen bytes at a time while
// sixteen remain before `readable`, then byte by byte.
inline bool UpperCaseName(std::string_view name, const char* readable, unsigned char* block) {
    size_t at = 0;
    bool control = false;
#if defined(__SSE2__)
    for (; at < name.size() && readable - (name.data() + at) >= 16; at += 16) {
        const __m128i inName = FirstBytes(name.size() - at);
        const __m128i bytes =
            _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(name.data() + at)), inName);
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
inline constexpr size_t kNotHexDigits = SIZE_MAX;
inline size_t LeadingHexBytes(std::string_view hex, const char* readable, uint8_t* to) {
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
        const __m128i nibbles =
            _mm_add_epi8(_mm_and_si128(bytes, _mm_set1_epi8(0x0F)), _mm_and_si128(letter, _mm_set1_epi8(9)));
        // The first digit of each pair is the high half of its byte.
        const __m128i pairs =
            _mm_and_si128(_mm_or_si128(_mm_slli_epi16(nibbles, 4), _mm_srli_epi16(nibbles, 8)), _mm_set1_epi16(0x00FF));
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

}  // namespace nwnet::line_scan
