// Showing, hiding, minimising, restoring and moving windows.
#include <algorithm>
#include <optional>

#include "user/nonclient/nc_internal.h"
#include "user/user_internal.h"
#include "user/window_internal.h"

namespace w16::user::detail {
namespace {

// Puts the window at `rect`, which its procedure may change in
// WM_WINDOWPOSCHANGING; WM_WINDOWPOSCHANGED says what changed, and
// DefWindowProc makes WM_MOVE and WM_SIZE of it. A change of state (minimised,
// maximised, restored) is a new size even when the rectangle stays.
void Place(HWND hwnd, RECT rect, bool repaint, bool stateChanged = false) {
    Window* w = Find(hwnd);
    if (!w) return;
    rect.right = std::max(rect.right, rect.left);
    rect.bottom = std::max(rect.bottom, rect.top);
    WINDOWPOS pos{hwnd,
                  HWND_TOP,
                  rect.left,
                  rect.top,
                  rect.right - rect.left,
                  rect.bottom - rect.top,
                  static_cast<UINT>(SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW))};
    if (!SendPositionChanging(&pos)) return;
    w = Find(hwnd);
    rect = RECT{pos.x, pos.y, pos.x + std::max(0, pos.cx), pos.y + std::max(0, pos.cy)};
    const RECT old = w->rect;
    const RECT oldClient = w->layout.client;
    w->rect = rect;
    CalcNonClient(hwnd);
    w = Find(hwnd);
    if (!w) return;
    ResizeSurface(*w);
    const bool moved = old.left != rect.left || old.top != rect.top;
    const RECT& c = w->layout.client;
    const bool sized = (oldClient.right - oldClient.left) != (c.right - c.left) ||
                       (oldClient.bottom - oldClient.top) != (c.bottom - c.top);
    const bool frameSized =
        (old.right - old.left) != (rect.right - rect.left) || (old.bottom - old.top) != (rect.bottom - rect.top);
    if (frameSized) w->ncDirty = true;
    if (!w->isChild()) NotifyHost(hwnd);
    if (repaint) {
        InvalidateWhole(hwnd, true);
        if (w->isChild()) InvalidateInParent(hwnd, old);
    }
    pos.flags |= (moved ? 0 : SWP_NOMOVE) | (sized || frameSized || stateChanged ? 0 : SWP_NOSIZE);
    SendPositionChanged(pos);
}

// A dialog, a message box or another owned or popup window first shows
// wholly on the screen, as the dialog manager keeps dialogs: the screen may
// be smaller than the one the template was laid out for.
void KeepOnScreen(Window& w) {
    const int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
    auto shift = [](LONG low, LONG high, int limit) {
        int d = high > limit ? limit - static_cast<int>(high) : 0;
        if (low + d < 0) d = -static_cast<int>(low);
        return d;
    };
    const int dx = shift(w.rect.left, w.rect.right, screenW), dy = shift(w.rect.top, w.rect.bottom, screenH);
    if (dx == 0 && dy == 0) return;
    OffsetRect(&w.rect, dx, dy);
    w.normalRect = w.rect;
}

// Shows the window. Its WM_WINDOWPOSCHANGED is the caller's to send, after
// the activation the show brings, as on the platform: the returned position.
std::optional<WINDOWPOS> Show(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w || w->visible()) return std::nullopt;
    if (!w->isChild() && w->sizePending && (w->owner || (w->style & WS_POPUP))) KeepOnScreen(*w);
    SendMessage(hwnd, WM_SHOWWINDOW, TRUE, 0);
    WINDOWPOS pos = PositionOf(hwnd, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (!Find(hwnd) || !SendPositionChanging(&pos)) return std::nullopt;
    w = Find(hwnd);
    w->style |= WS_VISIBLE;
    InvalidateWhole(hwnd, true);
    if (!w->isChild()) NotifyHost(hwnd);
    return pos;
}

void Shown(const std::optional<WINDOWPOS>& pos) {
    if (pos) SendPositionChanged(*pos);
}

// The first show tells the window its size and place.
void SendPendingSizeMove(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w || !w->sizePending || !w->visible()) return;
    SendSizeMessage(hwnd);
    SendMoveMessage(hwnd);
}

bool Activates(int cmd) {
    return cmd == SW_SHOWNORMAL || cmd == SW_SHOW || cmd == SW_SHOWMAXIMIZED || cmd == SW_SHOWMINIMIZED ||
           cmd == SW_RESTORE;
}

}  // namespace

}  // namespace w16::user::detail

