// The display this process uses, and the screen size setting.
#include <cstdio>
#include <cstdlib>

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

}  // namespace

Display& Current() {
    DisplayChoice& choice = Choice();
    if (!choice.current) Select(CreateHeadless());
    return *choice.current;
}

// GDI reports the screen of the display in use (GetDeviceCaps HORZRES).
void Select(std::unique_ptr<Display> display) {
    if (display) gdi::SetScreenSize(display->ScreenSize());
    Choice().current = std::move(display);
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
