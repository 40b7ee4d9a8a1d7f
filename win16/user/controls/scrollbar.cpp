// Scroll bars: the bars of a window's non-client area (WS_HSCROLL /
// WS_VSCROLL), the "scrollbar" control class (SB_CTL), and their API.
#include "user/controls/control_internal.h"
#include "user/user_internal.h"

#include <algorithm>
#include <typeinfo>

namespace w16::controls {
namespace {

struct BarState {
    int min = 0;
    int max = 0;
    int pos = 0;
    bool set = false;  // SetScrollRange was called; until then a styled bar has 0..100
};

// The bars of one window: its frame's and, for a scroll bar control, its own.
struct WindowBars final : w16::user::WindowState {
    BarState horz, vert, ctl;
};

// The bar a call addresses, or null for a bad bar code or no window.
BarState* Find(HWND hwnd, int bar) {
    using w16::user::StateSlot;
    // Every scroll call looks its bars up: the class is final, so comparing
    // the type is the test a dynamic_cast makes, without its search.
    w16::user::WindowState* state = w16::user::GetWindowState(hwnd, StateSlot::ScrollBars);
    WindowBars* found = state && typeid(*state) == typeid(WindowBars) ? static_cast<WindowBars*>(state) : nullptr;
    if (!found) found = w16::user::NewState<WindowBars>(hwnd, StateSlot::ScrollBars);
    if (!found) return nullptr;
    WindowBars& bars = *found;
    switch (bar) {
    case SB_HORZ: return &bars.horz;
    case SB_VERT: return &bars.vert;
    case SB_CTL: return &bars.ctl;
    default: return nullptr;
    }
}

// A window created with a bar style and never given a range has 0..100.
BarState Effective(HWND hwnd, int bar) {
    BarState* state = Find(hwnd, bar);
    if (!state) return {};
    if (!state->set) {
        const LONG style = GetWindowLong(hwnd, GWL_STYLE);
        const bool styled =
            (bar == SB_HORZ && (style & WS_HSCROLL)) || (bar == SB_VERT && (style & WS_VSCROLL)) || bar == SB_CTL;
        if (styled) return BarState{0, 100, state->pos, false};
    }
    return *state;
}

void SetBarStyle(HWND hwnd, int bar, bool show) {
    const LONG bit = bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL;
    const LONG style = GetWindowLong(hwnd, GWL_STYLE);
    const LONG wanted = show ? (style | bit) : (style & ~bit);
    if (wanted == style) return;
    SetWindowLong(hwnd, GWL_STYLE, wanted);
    w16::user::RecalcNonClient(hwnd);
}

void Redraw(HWND hwnd, int bar) {
    if (bar == SB_CTL) {
        InvalidateRect(hwnd, nullptr, FALSE);
        return;
    }
    w16::user::PaintNonClient(hwnd);
}

// The layout of a bar along its axis: arrow boxes at both ends, a square thumb.
struct Geometry {
    int length;    // along the axis
    int arrow;     // size of each arrow box
    int thumb;     // size of the thumb, 0 when none is drawn
    int thumbPos;  // offset of the thumb from the start
};

Geometry Measure(const BarState& state, int length, int thickness, bool enabled) {
    Geometry g{length, std::min(thickness, length / 2), 0, 0};
    const int track = length - 2 * g.arrow;
    if (enabled && state.max > state.min && track >= thickness) {
        g.thumb = thickness;
        const long span = track - g.thumb;
        g.thumbPos = g.arrow + static_cast<int>(span * (state.pos - state.min) / (state.max - state.min));
    }
    return g;
}

void Paint(HDC dc, const RECT& rect, bool vertical, const BarState& state, bool enabled) {
    const int length = vertical ? rect.bottom - rect.top : rect.right - rect.left;
    const int thickness = vertical ? rect.right - rect.left : rect.bottom - rect.top;
    if (length <= 0 || thickness <= 0) return;
    const Geometry g = Measure(state, length, thickness, enabled && state.max > state.min);
    auto span = [&](int from, int to) {
        return vertical ? RECT{rect.left, rect.top + from, rect.right, rect.top + to}
                        : RECT{rect.left + from, rect.top, rect.left + to, rect.bottom};
    };
    detail::FillSolid(dc, rect, GetSysColor(COLOR_SCROLLBAR));
    detail::FrameSolid(dc, rect, GetSysColor(COLOR_WINDOWFRAME));
    const bool active = enabled && state.max > state.min;
    const RECT first = span(0, g.arrow), last = span(length - g.arrow, length);
    for (const RECT& box : {first, last}) {
        detail::DrawRaisedFace(dc, box, false);
        detail::FrameSolid(dc, box, GetSysColor(COLOR_WINDOWFRAME));
    }
    detail::DrawArrowGlyph(dc, first, vertical ? detail::Arrow::Up : detail::Arrow::Left, active);
    detail::DrawArrowGlyph(dc, last, vertical ? detail::Arrow::Down : detail::Arrow::Right, active);
    if (g.thumb > 0) {
        const RECT thumb = span(g.thumbPos, g.thumbPos + g.thumb);
        detail::DrawRaisedFace(dc, thumb, false);
        detail::FrameSolid(dc, thumb, GetSysColor(COLOR_WINDOWFRAME));
    }
}

// Where the scroll messages of a bar go, and what their lParam names.
struct Target {
    HWND to;
    UINT message;
    HWND control;  // 0 for a window's own bar
};

void Send(const Target& t, int code, int pos) {
    SendMessage(t.to, t.message, static_cast<WPARAM>(code), MAKELONG(pos, t.control));
}

void Track(HWND hwnd, int bar, const RECT& screenRect, POINT screen, const Target& target) {
    const bool vertical = bar == SB_VERT || (bar == SB_CTL && (GetWindowLong(hwnd, GWL_STYLE) & SBS_VERT));
    const int length = vertical ? screenRect.bottom - screenRect.top : screenRect.right - screenRect.left;
    const int thickness = vertical ? screenRect.right - screenRect.left : screenRect.bottom - screenRect.top;
    const BarState state = Effective(hwnd, bar);
    const bool enabled = IsWindowEnabled(hwnd) && state.max > state.min;
    if (!enabled || length <= 0) return;
    const Geometry g = Measure(state, length, thickness, true);
    auto along = [&](POINT p) { return vertical ? p.y - screenRect.top : p.x - screenRect.left; };
    const int at = along(screen);

    int code;
    if (at < g.arrow)
        code = SB_LINEUP;
    else if (at >= length - g.arrow)
        code = SB_LINEDOWN;
    else if (g.thumb > 0 && at < g.thumbPos)
        code = SB_PAGEUP;
    else if (g.thumb > 0 && at >= g.thumbPos + g.thumb)
        code = SB_PAGEDOWN;
    else
        code = SB_THUMBTRACK;

    const int grab = at - g.thumbPos;
    int thumbValue = state.pos;
    auto valueAt = [&](int offset) {
        const int span = length - 2 * g.arrow - g.thumb;
        if (span <= 0) return state.min;
        const int moved = std::clamp(offset - grab - g.arrow, 0, span);
        return state.min + static_cast<int>(static_cast<long>(moved) * (state.max - state.min) / span);
    };

    // Held on an arrow or the track, the code repeats: first after a pause, then quickly.
    constexpr UINT kRepeatTimer = 0xFFF1;
    const bool repeats = code != SB_THUMBTRACK && SetTimer(hwnd, kRepeatTimer, 400, nullptr) != 0;
    bool fastRepeat = false;
    POINT pointer = screen;
    auto partAt = [&](POINT p) {
        const BarState now = Effective(hwnd, bar);
        const Geometry current = Measure(now, length, thickness, true);
        const int a = along(p);
        const int across = vertical ? p.x - screenRect.left : p.y - screenRect.top;
        if (across < 0 || across >= thickness || a < 0 || a >= length) return -1;
        if (a < current.arrow) return static_cast<int>(SB_LINEUP);
        if (a >= length - current.arrow) return static_cast<int>(SB_LINEDOWN);
        if (current.thumb > 0 && a < current.thumbPos) return static_cast<int>(SB_PAGEUP);
        if (current.thumb > 0 && a >= current.thumbPos + current.thumb) return static_cast<int>(SB_PAGEDOWN);
        return static_cast<int>(SB_THUMBTRACK);
    };

    if (code != SB_THUMBTRACK) Send(target, code, 0);
    SetCapture(hwnd);
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) {
        const bool ours = msg.hwnd == hwnd;
        if (ours && msg.message == WM_TIMER && msg.wParam == kRepeatTimer) {
            if (!fastRepeat) {
                fastRepeat = true;
                SetTimer(hwnd, kRepeatTimer, 100, nullptr);
            }
            // Only while the pointer stays on the part it went down on.
            if (partAt(pointer) == code) Send(target, code, 0);
            continue;
        }
        if (ours && msg.message == WM_MOUSEMOVE) {
            POINT p{static_cast<INT16>(LOWORD(msg.lParam)), static_cast<INT16>(HIWORD(msg.lParam))};
            ClientToScreen(hwnd, &p);
            pointer = p;
        }
        if (ours && (msg.message == WM_MOUSEMOVE || msg.message == WM_LBUTTONUP)) {
            POINT p{static_cast<INT16>(LOWORD(msg.lParam)), static_cast<INT16>(HIWORD(msg.lParam))};
            ClientToScreen(hwnd, &p);
            if (code == SB_THUMBTRACK) {
                const int value = valueAt(along(p));
                if (value != thumbValue || msg.message == WM_LBUTTONUP) {
                    thumbValue = value;
                    if (msg.message == WM_MOUSEMOVE) Send(target, SB_THUMBTRACK, value);
                }
            }
            if (msg.message == WM_LBUTTONUP) break;
            continue;
        }
        if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) continue;  // keys wait for the release
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    if (msg.message == WM_QUIT) PostQuitMessage(static_cast<int>(msg.wParam));
    if (repeats && IsWindow(hwnd)) KillTimer(hwnd, kRepeatTimer);
    if (GetCapture() == hwnd) ReleaseCapture();
    if (!IsWindow(hwnd)) return;
    if (code == SB_THUMBTRACK) Send(target, SB_THUMBPOSITION, thumbValue);
    Send(target, SB_ENDSCROLL, 0);
}

}  // namespace

