// The system menu: the window's own copy (GetSystemMenu), its items greyed as
// the window's state and style make them, and opening it from its box or the
// keyboard. A chosen item comes to the window as WM_SYSCOMMAND.
#include "user/menu/menu_internal.h"
#include "user/nonclient/nc_internal.h"
#include "user/tasklist/tasklist.h"
#include "user/user_internal.h"
#include "user/window_internal.h"

namespace w16::user::detail {
namespace {

// A dialog frame without the buttons or a sizing border: the short menu.
bool ShortMenu(const Window& w) {
    return FrameOf(w) == FrameKind::Dialog && !(w.style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME));
}

void Grey(HMENU menu, UINT id, bool grey) { EnableMenuItem(menu, id, MF_BYCOMMAND | (grey ? MF_GRAYED : MF_ENABLED)); }

void GreyForState(const Window& w, HMENU menu) {
    const bool iconic = w.iconic(), zoomed = (w.style & WS_MAXIMIZE) != 0;
    Grey(menu, SC_RESTORE, !iconic && !zoomed);
    Grey(menu, SC_MOVE, zoomed);
    Grey(menu, SC_SIZE, !(w.style & WS_THICKFRAME) || iconic || zoomed);
    Grey(menu, SC_MINIMIZE, !(w.style & WS_MINIMIZEBOX) || iconic);
    Grey(menu, SC_MAXIMIZE, !(w.style & WS_MAXIMIZEBOX) || zoomed);
    Grey(menu, SC_CLOSE, (w.cls->style & CS_NOCLOSE) != 0);
    Grey(menu, SC_TASKLIST, !tasklist::Available());  // a host that frames the windows switches itself
}

}  // namespace

HMENU CreateDefaultSystemMenu(const Window& w) {
    HMENU menu = CreatePopupMenu();
    if (!menu) return 0;
    if (ShortMenu(w)) {
        AppendMenu(menu, MF_STRING, SC_MOVE, "&Move");
        AppendMenu(menu, MF_STRING, SC_CLOSE, "&Close\tAlt+F4");
        return menu;
    }
    AppendMenu(menu, MF_STRING, SC_RESTORE, "&Restore");
    AppendMenu(menu, MF_STRING, SC_MOVE, "&Move");
    AppendMenu(menu, MF_STRING, SC_SIZE, "&Size");
    AppendMenu(menu, MF_STRING, SC_MINIMIZE, "Mi&nimize");
    AppendMenu(menu, MF_STRING, SC_MAXIMIZE, "Ma&ximize");
    AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenu(menu, MF_STRING, SC_CLOSE, "&Close\tAlt+F4");
    AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenu(menu, MF_STRING, SC_TASKLIST, "S&witch To...\tCtrl+Esc");
    return menu;
}

bool PrepareSystemMenu(HWND hwnd, SystemMenuPlace* place) {
    Window* w = Find(hwnd);
    if (!w || !(w->style & WS_SYSMENU) || !w->enabled()) return false;
    const bool own = w->sysMenu != 0;
    HMENU menu = own ? w->sysMenu : CreateDefaultSystemMenu(*w);
    if (!menu) return false;
    GreyForState(*w, menu);
    const POINT origin = WindowOriginOnScreen(hwnd);
    RECT anchor{};
    POINT at = SurfaceOriginOnScreen(hwnd);
    if (w->iconic() && DrawsOwnFrame(*w)) {
        anchor = RECT{origin.x, origin.y, origin.x + w->width(), origin.y + w->height()};
        at = POINT{anchor.left, anchor.top};
    } else if (!IsRectEmpty(&w->layout.sysBox)) {
        anchor = w->layout.sysBox;
        OffsetRect(&anchor, origin.x, origin.y);
        at = POINT{anchor.left, anchor.bottom + 1};
    }
    *place = SystemMenuPlace{menu, !own, at, anchor};
    return true;
}

bool TrackSystemMenu(HWND hwnd, const POINT* screen) {
    SystemMenuPlace place{};
    if (!PrepareSystemMenu(hwnd, &place)) return false;
    const DWORD opened = static_cast<DWORD>(GetMessageTime());  // the press being handled
    const bool pressedAgain = menu::TrackSystemPopup(hwnd, place, screen == nullptr);
    // The second press of a double click on the box lands in the open menu.
    return pressedAgain && screen && Find(hwnd) &&
           static_cast<DWORD>(GetMessageTime()) - opened <= GetDoubleClickTime();
}

}  // namespace w16::user::detail

using namespace w16::user::detail;

HMENU WINAPI GetSystemMenu(HWND hwnd, BOOL revert) {
    Window* w = Find(hwnd);
    if (!w) return 0;
    if (revert) {
        if (w->sysMenu) DestroyMenu(w->sysMenu);
        w->sysMenu = 0;
        return 0;
    }
    if (!w->sysMenu) w->sysMenu = CreateDefaultSystemMenu(*w);
    return w->sysMenu;
}
