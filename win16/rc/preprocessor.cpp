#include "preprocessor.h"

#include <cctype>
#include <fstream>
#include <sstream>

#include "expression.h"

namespace w16rc {
namespace fs = std::filesystem;

namespace {

constexpr int kMaxIncludeDepth = 32;
constexpr size_t kMaxTokens = 1'000'000;

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// The platform's own header is known to the compiler: its names are built in,
// so `#include <windows.h>` (which a Windows resource compiler needs) reads nothing.
bool IsBuiltInHeader(std::string_view name) { return Lower(name) == "windows.h"; }

// C and C++ headers included by a script contribute only their directives,
// as with the Windows resource compiler: the C declarations in them are skipped.
bool IsHeaderOnly(const fs::path& file) {
    const std::string ext = Lower(file.extension().string());
    return ext == ".h" || ext == ".c" || ext == ".hpp" || ext == ".hh";
}

// Replaces comments with blanks, keeping every newline so that line numbers
// stay right. Quotes are honoured so that "//" in a string is text.
std::string StripComments(const std::string& text, const std::string& file) {
    std::string out;
    out.reserve(text.size());
    enum { Code, String, Char, LineComment, BlockComment } state = Code;
    int line = 1, commentLine = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        if (c == '\n') {
            ++line;
            if (state == LineComment || state == String || state == Char) state = Code;
            out += '\n';
            continue;
        }
        switch (state) {
        case Code:
            if (c == '/' && next == '/') {
                state = LineComment;
                ++i;
                out += "  ";
            } else if (c == '/' && next == '*') {
                state = BlockComment;
                commentLine = line;
                ++i;
                out += "  ";
            } else {
                if (c == '"')
                    state = String;
                else if (c == '\'')
                    state = Char;
                out += c;
            }
            break;
        case String:
        case Char:
            out += c;
            if (c == '\\' && next != '\n' && next != '\0') {
                out += next;
                ++i;
            } else if ((state == String && c == '"') || (state == Char && c == '\'')) {
                state = Code;
            }
            break;
        case LineComment: out += ' '; break;
        case BlockComment:
            if (c == '*' && next == '/') {
                state = Code;
                ++i;
                out += "  ";
            } else {
                out += ' ';
            }
            break;
        }
    }
    if (state == BlockComment)
        throw Error(Location{file, commentLine}, "comment not closed before the end of the file");
    return out;
}

}  // namespace

Preprocessor::Preprocessor(std::vector<fs::path> includeDirs) : includeDirs_(std::move(includeDirs)) {
    Define("RC_INVOKED", "1");
}

void Preprocessor::Define(const std::string& name, const std::string& value) {
    Macro macro;
    macro.body = value;
    macro.where = Location{"<command line>", 0};
    macros_[name] = std::move(macro);
}

fs::path Preprocessor::Find(const std::string& name, const fs::path& fromFile) const {
    const fs::path wanted(name);
    std::error_code ec;
    if (wanted.is_absolute()) return fs::is_regular_file(wanted, ec) ? wanted : fs::path();
    if (!fromFile.empty()) {
        fs::path candidate = fromFile.parent_path() / wanted;
        if (fs::is_regular_file(candidate, ec)) return candidate;
    }
    for (const fs::path& dir : includeDirs_) {
        fs::path candidate = dir / wanted;
        if (fs::is_regular_file(candidate, ec)) return candidate;
    }
    return {};
}

std::vector<Token> Preprocessor::Run(const fs::path& script) {
    tokens_.clear();
    ProcessFile(script, 0);
    Token end;
    end.kind = TokenKind::End;
    end.where = tokens_.empty() ? Location{script.string(), 1} : tokens_.back().where;
    tokens_.push_back(end);
    return std::move(tokens_);
}

bool Preprocessor::Active() const { return conditionals_.empty() || conditionals_.back().active; }

void Preprocessor::ProcessFile(const fs::path& file, int depth) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw Error("cannot open " + file.string());
    filesRead_.push_back(file.string());
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string name = file.string();
    const std::string text = StripComments(buffer.str(), name);
    const bool headerOnly = IsHeaderOnly(file);
    const size_t conditionalsAtStart = conditionals_.size();

    size_t pos = 0;
    int lineNo = 0;
    while (pos < text.size()) {
        // A logical line: physical lines joined where one ends in a backslash.
        std::string logical;
        const int firstLine = lineNo + 1;
        while (pos < text.size()) {
            size_t end = text.find('\n', pos);
            if (end == std::string::npos) end = text.size();
            std::string_view physical(text.data() + pos, end - pos);
            pos = end + 1;
            ++lineNo;
            if (!physical.empty() && physical.back() == '\r') physical.remove_suffix(1);
            if (!physical.empty() && physical.back() == '\\') {
                logical.append(physical.substr(0, physical.size() - 1));
                continue;
            }
            logical.append(physical);
            break;
        }
        const Location where{name, firstLine};
        std::string_view line = Trim(logical);
        if (!line.empty() && line.front() == '#') {
            Directive(Trim(line.substr(1)), where, file, depth);
            continue;
        }
        if (headerOnly || !Active() || line.empty()) continue;
        std::set<std::string> expanding;
        Expand(LexLine(line, where), tokens_, expanding, where);
    }
    if (conditionals_.size() > conditionalsAtStart)
        throw Error(conditionals_.back().where, "#if without #endif in this file");
}

