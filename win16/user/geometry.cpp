// Where windows are: the non-client layout, coordinates between client,
// window, surface and screen, and which window is under a point.
#include <algorithm>

#include "user/menu/menu_internal.h"
#include "user/user_internal.h"
#include "user/window_internal.h"

namespace w16::user::detail {
void ResizeSurface(Window& w) {
    if (!w.surface) return;
    const RECT& s = w.layout.surface;
    // No more of a window can show at once than the screen holds: a window
    // sized beyond it (by the host, or the program) keeps a surface of the
    // screen's size, and what lies past it is clipped away as off-screen
    // parts are.
    const int width = std::clamp(static_cast<int>(s.right - s.left), 0, GetSystemMetrics(SM_CXSCREEN));
    const int height = std::clamp(static_cast<int>(s.bottom - s.top), 0, GetSystemMetrics(SM_CYSCREEN));
    if (w.surface->width != width || w.surface->height != height) w.surface->resize(width, height);
}

POINT WindowOriginOnScreen(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w) return POINT{0, 0};
    if (!w->isChild()) return POINT{w->rect.left, w->rect.top};
    POINT p = ClientOriginOnScreen(w->parent);
    return POINT{p.x + w->rect.left, p.y + w->rect.top};
}

POINT ClientOriginOnScreen(HWND hwnd) {
    Window* w = Find(hwnd);
    POINT p = WindowOriginOnScreen(hwnd);
    if (w) {
        p.x += w->layout.client.left;
        p.y += w->layout.client.top;
    }
    return p;
}

POINT SurfaceOriginOnScreen(HWND topLevel) {
    Window* w = Find(topLevel);
    if (!w) return POINT{0, 0};
    return POINT{w->rect.left + w->layout.surface.left, w->rect.top + w->layout.surface.top};
}

RECT ClientRectInSurface(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w) return RECT{};
    POINT o = ClientOriginOnScreen(hwnd), s = SurfaceOriginOnScreen(TopLevelOf(hwnd));
    const RECT& c = w->layout.client;
    return RECT{o.x - s.x, o.y - s.y, o.x - s.x + (c.right - c.left), o.y - s.y + (c.bottom - c.top)};
}

RECT WindowRectInSurface(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w) return RECT{};
    POINT o = WindowOriginOnScreen(hwnd), s = SurfaceOriginOnScreen(TopLevelOf(hwnd));
    return RECT{o.x - s.x, o.y - s.y, o.x - s.x + w->width(), o.y - s.y + w->height()};
}

gdi::Region VisibleRegion(HWND hwnd, const RECT& area, bool clipChildren) {
    Window* w = Find(hwnd);
    if (!w || !IsShown(*w)) return gdi::Region();
    gdi::Region region(area);
    region.intersect(WindowRectInSurface(hwnd));
    for (Window* p = w->isChild() ? Find(w->parent) : nullptr; p; p = p->isChild() ? Find(p->parent) : nullptr)
        region.intersect(ClientRectInSurface(p->handle));
    if (Window* top = Find(TopLevelOf(hwnd)); top && top->surface)
        region.intersect(RECT{0, 0, top->surface->width, top->surface->height});
    if (clipChildren)
        for (HWND c : w->children)
            if (Window* cw = Find(c); cw && cw->visible()) region.subtract(WindowRectInSurface(c));
    return region;
}

static HWND ChildAt(HWND parent, POINT screen) {
    Window* p = Find(parent);
    if (!p) return parent;
    POINT origin = ClientOriginOnScreen(parent);
    const RECT& c = p->layout.client;
    if (screen.x < origin.x || screen.y < origin.y || screen.x >= origin.x + (c.right - c.left) ||
        screen.y >= origin.y + (c.bottom - c.top))
        return parent;
    for (HWND child : p->children) {
        Window* cw = Find(child);
        if (!cw || !cw->visible() || !cw->enabled()) continue;
        POINT o = WindowOriginOnScreen(child);
        if (screen.x >= o.x && screen.y >= o.y && screen.x < o.x + cw->width() && screen.y < o.y + cw->height())
            return ChildAt(child, screen);
    }
    return parent;
}

HWND WindowAt(POINT screen) {
    for (HWND h : TopLevels()) {
        Window* w = Find(h);
        if (!w || !w->visible()) continue;
        if (PtInRect(&w->rect, screen)) return w->iconic() ? h : ChildAt(h, screen);
    }
    return 0;
}

}  // namespace w16::user::detail

using namespace w16::user::detail;

void WINAPI GetClientRect(HWND hwnd, LPRECT rect) {
    if (!rect) return;
    Window* w = Find(hwnd);
    if (!w) {
        *rect = RECT{};
        return;
    }
    const RECT& c = w->layout.client;
    *rect = RECT{0, 0, c.right - c.left, c.bottom - c.top};
}

void WINAPI GetWindowRect(HWND hwnd, LPRECT rect) {
    if (!rect) return;
    Window* w = Find(hwnd);
    if (!w) {
        *rect = RECT{};
        return;
    }
    POINT o = WindowOriginOnScreen(hwnd);
    *rect = RECT{o.x, o.y, o.x + w->width(), o.y + w->height()};
}

void WINAPI ClientToScreen(HWND hwnd, LPPOINT pt) {
    if (!pt || !Find(hwnd)) return;
    POINT o = ClientOriginOnScreen(hwnd);
    pt->x += o.x;
    pt->y += o.y;
}

void WINAPI ScreenToClient(HWND hwnd, LPPOINT pt) {
    if (!pt || !Find(hwnd)) return;
    POINT o = ClientOriginOnScreen(hwnd);
    pt->x -= o.x;
    pt->y -= o.y;
}

HWND WINAPI WindowFromPoint(POINT pt) { return WindowAt(pt); }

HWND WINAPI ChildWindowFromPoint(HWND parent, POINT pt) {
    Window* p = Find(parent);
    if (!p) return 0;
    RECT client;
    GetClientRect(parent, &client);
    for (HWND child : p->children) {
        Window* c = Find(child);
        if (c && PtInRect(&c->rect, pt)) return child;
    }
    return PtInRect(&client, pt) ? parent : 0;
}

namespace w16::user {

RECT MenuBarRect(HWND hwnd) {
    detail::Window* w = detail::Find(hwnd);
    if (!w || IsRectEmpty(&w->layout.menuBar)) return RECT{};
    RECT r = w->layout.menuBar;
    POINT o = detail::WindowOriginOnScreen(hwnd);
    OffsetRect(&r, o.x, o.y);
    return r;
}

}  // namespace w16::user
