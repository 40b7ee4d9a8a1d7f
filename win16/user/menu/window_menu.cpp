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

namespace {

bool SameLayout(const Layout& a, const Layout& b) {
    return a.frame == b.frame && a.border == b.border && EqualRect(&a.surface, &b.surface) &&
           EqualRect(&a.caption, &b.caption) && EqualRect(&a.menuBar, &b.menuBar) &&
           EqualRect(&a.vscroll, &b.vscroll) && EqualRect(&a.hscroll, &b.hscroll) && EqualRect(&a.client, &b.client);
}

}  // namespace

void WINAPI DrawMenuBar(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w || w->isChild()) return;
    const Layout before = w->layout;
    const bool frameDrawn = !w->ncDirty;
    w16::user::RecalcNonClient(hwnd);
    w = Find(hwnd);
    if (!w) return;
    // The program calls this at every refresh; while the bar keeps its size the
    // rest of the frame is as it was drawn, so the bar alone is drawn again.
    if (frameDrawn && SameLayout(before, w->layout)) {
        w->ncDirty = false;
        w16::user::PaintMenuBar(hwnd);
        return;
    }
    w16::user::PaintNonClient(hwnd);
}
