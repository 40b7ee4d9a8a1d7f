// The locale SDL opens the X input method in. The platform's characters are
// one Latin-1 byte each (WM_CHAR), so the input method needs no more than
// the C locale's Compose table, which holds the Latin-1 dead keys and
// Compose sequences. A UTF-8 locale's table is some 6000 lines that libX11
// parses at every start (12-25 ms); what it adds beyond Latin-1 could not be
// typed into the platform anyway.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace w16::display::sdl {

// For its lifetime (around SDL_Init, while the process has one thread),
// LC_ALL is C; then it is as it was.
class LatinInputMethodLocale {
public:
    LatinInputMethodLocale() {
        if (const char* value = std::getenv("LC_ALL")) saved_ = value;
        setenv("LC_ALL", "C", 1);
    }
    ~LatinInputMethodLocale() {
        if (saved_)
            setenv("LC_ALL", saved_->c_str(), 1);
        else
            unsetenv("LC_ALL");
    }
    LatinInputMethodLocale(const LatinInputMethodLocale&) = delete;
    LatinInputMethodLocale& operator=(const LatinInputMethodLocale&) = delete;

private:
    std::optional<std::string> saved_;
};

}  // namespace w16::display::sdl
