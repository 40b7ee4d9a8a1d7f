// The menu bar of a window: which menu it shows and when it is redrawn.
#include "user/user_internal.h"
#include "user/window_internal.h"

using namespace w16::user::detail;

HMENU WINAPI GetMenu(HWND hwnd) {
    Window* w = Find(hwnd);
    return w && !w->isChild() ? w->menu : 0;
}

BOOL WINAPI SetMenu(HWND hwnd, HMENU menu) {
    Window* w = Find(hwnd);
    if (!w || w->isChild()) return FALSE;
    w->menu = menu;
    w16::user::RecalcNonClient(hwnd);
    return TRUE;
}

void WINAPI DrawMenuBar(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w || w->isChild()) return;
    w16::user::RecalcNonClient(hwnd);
    w16::user::PaintNonClient(hwnd);
}
