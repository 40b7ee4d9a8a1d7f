// The parts of a window around its client area that win16 draws: borders of
// child and captionless windows, the menu bar and the scroll bars; and the
// hit test that tells them apart.
#include "user/controls/control_internal.h"
#include "user/menu/menu_internal.h"
#include "user/user_internal.h"
#include "user/window_internal.h"

namespace w16::user::detail {
namespace {

void Fill(HDC dc, const RECT& r, int colorIndex) {
    if (IsRectEmpty(&r)) return;
    HBRUSH brush = CreateSolidBrush(GetSysColor(colorIndex));
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

void Frame(HDC dc, const RECT& outer, int thickness, int colorIndex) {
    HBRUSH brush = CreateSolidBrush(GetSysColor(colorIndex));
    for (int i = 0; i < thickness; ++i) {
        RECT r = outer;
        InflateRect(&r, -i, -i);
        if (IsRectEmpty(&r)) break;
        FrameRect(dc, &r, brush);
    }
    DeleteObject(brush);
}

bool In(const RECT& r, POINT p) { return !IsRectEmpty(&r) && PtInRect(&r, p); }

}  // namespace

UINT HitTest(HWND hwnd, POINT screen) {
    Window* w = Find(hwnd);
    if (!w) return HTNOWHERE;
    POINT o = WindowOriginOnScreen(hwnd);
    POINT p{screen.x - o.x, screen.y - o.y};
    RECT whole{0, 0, w->width(), w->height()};
    if (!PtInRect(&whole, p)) return HTNOWHERE;
    if (w->iconic()) return HTCAPTION;
    const Layout& l = w->layout;
    if (In(l.client, p)) return HTCLIENT;
    if (In(l.menuBar, p)) return HTMENU;
    if (In(l.vscroll, p)) return HTVSCROLL;
    if (In(l.hscroll, p)) return HTHSCROLL;
    if (In(l.caption, p)) return HTCAPTION;
    if (!w->isChild() && !In(l.surface, p) && p.y < l.surface.top && p.y >= l.surface.top - GetSystemMetrics(SM_CYCAPTION))
        return HTCAPTION;
    return HTBORDER;
}

}  // namespace w16::user::detail

using namespace w16::user::detail;

namespace w16::user {

void PaintNonClient(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w) return;
    w->ncDirty = false;
    if (!IsShown(*w)) return;
    HDC dc = WindowDc(hwnd);
    if (!dc) return;
    const Layout l = w->layout;
    const RECT whole{0, 0, w->width(), w->height()};
    if (l.border == 1) {
        Frame(dc, whole, 1, COLOR_WINDOWFRAME);
    } else if (l.border > 1) {
        Frame(dc, whole, 1, COLOR_WINDOWFRAME);
        RECT inner = whole;
        InflateRect(&inner, -1, -1);
        Frame(dc, inner, l.border - 1, (w->style & WS_THICKFRAME) ? COLOR_ACTIVEBORDER : COLOR_ACTIVECAPTION);
    }
    if (!IsRectEmpty(&l.caption)) {
        Fill(dc, l.caption, GetActiveWindow() == TopLevelOf(hwnd) ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_CAPTIONTEXT));
        TextOut(dc, l.caption.left + 4, l.caption.top + 1, w->text.c_str(), static_cast<int>(w->text.size()));
    }
    if (!IsRectEmpty(&l.menuBar) && w->menu) menu::PaintBar(w->menu, dc, l.menuBar);
    if (!IsRectEmpty(&l.vscroll)) controls::PaintScrollBar(hwnd, dc, SB_VERT, l.vscroll);
    if (!IsRectEmpty(&l.hscroll)) controls::PaintScrollBar(hwnd, dc, SB_HORZ, l.hscroll);
    if (!IsRectEmpty(&l.vscroll) && !IsRectEmpty(&l.hscroll))
        Fill(dc, RECT{l.vscroll.left, l.hscroll.top, l.vscroll.right, l.hscroll.bottom}, COLOR_BTNFACE);
    ReleaseDC(hwnd, dc);
}

}  // namespace w16::user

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
