// Which display this process uses, and the screen size setting.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "display/display.h"

namespace w16::display {
namespace {

struct DisplayChoice {
    std::unique_ptr<Display> current;
};

DisplayChoice& Choice() {
    static DisplayChoice choice;
    return choice;
}

bool Set(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

}  // namespace

Display& Current() {
    DisplayChoice& choice = Choice();
    if (!choice.current) choice.current = CreateHeadless();
    return *choice.current;
}

void Select(std::unique_ptr<Display> display) { Choice().current = std::move(display); }

// The SDL display's own file defines this when the program links win16_sdl. A
// weak reference does not pull a member out of the static library, which is
// why the SDL display is an object library the program links directly.
std::unique_ptr<Display> CreateSdl(std::string* error) __attribute__((weak));

std::unique_ptr<Display> FromEnvironment(std::string* error) {
    const char* setting = std::getenv("W16_DISPLAY");
    const bool asked = setting && *setting;
    std::string wanted = asked ? setting : ((Set("DISPLAY") || Set("WAYLAND_DISPLAY")) ? "sdl" : "headless");
    if (wanted == "sdl") {
        if (CreateSdl) return CreateSdl(error);
        if (!asked) return CreateHeadless();   // a desktop session, a build without a desktop display
        *error = "this build has no SDL display (W16_DISPLAY=sdl)";
        return nullptr;
    }
    if (wanted != "headless")
        std::fprintf(stderr, "win16: W16_DISPLAY=%s is not a display (sdl, headless); using headless\n", wanted.c_str());
    return CreateHeadless();
}

SIZE ScreenSizeSetting() {
    SIZE vga{640, 480};
    const char* setting = std::getenv("W16_SCREEN");
    if (!setting || !*setting) return vga;
    int w = 0, h = 0;
    char tail = 0;
    if (std::sscanf(setting, "%dx%d%c", &w, &h, &tail) != 2 || w < 64 || h < 64 || w > 8192 || h > 8192) {
        std::fprintf(stderr, "win16: W16_SCREEN=%s is not WIDTHxHEIGHT (64..8192); using 640x480\n", setting);
        return vga;
    }
    return SIZE{w, h};
}

}  // namespace w16::display
