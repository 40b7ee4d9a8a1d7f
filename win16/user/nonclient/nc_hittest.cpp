// WM_NCHITTEST as DefWindowProc answers it: which part of the window a screen
// point is on, every frame part by its own code.
#include "user/nonclient/nc_internal.h"
#include "user/user_internal.h"
#include "user/window_internal.h"

namespace w16::user::detail {
namespace {

bool In(const RECT& r, POINT p) { return !IsRectEmpty(&r) && PtInRect(&r, p); }

// On a sizing frame: the edge, or the corner within reach of one.
UINT SizingPart(const Window& w, POINT p) {
    const int f = w.layout.border, reach = CornerReach();
    const int wd = w.width(), ht = w.height();
    const bool left = p.x < f, right = p.x >= wd - f, top = p.y < f, bottom = p.y >= ht - f;
    const bool nearLeft = p.x < reach, nearRight = p.x >= wd - reach, nearTop = p.y < reach,
               nearBottom = p.y >= ht - reach;
    if ((top && nearLeft) || (left && nearTop)) return HTTOPLEFT;
    if ((top && nearRight) || (right && nearTop)) return HTTOPRIGHT;
    if ((bottom && nearLeft) || (left && nearBottom)) return HTBOTTOMLEFT;
    if ((bottom && nearRight) || (right && nearBottom)) return HTBOTTOMRIGHT;
    if (left) return HTLEFT;
    if (right) return HTRIGHT;
    if (top) return HTTOP;
    if (bottom) return HTBOTTOM;
    return HTBORDER;
}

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
    if (!IsRectEmpty(&l.vscroll) && !IsRectEmpty(&l.hscroll) &&
        In(RECT{l.vscroll.left, l.hscroll.top, l.vscroll.right, l.hscroll.bottom}, p))
        return HTGROWBOX;
    if (In(l.sysBox, p)) return HTSYSMENU;
    if (In(l.minBox, p)) return HTMINBUTTON;
    if (In(l.maxBox, p)) return HTMAXBUTTON;
    // The caption with the line beneath it.
    if (!IsRectEmpty(&l.caption) && p.x >= l.caption.left && p.x < l.caption.right && p.y >= l.caption.top &&
        p.y <= l.caption.bottom)
        return HTCAPTION;
    if (!DrawsOwnFrame(*w)) {
        // The host's caption lies above the surface.
        const int captionTop = l.surface.top - (GetSystemMetrics(SM_CYCAPTION) - GetSystemMetrics(SM_CYBORDER));
        if (p.y < l.surface.top && p.y >= captionTop) return HTCAPTION;
        return HTBORDER;
    }
    // A maximised window's frame lies off the screen and does not size it.
    if (l.frame == FrameKind::Thick && !(w->style & WS_MAXIMIZE)) return SizingPart(*w, p);
    return HTBORDER;
}

}  // namespace w16::user::detail
