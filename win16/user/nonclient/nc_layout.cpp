// The non-client layout: frame, caption and its buttons, menu bar and scroll
// bars at the system metrics, and WM_NCCALCSIZE, which lets the procedure
// decide where the client area lies.
#include <algorithm>

#include "display/display.h"
#include "user/menu/menu_internal.h"
#include "user/user_internal.h"
#include "user/window_internal.h"

namespace w16::user::detail {
namespace {

void ClampEmpty(RECT& r) {
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
}

// The caption's boxes within it: the system-menu box at the left, the buttons
// right to left. A button is SM_CXSIZE wide plus the black line at its left,
// which is its own (so one line parts the minimise from the maximise button).
void PlaceButtons(const Window& w, Layout& l) {
    const int cx = GetSystemMetrics(SM_CXSIZE), button = cx + GetSystemMetrics(SM_CXBORDER);
    const RECT& c = l.caption;
    if (w.style & WS_SYSMENU) l.sysBox = RECT{c.left, c.top, std::min(c.right, c.left + cx), c.bottom};
    int right = c.right;
    if (w.style & WS_MAXIMIZEBOX) {
        l.maxBox = RECT{std::max(c.left, right - button), c.top, right, c.bottom};
        right = l.maxBox.left;
    }
    if (w.style & WS_MINIMIZEBOX) l.minBox = RECT{std::max(c.left, right - button), c.top, right, c.bottom};
}

}  // namespace

bool HasCaption(const Window& w) { return (w.style & WS_CAPTION) == WS_CAPTION; }

int FrameThickness(FrameKind f) {
    switch (f) {
    case FrameKind::Thick: return GetSystemMetrics(SM_CXFRAME);
    case FrameKind::Dialog: return GetSystemMetrics(SM_CXDLGFRAME);
    case FrameKind::Border: return GetSystemMetrics(SM_CXBORDER);
    default: return 0;
    }
}

FrameKind FrameOf(const Window& w) {
    if (w.style & WS_THICKFRAME) return FrameKind::Thick;
    if ((w.style & WS_CAPTION) == WS_DLGFRAME || (w.exStyle & WS_EX_DLGMODALFRAME)) return FrameKind::Dialog;
    if (w.style & WS_BORDER) return FrameKind::Border;
    return FrameKind::None;
}

bool DrawsOwnFrame(const Window& w) { return w.isChild() || !HasCaption(w) || !display::Current().HostFrames(); }

Layout DefaultLayout(const Window& w, SIZE size) {
    Layout l;
    const RECT whole{0, 0, std::max(0, static_cast<int>(size.cx)), std::max(0, static_cast<int>(size.cy))};
    l.frame = FrameOf(w);
    const int f = FrameThickness(l.frame);
    // The caption's top line is the frame's inner line, so the two share a row.
    const int captionRows = HasCaption(w) ? GetSystemMetrics(SM_CYCAPTION) - GetSystemMetrics(SM_CYBORDER) : 0;
    RECT inner{f, f + captionRows, whole.right - f, whole.bottom - f};
    ClampEmpty(inner);
    if (w.iconic() && !w.isChild() && DrawsOwnFrame(w)) {
        // An icon: its picture and title are all there is.
        l.surface = whole;
        l.client = RECT{0, 0, 0, 0};
        return l;
    }
    if (!DrawsOwnFrame(w)) {
        l.surface = inner;
    } else {
        l.surface = whole;
        l.border = f;
        if (HasCaption(w)) {
            l.caption = RECT{f, f, whole.right - f, std::min(inner.top, f + captionRows - 1)};
            ClampEmpty(l.caption);
            PlaceButtons(w, l);
        }
    }
    if (!w.isChild() && w.menu) {
        const int h = menu::BarHeight(w.menu, inner.right - inner.left);
        l.menuBar = RECT{inner.left, inner.top, inner.right, std::min(inner.bottom, inner.top + h)};
        inner.top = l.menuBar.bottom;
    }
    // A captionless window's scroll bars lie on its border by one pixel.
    const int overlap = l.border > 0 && !HasCaption(w) ? 1 : 0;
    const bool v = (w.style & WS_VSCROLL) != 0, h = (w.style & WS_HSCROLL) != 0;
    const int cx = GetSystemMetrics(SM_CXVSCROLL), cy = GetSystemMetrics(SM_CYHSCROLL);
    RECT client = inner;
    if (v) client.right = std::max(client.left, client.right - cx + overlap);
    if (h) client.bottom = std::max(client.top, client.bottom - cy + overlap);
    if (v) l.vscroll = RECT{client.right, inner.top - overlap, client.right + cx, client.bottom + (h ? 0 : overlap)};
    if (h) l.hscroll = RECT{inner.left - overlap, client.bottom, client.right + (v ? 0 : overlap), client.bottom + cy};
    ClampEmpty(client);
    l.client = client;
    return l;
}

bool ComputeLayout(Window& w) {
    const RECT before = w.layout.client;
    w.layout = DefaultLayout(w, SIZE{w.width(), w.height()});
    return !EqualRect(&before, &w.layout.client);
}

bool CalcNonClient(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w) return false;
    const RECT before = w->layout.client;
    ComputeLayout(*w);
    if (!w->ncCreated || (w->iconic() && DrawsOwnFrame(*w))) return !EqualRect(&before, &w->layout.client);
    // The window rectangle in its parent's client coordinates (screen for a top-level window).
    RECT r = w->rect;
    SendMessage(hwnd, WM_NCCALCSIZE, FALSE, LParamFromPointer(&r));
    w = Find(hwnd);
    if (!w) return false;
    RECT client{r.left - w->rect.left, r.top - w->rect.top, r.right - w->rect.left, r.bottom - w->rect.top};
    const RECT whole{0, 0, w->width(), w->height()};
    // Kept inside the window; an empty client area keeps its place.
    client.left = std::clamp(client.left, whole.left, whole.right);
    client.right = std::clamp(client.right, client.left, whole.right);
    client.top = std::clamp(client.top, whole.top, whole.bottom);
    client.bottom = std::clamp(client.bottom, client.top, whole.bottom);
    w->layout.client = client;
    return !EqualRect(&before, &w->layout.client);
}

}  // namespace w16::user::detail
