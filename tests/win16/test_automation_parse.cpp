// Script lines and key names, read without a running task.
#include <gtest/gtest.h>

#include "automation/actions.h"
#include "automation/automation_internal.h"

using w16::automation::ActionError;
using w16::automation::Command;
using w16::automation::KeyForCharacter;
using w16::automation::KeyStroke;
using w16::automation::ParseCommand;
using w16::automation::ParseKeyName;
using K = Command::Kind;

namespace {

KeyStroke Stroke(UINT vk, char ch, bool shift = false, bool ctrl = false, bool alt = false) {
    return KeyStroke{vk, ch, shift, ctrl, alt};
}

Command Cmd(K kind, std::vector<std::string> words = {}, double seconds = 0, int x = 0, int y = 0) {
    Command c;
    c.kind = kind;
    c.words = std::move(words);
    c.seconds = seconds;
    c.x = x;
    c.y = y;
    return c;
}

}  // namespace

TEST(AutomationKeys, NamesModifiersAndTheCharacterTheyMake) {
    struct Case {
        const char* name;
        KeyStroke expected;
    } cases[] = {
        {"RETURN", Stroke(VK_RETURN, '\r')},
        {"return", Stroke(VK_RETURN, '\r')},
        {"ESCAPE", Stroke(VK_ESCAPE, 0x1B)},
        {"TAB", Stroke(VK_TAB, '\t')},
        {"SHIFT+TAB", Stroke(VK_TAB, '\t', true)},
        {"SPACE", Stroke(VK_SPACE, ' ')},
        {"BACK", Stroke(VK_BACK, '\b')},
        {"DELETE", Stroke(VK_DELETE, 0)},
        {"UP", Stroke(VK_UP, 0)},
        {"NEXT", Stroke(VK_NEXT, 0)},
        {"PRIOR", Stroke(VK_PRIOR, 0)},
        {"F1", Stroke(VK_F1, 0)},
        {"F10", Stroke(VK_F10, 0)},
        {"F12", Stroke(VK_F12, 0)},
        {"a", Stroke('A', 'a')},
        {"A", Stroke('A', 'a')},  // a letter names the key; Shift is asked for
        {"SHIFT+a", Stroke('A', 'A', true)},
        {"7", Stroke('7', '7')},
        {"SHIFT+7", Stroke('7', '&', true)},
        {"ALT+F4", Stroke(VK_F4, 0, false, false, true)},
        {"ALT+f", Stroke('F', 'f', false, false, true)},  // WM_SYSCHAR carries the letter
        {"CTRL+X", Stroke('X', 0x18, false, true)},
        {"ctrl+shift+x", Stroke('X', 0x18, true, true)},
        {"CTRL+RETURN", Stroke(VK_RETURN, '\n', false, true)},
        {"CTRL+BACK", Stroke(VK_BACK, 0x7F, false, true)},
        {"CTRL+5", Stroke('5', 0, false, true)},
        {"CTRL+ALT+A", Stroke('A', 0, false, true, true)},
        {"SHIFT++", Stroke(0xBB, '+', true)},
        {"+", Stroke(0xBB, '+', true)},  // the symbol's own key, shifted
        {",", Stroke(0xBC, ',')},
    };
    for (const auto& c : cases) {
        auto k = ParseKeyName(c.name);
        ASSERT_TRUE(k.has_value()) << c.name;
        EXPECT_EQ(*k, c.expected) << c.name;
    }
}

TEST(AutomationKeys, RejectsWhatIsNotAKey) {
    for (const char* name :
         {"", "RET", "F0", "F13", "F01", "ALT+", "CTRL+", "SHIFT", "ALT+SHIFT+", "ab", "F1x", "\x80"})
        EXPECT_FALSE(ParseKeyName(name).has_value()) << '"' << name << '"';
}

TEST(AutomationKeys, CharactersTypeAsTheirKeys) {
    struct Case {
        char c;
        KeyStroke expected;
    } cases[] = {
        {'q', Stroke('Q', 'q')},        {'Q', Stroke('Q', 'Q', true)},  {'0', Stroke('0', '0')},
        {')', Stroke('0', ')', true)},  {' ', Stroke(VK_SPACE, ' ')},   {'\t', Stroke(VK_TAB, '\t')},
        {'.', Stroke(0xBE, '.')},       {'"', Stroke(0xDE, '"', true)}, {'\\', Stroke(0xDC, '\\')},
        {'~', Stroke(0xC0, '~', true)},
    };
    for (const auto& c : cases) {
        auto k = KeyForCharacter(c.c);
        ASSERT_TRUE(k.has_value()) << c.c;
        EXPECT_EQ(*k, c.expected) << c.c;
    }
    for (char c : {'\0', '\x01', '\x7F', '\xE9'}) EXPECT_FALSE(KeyForCharacter(c).has_value()) << int(c);
}

