// The popup menu window: a top-level WS_POPUP window owned by the menu's
// window, so that it has a surface, shows in dumps and screenshots, and is
// painted from the tracking state. Right of and below the menu lies its
// shade, as Windows 3.1 drew it.
#include <windows.h>

#include <cstring>

#include "display/display.h"
#include "user/menu/menu_internal.h"

namespace w16::menu::detail {
namespace {

constexpr char kPopupClass[] = "#32768";
constexpr LRESULT kNoActivate = 3;  // WM_MOUSEACTIVATE: the owner stays active
// Four border widths, set off by as much from the menu's top-right and
// bottom-left corners.
constexpr int kShadeBorders = 4;

// The shade in the window's own pixels, over the desktop colour: what the
// popup shows when it is pictured alone. On the screen the composer lays the
// same black pixels over whatever lies beneath.
void PaintShade(HDC dc, const RECT& body, int shade) {
    const RECT right{body.right, body.top + shade, body.right + shade, body.bottom + shade};
    const RECT bottom{body.left + shade, body.bottom, body.right, body.bottom + shade};
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    for (const RECT& strip : {right, bottom}) {
        FillWith(dc, strip, GetSysColor(COLOR_BACKGROUND));
        for (int y = strip.top; y < strip.bottom; ++y)
            for (int x = strip.left + (strip.left + y) % 2; x < strip.right; x += 2) {
                const RECT dot{x, y, x + 1, y + 1};
                FillRect(dc, &dot, black);
            }
    }
}

void PaintPopup(HWND hwnd, HDC dc) {
    RECT client;
    GetClientRect(hwnd, &client);
    const int shade = PopupShade();
    const RECT body{client.left, client.top, client.right - shade, client.bottom - shade};
    if (shade > 0) PaintShade(dc, body, shade);
    FillWith(dc, body, GetSysColor(COLOR_MENU));
    HBRUSH frame = CreateSolidBrush(GetSysColor(COLOR_WINDOWFRAME));
    FrameRect(dc, &body, frame);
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

int PopupShade() {
    if (display::Current().HostFrames()) return 0;
    return kShadeBorders * GetSystemMetrics(SM_CXBORDER);
}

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

namespace w16::menu {

int ShadeOf(HWND window) {
    char name[sizeof detail::kPopupClass + 1] = "";
    if (!GetClassName(window, name, sizeof name) || std::strcmp(name, detail::kPopupClass) != 0) return 0;
    return detail::PopupShade();
}

}  // namespace w16::menu
