// Update regions, device contexts for windows, BeginPaint/EndPaint and
// ScrollWindow. A window's DC never draws over its children.
#include <map>
#include <span>
#include <vector>

#include "display/display.h"
#include "user/menu/menu_internal.h"
#include "user/user_internal.h"
#include "user/window_internal.h"

namespace w16::user::detail {
namespace {

// A DC handed out for a window: whose it is, and the parts of the surface it
// can draw on, which are what the host is sent when it is released.
struct DcUse {
    HWND hwnd = 0;
    std::vector<RECT> reach;
};

struct PaintState {
    std::map<HDC, DcUse> dcs;
    gdi::Surface desktop;  // GetDC(NULL): measures, draws nothing
};

PaintState& State() {
    static PaintState state;
    return state;
}

RECT ClientBounds(const Window& w) {
    const RECT& c = w.layout.client;
    return RECT{0, 0, c.right - c.left, c.bottom - c.top};
}

// A DC whose drawing is sent to the host as the rectangles of `reach`
// (surface coordinates), which must cover `clip`.
HDC MakeDc(HWND hwnd, const RECT& areaInSurface, const gdi::Region& clip, std::vector<RECT> reach) {
    Window* top = Find(TopLevelOf(hwnd));
    if (!top || !top->surface) return 0;
    HDC dc = gdi::CreateDeviceContext(top->surface.get(), POINT{areaInSurface.left, areaInSurface.top}, clip);
    if (dc) State().dcs[dc] = DcUse{hwnd, std::move(reach)};
    return dc;
}

HDC MakeDc(HWND hwnd, const RECT& areaInSurface, const gdi::Region& clip) {
    std::vector<RECT> reach;
    if (!clip.empty()) reach.push_back(clip.bounds());
    return MakeDc(hwnd, areaInSurface, clip, std::move(reach));
}

void Release(HDC dc) {
    PaintState& s = State();
    auto it = s.dcs.find(dc);
    if (it != s.dcs.end()) {
        const DcUse use = std::move(it->second);
        s.dcs.erase(it);
        // A context only measured with sends the host nothing, and one that
        // drew sends only what its clip let it reach: the host compares what
        // it is sent with what it shows, and a whole window costs more to
        // compare than a menu item takes to draw.
        if (gdi::DrewOn(dc) && Find(use.hwnd))
            for (const RECT& r : use.reach) PresentWindow(use.hwnd, r);
    }
    gdi::ReleaseDeviceContext(dc);
}

}  // namespace

void InvalidateWhole(HWND hwnd, bool erase) {
    Window* w = Find(hwnd);
    if (!w) return;
    w->ncDirty = true;
    RECT all = ClientBounds(*w);
    if (!IsRectEmpty(&all)) {
        w->update = gdi::Region(all);
        if (erase) w->erase = true;
    }
    std::vector<HWND> children = w->children;
    for (HWND c : children)
        if (Window* cw = Find(c); cw && cw->visible()) InvalidateWhole(c, erase);
}

void InvalidateInParent(HWND child, const RECT& rectInParent) {
    Window* w = Find(child);
    if (!w || !w->isChild()) return;
    InvalidateRect(w->parent, &rectInParent, TRUE);
}

bool NeedsPaint(const Window& w) {
    if (!IsShown(w) || (w.update.empty() && !w.ncDirty)) return false;
    // A minimised window shows its icon (drawn with its frame); its client
    // area paints again when restored.
    const Window* top = Find(TopLevelOf(w.handle));
    if (top && top->iconic()) return top == &w && w.ncDirty && DrawsOwnFrame(w);
    return true;
}

HWND NextWindowToPaint(HWND filter) {
    for (HWND h : AllWindows()) {
        if (filter && h != filter) continue;
        Window* w = Find(h);
        if (!w || !NeedsPaint(*w)) continue;
        if (w->update.empty() || w->iconic()) {
            PaintNonClientIfDirty(h);
            continue;
        }
        return h;
    }
    return 0;
}

void PaintNonClientIfDirty(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w || !w->ncDirty || !IsShown(*w)) return;
    w->ncDirty = false;
    SendMessage(hwnd, WM_NCPAINT, 0, 0);
}

void PresentWindow(HWND hwnd, const RECT& surfaceRect) {
    HWND top = TopLevelOf(hwnd);
    Window* w = Find(top);
    if (!w || !w->surface || !w->visible()) return;
    display::Current().Present(top, *w->surface, surfaceRect);
}

HDC WindowDc(HWND hwnd) {
    const RECT area = WindowRectInSurface(hwnd);
    return MakeDc(hwnd, area, VisibleRegion(hwnd, area, true));
}

HDC WindowDcWithin(HWND hwnd, std::span<const RECT> parts) {
    Window* top = Find(TopLevelOf(hwnd));
    if (!top || !top->surface) return 0;
    const RECT area = WindowRectInSurface(hwnd);
    const gdi::Region visible = VisibleRegion(hwnd, area, true);
    gdi::Region clip;
    std::vector<RECT> reach;
    for (RECT part : parts) {
        OffsetRect(&part, area.left, area.top);
        gdi::Region piece = visible;
        piece.intersect(part);
        piece.intersect(RECT{0, 0, top->surface->width, top->surface->height});
        if (piece.empty()) continue;
        for (const RECT& r : piece.rects()) clip.add(r);
        reach.push_back(piece.bounds());
    }
    return MakeDc(hwnd, area, clip, std::move(reach));
}

}  // namespace w16::user::detail

using namespace w16::user::detail;