using namespace w16::user::detail;

BOOL WINAPI ShowWindow(HWND hwnd, int cmdShow) {
    if (IsRemote(hwnd)) return RemoteShowWindow(hwnd, cmdShow);
    Window* w = Find(hwnd);
    if (!w) return FALSE;
    const BOOL wasVisible = w->visible();
    switch (cmdShow) {
    case SW_HIDE: {
        if (!wasVisible) return FALSE;
        SendMessage(hwnd, WM_SHOWWINDOW, FALSE, 0);
        WINDOWPOS pos = PositionOf(hwnd, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        if (!Find(hwnd) || !SendPositionChanging(&pos)) return TRUE;
        w = Find(hwnd);
        const bool wasActive = GetActiveWindow() == hwnd;
        const HWND owner = w->owner;
        Deactivate(hwnd);
        w = Find(hwnd);
        if (!w) return TRUE;
        w->style &= ~WS_VISIBLE;
        const bool child = w->isChild();
        if (child)
            InvalidateInParent(hwnd, w->rect);
        else
            NotifyHost(hwnd);
        SendPositionChanged(pos);
        if (wasActive && !child) ActivateAfterLoss(owner);
        return TRUE;
    }
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE: {
        Shown(Show(hwnd));
        w = Find(hwnd);
        if (!w) return wasVisible;
        if (!w->iconic()) {
            // The window goes to its icon's place: WM_MOVE there, then WM_SIZE.
            const RECT before = w->rect;
            WINDOWPOS pos = PositionOf(hwnd, SWP_NOZORDER | SWP_NOACTIVATE);
            if (!w->isChild() && DrawsOwnFrame(*w)) {
                // The icon keeps its cell from one minimise to the next.
                if (IsRectEmpty(&w->iconRect)) w->iconRect = IconCell(hwnd);
                const RECT& cell = w->iconRect;
                pos = WINDOWPOS{hwnd,     HWND_TOP, cell.left, cell.top, cell.right - cell.left, cell.bottom - cell.top,
                                pos.flags};
            }
            if (!SendPositionChanging(&pos)) return wasVisible;
            w = Find(hwnd);
            if (!(w->style & WS_MAXIMIZE)) w->normalRect = w->rect;
            w->style = (w->style | WS_MINIMIZE) & ~WS_MAXIMIZE;
            if (!w->isChild() && DrawsOwnFrame(*w)) {
                w->rect = w->iconRect;
                w->update.clear();
                ComputeLayout(*w);
                ResizeSurface(*w);
                w->ncDirty = true;
            }
            const HWND focus = GetFocus();
            if (focus == hwnd || IsDescendant(hwnd, focus)) SetFocus(0);
            NotifyHost(hwnd);
            if (Find(hwnd)) {
                if (before.left == w->rect.left && before.top == w->rect.top) pos.flags |= SWP_NOMOVE;
                SendPositionChanged(pos);
            }
        }
        w = Find(hwnd);
        if (!w) return wasVisible;
        if (cmdShow == SW_SHOWMINIMIZED && !w->isChild()) SetActiveWindow(hwnd);
        SendPendingSizeMove(hwnd);
        return wasVisible;
    }
    case SW_SHOWMAXIMIZED: {
        if (!w->isChild()) {
            if (!w->iconic() && !(w->style & WS_MAXIMIZE)) w->normalRect = w->rect;
            w->style = (w->style | WS_MAXIMIZE) & ~WS_MINIMIZE;
            const MINMAXINFO mm = w16::user::AskMinMaxInfo(hwnd);
            if (!Find(hwnd)) return wasVisible;
            Place(hwnd,
                  RECT{mm.ptMaxPosition.x, mm.ptMaxPosition.y, mm.ptMaxPosition.x + mm.ptMaxSize.x,
                       mm.ptMaxPosition.y + mm.ptMaxSize.y},
                  true, true);
        }
        const std::optional<WINDOWPOS> shown = Show(hwnd);
        if (Find(hwnd) && !Find(hwnd)->isChild()) SetActiveWindow(hwnd);
        Shown(shown);
        SendPendingSizeMove(hwnd);
        return wasVisible;
    }
    case SW_RESTORE:
    case SW_SHOWNORMAL:
    default: {
        const bool restore = cmdShow == SW_RESTORE || cmdShow == SW_SHOWNORMAL;
        if (restore && (w->iconic() || (w->style & WS_MAXIMIZE))) {
            w->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
            Place(hwnd, w->normalRect, true, true);
            if (Window* r = Find(hwnd)) {
                InvalidateWhole(hwnd, true);
                if (!r->isChild()) NotifyHost(hwnd);
            }
        }
        const std::optional<WINDOWPOS> shown = Show(hwnd);
        w = Find(hwnd);
        if (w && !w->isChild() && Activates(cmdShow)) SetActiveWindow(hwnd);
        // An active icon had no focus; restored, the window takes it back.
        if (restore && Find(hwnd) && GetActiveWindow() == hwnd && !GetFocus()) SetFocus(hwnd);
        Shown(shown);
        SendPendingSizeMove(hwnd);
        return wasVisible;
    }
    }
}

void WINAPI MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    Window* w = Find(hwnd);
    if (!w) return;
    // Sizes come in as 16-bit values: a negative one is an empty window.
    RECT r{x, y, x + std::max(0, width), y + std::max(0, height)};
    if (w->iconic() || (w->style & WS_MAXIMIZE)) {
        w->normalRect = r;
        if (w->iconic()) return;
    }
    w->normalRect = r;
    Place(hwnd, r, repaint != FALSE);
}

