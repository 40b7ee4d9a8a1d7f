// The explicit choice of a program that is only ever run headless: it has no
// desktop display to open (linked as win16_no_desktop instead of win16_sdl).
#include "display/display.h"

namespace w16::display {

std::unique_ptr<Display> OpenDesktop(std::string* error) {
    *error = "this build has no desktop display (W16_DISPLAY=headless runs without one)";
    return nullptr;
}

}  // namespace w16::display
