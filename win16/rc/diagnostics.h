// Errors of the resource compiler: each names the file and line it is about,
// the form compilers use, so that editors and build logs can jump there.
#pragma once

#include <stdexcept>
#include <string>

namespace w16rc {

struct Location {
    std::string file;
    int line = 0;
};

class Error : public std::runtime_error {
public:
    Error(const Location& where, const std::string& message) : std::runtime_error(Format(where, message)) {}
    explicit Error(const std::string& message) : std::runtime_error(message) {}

    static std::string Format(const Location& where, const std::string& message) {
        if (where.file.empty()) return message;
        return where.file + ":" + std::to_string(where.line) + ": " + message;
    }
};

// Warnings go to stderr and do not stop the build.
void Warn(const Location& where, const std::string& message);

}  // namespace w16rc
