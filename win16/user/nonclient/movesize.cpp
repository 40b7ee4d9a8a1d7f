// Moving and sizing (SC_MOVE, SC_SIZE): a modal loop that shows the outline
// the window will take, as an inverted frame on the screen, and places the
// window when the button is released or Enter is pressed; Escape cancels.
// WM_GETMINMAXINFO bounds the size and gives the maximised rectangle.
#include <algorithm>

#include "user/nonclient/nc_internal.h"
#include "user/user_internal.h"
#include "user/window_internal.h"

namespace w16::user::detail {
namespace {

struct Outline {
    bool shown = false;
    RECT rect{};  // screen
    int thickness = 0;
};

Outline& TheOutline() {
    static Outline outline;
    return outline;
}

constexpr int kKeyStep = 8;  // pixels an arrow key moves the outline

struct Edges {
    bool left = false, top = false, right = false, bottom = false;
    bool any() const { return left || top || right || bottom; }
};

// SC_SIZE's low bits name the edge or corner, 1 (left) to 8 (bottom right).
Edges EdgesOf(int code) {
    Edges e;
    switch (code + HTSIZEFIRST - 1) {
    case HTLEFT: e.left = true; break;
    case HTRIGHT: e.right = true; break;
    case HTTOP: e.top = true; break;
    case HTBOTTOM: e.bottom = true; break;
    case HTTOPLEFT: e.top = e.left = true; break;
    case HTTOPRIGHT: e.top = e.right = true; break;
    case HTBOTTOMLEFT: e.bottom = e.left = true; break;
    case HTBOTTOMRIGHT: e.bottom = e.right = true; break;
    default: break;
    }
    return e;
}

RECT Apply(const RECT& start, bool size, const Edges& e, int dx, int dy, const MINMAXINFO& mm) {
    RECT r = start;
    if (!size) {
        OffsetRect(&r, dx, dy);
        return r;
    }
    if (e.left) r.left += dx;
    if (e.right) r.right += dx;
    if (e.top) r.top += dy;
    if (e.bottom) r.bottom += dy;
    const int minW = mm.ptMinTrackSize.x, maxW = std::max(minW, static_cast<int>(mm.ptMaxTrackSize.x));
    const int minH = mm.ptMinTrackSize.y, maxH = std::max(minH, static_cast<int>(mm.ptMaxTrackSize.y));
    const int w = std::clamp(static_cast<int>(r.right - r.left), minW, maxW);
    const int h = std::clamp(static_cast<int>(r.bottom - r.top), minH, maxH);
    if (e.left)
        r.left = r.right - w;
    else
        r.right = r.left + w;
    if (e.top)
        r.top = r.bottom - h;
    else
        r.bottom = r.top + h;
    return r;
}

void ShowOutline(const RECT& r, int thickness) {
    Outline& o = TheOutline();
    o.shown = true;
    o.rect = r;
    o.thickness = thickness;
}

}  // namespace

void MoveSize(HWND hwnd, bool size, int code) {
    Window* w = Find(hwnd);
    if (!w || !w->enabled() || (w->style & WS_MAXIMIZE) || (size && w->iconic())) return;
    if (size && !(w->style & WS_THICKFRAME)) return;
    const MINMAXINFO mm = w16::user::AskMinMaxInfo(hwnd);
    if (!Find(hwnd)) return;
    RECT start;
    GetWindowRect(hwnd, &start);
    const bool byMouse = code != 0;
    Edges edges = size ? EdgesOf(code) : Edges{};
    POINT from{};
    GetCursorPos(&from);
    if (!byMouse) {
        // From the keyboard the pointer goes to the middle of the window (moving)
        // or waits for the first arrow to pick an edge (sizing).
        from = POINT{(start.left + start.right) / 2, (start.top + start.bottom) / 2};
    }
    const int thickness = std::max(FrameThickness(FrameOf(*w)), GetSystemMetrics(SM_CXBORDER) * 2);
    RECT r = start;
    int dx = 0, dy = 0;
    bool accepted = false, moved = false;
    // The outline goes with the loop, also when the task ends inside it.
    struct HideOutline {
        ~HideOutline() { TheOutline() = Outline{}; }
    } hide;
    if (!byMouse) ShowOutline(r, thickness);
    SetCapture(hwnd);
    MSG msg{};
    while (GetMessage(&msg, 0, 0, 0)) {
        if (!IsWindow(hwnd)) break;
        const UINT m = msg.message;
        if (m == WM_MOUSEMOVE || m == WM_NCMOUSEMOVE) {
            if (size && !edges.any()) continue;
            dx = msg.pt.x - from.x;
            dy = msg.pt.y - from.y;
            moved = moved || dx != 0 || dy != 0;
            if (moved) ShowOutline(r = Apply(start, size, edges, dx, dy, mm), thickness);
        } else if (m == WM_LBUTTONUP || m == WM_NCLBUTTONUP) {
            if (byMouse) {
                accepted = moved;
                break;
            }
        } else if (m == WM_LBUTTONDOWN || m == WM_NCLBUTTONDOWN) {
            if (!byMouse) {
                accepted = true;
                break;
            }
        } else if (m == WM_KEYDOWN || m == WM_SYSKEYDOWN) {
            const UINT vk = static_cast<UINT>(msg.wParam);
            if (vk == VK_RETURN) {
                accepted = true;
                break;
            }
            if (vk == VK_ESCAPE) break;
            int kx = 0, ky = 0;
            if (vk == VK_LEFT)
                kx = -kKeyStep;
            else if (vk == VK_RIGHT)
                kx = kKeyStep;
            else if (vk == VK_UP)
                ky = -kKeyStep;
            else if (vk == VK_DOWN)
                ky = kKeyStep;
            else
                continue;
            if (size) {
                // The first arrow picks the edge it points at; a second direction adds a corner.
                if (kx && !edges.left && !edges.right) (kx < 0 ? edges.left : edges.right) = true;
                if (ky && !edges.top && !edges.bottom) (ky < 0 ? edges.top : edges.bottom) = true;
            }
            dx += kx;
            dy += ky;
            moved = true;
            ShowOutline(r = Apply(start, size, edges, dx, dy, mm), thickness);
        } else if (!(m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) && !(m >= WM_KEYFIRST && m <= WM_KEYLAST)) {
            DispatchMessage(&msg);
        }
        if (GetCapture() != hwnd) break;  // the capture went elsewhere: the loop is over
    }
    if (msg.message == WM_QUIT) PostQuitMessage(static_cast<int>(msg.wParam));
    TheOutline() = Outline{};
    if (GetCapture() == hwnd) ReleaseCapture();
    w = Find(hwnd);
    if (!w || !accepted || EqualRect(&r, &start)) return;
    if (w->iconic() && !w->isChild() && DrawsOwnFrame(*w)) {
        // An icon moves to a cell of its own; the window restores where it was.
        WINDOWPOS pos{hwnd,
                      HWND_TOP,
                      r.left,
                      r.top,
                      r.right - r.left,
                      r.bottom - r.top,
                      SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE};
        if (!SendPositionChanging(&pos)) return;
        w = Find(hwnd);
        w->iconRect = w->rect = r;
        w->ncDirty = true;
        NotifyHost(hwnd);
        SendPositionChanged(pos);
        return;
    }
    POINT topLeft{r.left, r.top};
    if (w->isChild()) ScreenToClient(w->parent, &topLeft);
    MoveWindow(hwnd, topLeft.x, topLeft.y, r.right - r.left, r.bottom - r.top, TRUE);
}

}  // namespace w16::user::detail

