// The script line syntax: a command word, then blank-separated words; a word
// in double quotes may hold blanks; a word that starts with '#' begins a
// comment. `type` takes the rest of the line as it stands.
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include "automation/actions.h"
#include "automation/automation_internal.h"

namespace w16::automation {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

[[noreturn]] void Fail(const std::string& message) { throw ActionError(message); }

std::vector<std::string> SplitWords(std::string_view rest) {
    std::vector<std::string> words;
    size_t i = 0;
    for (;;) {
        while (i < rest.size() && IsBlank(rest[i])) ++i;
        if (i >= rest.size() || rest[i] == '#') break;
        if (rest[i] == '"') {
            size_t close = rest.find('"', i + 1);
            if (close == std::string_view::npos) Fail("missing closing quote");
            words.emplace_back(rest.substr(i + 1, close - i - 1));
            i = close + 1;
            if (i < rest.size() && !IsBlank(rest[i])) Fail("a blank must follow a closing quote");
            continue;
        }
        size_t end = i;
        while (end < rest.size() && !IsBlank(rest[end])) ++end;
        words.emplace_back(rest.substr(i, end - i));
        i = end;
    }
    return words;
}

void ExpectCount(const std::string& command, const std::vector<std::string>& words, size_t n, const char* usage) {
    if (words.size() != n) Fail(command + " takes " + usage);
}

long ParseInteger(const std::string& word, long min, long max, const char* what) {
    long value = 0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (ec != std::errc() || end != word.data() + word.size())
        Fail(std::string("not a number for ") + what + ": " + word);
    if (value < min || value > max) Fail(std::string(what) + " out of range: " + word);
    return value;
}

double ParseSeconds(const std::string& word) {
    // strtod would also take hex, "inf" and "nan"; a wait is plain decimals.
    for (char c : word)
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.')) Fail("not a number of seconds: " + word);
    char* end = nullptr;
    double s = std::strtod(word.c_str(), &end);
    if (word.empty() || *end != '\0' || !std::isfinite(s)) Fail("not a number of seconds: " + word);
    // The clock counts milliseconds in 32 bits.
    if (s * 1000.0 > 4294967295.0) Fail("wait too long: " + word);
    return s;
}

}  // namespace

std::optional<Command> ParseCommand(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    size_t start = 0;
    while (start < line.size() && IsBlank(line[start])) ++start;
    line.remove_prefix(start);
    if (line.empty() || line[0] == '#') return std::nullopt;

    size_t wordEnd = 0;
    while (wordEnd < line.size() && !IsBlank(line[wordEnd])) ++wordEnd;
    std::string name(line.substr(0, wordEnd));
    std::string_view rest = line.substr(wordEnd);

    Command c;
    using K = Command::Kind;
    if (name == "type") {
        c.kind = K::Type;
        if (!rest.empty()) rest.remove_prefix(1);  // the one blank after the word
        if (rest.empty()) Fail("type takes the text to type");
        for (char ch : rest)
            if (!KeyForCharacter(ch))
                Fail("no key types the character " + std::to_string(static_cast<unsigned char>(ch)));
        c.words.emplace_back(rest);
        return c;
    }

    std::vector<std::string> words = SplitWords(rest);
    if (name == "wait") {
        c.kind = K::Wait;
        ExpectCount(name, words, 1, "a number of seconds");
        c.seconds = ParseSeconds(words[0]);
    } else if (name == "key") {
        c.kind = K::Key;
        if (words.empty()) Fail("key takes one or more key names");
        for (const auto& w : words)
            if (!ParseKeyName(w)) Fail("unknown key name: " + w);
        c.words = std::move(words);
    } else if (name == "click" || name == "dblclick") {
        c.kind = name == "click" ? K::Click : K::DoubleClick;
        ExpectCount(name, words, 2, "X and Y");
        c.x = static_cast<int>(ParseInteger(words[0], -32768, 32767, "X"));
        c.y = static_cast<int>(ParseInteger(words[1], -32768, 32767, "Y"));
    } else if (name == "menu") {
        c.kind = K::Menu;
        if (words.empty()) Fail("menu takes the texts of the items to choose");
        for (const auto& w : words)
            if (w.empty()) Fail("menu item text is empty");
        c.words = std::move(words);
    } else if (name == "dblclick-item") {
        c.kind = K::DoubleClickItem;
        ExpectCount(name, words, 2, "a control id and a line number");
        c.x = static_cast<int>(ParseInteger(words[0], 0, 65535, "control id"));
        c.y = static_cast<int>(ParseInteger(words[1], 0, 32767, "line number"));
    } else if (name == "close" || name == "endsession") {
        c.kind = name == "close" ? K::Close : K::EndSession;
        ExpectCount(name, words, 0, "nothing");
    } else if (name == "setenv") {
        c.kind = K::SetEnv;
        ExpectCount(name, words, 2, "a name and a value (in quotes if it has blanks)");
        if (words[0].empty() || words[0].find('=') != std::string::npos) Fail("not a variable name: " + words[0]);
        c.words = std::move(words);
    } else if (name == "dump") {
        c.kind = K::Dump;
        ExpectCount(name, words, 1, "a file name (in quotes if it has blanks)");
        if (words[0].empty()) Fail(name + " takes a file name");
        c.words = std::move(words);
    } else if (name == "screenshot") {
        c.kind = K::Screenshot;
        if (words.empty() || words.size() > 2)
            Fail("screenshot takes a file name and optionally a window title (each in quotes if it has blanks)");
        if (words[0].empty()) Fail(name + " takes a file name");
        c.words = std::move(words);
    } else {
        Fail("unknown command: " + name);
    }
    return c;
}

}  // namespace w16::automation
