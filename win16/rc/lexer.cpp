#include <cctype>

#include "token.h"

namespace w16rc {

bool Token::IsKeyword(std::string_view word) const {
    if (kind != TokenKind::Identifier || text.size() != word.size()) return false;
    for (size_t i = 0; i < word.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(text[i])) != std::toupper(static_cast<unsigned char>(word[i])))
            return false;
    return true;
}

std::string Describe(const Token& token) {
    switch (token.kind) {
    case TokenKind::End: return "end of file";
    case TokenKind::String: return "\"" + token.text + "\"";
    case TokenKind::Number: return token.text;
    default: return "'" + token.text + "'";
    }
}

namespace {

bool IsIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

class LineLexer {
public:
    LineLexer(std::string_view line, const Location& where) : line_(line), where_(where) {}

    std::vector<Token> Run() {
        std::vector<Token> out;
        while (true) {
            while (pos_ < line_.size() && std::isspace(static_cast<unsigned char>(line_[pos_]))) ++pos_;
            if (pos_ >= line_.size()) return out;
            const char c = line_[pos_];
            if (c == '"')
                out.push_back(String());
            else if (std::isdigit(static_cast<unsigned char>(c)))
                out.push_back(Number());
            else if (IsIdentStart(c))
                out.push_back(Identifier());
            else
                out.push_back(Punct());
        }
    }

private:
    Token Make(TokenKind kind, std::string text, int64_t value = 0) const {
        Token t;
        t.kind = kind;
        t.text = std::move(text);
        t.value = value;
        t.where = where_;
        return t;
    }

    Token Identifier() {
        const size_t start = pos_;
        while (pos_ < line_.size() && IsIdentChar(line_[pos_])) ++pos_;
        return Make(TokenKind::Identifier, std::string(line_.substr(start, pos_ - start)));
    }

    Token Number() {
        const size_t start = pos_;
        uint64_t value = 0;
        bool overflow = false;
        if (line_[pos_] == '0' && pos_ + 1 < line_.size() && (line_[pos_ + 1] == 'x' || line_[pos_ + 1] == 'X')) {
            pos_ += 2;
            const size_t digits = pos_;
            for (int d; pos_ < line_.size() && (d = HexDigit(line_[pos_])) >= 0; ++pos_) {
                overflow |= value > (UINT64_MAX >> 4);
                value = value * 16 + static_cast<unsigned>(d);
            }
            if (pos_ == digits)
                throw Error(where_, "malformed number '" + std::string(line_.substr(start, pos_ - start)) + "'");
        } else {
            // Decimal, also with leading zeros: resource scripts do not use octal.
            for (; pos_ < line_.size() && std::isdigit(static_cast<unsigned char>(line_[pos_])); ++pos_) {
                overflow |= value > (UINT64_MAX - 9) / 10;
                value = value * 10 + static_cast<unsigned>(line_[pos_] - '0');
            }
        }
        while (pos_ < line_.size() &&
               (line_[pos_] == 'L' || line_[pos_] == 'l' || line_[pos_] == 'U' || line_[pos_] == 'u'))
            ++pos_;
        std::string text(line_.substr(start, pos_ - start));
        if (pos_ < line_.size() && IsIdentChar(line_[pos_]))
            throw Error(where_, "malformed number '" + text + line_[pos_] + "...'");
        if (overflow || value > 0xFFFFFFFFull) throw Error(where_, "number " + text + " is too large");
        return Make(TokenKind::Number, std::move(text), static_cast<int64_t>(value));
    }

    Token String() {
        ++pos_;  // opening quote
        std::string value;
        while (true) {
            if (pos_ >= line_.size()) throw Error(where_, "string not closed before the end of the line");
            char c = line_[pos_++];
            if (c == '"') {
                if (pos_ < line_.size() && line_[pos_] == '"') {  // "" stands for one quote
                    value += '"';
                    ++pos_;
                    continue;
                }
                return Make(TokenKind::String, std::move(value));
            }
            if (c != '\\') {
                value += c;
                continue;
            }
            if (pos_ >= line_.size()) throw Error(where_, "string not closed before the end of the line");
            c = line_[pos_++];
            switch (c) {
            case 't': value += '\t'; break;
            case 'n': value += '\n'; break;
            case 'r': value += '\r'; break;
            case 'a': value += '\a'; break;
            case 'b': value += '\b'; break;
            case 'f': value += '\f'; break;
            case 'v': value += '\v'; break;
            case '"': value += '"'; break;
            case '\'': value += '\''; break;
            case '\\': value += '\\'; break;
            case '?': value += '?'; break;
            case 'x': {
                int n = 0, v = 0;
                for (int d; n < 2 && pos_ < line_.size() && (d = HexDigit(line_[pos_])) >= 0; ++n, ++pos_)
                    v = v * 16 + d;
                if (n == 0) throw Error(where_, "\\x without hexadecimal digits in a string");
                value += static_cast<char>(v);
                break;
            }
            default:
                if (c >= '0' && c <= '7') {
                    int v = c - '0';
                    for (int n = 1; n < 3 && pos_ < line_.size() && line_[pos_] >= '0' && line_[pos_] <= '7';
                         ++n, ++pos_)
                        v = v * 8 + (line_[pos_] - '0');
                    value += static_cast<char>(v);
                    break;
                }
                throw Error(where_, std::string("unknown escape sequence '\\") + c + "' in a string");
            }
        }
    }

    Token Punct() {
        static constexpr std::string_view two[] = {"||", "&&", "==", "!=", "<=", ">=", "<<", ">>"};
        for (auto p : two)
            if (line_.substr(pos_, 2) == p) {
                pos_ += 2;
                return Make(TokenKind::Punct, std::string(p));
            }
        const char c = line_[pos_];
        static constexpr std::string_view one = ",{}()|&+-*/%~!^<>;=?:";
        if (one.find(c) == std::string_view::npos) {
            if (c == '\'')
                throw Error(where_, "character constants are not allowed here; write a string in double quotes");
            throw Error(where_, std::string("unexpected character '") + c + "'");
        }
        ++pos_;
        return Make(TokenKind::Punct, std::string(1, c));
    }

    std::string_view line_;
    Location where_;
    size_t pos_ = 0;
};

}  // namespace

std::vector<Token> LexLine(std::string_view line, const Location& where) { return LineLexer(line, where).Run(); }

}  // namespace w16rc
