// Integer expressions of resource scripts, with C's operators and precedence.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "token.h"

namespace w16rc {

// Reads tokens from a vector, one at a time.
class TokenCursor {
public:
    explicit TokenCursor(const std::vector<Token>& tokens) : tokens_(tokens) {}

    const Token& Peek(size_t ahead = 0) const;
    const Token& Next();
    bool AtEnd() const { return Peek().kind == TokenKind::End; }
    bool TakePunct(std::string_view p);
    bool TakeKeyword(std::string_view word);
    const Token& ExpectPunct(std::string_view p, std::string_view what);
    const Location& Where() const;
    // Where something missing belongs: the token before the one that stands there.
    const Location& WhereMissing() const;

private:
    const std::vector<Token>& tokens_;
    size_t pos_ = 0;
    Token end_;
};

// Resolves an identifier that is not a macro; throws when it knows none.
using NameResolver = std::function<int64_t(const Token&)>;

// Parses and evaluates one expression. `stopAtOr` leaves a top-level '|'
// unread, for style lists with NOT.
int64_t EvaluateExpression(TokenCursor& in, const NameResolver& names, bool stopAtOr = false);

// The names a resource body may use: the known Windows names; anything else
// is an error naming the identifier.
int64_t ResolveKnownName(const Token& token);

}  // namespace w16rc
