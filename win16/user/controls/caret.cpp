// The caret: one per task, owned by one window. It is drawn steadily (no
// blinking, so screenshots are repeatable) by its owner at the end of the
// owner's painting; every change here invalidates the pixels it covers.
#include "user/controls/control_internal.h"

namespace w16::controls {
namespace {

struct Caret {
    HWND owner = 0;
    int width = 0;
    int height = 0;
    POINT pos{0, 0};
    int hideCount = 1;  // a new caret is hidden until ShowCaret
};

Caret& TheCaret() {
    static Caret caret;
    return caret;
}

RECT Area(const Caret& c) { return RECT{c.pos.x, c.pos.y, c.pos.x + c.width, c.pos.y + c.height}; }

void InvalidateCaret(const Caret& c) {
    if (!c.owner || c.hideCount > 0 || !IsWindow(c.owner)) return;
    const RECT r = Area(c);
    InvalidateRect(c.owner, &r, FALSE);
}

}  // namespace

bool VisibleCaretRect(HWND hwnd, RECT* rect) {
    const Caret& c = TheCaret();
    if (!hwnd || c.owner != hwnd || c.hideCount > 0) return false;
    if (rect) *rect = Area(c);
    return true;
}

void ForgetCaret(HWND hwnd) {
    if (TheCaret().owner == hwnd) TheCaret() = Caret{};
}

}  // namespace w16::controls

using w16::controls::TheCaret;

BOOL WINAPI CreateCaret(HWND hwnd, HBITMAP, int width, int height) {
    if (!IsWindow(hwnd)) return FALSE;
    DestroyCaret();
    w16::controls::Caret& c = TheCaret();
    c.owner = hwnd;
    c.width = width > 0 ? width : GetSystemMetrics(SM_CXBORDER);
    c.height = height > 0 ? height : GetSystemMetrics(SM_CYBORDER);
    c.pos = POINT{0, 0};
    c.hideCount = 1;
    return TRUE;
}

void WINAPI DestroyCaret(void) {
    w16::controls::Caret& c = TheCaret();
    w16::controls::InvalidateCaret(c);
    c = w16::controls::Caret{};
}

void WINAPI SetCaretPos(int x, int y) {
    w16::controls::Caret& c = TheCaret();
    if (!c.owner || (c.pos.x == x && c.pos.y == y)) return;
    w16::controls::InvalidateCaret(c);
    c.pos = POINT{x, y};
    w16::controls::InvalidateCaret(c);
}

void WINAPI ShowCaret(HWND hwnd) {
    w16::controls::Caret& c = TheCaret();
    if (!c.owner || (hwnd && hwnd != c.owner) || c.hideCount == 0) return;
    if (--c.hideCount == 0) w16::controls::InvalidateCaret(c);
}

void WINAPI HideCaret(HWND hwnd) {
    w16::controls::Caret& c = TheCaret();
    if (!c.owner || (hwnd && hwnd != c.owner)) return;
    w16::controls::InvalidateCaret(c);
    ++c.hideCount;
}
