// WM_NCPAINT as DefWindowProc does it: the frame of each kind, the caption in
// the active or inactive colours with its title centred, the system-menu box
// and the minimise/maximise/restore buttons; the menu bar and scroll bars; and
// a minimised window's icon with its title.
#include <algorithm>

#include "user/controls/control_internal.h"
#include "user/menu/menu_internal.h"
#include "user/nonclient/nc_internal.h"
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

void Ring(HDC dc, const RECT& outer, int inset, int colorIndex) {
    RECT r = outer;
    InflateRect(&r, -inset, -inset);
    if (IsRectEmpty(&r)) return;
    HBRUSH brush = CreateSolidBrush(GetSysColor(colorIndex));
    FrameRect(dc, &r, brush);
    DeleteObject(brush);
}

// Outer and inner line in the frame colour; between them the border colour
// (sizing frame) or the caption colour (dialog frame).
void PaintFrame(HDC dc, const Window& w, bool active) {
    const Layout& l = w.layout;
    const RECT whole{0, 0, w.width(), w.height()};
    if (l.border <= 0) return;
    Ring(dc, whole, 0, COLOR_WINDOWFRAME);
    if (l.border == 1) return;
    const int band = l.frame == FrameKind::Thick ? (active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER)
                                                 : (active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
    for (int i = 1; i < l.border - 1; ++i) Ring(dc, whole, i, band);
    Ring(dc, whole, l.border - 1, COLOR_WINDOWFRAME);
    if (l.frame != FrameKind::Thick) return;
    // The corner marks: where a corner's sizing zone ends along each edge.
    const int reach = CornerReach(), f = l.border, wd = w.width(), ht = w.height();
    HBRUSH mark = CreateSolidBrush(GetSysColor(COLOR_WINDOWFRAME));
    const RECT marks[] = {
        {reach, 0, reach + 1, f},       {wd - 1 - reach, 0, wd - reach, f},
        {reach, ht - f, reach + 1, ht}, {wd - 1 - reach, ht - f, wd - reach, ht},
        {0, reach, f, reach + 1},       {0, ht - 1 - reach, f, ht - reach},
        {wd - f, reach, wd, reach + 1}, {wd - f, ht - 1 - reach, wd, ht - reach},
    };
    if (wd > 2 * reach + 2 && ht > 2 * reach + 2)
        for (const RECT& m : marks) FillRect(dc, &m, mark);
    DeleteObject(mark);
}

// Windows 3.1 drew the caption's boxes from bitmaps of fixed size at the
// box's top-left corner; these are those pictures, clipped to the box.
class BoxPainter {
public:
    BoxPainter(HDC dc, const RECT& box) : dc_(dc), box_(box) {}
    // Box-relative pixels [left, right) x [top, bottom) in a system colour.
    void fill(int left, int top, int right, int bottom, int colorIndex) const {
        RECT r{box_.left + left, box_.top + top, box_.left + right, box_.top + bottom};
        IntersectRect(&r, &r, &box_);
        Fill(dc_, r, colorIndex);
    }
    // A triangle of four rows, 7 pixels at its base, its tip in column `cx`.
    void triangle(int cx, int tipY, bool pointsUp) const {
        for (int i = 0; i < 4; ++i) {
            const int y = pointsUp ? tipY + i : tipY - i;
            fill(cx - i, y, cx + i + 1, y + 1, COLOR_BTNTEXT);
        }
    }

private:
    HDC dc_;
    RECT box_;
};

// The system-menu box: a bar like a space bar, black-rimmed and white with a
// grey shadow down and right, on the button face. A child window's bar is
// shorter, as on a document window's box.
void PaintSystemBox(HDC dc, const RECT& box, bool child) {
    const BoxPainter p(dc, box);
    Fill(dc, box, COLOR_BTNFACE);
    const int left = child ? 6 : 2, width = child ? 7 : 13, top = 7;
    p.fill(left + 1, top + 1, left + width + 1, top + 4, COLOR_BTNSHADOW);
    p.fill(left, top, left + width, top + 3, COLOR_WINDOWFRAME);
    p.fill(left + 1, top + 1, left + width - 1, top + 2, COLOR_BTNHIGHLIGHT);
}

}  // namespace

int CornerReach() { return GetSystemMetrics(SM_CXFRAME) + GetSystemMetrics(SM_CXSIZE); }

void PaintCaptionButton(HDC dc, const RECT& box, CaptionButton kind, bool pressed) {
    if (IsRectEmpty(&box)) return;
    const BoxPainter p(dc, box);
    // Column 0 is the black line at the button's left; the button is 18 x 18 right of it.
    constexpr int kRight = 19, kBottom = 18;
    p.fill(0, 0, 1, kBottom, COLOR_WINDOWFRAME);
    p.fill(1, 0, kRight, kBottom, COLOR_BTNFACE);
    if (pressed) {
        p.fill(1, 0, kRight, 1, COLOR_BTNSHADOW);
        p.fill(1, 0, 2, kBottom, COLOR_BTNSHADOW);
    } else {
        // Light top and left; two shadow lines right and bottom, the inner
        // ones a pixel shorter, so the corners are mitred.
        p.fill(1, 0, kRight - 1, 1, COLOR_BTNHIGHLIGHT);
        p.fill(1, 0, 2, kBottom - 1, COLOR_BTNHIGHLIGHT);
        p.fill(kRight - 1, 0, kRight, kBottom, COLOR_BTNSHADOW);
        p.fill(kRight - 2, 1, kRight - 1, kBottom, COLOR_BTNSHADOW);
        p.fill(1, kBottom - 1, kRight, kBottom, COLOR_BTNSHADOW);
        p.fill(2, kBottom - 2, kRight, kBottom - 1, COLOR_BTNSHADOW);
    }
    // Pressed, the picture moves a pixel down and right.
    const int s = pressed ? 1 : 0, cx = 9 + s;
    switch (kind) {
    case CaptionButton::Minimize: p.triangle(cx, 10 + s, false); break;
    case CaptionButton::Maximize: p.triangle(cx, 6 + s, true); break;
    case CaptionButton::Restore:
        p.triangle(cx, 4 + s, true);
        p.triangle(cx, 13 + s, false);
        break;
    }
}

