// Which display a program runs on, from its environment. A file of its own:
// it needs the desktop display a program links, which only a program that
// chooses its display (win16_main) has to name.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "display/display.h"

namespace w16::display {
namespace {

bool Set(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

}  // namespace

std::unique_ptr<Display> FromEnvironment(std::string* error) {
    const char* setting = std::getenv("W16_DISPLAY");
    if (setting && *setting) {
        const std::string wanted = setting;
        if (wanted == "sdl") return OpenDesktop(error);
        if (wanted == "headless") return CreateHeadless();
        *error = "W16_DISPLAY=" + wanted + " is not a display (sdl, headless)";
        return nullptr;
    }
    if (Set("DISPLAY") || Set("WAYLAND_DISPLAY")) return OpenDesktop(error);
    *error = "no display: neither DISPLAY nor WAYLAND_DISPLAY is set (W16_DISPLAY=headless runs without one)";
    return nullptr;
}

}  // namespace w16::display