using namespace w16::user::detail;

namespace w16::user {

MINMAXINFO MinMaxInfo(HWND hwnd) {
    MINMAXINFO mm{};
    Window* w = Find(hwnd);
    const int f = w ? FrameThickness(FrameOf(*w)) : 0;
    const int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
    mm.ptMaxSize = POINT{cx + 2 * f, cy + 2 * f};
    mm.ptMaxPosition = POINT{-f, -f};
    mm.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
    mm.ptMaxTrackSize = POINT{cx + 2 * f, cy + 2 * f};
    return mm;
}

MINMAXINFO AskMinMaxInfo(HWND hwnd) {
    MINMAXINFO mm = MinMaxInfo(hwnd);
    SendMessage(hwnd, WM_GETMINMAXINFO, 0, LParamFromPointer(&mm));
    return mm;
}

bool MoveSizeOutline(RECT* screen, int* thickness) {
    const Outline& o = TheOutline();
    if (!o.shown) return false;
    if (screen) *screen = o.rect;
    if (thickness) *thickness = o.thickness;
    return true;
}

void DrawMoveSizeOutline(gdi::Surface& screen) {
    const Outline& o = TheOutline();
    if (!o.shown) return;
    const RECT& r = o.rect;
    for (int y = std::max(0, static_cast<int>(r.top)); y < std::min(screen.height, static_cast<int>(r.bottom)); ++y)
        for (int x = std::max(0, static_cast<int>(r.left)); x < std::min(screen.width, static_cast<int>(r.right));
             ++x) {
            const bool onFrame = x < r.left + o.thickness || x >= r.right - o.thickness || y < r.top + o.thickness ||
                                 y >= r.bottom - o.thickness;
            if (onFrame) screen.pixels[static_cast<size_t>(y) * screen.width + x] ^= 0xFFFFFF;
        }
}

}  // namespace w16::user
