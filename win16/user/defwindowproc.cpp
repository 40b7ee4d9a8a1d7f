// DefWindowProc: what a window does with a message its procedure leaves alone.
#include <algorithm>
#include <cstring>

#include "user/controls/control_internal.h"
#include "user/menu/menu_internal.h"
#include "user/nonclient/nc_internal.h"
#include "user/tasklist/tasklist.h"
#include "user/user_internal.h"
#include "user/window_internal.h"

namespace w16::user::detail {
namespace {

// Alt or F10 pressed and released with no other key between opens the menu.
struct MenuKeys {
    bool altAlone = false;
    bool f10 = false;
};

MenuKeys& Keys() {
    static MenuKeys keys;
    return keys;
}

POINT PointOf(LPARAM lParam) { return POINT{static_cast<INT16>(LOWORD(lParam)), static_cast<INT16>(HIWORD(lParam))}; }

LRESULT EraseBackground(HWND hwnd, HDC dc) {
    Window* w = Find(hwnd);
    if (!w || !w->cls->background || !dc) return 0;
    HBRUSH brush = w->cls->background;
    const bool systemColor = brush <= COLOR_BTNHIGHLIGHT + 1;  // COLOR_x + 1 stands for that colour
    if (systemColor) brush = CreateSolidBrush(GetSysColor(brush - 1));
    RECT r;
    GetClientRect(hwnd, &r);
    FillRect(dc, &r, brush);
    if (systemColor) DeleteObject(brush);
    return 1;
}

LRESULT SetCursorFor(HWND hwnd, WPARAM under, LPARAM lParam) {
    Window* w = Find(hwnd);
    if (!w) return FALSE;
    if (w->isChild() && SendMessage(w->parent, WM_SETCURSOR, under, lParam)) return TRUE;
    // Asked on behalf of a child: the parent only gets its chance to decide.
    if (under != hwnd) return FALSE;
    const INT16 hit = static_cast<INT16>(LOWORD(lParam));
    if (hit == HTCLIENT) {
        // A class without a cursor leaves the cursor to the program.
        if (!w->cls->cursor) return FALSE;
        SetCursor(w->cls->cursor);
        return TRUE;
    }
    if (hit == HTERROR) {
        if (HIWORD(lParam) == WM_LBUTTONDOWN) MessageBeep(0);
        return FALSE;
    }
    SetCursor(LoadCursor(0, IDC_ARROW));
    return FALSE;
}

// The client rectangle of a window rectangle (parent coordinates) by the
// window's style: WM_NCCALCSIZE.
LRESULT CalcSize(const Window& w, RECT* r) {
    if (!r) return 0;
    const Layout l = DefaultLayout(w, SIZE{r->right - r->left, r->bottom - r->top});
    *r = RECT{r->left + l.client.left, r->top + l.client.top, r->left + l.client.right, r->top + l.client.bottom};
    return 0;
}

void SystemCommand(HWND hwnd, Window& w, WPARAM wParam, LPARAM lParam) {
    const UINT code = wParam & 0xFFF0;
    switch (code) {
    case SC_CLOSE:
        if (!(w.cls->style & CS_NOCLOSE)) SendMessage(hwnd, WM_CLOSE, 0, 0);
        break;
    case SC_MOVE:
    case SC_SIZE: MoveSize(hwnd, code == SC_SIZE, static_cast<int>(wParam & 0x000F)); break;
    case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); break;
    case SC_MAXIMIZE: ShowWindow(hwnd, SW_SHOWMAXIMIZED); break;
    case SC_RESTORE:
        if (w.iconic() && !SendMessage(hwnd, WM_QUERYOPEN, 0, 0)) break;
        ShowWindow(hwnd, SW_RESTORE);
        break;
    case SC_KEYMENU:
        if (LOWORD(lParam) == ' ')
            TrackSystemMenu(hwnd, nullptr);
        else
            w16::menu::TrackKeyboard(hwnd, static_cast<char>(LOWORD(lParam)));
        break;
    case SC_MOUSEMENU: {
        const POINT p = PointOf(lParam);
        if ((wParam & 0x000F) == HTSYSMENU) {
            if (TrackSystemMenu(hwnd, &p)) SendMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        } else {
            w16::menu::TrackMouse(hwnd, p);
        }
        break;
    }
    case SC_TASKLIST: tasklist::Open(); break;
    default: break;
    }
}

}  // namespace
}  // namespace w16::user::detail