void PaintScrollBar(HWND hwnd, HDC windowDc, int bar, const RECT& rect) {
    Paint(windowDc, rect, bar == SB_VERT, Effective(hwnd, bar), IsWindowEnabled(hwnd));
}

void TrackScrollBar(HWND hwnd, int bar, const RECT& barScreenRect, POINT screen) {
    Track(hwnd, bar, barScreenRect, screen,
          Target{hwnd, static_cast<UINT>(bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL), 0});
}

namespace detail {

// The scroll bar control draws itself over its whole client area and talks
// to its parent, naming itself in the high word of lParam.
LRESULT CALLBACK ScrollBarCtlProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    const bool vertical = (GetWindowLong(hwnd, GWL_STYLE) & SBS_VERT) != 0;
    switch (msg) {
    case WM_CREATE:
        if (BarState* state = Find(hwnd, SB_CTL)) *state = BarState{0, 0, 0, true};
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT rc;
        GetClientRect(hwnd, &rc);
        Paint(dc, rc, vertical, Effective(hwnd, SB_CTL), IsWindowEnabled(hwnd));
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        RECT rc;
        GetWindowRect(hwnd, &rc);
        POINT p{static_cast<INT16>(LOWORD(lParam)), static_cast<INT16>(HIWORD(lParam))};
        ClientToScreen(hwnd, &p);
        Track(hwnd, SB_CTL, rc, p,
              Target{GetParent(hwnd), static_cast<UINT>(vertical ? WM_VSCROLL : WM_HSCROLL), hwnd});
        return 0;
    }
    case WM_ERASEBKGND: return 1;
    default: break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace detail

}  // namespace w16::controls

