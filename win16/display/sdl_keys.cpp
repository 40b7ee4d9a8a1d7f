// Host keys as the platform's virtual keys, and the character a key-down types
// when the host's text input gives none (control keys, Ctrl and Alt chords).
#include "display/sdl_keys.h"

#include <array>

namespace w16::display::sdl {
namespace {

struct SymbolKey {
    SDL_Keycode key;
    UINT vk;
    char shifted;
};
// The punctuation keys of a US keyboard and their VK_OEM_* values.
constexpr std::array<SymbolKey, 11> kSymbols = {{
    {SDLK_SEMICOLON, 0xBA, ':'},
    {SDLK_EQUALS, 0xBB, '+'},
    {SDLK_COMMA, 0xBC, '<'},
    {SDLK_MINUS, 0xBD, '_'},
    {SDLK_PERIOD, 0xBE, '>'},
    {SDLK_SLASH, 0xBF, '?'},
    {SDLK_BACKQUOTE, 0xC0, '~'},
    {SDLK_LEFTBRACKET, 0xDB, '{'},
    {SDLK_BACKSLASH, 0xDC, '|'},
    {SDLK_RIGHTBRACKET, 0xDD, '}'},
    {SDLK_QUOTE, 0xDE, '"'},
}};

constexpr char kShiftedDigits[] = ")!@#$%^&*(";

struct NamedKey {
    SDL_Keycode key;
    UINT vk;
};
constexpr std::array<NamedKey, 40> kNamed = {{
    {SDLK_RETURN, VK_RETURN},
    {SDLK_KP_ENTER, VK_RETURN},
    {SDLK_ESCAPE, VK_ESCAPE},
    {SDLK_TAB, VK_TAB},
    {SDLK_SPACE, VK_SPACE},
    {SDLK_BACKSPACE, VK_BACK},
    {SDLK_DELETE, VK_DELETE},
    {SDLK_INSERT, VK_INSERT},
    {SDLK_UP, VK_UP},
    {SDLK_DOWN, VK_DOWN},
    {SDLK_LEFT, VK_LEFT},
    {SDLK_RIGHT, VK_RIGHT},
    {SDLK_HOME, VK_HOME},
    {SDLK_END, VK_END},
    {SDLK_PAGEUP, VK_PRIOR},
    {SDLK_PAGEDOWN, VK_NEXT},
    {SDLK_PAUSE, VK_PAUSE},
    {SDLK_PRINTSCREEN, VK_SNAPSHOT},
    {SDLK_CAPSLOCK, VK_CAPITAL},
    {SDLK_NUMLOCKCLEAR, VK_NUMLOCK},
    {SDLK_LSHIFT, VK_SHIFT},
    {SDLK_RSHIFT, VK_SHIFT},
    {SDLK_LCTRL, VK_CONTROL},
    {SDLK_RCTRL, VK_CONTROL},
    {SDLK_LALT, VK_MENU},
    {SDLK_RALT, VK_MENU},
    {SDLK_KP_MULTIPLY, VK_MULTIPLY},
    {SDLK_KP_PLUS, VK_ADD},
    {SDLK_KP_MINUS, VK_SUBTRACT},
    {SDLK_KP_PERIOD, VK_DECIMAL},
    {SDLK_KP_DIVIDE, VK_DIVIDE},
    {SDLK_KP_0, VK_NUMPAD0},
    {SDLK_KP_1, VK_NUMPAD0 + 1},
    {SDLK_KP_2, VK_NUMPAD0 + 2},
    {SDLK_KP_3, VK_NUMPAD0 + 3},
    {SDLK_KP_4, VK_NUMPAD0 + 4},
    {SDLK_KP_5, VK_NUMPAD0 + 5},
    {SDLK_KP_6, VK_NUMPAD0 + 6},
    {SDLK_KP_7, VK_NUMPAD0 + 7},
    {SDLK_KP_8, VK_NUMPAD0 + 8},
}};

}  // namespace

UINT VirtualKeyOf(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) return static_cast<UINT>('A' + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9) return static_cast<UINT>('0' + (key - SDLK_0));
    if (key >= SDLK_F1 && key <= SDLK_F12) return static_cast<UINT>(VK_F1 + (key - SDLK_F1));
    if (key == SDLK_KP_9) return VK_NUMPAD0 + 9;
    for (const auto& s : kSymbols)
        if (s.key == key) return s.vk;
    for (const auto& n : kNamed)
        if (n.key == key) return n.vk;
    return 0;
}

char FallbackCharacter(SDL_Keycode key, Uint16 mod) {
    const bool ctrl = (mod & KMOD_CTRL) != 0, alt = (mod & KMOD_ALT) != 0, shift = (mod & KMOD_SHIFT) != 0;
    if (ctrl && alt) return 0;
    if (ctrl) {
        if (key >= SDLK_a && key <= SDLK_z) return static_cast<char>(key - SDLK_a + 1);
        switch (key) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return '\n';
        case SDLK_BACKSPACE: return 0x7F;
        case SDLK_SPACE: return ' ';
        case SDLK_ESCAPE:
        case SDLK_LEFTBRACKET: return 0x1B;
        case SDLK_BACKSLASH: return 0x1C;
        case SDLK_RIGHTBRACKET: return 0x1D;
        default: return 0;
        }
    }
    switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return '\r';
    case SDLK_ESCAPE: return 0x1B;
    case SDLK_TAB: return '\t';
    case SDLK_BACKSPACE: return '\b';
    default: break;
    }
    // Printable keys type what a US keyboard prints on them: the host's text
    // input does not report every key (Alt chords, some input methods).
    if (key >= SDLK_a && key <= SDLK_z) {
        const bool upper = shift != ((mod & KMOD_CAPS) != 0);
        return static_cast<char>(upper ? key - SDLK_a + 'A' : key);
    }
    if (key >= SDLK_0 && key <= SDLK_9) return shift ? kShiftedDigits[key - SDLK_0] : static_cast<char>(key);
    if (key == SDLK_SPACE) return ' ';
    for (const auto& s : kSymbols)
        if (s.key == key) return shift ? s.shifted : static_cast<char>(key);
    return 0;
}

char CharacterOfText(const char* utf8) {
    const auto* s = reinterpret_cast<const unsigned char*>(utf8);
    if (s[0] == 0) return 0;
    // One character only: the platform's WM_CHAR carries one byte (Latin-1).
    if (s[0] < 0x80) return s[1] == 0 ? static_cast<char>(s[0]) : 0;
    if ((s[0] == 0xC2 || s[0] == 0xC3) && (s[1] & 0xC0) == 0x80 && s[2] == 0)
        return static_cast<char>(((s[0] & 0x03) << 6) | (s[1] & 0x3F));
    return 0;
}

}  // namespace w16::display::sdl