using namespace w16::user::detail;

LRESULT WINAPI DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* w = Find(hwnd);
    if (!w) return 0;
    MenuKeys& keys = Keys();
    switch (msg) {
    case WM_NCCREATE: {
        auto* cs = static_cast<const CREATESTRUCT*>(PointerFromLParam(lParam));
        if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) w->text = cs->lpszName;
        return TRUE;
    }
    case WM_CANCELMODE:
        w16::menu::CancelTracking();
        if (GetCapture() == hwnd) ReleaseCapture();
        return 0;
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_QUERYENDSESSION: return TRUE;
    case WM_SETTEXT: {
        auto* text = static_cast<const char*>(PointerFromLParam(lParam));
        w->text = text ? text : "";
        if (!w->isChild()) NotifyHost(hwnd);
        if (!IsRectEmpty(&w->layout.caption)) w->ncDirty = true;
        return TRUE;
    }
    case WM_GETTEXT: {
        auto* buffer = static_cast<char*>(PointerFromLParam(lParam));
        if (!buffer || wParam == 0) return 0;
        const size_t n = std::min(w->text.size(), static_cast<size_t>(wParam - 1));
        std::memcpy(buffer, w->text.data(), n);
        buffer[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(w->text.size());
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND: return EraseBackground(hwnd, static_cast<HDC>(wParam));
    case WM_NCHITTEST: return static_cast<INT16>(HitTest(hwnd, PointOf(lParam)));
    case WM_NCCALCSIZE: return CalcSize(*w, static_cast<RECT*>(PointerFromLParam(lParam)));
    case WM_NCPAINT: w16::user::PaintNonClient(hwnd); return 0;
    case WM_GETMINMAXINFO: return 0;
    case WM_WINDOWPOSCHANGED:
        if (auto* pos = static_cast<const WINDOWPOS*>(PointerFromLParam(lParam))) MoveAndSizeFromPosition(hwnd, *pos);
        return 0;
    case WM_QUERYOPEN: return TRUE;
    case WM_SETCURSOR: return SetCursorFor(hwnd, wParam, lParam);
    case WM_MOUSEACTIVATE: return 1;  // MA_ACTIVATE
    case WM_NCACTIVATE:
        w->ncActive = wParam != FALSE;
        // The caption and frame change colour now, not with the next paint.
        if (IsShown(*w) && DrawsOwnFrame(*w) && (w->layout.border > 0 || w->iconic())) w16::user::PaintNonClient(hwnd);
        return TRUE;
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(lParam)) SetFocus(hwnd);
        return 0;
    case WM_NCLBUTTONDOWN: NcButtonDown(hwnd, static_cast<INT16>(wParam), PointOf(lParam)); return 0;
    case WM_NCLBUTTONDBLCLK: NcButtonDoubleClick(hwnd, static_cast<INT16>(wParam), PointOf(lParam)); return 0;
    case WM_KEYDOWN:
        keys.altAlone = false;
        keys.f10 = false;
        return 0;
    case WM_SYSKEYDOWN:
        if (wParam == VK_MENU) {
            if (!(lParam & (1L << 30))) keys.altAlone = true;
            return 0;
        }
        keys.altAlone = false;
        keys.f10 = wParam == VK_F10;
        // Posted, as the platform does: the window this key came to may be
        // one that the close destroys, and its procedure is still running.
        if (wParam == VK_F4 && (lParam & (1L << 29)))
            PostMessage(w16::user::TopLevelOf(hwnd), WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_SYSKEYUP: {
        const bool open = (wParam == VK_MENU && keys.altAlone) || (wParam == VK_F10 && keys.f10);
        keys.altAlone = false;
        keys.f10 = false;
        if (open) SendMessage(w16::user::TopLevelOf(hwnd), WM_SYSCOMMAND, SC_KEYMENU, 0);
        return 0;
    }
    case WM_SYSCHAR:
        // Alt+Space opens the system menu, Alt with a letter the menu bar.
        if ((lParam & (1L << 29)) && wParam >= ' ' && wParam < 0x7F)
            SendMessage(w16::user::TopLevelOf(hwnd), WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(wParam));
        return 0;
    case WM_SYSCOMMAND: SystemCommand(hwnd, *w, wParam, lParam); return 0;
    case WM_CTLCOLOR: {
        HDC dc = static_cast<HDC>(wParam);
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        return static_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
    }
    default: return 0;
    }
}
