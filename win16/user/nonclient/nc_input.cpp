// The mouse on the non-client area, as DefWindowProc handles it: the caption
// and the frame move and size, the boxes open the system menu or press their
// button, a double click on the system-menu box closes, one on the caption
// maximises or restores.
#include "user/controls/control_internal.h"
#include "user/nonclient/nc_internal.h"
#include "user/user_internal.h"
#include "user/window_internal.h"

namespace w16::user::detail {
namespace {

LPARAM PointParam(POINT p) { return MAKELONG(p.x, p.y); }

RECT ScreenRectOf(HWND hwnd, RECT r) {
    const POINT o = WindowOriginOnScreen(hwnd);
    OffsetRect(&r, o.x, o.y);
    return r;
}

// Holds the button down while the mouse is on it; true when it is released there.
bool TrackButton(HWND hwnd, const RECT& box, CaptionButton kind) {
    const RECT onScreen = ScreenRectOf(hwnd, box);
    auto draw = [&](bool pressed) {
        if (HDC dc = WindowDcWithin(hwnd, std::span(&box, 1))) {
            PaintCaptionButton(dc, box, kind, pressed);
            ReleaseDC(hwnd, dc);
        }
    };
    bool inside = true;
    draw(true);
    SetCapture(hwnd);
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) {
        if (!IsWindow(hwnd)) return false;
        if (msg.message == WM_MOUSEMOVE || msg.message == WM_NCMOUSEMOVE) {
            const bool now = PtInRect(&onScreen, msg.pt) != 0;
            if (now != inside) draw(inside = now);
        } else if (msg.message == WM_LBUTTONUP || msg.message == WM_NCLBUTTONUP) {
            inside = PtInRect(&onScreen, msg.pt) != 0;
            break;
        } else if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
            inside = false;
            break;
        } else if (!(msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST) &&
                   !(msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST)) {
            DispatchMessage(&msg);
        }
        if (GetCapture() != hwnd) break;  // somebody took it: the press is over
    }
    if (msg.message == WM_QUIT) PostQuitMessage(static_cast<int>(msg.wParam));
    if (GetCapture() == hwnd) ReleaseCapture();
    if (IsWindow(hwnd)) draw(false);
    return inside && IsWindow(hwnd);
}

void TrackBar(HWND hwnd, int bar, POINT screen) {
    Window* w = Find(hwnd);
    if (!w) return;
    controls::TrackScrollBar(hwnd, bar, ScreenRectOf(hwnd, bar == SB_VERT ? w->layout.vscroll : w->layout.hscroll),
                             screen);
}

}  // namespace

void NcButtonDown(HWND hwnd, int hit, POINT screen) {
    Window* w = Find(hwnd);
    if (!w || !w->enabled()) return;
    switch (hit) {
    case HTMENU: SendMessage(hwnd, WM_SYSCOMMAND, SC_MOUSEMENU, PointParam(screen)); break;
    case HTSYSMENU: SendMessage(hwnd, WM_SYSCOMMAND, SC_MOUSEMENU | HTSYSMENU, PointParam(screen)); break;
    case HTVSCROLL: TrackBar(hwnd, SB_VERT, screen); break;
    case HTHSCROLL: TrackBar(hwnd, SB_HORZ, screen); break;
    case HTCAPTION: {
        if (!w->iconic()) {
            SendMessage(hwnd, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, PointParam(screen));
            break;
        }
        // An icon moves when dragged; a click opens its system menu.
        const RECT before = w->rect;
        SendMessage(hwnd, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, PointParam(screen));
        w = Find(hwnd);
        if (w && w->iconic() && EqualRect(&before, &w->rect) && TrackSystemMenu(hwnd, &screen))
            SendMessage(hwnd, WM_SYSCOMMAND, SC_RESTORE, 0);
        break;
    }
    case HTMINBUTTON:
        if (TrackButton(hwnd, w->layout.minBox, CaptionButton::Minimize))
            SendMessage(hwnd, WM_SYSCOMMAND, SC_MINIMIZE, PointParam(screen));
        break;
    case HTMAXBUTTON: {
        const bool zoomed = (w->style & WS_MAXIMIZE) != 0;
        if (TrackButton(hwnd, w->layout.maxBox, zoomed ? CaptionButton::Restore : CaptionButton::Maximize))
            SendMessage(hwnd, WM_SYSCOMMAND, zoomed ? SC_RESTORE : SC_MAXIMIZE, PointParam(screen));
        break;
    }
    case HTGROWBOX:
        if (w->style & WS_THICKFRAME)
            SendMessage(hwnd, WM_SYSCOMMAND, SC_SIZE | (HTBOTTOMRIGHT - HTSIZEFIRST + 1), PointParam(screen));
        break;
    default:
        if (hit >= HTSIZEFIRST && hit <= HTSIZELAST)
            SendMessage(hwnd, WM_SYSCOMMAND, SC_SIZE | (hit - HTSIZEFIRST + 1), PointParam(screen));
        break;
    }
}

void NcButtonDoubleClick(HWND hwnd, int hit, POINT screen) {
    Window* w = Find(hwnd);
    if (!w || !w->enabled()) return;
    switch (hit) {
    case HTSYSMENU: SendMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0); break;
    case HTCAPTION:
        if (w->iconic())
            SendMessage(hwnd, WM_SYSCOMMAND, SC_RESTORE, 0);
        else if (w->style & WS_MAXIMIZEBOX)
            SendMessage(hwnd, WM_SYSCOMMAND, (w->style & WS_MAXIMIZE) ? SC_RESTORE : SC_MAXIMIZE, PointParam(screen));
        break;
    case HTMENU: break;
    default: NcButtonDown(hwnd, hit, screen); break;
    }
}

}  // namespace w16::user::detail
