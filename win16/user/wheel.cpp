// The mouse wheel. Windows 3.1 had no wheel message: its mouse drivers
// scrolled the window under the pointer through that window's own scroll
// messages, so a subclass that keeps another window in step sees every line.
#include <cstdlib>

#include "user/user_internal.h"

namespace w16::user {
namespace {

constexpr int kLinesPerNotch = 3;

// A disabled window, or a window inside one (the owner of an open dialog),
// takes no input, the wheel included.
bool TakesInput(HWND hwnd) {
    for (HWND h = hwnd; h; h = (GetWindowLong(h, GWL_STYLE) & WS_CHILD) ? GetParent(h) : 0)
        if (!IsWindowEnabled(h)) return false;
    return true;
}

// The window under the pointer, or the nearest of its parents, that has the
// scroll bar; 0 when none has.
HWND ScrollTarget(HWND hwnd, DWORD scrollStyle) {
    for (HWND h = hwnd; h && IsWindow(h); h = GetParent(h)) {
        const LONG style = GetWindowLong(h, GWL_STYLE);
        if (style & scrollStyle) return h;
        if (!(style & WS_CHILD)) return 0;
    }
    return 0;
}

void Scroll(HWND under, DWORD scrollStyle, UINT message, WPARAM code, int notches) {
    if (notches == 0) return;
    const HWND target = ScrollTarget(under, scrollStyle);
    if (!target) return;
    // Painted after each line, as after each click on a scroll arrow: three
    // header scrolls in a row with the list unpainted left the header's
    // first pixels behind.
    for (int i = 0; i < kLinesPerNotch * std::abs(notches); ++i) {
        SendMessage(target, message, code, 0);
        UpdateWindow(TopLevelOf(target));
    }
    SendMessage(target, message, SB_ENDSCROLL, 0);
}

}  // namespace

void InjectWheel(HWND topLevel, POINT screen, int notchesRight, int notchesUp) {
    const HWND under = WindowFromPoint(screen);
    // A window of the program under another of its windows on the host is
    // not the one the person sees.
    if (!under || TopLevelOf(under) != topLevel || IsIconic(topLevel) || !TakesInput(under)) return;
    Scroll(under, WS_VSCROLL, WM_VSCROLL, notchesUp > 0 ? SB_LINEUP : SB_LINEDOWN, notchesUp);
    Scroll(under, WS_HSCROLL, WM_HSCROLL, notchesRight > 0 ? SB_LINERIGHT : SB_LINELEFT, notchesRight);
}

}  // namespace w16::user
