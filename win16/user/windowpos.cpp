// WM_WINDOWPOSCHANGING and WM_WINDOWPOSCHANGED around every change of a
// window's place, size, visibility or stacking, and the WM_MOVE and WM_SIZE
// that DefWindowProc makes of the second.
#include "user/user_internal.h"
#include "user/window_internal.h"

namespace w16::user::detail {

WINDOWPOS PositionOf(HWND hwnd, UINT flags) {
    const Window* w = Find(hwnd);
    if (!w) return WINDOWPOS{hwnd, HWND_TOP, 0, 0, 0, 0, flags};
    return WINDOWPOS{hwnd, HWND_TOP, w->rect.left, w->rect.top, w->width(), w->height(), flags};
}

bool SendPositionChanging(WINDOWPOS* pos) {
    SendMessage(pos->hwnd, WM_WINDOWPOSCHANGING, 0, LParamFromPointer(pos));
    return Find(pos->hwnd) != nullptr;
}

void SendPositionChanged(const WINDOWPOS& pos) {
    if (!Find(pos.hwnd)) return;
    WINDOWPOS copy = pos;  // the procedure gets its own to read
    SendMessage(pos.hwnd, WM_WINDOWPOSCHANGED, 0, LParamFromPointer(&copy));
}

void SendSizeMessage(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w) return;
    w->sizePending = false;
    const WPARAM kind = w->iconic() ? SIZE_MINIMIZED : ((w->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED);
    const RECT& c = w->layout.client;
    SendMessage(hwnd, WM_SIZE, kind, kind == SIZE_MINIMIZED ? 0 : MAKELONG(c.right - c.left, c.bottom - c.top));
}

// The client area's origin, in the parent's client coordinates (the screen for
// a top-level window); an icon's is its cell's corner.
void SendMoveMessage(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w) return;
    POINT o{w->rect.left, w->rect.top};
    if (!w->iconic()) o = POINT{o.x + w->layout.client.left, o.y + w->layout.client.top};
    SendMessage(hwnd, WM_MOVE, 0, MAKELONG(o.x, o.y));
}

void MoveAndSizeFromPosition(HWND hwnd, const WINDOWPOS& pos) {
    if (!(pos.flags & SWP_NOMOVE)) SendMoveMessage(hwnd);
    if (!(pos.flags & SWP_NOSIZE)) SendSizeMessage(hwnd);
}

}  // namespace w16::user::detail