void Preprocessor::Directive(std::string_view text, const Location& where, const fs::path& file, int depth) {
    size_t n = 0;
    while (n < text.size() && (std::isalnum(static_cast<unsigned char>(text[n])) || text[n] == '_')) ++n;
    const std::string name(text.substr(0, n));
    const std::string_view rest = Trim(text.substr(n));

    if (name == "ifdef" || name == "ifndef" || name == "if") {
        bool value = false;
        if (Active()) {
            if (name == "if") {
                value = EvaluateCondition(rest, where);
            } else {
                if (rest.empty()) throw Error(where, "#" + name + " without a name");
                value = macros_.count(std::string(rest)) != 0;
                if (name == "ifndef") value = !value;
            }
        }
        conditionals_.push_back({Active(), Active() && value, value, false, where});
        return;
    }
    if (name == "elif" || name == "else" || name == "endif") {
        if (conditionals_.empty()) throw Error(where, "#" + name + " without #if");
        Conditional& c = conditionals_.back();
        if (name == "endif") {
            conditionals_.pop_back();
            return;
        }
        if (c.seenElse) throw Error(where, "#" + name + " after #else");
        if (name == "else") {
            c.seenElse = true;
            c.active = c.parentActive && !c.taken;
            c.taken = true;
        } else {
            const bool value = c.parentActive && !c.taken && EvaluateCondition(rest, where);
            c.active = value;
            c.taken = c.taken || value;
        }
        return;
    }
    if (!Active()) return;  // nothing else counts in a skipped block

    if (name == "include") {
        if (rest.size() < 2 ||
            !((rest.front() == '"' && rest.back() == '"') || (rest.front() == '<' && rest.back() == '>')))
            throw Error(where, "#include needs a file name in \"quotes\" or <brackets>");
        const std::string target(rest.substr(1, rest.size() - 2));
        if (IsBuiltInHeader(target)) return;
        if (depth + 1 > kMaxIncludeDepth) throw Error(where, "#include nested too deeply (a file includes itself?)");
        const fs::path found = Find(target, rest.front() == '"' ? file : fs::path());
        if (found.empty()) throw Error(where, "cannot find include file '" + target + "'");
        ProcessFile(found, depth + 1);
        return;
    }
    if (name == "define") {
        size_t m = 0;
        while (m < rest.size() && (std::isalnum(static_cast<unsigned char>(rest[m])) || rest[m] == '_')) ++m;
        if (m == 0 || std::isdigit(static_cast<unsigned char>(rest[0])))
            throw Error(where, "#define without a valid name");
        Macro macro;
        macro.where = where;
        macro.functionLike = m < rest.size() && rest[m] == '(';
        macro.body = std::string(Trim(rest.substr(m)));
        macros_[std::string(rest.substr(0, m))] = std::move(macro);
        return;
    }
    if (name == "undef") {
        macros_.erase(std::string(rest));
        return;
    }
    if (name == "error") throw Error(where, "#error " + std::string(rest));
    if (name == "pragma" || name == "line" || name.empty()) return;
    throw Error(where, "unknown directive #" + name);
}

bool Preprocessor::EvaluateCondition(std::string_view text, const Location& where) {
    std::vector<Token> raw = LexLine(text, where), replaced;
    for (size_t i = 0; i < raw.size(); ++i) {
        if (!raw[i].Is(TokenKind::Identifier, "defined")) {
            replaced.push_back(raw[i]);
            continue;
        }
        const bool paren = i + 1 < raw.size() && raw[i + 1].IsPunct("(");
        const size_t nameAt = i + (paren ? 2 : 1);
        if (nameAt >= raw.size() || raw[nameAt].kind != TokenKind::Identifier ||
            (paren && (nameAt + 1 >= raw.size() || !raw[nameAt + 1].IsPunct(")"))))
            throw Error(where, "malformed defined() in #if");
        Token value = raw[i];
        value.kind = TokenKind::Number;
        value.value = macros_.count(raw[nameAt].text) ? 1 : 0;
        value.text = std::to_string(value.value);
        replaced.push_back(value);
        i = nameAt + (paren ? 1 : 0);
    }
    std::vector<Token> expanded;
    std::set<std::string> expanding;
    Expand(replaced, expanded, expanding, where);
    if (expanded.empty()) throw Error(where, "#if without a condition");
    TokenCursor cursor(expanded);
    // Names that are not macros count as 0 in a condition, as in C.
    const int64_t value = EvaluateExpression(cursor, [](const Token&) -> int64_t { return 0; });
    if (!cursor.AtEnd()) throw Error(where, "unexpected " + Describe(cursor.Peek()) + " in #if");
    return value != 0;
}

void Preprocessor::Expand(const std::vector<Token>& in, std::vector<Token>& out, std::set<std::string>& expanding,
                          const Location& useSite) {
    for (const Token& t : in) {
        auto it = t.kind == TokenKind::Identifier ? macros_.find(t.text) : macros_.end();
        if (it == macros_.end() || expanding.count(t.text)) {
            out.push_back(t);
            out.back().where = useSite;
            continue;
        }
        if (it->second.functionLike)
            throw Error(t.where, "macro '" + t.text + "' takes arguments, which resource scripts do not support");
        Macro& macro = it->second;
        if (!macro.lexed) {
            try {
                macro.lexed = LexLine(macro.body, macro.where);
            } catch (const Error& e) {
                throw Error(useSite, "in the value of '" + t.text + "': " + e.what());
            }
        }
        const std::vector<Token>& body = *macro.lexed;
        // Macros that double at each level would otherwise fill the memory.
        if (out.size() > kMaxTokens) throw Error(useSite, "macro '" + t.text + "' expands to too much text");
        expanding.insert(t.text);
        Expand(body, out, expanding, useSite);
        expanding.erase(t.text);
    }
}

}  // namespace w16rc