using w16::controls::Effective;
using w16::controls::Find;

int WINAPI SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
    w16::controls::BarState* state = Find(hwnd, bar);
    if (!state) return 0;
    const w16::controls::BarState current = Effective(hwnd, bar);
    if (!state->set) {
        *state = current;
        state->set = true;
    }
    const int previous = state->pos;
    state->pos = state->max > state->min ? std::clamp(pos, state->min, state->max) : state->min;
    if (redraw && state->pos != previous) w16::controls::Redraw(hwnd, bar);
    return previous;
}

int WINAPI GetScrollPos(HWND hwnd, int bar) { return Effective(hwnd, bar).pos; }

void WINAPI SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw) {
    w16::controls::BarState* state = Find(hwnd, bar);
    if (!state) return;
    state->min = minPos;
    state->max = maxPos;
    state->set = true;
    state->pos = maxPos > minPos ? std::clamp(state->pos, minPos, maxPos) : minPos;
    if (bar == SB_CTL) {
        if (redraw) w16::controls::Redraw(hwnd, bar);
        return;
    }
    const LONG before = GetWindowLong(hwnd, GWL_STYLE);
    // An empty range hides the bar; a real one shows it again.
    w16::controls::SetBarStyle(hwnd, bar, maxPos > minPos);
    if (redraw && GetWindowLong(hwnd, GWL_STYLE) == before) w16::controls::Redraw(hwnd, bar);
}

void WINAPI GetScrollRange(HWND hwnd, int bar, LPINT minPos, LPINT maxPos) {
    const w16::controls::BarState state = Effective(hwnd, bar);
    if (minPos) *minPos = static_cast<INT16>(state.min);
    if (maxPos) *maxPos = static_cast<INT16>(state.max);
}

void WINAPI ShowScrollBar(HWND hwnd, int bar, BOOL show) {
    if (!IsWindow(hwnd)) return;
    if (bar == SB_CTL) {
        ShowWindow(hwnd, show ? SW_SHOWNA : SW_HIDE);
        return;
    }
    if (bar == SB_HORZ || bar == SB_BOTH) w16::controls::SetBarStyle(hwnd, SB_HORZ, show);
    if (bar == SB_VERT || bar == SB_BOTH) w16::controls::SetBarStyle(hwnd, SB_VERT, show);
}
