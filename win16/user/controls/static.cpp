// The predefined static control (class "static"): text left, centred or
// right, an icon named by its text, and filled or framed rectangles.
#include "user/controls/control_internal.h"
#include "user/user_internal.h"

#include <string>

#include "kernel/kernel_internal.h"

namespace w16::controls {
namespace {

struct Static : w16::user::WindowState {
    HICON icon = 0;
};

int Kind(HWND hwnd) { return static_cast<int>(GetWindowLong(hwnd, GWL_STYLE) & 0x0F); }

// An icon static takes the size of its icon.
void FitIcon(HWND hwnd, Static& s) {
    int width = 0, height = 0;
    if (!s.icon || !w16::gdi::IconSize(s.icon, &width, &height)) return;
    RECT r;
    GetWindowRect(hwnd, &r);
    POINT origin{r.left, r.top};
    if (HWND parent = GetParent(hwnd)) ScreenToClient(parent, &origin);
    MoveWindow(hwnd, origin.x, origin.y, width, height, TRUE);
}

void Paint(HWND hwnd, const Static& s) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT rc;
    GetClientRect(hwnd, &rc);
    const LONG style = GetWindowLong(hwnd, GWL_STYLE);
    const int kind = Kind(hwnd);
    switch (kind) {
    case SS_ICON:
        detail::FillSolid(dc, rc, GetSysColor(COLOR_WINDOW));
        if (s.icon) DrawIcon(dc, 0, 0, s.icon);
        break;
    case SS_BLACKRECT: detail::FillSolid(dc, rc, GetSysColor(COLOR_WINDOWFRAME)); break;
    case SS_GRAYRECT: detail::FillSolid(dc, rc, GetSysColor(COLOR_BTNSHADOW)); break;
    case SS_WHITERECT: detail::FillSolid(dc, rc, GetSysColor(COLOR_WINDOW)); break;
    case SS_BLACKFRAME: detail::FrameSolid(dc, rc, GetSysColor(COLOR_WINDOWFRAME)); break;
    case SS_GRAYFRAME: detail::FrameSolid(dc, rc, GetSysColor(COLOR_BTNSHADOW)); break;
    case SS_WHITEFRAME: detail::FrameSolid(dc, rc, GetSysColor(COLOR_WINDOW)); break;
    default: {
        detail::FillSolid(dc, rc, GetSysColor(COLOR_WINDOW));
        const std::string text = detail::WindowText(hwnd);
        UINT format = DT_LEFT | DT_WORDBREAK;
        if (kind == SS_CENTER)
            format = DT_CENTER | DT_WORDBREAK;
        else if (kind == SS_RIGHT)
            format = DT_RIGHT | DT_WORDBREAK;
        else if (kind == SS_LEFTNOWORDWRAP || kind == SS_SIMPLE)
            format = DT_LEFT | DT_SINGLELINE;
        if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor((style & WS_DISABLED) ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
        if (!text.empty()) DrawText(dc, text.c_str(), static_cast<int>(text.size()), &rc, format);
        break;
    }
    }
    EndPaint(hwnd, &ps);
}

HINSTANCE InstanceOf(LPARAM createParam) {
    if (auto* cs = PointerFromLParam<CREATESTRUCT>(createParam); cs && cs->hInstance) return cs->hInstance;
    return kernel::ModuleInstance();
}

}  // namespace

namespace detail {

LRESULT CALLBACK StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE: {
        Static* created = w16::user::NewState<Static>(hwnd);
        if (!created) return 0;
        Static& s = *created;
        if (Kind(hwnd) == SS_ICON) {
            const std::string name = WindowText(hwnd);
            if (!name.empty()) s.icon = LoadIcon(InstanceOf(lParam), name.c_str());
            FitIcon(hwnd, s);
        }
        return 0;
    }
    case WM_PAINT: {
        const Static* s = w16::user::StateOf<Static>(hwnd);
        Paint(hwnd, s ? *s : Static{});
        return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_GETDLGCODE: return DLGC_STATIC;
    case WM_NCHITTEST: return HTTRANSPARENT;
    case WM_SETTEXT: {
        const LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return r;
    }
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
    case STM_SETICON: {
        Static* held = w16::user::StateOf<Static>(hwnd);
        if (!held) held = w16::user::NewState<Static>(hwnd);
        if (!held) return 0;
        Static& s = *held;
        const HICON previous = s.icon;
        s.icon = static_cast<HICON>(wParam);
        FitIcon(hwnd, s);
        InvalidateRect(hwnd, nullptr, TRUE);
        return previous;
    }
    case STM_GETICON: {
        const Static* s = w16::user::StateOf<Static>(hwnd);
        return s ? s->icon : 0;
    }
    default: break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace detail
}  // namespace w16::controls
