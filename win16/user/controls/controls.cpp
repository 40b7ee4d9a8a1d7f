// The predefined window classes and the drawing pieces the controls share.
#include "user/controls/control_internal.h"

#include <algorithm>

namespace w16::controls {

void RegisterClasses() {
    struct PredefinedClass {
        const char* name;
        WNDPROC proc;
        UINT style;
        LPCSTR cursor;
        int background;  // COLOR_x, or -1 for none
    };
    const PredefinedClass classes[] = {
        {"listbox", detail::ListBoxProc, CS_DBLCLKS, IDC_ARROW, COLOR_WINDOW},
        {"edit", detail::EditProc, CS_DBLCLKS, IDC_IBEAM, COLOR_WINDOW},
        {"button", detail::ButtonProc, CS_DBLCLKS, IDC_ARROW, -1},
        {"static", detail::StaticProc, CS_PARENTDC, IDC_ARROW, -1},
        {"scrollbar", detail::ScrollBarCtlProc, CS_DBLCLKS, IDC_ARROW, -1},
        {detail::kDialogClass, detail::DialogProc, CS_SAVEBITS, IDC_ARROW, COLOR_WINDOW},
    };
    for (const PredefinedClass& c : classes) {
        WNDCLASS existing{};
        if (GetClassInfo(0, c.name, &existing)) continue;  // a second task start, or a test did it first
        WNDCLASS wc{};
        wc.style = c.style | CS_GLOBALCLASS;
        wc.lpfnWndProc = c.proc;
        wc.hCursor = LoadCursor(0, c.cursor);
        wc.hbrBackground = c.background < 0 ? 0 : static_cast<HBRUSH>(c.background + 1);
        wc.lpszClassName = c.name;
        RegisterClass(&wc);
    }
}

}  // namespace w16::controls

namespace w16::controls::detail {

void FillSolid(HDC dc, const RECT& rect, COLORREF color) {
    if (rect.right <= rect.left || rect.bottom <= rect.top) return;
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

void FrameSolid(HDC dc, const RECT& rect, COLORREF color, int thickness) {
    for (int i = 0; i < thickness; ++i) {
        RECT r = rect;
        InflateRect(&r, -i, -i);
        if (r.right <= r.left || r.bottom <= r.top) return;
        HBRUSH brush = CreateSolidBrush(color);
        FrameRect(dc, &r, brush);
        DeleteObject(brush);
    }
}

void DrawRaisedFace(HDC dc, const RECT& rect, bool pressed) {
    FillSolid(dc, rect, GetSysColor(COLOR_BTNFACE));
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    if (w < 3 || h < 3) return;
    const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), shadow = GetSysColor(COLOR_BTNSHADOW);
    if (pressed) {
        // Sunken: a one-pixel shadow along the top and the left only.
        FillSolid(dc, RECT{rect.left, rect.top, rect.right, rect.top + 1}, shadow);
        FillSolid(dc, RECT{rect.left, rect.top, rect.left + 1, rect.bottom}, shadow);
        return;
    }
    const int depth = (w > 8 && h > 8) ? 2 : 1;
    for (int i = 0; i < depth; ++i) {
        FillSolid(dc, RECT{rect.left, rect.top + i, rect.right - 1 - i, rect.top + i + 1}, light);
        FillSolid(dc, RECT{rect.left + i, rect.top, rect.left + i + 1, rect.bottom - 1 - i}, light);
        FillSolid(dc, RECT{rect.left + i, rect.bottom - 1 - i, rect.right, rect.bottom - i}, shadow);
        FillSolid(dc, RECT{rect.right - 1 - i, rect.top + i, rect.right - i, rect.bottom}, shadow);
    }
}

void DrawArrowGlyph(HDC dc, const RECT& box, Arrow direction, bool enabled) {
    const int w = box.right - box.left, h = box.bottom - box.top;
    const int size = std::max(1, std::min(w, h) / 4);  // rows of the triangle
    const int cx = box.left + w / 2, cy = box.top + h / 2;
    const COLORREF color = enabled ? RGB(0, 0, 0) : GetSysColor(COLOR_GRAYTEXT);
    for (int i = 0; i < size; ++i) {
        RECT row;
        switch (direction) {
        case Arrow::Up: row = RECT{cx - i, cy - size / 2 + i, cx + i + 1, cy - size / 2 + i + 1}; break;
        case Arrow::Down: row = RECT{cx - i, cy + size / 2 - i, cx + i + 1, cy + size / 2 - i + 1}; break;
        case Arrow::Left: row = RECT{cx - size / 2 + i, cy - i, cx - size / 2 + i + 1, cy + i + 1}; break;
        case Arrow::Right:
        default: row = RECT{cx + size / 2 - i, cy - i, cx + size / 2 - i + 1, cy + i + 1}; break;
        }
        FillSolid(dc, row, color);
    }
}

std::string WindowText(HWND hwnd) {
    const int length = GetWindowTextLength(hwnd);
    if (length <= 0) return {};
    std::string text(static_cast<size_t>(length) + 1, '\0');
    const int got = GetWindowText(hwnd, text.data(), length + 1);
    text.resize(static_cast<size_t>(std::max(0, got)));
    return text;
}

}  // namespace w16::controls::detail
