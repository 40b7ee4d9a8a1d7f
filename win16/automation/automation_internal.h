// Pieces of the automation code that stand alone (no running task needed):
// key names, the characters a keyboard makes, and the script line syntax.
// Kept apart from the actions so that they can be tested and fuzzed alone.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace w16::automation {

// One key press as the script names it: the key, the modifiers held around
// it, and the character TranslateMessage makes of the key-down (0: none).
struct KeyStroke {
    UINT vk = 0;
    char character = 0;
    bool shift = false;
    bool ctrl = false;
    bool alt = false;

    bool operator==(const KeyStroke&) const = default;
};

// "RETURN", "F4", "a", "ALT+F4", "CTRL+SHIFT+X", "SHIFT++": nullopt when the
// name is not a key. Names and prefixes are read without regard to case; a
// letter names the key, so "a" and "A" are the same key (Shift via SHIFT+).
std::optional<KeyStroke> ParseKeyName(std::string_view name);

// The key a US keyboard types `c` with (Shift for capitals and the upper
// symbols); nullopt for a character no key makes.
std::optional<KeyStroke> KeyForCharacter(char c);

// A script line, read but not yet carried out.
struct Command {
    enum class Kind {
        Wait,
        Key,
        Type,
        Click,
        DoubleClick,
        Menu,
        DoubleClickItem,
        Close,
        SetEnv,
        EndSession,
        Dump,
        Screenshot,
    };
    Kind kind = Kind::Wait;
    double seconds = 0;              // Wait
    int x = 0, y = 0;                // Click, DoubleClick; DoubleClickItem: x = control id, y = line
    std::vector<std::string> words;  // key names, menu path, typed text, name + value, file name

    bool operator==(const Command&) const = default;
};

// Reads one line; nullopt for a blank or comment line. Throws ActionError
// (actions.h) with a message saying what is wrong with it.
std::optional<Command> ParseCommand(std::string_view line);

}  // namespace w16::automation
