// Collation of the ANSI character set. Two levels: the base letters, digits
// and other characters first, and where those agree the accents, from the
// left. Case takes no part at all, as in the sorted list box.
#include "user/controls/collation.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

namespace w16::controls {
namespace {

// Accent ranks in the order of the common collation of Latin letters.
enum Accent : uint8_t {
    kPlain,
    kAcute,
    kGrave,
    kCircumflex,
    kCaron,
    kRing,
    kDiaeresis,
    kTilde,
    kCedilla,
    kStroke,
    kHook,
    kLigature,  // Æ, Œ, ß against the two letters written out
    kOrdinal,   // ª and º against a and o
    kSuperscript,
};

struct Weight {
    uint16_t first = 0;
    uint16_t second = 0;  // the second letter of a ligature, or 0
    uint8_t accent = kPlain;
};

// Other characters by their code, then the digits, then the letters A..Z and Þ.
constexpr uint16_t Digit(char d) { return static_cast<uint16_t>(0x100 + (d - '0')); }
constexpr uint16_t Letter(char l) { return static_cast<uint16_t>(0x200 + (l - 'A')); }
constexpr uint16_t kThorn = 0x200 + 26;

struct Variant {
    unsigned char upper, lower;  // lower 0: no lower-case form in the set
    char base, second;
    Accent accent;
};

constexpr Variant kVariants[] = {
    {0xC0, 0xE0, 'A', 0, kGrave},      {0xC1, 0xE1, 'A', 0, kAcute},      {0xC2, 0xE2, 'A', 0, kCircumflex},
    {0xC3, 0xE3, 'A', 0, kTilde},      {0xC4, 0xE4, 'A', 0, kDiaeresis},  {0xC5, 0xE5, 'A', 0, kRing},
    {0xC6, 0xE6, 'A', 'E', kLigature}, {0xC7, 0xE7, 'C', 0, kCedilla},    {0xC8, 0xE8, 'E', 0, kGrave},
    {0xC9, 0xE9, 'E', 0, kAcute},      {0xCA, 0xEA, 'E', 0, kCircumflex}, {0xCB, 0xEB, 'E', 0, kDiaeresis},
    {0xCC, 0xEC, 'I', 0, kGrave},      {0xCD, 0xED, 'I', 0, kAcute},      {0xCE, 0xEE, 'I', 0, kCircumflex},
    {0xCF, 0xEF, 'I', 0, kDiaeresis},  {0xD0, 0xF0, 'D', 0, kStroke},     {0xD1, 0xF1, 'N', 0, kTilde},
    {0xD2, 0xF2, 'O', 0, kGrave},      {0xD3, 0xF3, 'O', 0, kAcute},      {0xD4, 0xF4, 'O', 0, kCircumflex},
    {0xD5, 0xF5, 'O', 0, kTilde},      {0xD6, 0xF6, 'O', 0, kDiaeresis},  {0xD8, 0xF8, 'O', 0, kStroke},
    {0xD9, 0xF9, 'U', 0, kGrave},      {0xDA, 0xFA, 'U', 0, kAcute},      {0xDB, 0xFB, 'U', 0, kCircumflex},
    {0xDC, 0xFC, 'U', 0, kDiaeresis},  {0xDD, 0xFD, 'Y', 0, kAcute},      {0x9F, 0xFF, 'Y', 0, kDiaeresis},
    {0x8A, 0x9A, 'S', 0, kCaron},      {0x8E, 0x9E, 'Z', 0, kCaron},      {0x8C, 0x9C, 'O', 'E', kLigature},
    {0xDF, 0, 'S', 'S', kLigature},    {0x83, 0, 'F', 0, kHook},          {0xAA, 0, 'A', 0, kOrdinal},
    {0xBA, 0, 'O', 0, kOrdinal},
};

constexpr std::array<Weight, 256> kWeights = [] {
    std::array<Weight, 256> weights{};
    for (int c = 0; c < 256; ++c) weights[c].first = static_cast<uint16_t>(c);
    for (char d = '0'; d <= '9'; ++d) weights[static_cast<unsigned char>(d)].first = Digit(d);
    for (char l = 'A'; l <= 'Z'; ++l) {
        weights[static_cast<unsigned char>(l)].first = Letter(l);
        weights[static_cast<unsigned char>(l - 'A' + 'a')].first = Letter(l);
    }
    for (const Variant& v : kVariants) {
        const Weight w{Letter(v.base), v.second ? Letter(v.second) : uint16_t{0}, v.accent};
        weights[v.upper] = w;
        if (v.lower) weights[v.lower] = w;
    }
    weights[0xDE] = weights[0xFE] = Weight{kThorn, 0, kPlain};
    weights[0xB9] = Weight{Digit('1'), 0, kSuperscript};
    weights[0xB2] = Weight{Digit('2'), 0, kSuperscript};
    weights[0xB3] = Weight{Digit('3'), 0, kSuperscript};
    return weights;
}();

static_assert(std::all_of(kWeights.begin(), kWeights.end(),
                          [](const Weight& w) { return w.first < 0x400 && w.second < 0x400; }),
              "CollatePrefix packs keys in 10 bits");

const Weight& WeightOf(char c) { return kWeights[static_cast<unsigned char>(c)]; }

// The first-level keys of a text, a ligature giving two; 0 past the end.
class Keys {
public:
    explicit Keys(std::string_view text) : text_(text) {}
    uint16_t Next() {
        if (pending_) return std::exchange(pending_, uint16_t{0});
        if (at_ == text_.size()) return 0;
        const Weight& w = WeightOf(text_[at_++]);
        pending_ = w.second;
        return w.first;
    }

private:
    std::string_view text_;
    size_t at_ = 0;
    uint16_t pending_ = 0;
};

}  // namespace

int CollateCompare(std::string_view a, std::string_view b) {
    // Equal bytes weigh the same at both levels. Until a ligature turns up,
    // the first-level keys pair off character by character, so most
    // comparisons (a sorted insert makes many) end in this one pass.
    const size_t shorter = std::min(a.size(), b.size());
    size_t paired = 0;
    for (; paired < shorter; ++paired) {
        if (a[paired] == b[paired]) continue;
        const Weight& x = WeightOf(a[paired]);
        const Weight& y = WeightOf(b[paired]);
        if (x.second || y.second) break;
        if (x.first != y.first) return x.first < y.first ? -1 : 1;
    }
    if (paired < shorter) {
        Keys ka(a.substr(paired)), kb(b.substr(paired));
        for (;;) {
            const uint16_t x = ka.Next(), y = kb.Next();
            if (x != y) return x < y ? -1 : 1;
            if (x == 0) break;
        }
    } else if (a.size() != b.size()) {
        return a.size() < b.size() ? -1 : 1;
    }
    for (size_t i = 0; i < shorter; ++i) {
        const uint8_t x = WeightOf(a[i]).accent, y = WeightOf(b[i]).accent;
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Keys are below 0x400 (characters by code, then digits at 0x100, letters at
// 0x200), and the end of a text is key 0, below them all.
uint32_t CollatePrefix(std::string_view text) {
    Keys keys(text);
    uint32_t prefix = 0;
    for (int k = 0; k < 3; ++k) prefix = prefix << 10 | keys.Next();
    return prefix;
}

bool CollateStartsWith(std::string_view text, std::string_view prefix) {
    if (prefix.size() > text.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        const Weight& x = WeightOf(text[i]);
        const Weight& y = WeightOf(prefix[i]);
        if (x.first != y.first || x.second != y.second || x.accent != y.accent) return false;
    }
    return true;
}

}  // namespace w16::controls
