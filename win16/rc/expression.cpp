#include "expression.h"

#include "names.h"

namespace w16rc {

const Token& TokenCursor::Peek(size_t ahead) const {
    if (pos_ + ahead < tokens_.size()) return tokens_[pos_ + ahead];
    return end_;
}

const Token& TokenCursor::Next() {
    const Token& t = Peek();
    if (pos_ < tokens_.size()) ++pos_;
    return t;
}

bool TokenCursor::TakePunct(std::string_view p) {
    if (!Peek().IsPunct(p)) return false;
    Next();
    return true;
}

bool TokenCursor::TakeKeyword(std::string_view word) {
    if (!Peek().IsKeyword(word)) return false;
    Next();
    return true;
}

const Token& TokenCursor::ExpectPunct(std::string_view p, std::string_view what) {
    if (!Peek().IsPunct(p))
        throw Error(WhereMissing(),
                    "expected '" + std::string(p) + "' " + std::string(what) + ", found " + Describe(Peek()));
    return Next();
}

const Location& TokenCursor::Where() const {
    if (pos_ < tokens_.size()) return tokens_[pos_].where;
    if (!tokens_.empty()) return tokens_.back().where;
    return end_.where;
}

const Location& TokenCursor::WhereMissing() const {
    if (pos_ > 0 && pos_ <= tokens_.size()) return tokens_[pos_ - 1].where;
    return Where();
}

namespace {

// Binary operators from the loosest to the tightest.
struct Level {
    std::initializer_list<std::string_view> ops;
};
const Level kLevels[] = {
    {{"||"}},       {{"&&"}},     {{"|"}},           {{"^"}}, {{"&"}}, {{"==", "!="}}, {{"<", ">", "<=", ">="}},
    {{"<<", ">>"}}, {{"+", "-"}}, {{"*", "/", "%"}},
};
constexpr size_t kLevelCount = sizeof kLevels / sizeof kLevels[0];
constexpr size_t kOrLevel = 2;

class Evaluator {
public:
    Evaluator(TokenCursor& in, const NameResolver& names) : in_(in), names_(names) {}

    int64_t Binary(size_t level) {
        if (level == kLevelCount) return Unary();
        int64_t left = Binary(level + 1);
        while (true) {
            const Token& t = in_.Peek();
            std::string_view op;
            for (auto candidate : kLevels[level].ops)
                if (t.IsPunct(candidate)) op = candidate;
            if (op.empty()) return left;
            const Location where = t.where;
            in_.Next();
            const int64_t right = Binary(level + 1);
            left = Apply(op, left, right, where);
        }
    }

    int64_t Unary() {
        const Token& t = in_.Peek();
        // A bound on the recursion: a damaged script must not overflow the stack.
        if (++unaryChain_ > kMaxDepth) throw Error(in_.Where(), "expression nested too deeply");
        struct Leave {
            int& n;
            ~Leave() { --n; }
        } leave{unaryChain_};
        if (in_.TakePunct("-")) return static_cast<int64_t>(0 - static_cast<uint64_t>(Unary()));
        if (in_.TakePunct("+")) return Unary();
        if (in_.TakePunct("~")) return ~Unary() & 0xFFFFFFFF;
        if (in_.TakePunct("!")) return !Unary();
        if (in_.TakePunct("(")) {
            const int64_t v = Binary(0);
            in_.ExpectPunct(")", "to close the parenthesis");
            return v;
        }
        if (t.kind == TokenKind::Number) return in_.Next().value;
        if (t.kind == TokenKind::Identifier) return names_(in_.Next());
        throw Error(in_.Where(), "expected a number, found " + Describe(t));
    }

private:
    static int64_t Apply(std::string_view op, int64_t a, int64_t b, const Location& where) {
        if (op == "||") return a || b;
        if (op == "&&") return a && b;
        if (op == "|") return a | b;
        if (op == "^") return a ^ b;
        if (op == "&") return a & b;
        if (op == "==") return a == b;
        if (op == "!=") return a != b;
        if (op == "<") return a < b;
        if (op == ">") return a > b;
        if (op == "<=") return a <= b;
        if (op == ">=") return a >= b;
        // Wrapping arithmetic: a script cannot make the compiler misbehave.
        const uint64_t ua = static_cast<uint64_t>(a), ub = static_cast<uint64_t>(b);
        if (op == "<<") return (b < 0 || b > 32) ? 0 : static_cast<int64_t>(ua << b);
        if (op == ">>") return (b < 0 || b > 32) ? 0 : (a >> b);
        if (op == "+") return static_cast<int64_t>(ua + ub);
        if (op == "-") return static_cast<int64_t>(ua - ub);
        if (op == "*") return static_cast<int64_t>(ua * ub);
        if (b == 0) throw Error(where, "division by zero");
        if (b == -1) return op == "/" ? static_cast<int64_t>(0 - ua) : 0;
        return op == "/" ? a / b : a % b;
    }

    static constexpr int kMaxDepth = 256;
    TokenCursor& in_;
    const NameResolver& names_;
    int unaryChain_ = 0;  // nesting of unary operators and parentheses
};

}  // namespace

int64_t EvaluateExpression(TokenCursor& in, const NameResolver& names, bool stopAtOr) {
    Evaluator e(in, names);
    return e.Binary(stopAtOr ? kOrLevel + 1 : 0);
}

int64_t ResolveKnownName(const Token& token) {
    if (auto v = KnownName(token.text)) return *v;
    throw Error(token.where, "unknown name '" + token.text + "' (not #defined)");
}

}  // namespace w16rc
