// The preprocessor of resource scripts: #include, #define (object-like),
// #undef, #if/#ifdef/#ifndef/#elif/#else/#endif, comments. Its result is one
// stream of tokens with every macro replaced, each token keeping the file and
// line it came from.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "token.h"

namespace w16rc {

class Preprocessor {
public:
    explicit Preprocessor(std::vector<std::filesystem::path> includeDirs);

    // -D NAME[=VALUE]; RC_INVOKED is always defined.
    void Define(const std::string& name, const std::string& value);

    // Reads the script and everything it includes; throws Error on bad input.
    std::vector<Token> Run(const std::filesystem::path& script);

    // Every file read, the script first, in the order they were opened.
    const std::vector<std::string>& FilesRead() const { return filesRead_; }

    // Looks for a file the way #include "file" does: the folder of the file
    // that names it, then the include folders.
    std::filesystem::path Find(const std::string& name, const std::filesystem::path& fromFile) const;

private:
    struct Macro {
        std::string body;  // lexed when first used, so a header's unused C-only macros do no harm
        Location where;
        bool functionLike = false;
        std::optional<std::vector<Token>> lexed;
    };

    void ProcessFile(const std::filesystem::path& file, int depth);
    void Directive(std::string_view text, const Location& where, const std::filesystem::path& file, int depth);
    bool Active() const;
    bool EvaluateCondition(std::string_view text, const Location& where);
    void Expand(const std::vector<Token>& in, std::vector<Token>& out, std::set<std::string>& expanding,
                const Location& useSite);

    struct Conditional {
        bool parentActive;
        bool active;
        bool taken;
        bool seenElse;
        Location where;
    };

    std::vector<std::filesystem::path> includeDirs_;
    std::map<std::string, Macro> macros_;
    std::vector<Conditional> conditionals_;
    std::vector<Token> tokens_;
    std::vector<std::string> filesRead_;
};

}  // namespace w16rc