void PaintCaption(HWND hwnd, HDC dc) {
    Window* w = Find(hwnd);
    if (!w || IsRectEmpty(&w->layout.caption)) return;
    const Layout& l = w->layout;
    const bool active = w->ncActive;
    Fill(dc, l.caption, active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
    Fill(dc, RECT{l.caption.left, l.caption.bottom, l.caption.right, l.caption.bottom + 1}, COLOR_WINDOWFRAME);
    RECT title = l.caption;
    if (!IsRectEmpty(&l.sysBox)) {
        PaintSystemBox(dc, l.sysBox, w->isChild());
        if (SystemBoxSelected(hwnd)) InvertRect(dc, &l.sysBox);
        Fill(dc, RECT{l.sysBox.right, l.caption.top, l.sysBox.right + 1, l.caption.bottom}, COLOR_WINDOWFRAME);
        title.left = l.sysBox.right + 1;
    }
    const bool zoomed = (w->style & WS_MAXIMIZE) != 0;
    if (!IsRectEmpty(&l.maxBox)) {
        PaintCaptionButton(dc, l.maxBox, zoomed ? CaptionButton::Restore : CaptionButton::Maximize, false);
        title.right = l.maxBox.left;
    }
    if (!IsRectEmpty(&l.minBox)) {
        PaintCaptionButton(dc, l.minBox, CaptionButton::Minimize, false);
        title.right = l.minBox.left;
    }
    if (title.right <= title.left || w->text.empty()) return;
    const int count = static_cast<int>(w->text.size());
    const DWORD extent = GetTextExtent(dc, w->text.c_str(), count);
    const int tw = LOWORD(extent), th = HIWORD(extent);
    const int room = title.right - title.left;
    // Centred when it fits; otherwise it starts at the left and is cut at the right.
    const int x = tw <= room ? title.left + (room - tw) / 2 : title.left;
    const int y = title.top + (title.bottom - title.top - th) / 2;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
    ExtTextOut(dc, x, y, ETO_CLIPPED, &title, w->text.c_str(), static_cast<UINT>(count), nullptr);
}

}  // namespace w16::user::detail

using namespace w16::user::detail;

namespace w16::user {

void PaintNonClient(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w) return;
    w->ncDirty = false;
    if (!IsShown(*w)) return;
    if (w->iconic() && !w->isChild() && DrawsOwnFrame(*w)) {
        if (HDC dc = WindowDc(hwnd)) {
            PaintIcon(hwnd, dc);
            ReleaseDC(hwnd, dc);
        }
        return;
    }
    const Layout l = w->layout;
    // The frame around the client area, in four bands; the client area is
    // the window procedure's to paint.
    const int wd = w->width(), ht = w->height();
    const RECT& c = l.client;
    const RECT bands[] = {
        {0, 0, wd, c.top}, {0, c.top, c.left, c.bottom}, {c.right, c.top, wd, c.bottom}, {0, c.bottom, wd, ht}};
    HDC dc = WindowDcWithin(hwnd, bands);
    if (!dc) return;
    PaintFrame(dc, *w, w->isChild() || w->ncActive || l.frame == FrameKind::Border);
    PaintCaption(hwnd, dc);
    if (!IsRectEmpty(&l.menuBar) && w->menu) menu::PaintBar(w->menu, hwnd, dc, l.menuBar);
    if (!IsRectEmpty(&l.vscroll)) controls::PaintScrollBar(hwnd, dc, SB_VERT, l.vscroll);
    if (!IsRectEmpty(&l.hscroll)) controls::PaintScrollBar(hwnd, dc, SB_HORZ, l.hscroll);
    if (!IsRectEmpty(&l.vscroll) && !IsRectEmpty(&l.hscroll))
        Fill(dc, RECT{l.vscroll.left, l.hscroll.top, l.vscroll.right, l.hscroll.bottom}, COLOR_BTNFACE);
    ReleaseDC(hwnd, dc);
}

void PaintMenuBar(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w || !IsShown(*w) || w->iconic() || !w->menu || IsRectEmpty(&w->layout.menuBar)) return;
    // The program redraws the bar at every refresh, mostly unchanged.
    if (menu::BarShows(w->menu, hwnd, w->layout.menuBar)) return;
    HDC dc = WindowDcWithin(hwnd, std::span(&w->layout.menuBar, 1));
    if (!dc) return;
    menu::PaintBar(w->menu, hwnd, dc, w->layout.menuBar);
    ReleaseDC(hwnd, dc);
}

}  // namespace w16::user
