// The popup menu window: a top-level WS_POPUP window owned by the menu's
// window, so that it has a surface, shows in dumps and screenshots, and is
// painted from the tracking state.
#include <windows.h>

#include "user/menu/menu_internal.h"

namespace w16::menu::detail {
namespace {

constexpr char kPopupClass[] = "#32768";
constexpr LRESULT kNoActivate = 3;  // WM_MOUSEACTIVATE: the owner stays active

void PaintPopup(HWND hwnd, HDC dc) {
    RECT client;
    GetClientRect(hwnd, &client);
    FillWith(dc, client, GetSysColor(COLOR_MENU));
    HBRUSH frame = CreateSolidBrush(GetSysColor(COLOR_WINDOWFRAME));
    FrameRect(dc, &client, frame);
    DeleteObject(frame);

    const OpenLevel* level = LevelOfWindow(hwnd);
    const Menu* menu = level ? Find(level->menu) : nullptr;
    if (!menu) return;
    const PopupLayout& layout = level->layout;
    for (size_t i = 0; i < menu->items.size() && i < layout.items.size(); ++i) {
        const Item& item = menu->items[i];
        const RECT& r = layout.items[i];
        if (item.flags & MF_SEPARATOR) {
            int y = (r.top + r.bottom) / 2;
            DrawLine(dc, r.left, y, r.right, y, GetSysColor(COLOR_MENUTEXT));
            continue;
        }
        // MF_DISABLED alone blocks the item but leaves its text as it is.
        bool grayed = (item.flags & MF_GRAYED) != 0;
        COLORREF text = grayed ? GetSysColor(COLOR_GRAYTEXT) : GetSysColor(COLOR_MENUTEXT);
        if (static_cast<int>(i) == level->selected) {
            FillWith(dc, r, GetSysColor(COLOR_HIGHLIGHT));
            if (!grayed) text = GetSysColor(COLOR_HIGHLIGHTTEXT);
        }
        if (item.flags & MF_CHECKED) DrawCheckMark(dc, RECT{r.left, r.top, r.left + layout.checkWidth, r.bottom}, text);
        int right = r.right - layout.checkWidth;
        DrawItemText(dc, item.text, r.left + layout.checkWidth, r.top + 1, right, text);
        if (item.flags & MF_POPUP) {
            // The arrow that says a further popup opens from here.
            int cx = r.right - layout.checkWidth / 2, cy = (r.top + r.bottom) / 2;
            for (int k = 0; k < 4; ++k) DrawLine(dc, cx - 2 + k, cy - 3 + k, cx - 2 + k, cy + 4 - k, text);
        }
    }
}

LRESULT CALLBACK PopupProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        PaintPopup(hwnd, dc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND: return 1;  // the paint fills every pixel
    case WM_MOUSEACTIVATE: return kNoActivate;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

const char* PopupClassName() { return kPopupClass; }

void EnsurePopupClass() {
    WNDCLASS wc{};
    if (GetClassInfo(0, kPopupClass, &wc)) return;
    wc.style = CS_SAVEBITS | CS_GLOBALCLASS;
    wc.lpfnWndProc = PopupProc;
    wc.hInstance = 0;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.lpszClassName = kPopupClass;
    RegisterClass(&wc);
}

}  // namespace w16::menu::detail