BOOL WINAPI BringWindowToTop(HWND hwnd) {
    if (IsRemote(hwnd)) return RemoteBringToTop(hwnd);
    Window* w = Find(hwnd);
    if (!w) return FALSE;
    if (w->isChild()) {
        Window* p = Find(w->parent);
        if (!p) return FALSE;
        std::erase(p->children, hwnd);
        p->children.insert(p->children.begin(), hwnd);
        InvalidateWhole(hwnd, true);
        return TRUE;
    }
    RaiseTopLevel(hwnd);
    SetActiveWindow(hwnd);
    return TRUE;
}

namespace w16::user {

void RecalcNonClient(HWND hwnd) {
    detail::Window* w = detail::Find(hwnd);
    if (!w) return;
    const RECT old = w->layout.client;
    const bool changed = detail::CalcNonClient(hwnd);
    w = detail::Find(hwnd);
    if (!w) return;
    detail::ResizeSurface(*w);
    w->ncDirty = true;
    if (!changed) return;  // the frame parts repaint with the next paint round
    detail::InvalidateWhole(hwnd, true);
    const RECT& c = w->layout.client;
    if ((old.right - old.left) != (c.right - c.left) || (old.bottom - old.top) != (c.bottom - c.top))
        SendMessage(hwnd, WM_SIZE, w->iconic() ? SIZE_MINIMIZED : SIZE_RESTORED,
                    MAKELONG(c.right - c.left, c.bottom - c.top));
}

}  // namespace w16::user

namespace w16::user::detail {

void MoveIcon(HWND hwnd, POINT bottomLeft) {
    Window* w = Find(hwnd);
    if (!w || !w->iconic() || w->isChild() || !DrawsOwnFrame(*w)) return;
    const RECT cell{bottomLeft.x, bottomLeft.y - w->height(), bottomLeft.x + w->width(), bottomLeft.y};
    w->iconRect = cell;  // the icon keeps its new cell from one minimise to the next
    Place(hwnd, cell, true);
}

void PlacedByHost(HWND hwnd, const RECT& given) {
    Window* w = Find(hwnd);
    if (!w || w->isChild() || EqualRect(&w->rect, &given)) return;
    // The host can be made to give any size (xdotool windowsize 30000
    // 30000): the window takes no more than it would let the user drag it
    // to, and the host window is set back to that.
    RECT rect = given;
    if (w->rect.right - w->rect.left != rect.right - rect.left ||
        w->rect.bottom - w->rect.top != rect.bottom - rect.top) {
        const MINMAXINFO mm = w16::user::AskMinMaxInfo(hwnd);
        w = Find(hwnd);
        if (!w) return;
        rect.right = rect.left + std::min<LONG>(rect.right - rect.left, std::max<LONG>(1, mm.ptMaxTrackSize.x));
        rect.bottom = rect.top + std::min<LONG>(rect.bottom - rect.top, std::max<LONG>(1, mm.ptMaxTrackSize.y));
    }
    // A move keeps the picture; only a new size has to be drawn again.
    const bool sized = w->rect.right - w->rect.left != rect.right - rect.left ||
                       w->rect.bottom - w->rect.top != rect.bottom - rect.top;
    MoveWindow(hwnd, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, sized);
}

}  // namespace w16::user::detail
