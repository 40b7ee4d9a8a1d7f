// Tokens of a resource script after preprocessing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "diagnostics.h"

namespace w16rc {

enum class TokenKind { Identifier, Number, String, Punct, End };

struct Token {
    TokenKind kind = TokenKind::End;
    std::string text;   // identifier or punctuation as written; a string's decoded value
    int64_t value = 0;  // numbers
    Location where;

    bool Is(TokenKind k, std::string_view t) const { return kind == k && text == t; }
    bool IsPunct(std::string_view p) const { return Is(TokenKind::Punct, p); }
    // Keywords compare without regard to case, as resource compilers do.
    bool IsKeyword(std::string_view word) const;
};

// Splits one logical line (comments already removed) into tokens.
// Throws Error for a malformed string, number or character.
std::vector<Token> LexLine(std::string_view line, const Location& where);

std::string Describe(const Token& token);  // for messages: 'MENUITEM', "text", 42, end of file

}  // namespace w16rc
