// Keyed hashes of bindery names, from which object ids and the indexes of
// IndexTable come. Internal to the NWNETAPI library; inline, as the parser
// hashes every name.
#pragma once

#include <sys/random.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "line_scan.h"

namespace nwnet::name_hash {

using line_scan::kMaxNameLength;
using line_scan::UpperCaseName;

// SipHash-1-3 under a key drawn once per process: names that clash in the
// indexes, or in object ids, cannot be made in advance.
struct SipKey {
    uint64_t k0 = 0, k1 = 0;
};

inline const SipKey& ProcessKey() {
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

inline uint64_t Rotl(uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

inline void SipRound(uint64_t& v0, uint64_t& v1, uint64_t& v2, uint64_t& v3) {
    v0 += v1;
    v1 = Rotl(v1, 13);
    v1 ^= v0;
    v0 = Rotl(v0, 32);
    v2 += v3;
    v3 = Rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = Rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = Rotl(v1, 17);
    v1 ^= v2;
    v2 = Rotl(v2, 32);
}

// A name's upper-case copy lies in a block of its own, zeros after it, so
// that the hash reads its last bytes as one word.
inline constexpr size_t kHashBlock = 48;
static_assert(kHashBlock % 8 == 0 && kHashBlock > kMaxNameLength);

// `data` holds kHashBlock bytes, zeros from `length` on.
inline uint64_t SipHash(const unsigned char* data, size_t length) {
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
inline uint64_t Mix(uint64_t x) {
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdull;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ull;
    x ^= x >> 33;
    return x;
}

inline uint64_t NameTypeHash(uint64_t nameHash, uint16_t type) {
    return Mix(nameHash + 0x9E3779B97F4A7C15ull * (type + 1u));
}

inline uint64_t IdHash(uint32_t id) { return static_cast<uint64_t>(id) << 32; }

// As the parser hashes a name, so that a look-up finds what it stored. A
// name with a control character is in no bindery, so its hash finds nothing.
inline uint64_t NameHash(std::string_view name) {
    unsigned char upper[kHashBlock] = {};
    name = name.substr(0, kMaxNameLength);
    UpperCaseName(name, name.data() + name.size(), upper);
    return SipHash(upper, name.size());
}

inline bool Usable(uint32_t id) { return id != 0 && id != 0xFFFFFFFFu; }

}  // namespace nwnet::name_hash
