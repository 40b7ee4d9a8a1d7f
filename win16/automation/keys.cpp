// Key names of the script and the US keyboard the typed characters come from.
#include <array>
#include <cctype>
#include <string>

#include "automation/automation_internal.h"

namespace w16::automation {
namespace {

// The punctuation keys of a US keyboard (their virtual-key codes are the
// platform's VK_OEM_* values): unshifted and shifted character.
struct SymbolKey {
    UINT vk;
    char plain;
    char shifted;
};
// Read in both directions: KeyForCharacter searches it by character to find the key, and BaseKey
// searches it by virtual-key code to get both characters of that key.
constexpr std::array<SymbolKey, 11> kSymbolKeys = {{
    {0xBA, ';', ':'},
    {0xBB, '=', '+'},
    {0xBC, ',', '<'},
    {0xBD, '-', '_'},
    {0xBE, '.', '>'},
    {0xBF, '/', '?'},
    {0xC0, '`', '~'},
    {0xDB, '[', '{'},
    {0xDC, '\\', '|'},
    {0xDD, ']', '}'},
    {0xDE, '\'', '"'},
}};

// Indexed by the digit on the key: position 2 holds '@', so Shift with the 2 key types '@'. The
// order must stay 0 to 9.
constexpr char kShiftedDigits[] = ")!@#$%^&*(";

struct NamedKey {
    const char* name;
    UINT vk;
    // Zero marks a key that types nothing; BaseKey then leaves the stroke's character at 0.
    char character;  // what the key types without modifiers
};
// Names must be in capitals, because BaseKey raises the script's word to capitals and then
// compares exactly.
constexpr std::array<NamedKey, 16> kNamedKeys = {{
    {"RETURN", VK_RETURN, '\r'},
    {"ESCAPE", VK_ESCAPE, 0x1B},
    {"TAB", VK_TAB, '\t'},
    {"SPACE", VK_SPACE, ' '},
    {"BACK", VK_BACK, '\b'},
    {"DELETE", VK_DELETE, 0},
    {"INSERT", VK_INSERT, 0},
    {"UP", VK_UP, 0},
    {"DOWN", VK_DOWN, 0},
    {"LEFT", VK_LEFT, 0},
    {"RIGHT", VK_RIGHT, 0},
    {"HOME", VK_HOME, 0},
    {"END", VK_END, 0},
    {"PRIOR", VK_PRIOR, 0},
    {"NEXT", VK_NEXT, 0},
    {"PAUSE", VK_PAUSE, 0},
}};

std::string Upper(std::string_view s) {
    std::string out(s);
    // The cast to unsigned char is needed: toupper is undefined for negative values, which a plain
    // char above 0x7F can be.
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Only `s` is raised to capitals, so `prefix` must already be given in capitals.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && Upper(s.substr(0, prefix.size())) == prefix;
}

// The character the key-down makes with the modifiers held, as the platform's
// keyboard translation does: Ctrl turns letters into control codes and a few
// keys into their control characters; with Ctrl and Alt together nothing.
char CharacterWith(const KeyStroke& k, char plain, char shifted) {
    if (k.ctrl && k.alt) return 0;
    if (k.ctrl) {
        if (k.vk >= 'A' && k.vk <= 'Z') return static_cast<char>(k.vk - 'A' + 1);
        switch (k.vk) {
        case VK_RETURN: return '\n';
        case VK_BACK: return 0x7F;
        case VK_SPACE: return ' ';
        case VK_ESCAPE: return 0x1B;
        case 0xDB: return 0x1B;  // Ctrl+[
        case 0xDC: return 0x1C;  // Ctrl+backslash
        case 0xDD: return 0x1D;  // Ctrl+]
        default: return 0;
        }
    }
    return k.shift ? shifted : plain;
}

// Fills in the key and character of a name whose prefixes ParseKeyName has already taken off. `k`
// arrives with the modifiers set, and they must be set first because CharacterWith reads them.
std::optional<KeyStroke> BaseKey(std::string_view name, KeyStroke k) {
    if (name.size() == 1) {
        char c = name[0];
        unsigned char u = static_cast<unsigned char>(c);
        if (std::isalpha(u)) {
            // A letter's key code is its capital, and the case of the name does not imply Shift:
            // "A" and "a" both type 'a', while "SHIFT+a" types 'A'. KeyForCharacter differs, as
            // there a capital does set Shift.
            k.vk = static_cast<UINT>(std::toupper(u));
            char lower = static_cast<char>(std::tolower(u));
            k.character = CharacterWith(k, lower, static_cast<char>(k.vk));
            return k;
        }
        if (std::isdigit(u)) {
            k.vk = static_cast<UINT>(c);
            k.character = CharacterWith(k, c, kShiftedDigits[c - '0']);
            return k;
        }
        // A symbol names the key it is on; its shifted half implies Shift.
        auto typed = KeyForCharacter(c);
        // A blank is refused as a key name here; the space bar goes by "SPACE".
        if (!typed || typed->vk == VK_SPACE) return std::nullopt;
        for (const auto& s : kSymbolKeys) {
            if (s.vk != typed->vk) continue;
            k.vk = s.vk;
            // For "+", KeyForCharacter reports key 0xBB with Shift, so CharacterWith picks '+' and
            // not '='. "SHIFT+=" ends in the same stroke.
            k.shift = k.shift || typed->shift;
            k.character = CharacterWith(k, s.plain, s.shifted);
            return k;
        }
        return std::nullopt;
    }
    std::string upper = Upper(name);
    // A lone "F" never gets here, since one-character names were handled above as letters. No
    // entry of kNamedKeys starts with F, so failing inside this block hides none of them.
    if (upper.size() >= 2 && upper.size() <= 3 && upper[0] == 'F') {
        int n = 0;
        for (size_t i = 1; i < upper.size(); ++i) {
            if (!std::isdigit(static_cast<unsigned char>(upper[i]))) return std::nullopt;
            n = n * 10 + (upper[i] - '0');
        }
        // The leading-zero test turns away "F01", which would otherwise count as 1.
        if (upper[1] == '0' || n < 1 || n > 12) return std::nullopt;
        k.vk = static_cast<UINT>(VK_F1 + n - 1);
        k.character = 0;
        return k;
    }
    for (const auto& named : kNamedKeys) {
        if (upper != named.name) continue;
        k.vk = named.vk;
        // The same character is passed for both halves, so Shift changes nothing, but Ctrl still
        // does: "CTRL+RETURN" gives '\n'.
        k.character = named.character ? CharacterWith(k, named.character, named.character) : 0;
        return k;
    }
    return std::nullopt;
}

}  // namespace

// Takes modifier prefixes off the front one at a time, in any order and any case, then leaves the
// rest to BaseKey. "ctrl+Shift+x" sets ctrl and shift and passes on "x".
std::optional<KeyStroke> ParseKeyName(std::string_view name) {
    KeyStroke k;
    // A prefix counts only when something follows it, so "SHIFT++" is Shift
    // with the plus key.
    for (;;) {
        if (StartsWithNoCase(name, "ALT+") && name.size() > 4) {
            k.alt = true;
            name.remove_prefix(4);
        } else if (StartsWithNoCase(name, "CTRL+") && name.size() > 5) {
            k.ctrl = true;
            name.remove_prefix(5);
        } else if (StartsWithNoCase(name, "SHIFT+") && name.size() > 6) {
            k.shift = true;
            name.remove_prefix(6);
        } else {
            break;
        }
    }
    if (name.empty()) return std::nullopt;
    return BaseKey(name, k);
}

std::optional<KeyStroke> KeyForCharacter(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    KeyStroke k;
    k.character = c;
    if (std::islower(u)) {
        k.vk = static_cast<UINT>(std::toupper(u));
        return k;
    }
    if (std::isupper(u)) {
        k.vk = u;
        k.shift = true;
        return k;
    }
    if (std::isdigit(u)) {
        k.vk = u;
        return k;
    }
    switch (c) {
    case ' ': k.vk = VK_SPACE; return k;
    case '\t': k.vk = VK_TAB; return k;
    case '\r': k.vk = VK_RETURN; return k;
    default: break;
    }
    for (int d = 0; d < 10; ++d) {
        if (kShiftedDigits[d] == c) {
            k.vk = static_cast<UINT>('0' + d);
            k.shift = true;
            return k;
        }
    }
    for (const auto& s : kSymbolKeys) {
        if (s.plain == c) {
            k.vk = s.vk;
            return k;
        }
        if (s.shifted == c) {
            k.vk = s.vk;
            k.shift = true;
            return k;
        }
    }
    return std::nullopt;
}

}  // namespace w16::automation