TEST(AutomationScript, ReadsEveryCommand) {
    struct Case {
        const char* line;
        Command expected;
    } cases[] = {
        {"wait 3", Cmd(K::Wait, {}, 3)},
        {"wait 0.25", Cmd(K::Wait, {}, 0.25)},
        {"  wait 1   # comment after the words", Cmd(K::Wait, {}, 1)},
        {"wait 2\r", Cmd(K::Wait, {}, 2)},
        {"key RETURN", Cmd(K::Key, {"RETURN"})},
        {"key ALT+F DOWN\tRETURN", Cmd(K::Key, {"ALT+F", "DOWN", "RETURN"})},
        {"type Hello, world  ", Cmd(K::Type, {"Hello, world  "})},
        {"type  two blanks # kept", Cmd(K::Type, {" two blanks # kept"})},
        {"click 10 -20", Cmd(K::Click, {}, 0, 10, -20)},
        {"dblclick 5 6", Cmd(K::DoubleClick, {}, 0, 5, 6)},
        {"menu &File E&xit", Cmd(K::Menu, {"&File", "E&xit"})},
        {"menu &Help \"Help on &Topic...\"", Cmd(K::Menu, {"&Help", "Help on &Topic..."})},
        {"menu \"&Count!\"", Cmd(K::Menu, {"&Count!"})},
        {"menu UpdateNow!", Cmd(K::Menu, {"UpdateNow!"})},
        {"dblclick-item 4000 12", Cmd(K::DoubleClickItem, {}, 0, 4000, 12)},
        {"close", Cmd(K::Close)},
        {"endsession", Cmd(K::EndSession)},
        {"setenv NWNET_BINDERY /tmp/b.txt", Cmd(K::SetEnv, {"NWNET_BINDERY", "/tmp/b.txt"})},
        {"setenv EMPTY \"\"", Cmd(K::SetEnv, {"EMPTY", ""})},
        {"setenv X \"a b\"", Cmd(K::SetEnv, {"X", "a b"})},
        {"dump out/state.json", Cmd(K::Dump, {"out/state.json"})},
        {"screenshot \"my shot.png\"", Cmd(K::Screenshot, {"my shot.png"})},
        {"screenshot w.png \"Set Update Interval\"", Cmd(K::Screenshot, {"w.png", "Set Update Interval"})},
    };
    for (const auto& c : cases) {
        std::optional<Command> got;
        ASSERT_NO_THROW(got = ParseCommand(c.line)) << c.line;
        ASSERT_TRUE(got.has_value()) << c.line;
        EXPECT_EQ(*got, c.expected) << c.line;
    }
    for (const char* line : {"", "   ", "\t", "# a comment", "   # indented comment", "\r"})
        EXPECT_FALSE(ParseCommand(line).has_value()) << '"' << line << '"';
}

TEST(AutomationScript, BadLinesSayWhatIsWrong) {
    struct Case {
        const char* line;
        const char* message;  // a part of the message
    } cases[] = {
        {"jump 3", "unknown command: jump"},
        {"WAIT 3", "unknown command"},
        {"wait", "wait takes"},
        {"wait 1 2", "wait takes"},
        {"wait x", "not a number of seconds"},
        {"wait -1", "not a number of seconds"},
        {"wait inf", "not a number of seconds"},
        {"wait 1e3", "not a number of seconds"},
        {"wait 5000000", "wait too long"},
        {"key", "key takes"},
        {"key RETURN NOPE", "unknown key name: NOPE"},
        {"type", "type takes"},
        {"type caf\xE9", "no key types"},
        {"click 1", "click takes"},
        {"click 1 y", "not a number for Y"},
        {"click 99999 1", "X out of range"},
        {"menu", "menu takes"},
        {"menu \"&File", "missing closing quote"},
        {"menu \"\"", "empty"},
        {"menu \"a\"b", "blank must follow"},
        {"dblclick-item 4000", "dblclick-item takes"},
        {"dblclick-item 4000 -1", "line number out of range"},
        {"dblclick-item 70000 1", "control id out of range"},
        {"close now", "close takes nothing"},
        {"setenv X", "setenv takes"},
        {"setenv A=B c", "not a variable name"},
        {"dump", "dump takes"},
        {"screenshot", "screenshot takes"},
        {"screenshot a b c", "screenshot takes"},
    };
    for (const auto& c : cases) {
        try {
            ParseCommand(c.line);
            ADD_FAILURE() << "no error for: " << c.line;
        } catch (const ActionError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.line << " -> " << e.what();
        }
    }
}