void WINAPI InvalidateRect(HWND hwnd, LPCRECT rect, BOOL erase) {
    if (!hwnd) {
        for (HWND h : AllWindows()) InvalidateRect(h, nullptr, erase);
        return;
    }
    Window* w = Find(hwnd);
    if (!w) return;
    RECT r = ClientBounds(*w);
    if (rect && !IntersectRect(&r, rect, &r)) return;
    if (IsRectEmpty(&r)) return;
    w->update.add(r);
    if (erase) w->erase = true;
}

void WINAPI ValidateRect(HWND hwnd, LPCRECT rect) {
    Window* w = Find(hwnd);
    if (!w) return;
    if (rect)
        w->update.subtract(*rect);
    else
        w->update.clear();
    if (w->update.empty()) w->erase = false;
}

BOOL WINAPI GetUpdateRect(HWND hwnd, LPRECT rect, BOOL) {
    Window* w = Find(hwnd);
    if (!w) return FALSE;
    RECT b = w->update.empty() ? RECT{} : w->update.bounds();
    if (rect) *rect = b;
    return !w->update.empty();
}

void WINAPI UpdateWindow(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w || !IsShown(*w)) return;
    if (!w->update.empty())
        SendMessage(hwnd, WM_PAINT, 0, 0);
    else
        PaintNonClientIfDirty(hwnd);
    w = Find(hwnd);
    if (!w) return;
    std::vector<HWND> children = w->children;
    for (HWND c : children) UpdateWindow(c);
}

HDC WINAPI GetDC(HWND hwnd) {
    if (!hwnd) {
        HDC dc = w16::gdi::CreateDeviceContext(&State().desktop, POINT{0, 0}, w16::gdi::Region());
        if (dc) State().dcs[dc] = DcUse{};
        return dc;
    }
    if (!Find(hwnd)) return 0;
    const RECT area = ClientRectInSurface(hwnd);
    return MakeDc(hwnd, area, VisibleRegion(hwnd, area, true));
}

HDC WINAPI GetWindowDC(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w) return GetDC(0);
    if (w->menu) w16::menu::BarDrawnOver(w->menu);
    return WindowDc(hwnd);
}

int WINAPI ReleaseDC(HWND, HDC dc) {
    if (!w16::gdi::IsDeviceContext(dc)) return 0;
    Release(dc);
    return 1;
}

HDC WINAPI BeginPaint(HWND hwnd, LPPAINTSTRUCT ps) {
    Window* w = Find(hwnd);
    if (!w || !ps) return 0;
    *ps = PAINTSTRUCT{};
    PaintNonClientIfDirty(hwnd);
    w = Find(hwnd);
    if (!w) return 0;
    w16::gdi::Region update = w->update;
    const bool erase = w->erase;
    w->update.clear();
    w->erase = false;

    const RECT area = ClientRectInSurface(hwnd);
    w16::gdi::Region clip = update;
    clip.offset(area.left, area.top);
    clip.intersect(VisibleRegion(hwnd, area, true));
    HDC dc = MakeDc(hwnd, area, clip);
    ps->hdc = dc;
    ps->rcPaint = update.empty() ? RECT{} : update.bounds();
    ps->fErase = FALSE;
    if (erase && dc) ps->fErase = SendMessage(hwnd, WM_ERASEBKGND, dc, 0) == 0;
    return dc;
}

void WINAPI EndPaint(HWND, const PAINTSTRUCT FAR* ps) {
    if (ps && w16::gdi::IsDeviceContext(ps->hdc)) Release(ps->hdc);
}

void WINAPI ScrollWindow(HWND hwnd, int dx, int dy, LPCRECT scrollRect, LPCRECT clipRect) {
    Window* w = Find(hwnd);
    if (!w || (dx == 0 && dy == 0)) return;
    const RECT client = ClientBounds(*w);
    RECT area = client, clip = client;
    if (scrollRect && !IntersectRect(&area, scrollRect, &client)) return;
    if (clipRect && !IntersectRect(&clip, clipRect, &client)) return;

    const RECT inSurface = ClientRectInSurface(hwnd);
    Window* top = Find(w16::user::TopLevelOf(hwnd));
    if (top && top->surface && IsShown(*w)) {
        RECT surfaceArea = area;
        OffsetRect(&surfaceArea, inSurface.left, inSurface.top);
        RECT surfaceClip = clip;
        OffsetRect(&surfaceClip, inSurface.left, inSurface.top);
        // Without a scroll rectangle the children move too, pixels and all.
        w16::gdi::Region visible = VisibleRegion(hwnd, inSurface, scrollRect != nullptr);
        visible.intersect(surfaceClip);
        w16::gdi::ScrollPixels(*top->surface, surfaceArea, dx, dy, visible);
        PresentWindow(hwnd, surfaceClip);
    }

    // What was invalid inside the area moves with the pixels.
    w16::gdi::Region moved = w->update;
    moved.intersect(area);
    moved.offset(dx, dy);
    moved.intersect(area);
    w->update.subtract(area);
    for (const RECT& r : moved.rects()) w->update.add(r);

    // The strip the move uncovered.
    w16::gdi::Region strip(area);
    RECT shifted = area;
    OffsetRect(&shifted, dx, dy);
    strip.subtract(shifted);
    strip.intersect(clip);
    for (const RECT& r : strip.rects()) InvalidateRect(hwnd, &r, TRUE);

    if (!scrollRect)
        for (HWND c : w->children)
            if (Window* cw = Find(c)) OffsetRect(&cw->rect, dx, dy);
}
