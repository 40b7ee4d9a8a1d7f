// The predefined button (class "button"): push buttons with the default
// look, check boxes, radio buttons and group boxes.
#include "user/controls/control_internal.h"
#include "user/user_internal.h"

#include <algorithm>
#include <string>

namespace w16::controls {
namespace {

struct Button : w16::user::WindowState {
    bool pushed = false;    // drawn pressed
    bool tracking = false;  // the mouse button went down on it
    bool spaceDown = false;
    bool focused = false;
    UINT check = 0;
};

int Kind(HWND hwnd) { return static_cast<int>(GetWindowLong(hwnd, GWL_STYLE) & 0x0F); }

bool IsPush(int kind) { return kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON || kind == BS_USERBUTTON; }
bool IsCheck(int kind) {
    return kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_3STATE || kind == BS_AUTO3STATE;
}
bool IsRadio(int kind) { return kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON; }

void Notify(HWND hwnd, WORD code) {
    SendMessage(GetParent(hwnd), WM_COMMAND, static_cast<WPARAM>(GetWindowLong(hwnd, GWL_ID)), MAKELONG(hwnd, code));
}

void Redraw(HWND hwnd) { InvalidateRect(hwnd, nullptr, FALSE); }

void DrawLabel(HDC dc, HWND hwnd, RECT area, UINT format, bool focused) {
    const std::string text = detail::WindowText(hwnd);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(IsWindowEnabled(hwnd) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    if (!text.empty()) DrawText(dc, text.c_str(), static_cast<int>(text.size()), &area, format);
    if (focused && !text.empty()) {
        RECT measure = area;
        DrawText(dc, text.c_str(), static_cast<int>(text.size()), &measure, format | DT_CALCRECT);
        // DT_CALCRECT keeps the left/top; centre the measured box where the text went.
        const int w = measure.right - measure.left, h = measure.bottom - measure.top;
        RECT focus = area;
        if (format & DT_CENTER) focus.left = area.left + (area.right - area.left - w) / 2;
        focus.right = focus.left + w;
        if (format & DT_VCENTER) focus.top = area.top + (area.bottom - area.top - h) / 2;
        focus.bottom = focus.top + h;
        InflateRect(&focus, 2, 1);
        IntersectRect(&focus, &focus, &area);
        DrawFocusRect(dc, &focus);
    }
}

void PaintPush(HDC dc, HWND hwnd, const Button& b, const RECT& rc, bool isDefault) {
    const COLORREF frame = GetSysColor(COLOR_WINDOWFRAME);
    // The parent's background shows at the cut corners.
    detail::FillSolid(dc, rc, GetSysColor(COLOR_WINDOW));
    RECT face = rc;
    const int border = isDefault ? 2 : 1;
    detail::FrameSolid(dc, face, frame, border);
    // Round the outer corners by one pixel, as the platform's buttons are.
    for (const POINT& p : {POINT{rc.left, rc.top}, POINT{rc.right - 1, rc.top}, POINT{rc.left, rc.bottom - 1},
                           POINT{rc.right - 1, rc.bottom - 1}})
        SetPixel(dc, p.x, p.y, GetSysColor(COLOR_WINDOW));
    InflateRect(&face, -border, -border);
    detail::DrawRaisedFace(dc, face, b.pushed);
    RECT label = face;
    if (b.pushed) OffsetRect(&label, 1, 1);
    DrawLabel(dc, hwnd, label, DT_CENTER | DT_VCENTER | DT_SINGLELINE, b.focused);
}

void PaintCheck(HDC dc, HWND hwnd, const Button& b, const RECT& rc, bool radio) {
    detail::FillSolid(dc, rc, GetSysColor(COLOR_WINDOW));
    const int size = 12;
    const int top = rc.top + std::max(0, (rc.bottom - rc.top - size) / 2);
    const bool leftText = (GetWindowLong(hwnd, GWL_STYLE) & BS_LEFTTEXT) != 0;
    const int boxLeft = leftText ? rc.right - size : rc.left;
    RECT box{boxLeft, top, boxLeft + size, top + size};
    const COLORREF ink = GetSysColor(COLOR_WINDOWFRAME);
    detail::FillSolid(dc, box, b.pushed ? GetSysColor(COLOR_BTNFACE) : GetSysColor(COLOR_WINDOW));
    if (radio) {
        // A small circle drawn from spans.
        static const int spans[12][2] = {{4, 8},  {2, 10}, {1, 11}, {1, 11}, {0, 12}, {0, 12},
                                         {0, 12}, {0, 12}, {1, 11}, {1, 11}, {2, 10}, {4, 8}};
        detail::FillSolid(dc, box, GetSysColor(COLOR_WINDOW));
        for (int y = 0; y < 12; ++y) {
            SetPixel(dc, box.left + spans[y][0], box.top + y, ink);
            SetPixel(dc, box.left + spans[y][1] - 1, box.top + y, ink);
            if (y == 0 || y == 11)
                detail::FillSolid(
                    dc, RECT{box.left + spans[y][0], box.top + y, box.left + spans[y][1], box.top + y + 1}, ink);
        }
        if (b.check) detail::FillSolid(dc, RECT{box.left + 4, box.top + 4, box.left + 8, box.top + 8}, ink);
    } else {
        detail::FrameSolid(dc, box, ink);
        if (b.check == 1) {
            for (int i = 1; i < size - 1; ++i) {
                SetPixel(dc, box.left + i, box.top + i, ink);
                SetPixel(dc, box.right - 1 - i, box.top + i, ink);
            }
        } else if (b.check == 2) {
            RECT inner = box;
            InflateRect(&inner, -2, -2);
            detail::FillSolid(dc, inner, GetSysColor(COLOR_BTNSHADOW));
        }
    }
    RECT label = rc;
    if (leftText)
        label.right = box.left - 4;
    else
        label.left = box.right + 4;
    DrawLabel(dc, hwnd, label, DT_LEFT | DT_VCENTER | DT_SINGLELINE, b.focused);
}

void PaintGroup(HDC dc, HWND hwnd, const RECT& rc) {
    const std::string text = detail::WindowText(hwnd);
    const int half = w16::gdi::SystemFontMetrics().tmHeight / 2;
    detail::FrameSolid(dc, RECT{rc.left, rc.top + half, rc.right, rc.bottom}, GetSysColor(COLOR_WINDOWFRAME));
    if (text.empty()) return;
    RECT label{rc.left + 8, rc.top, rc.right - 8, rc.top + 2 * half + 1};
    RECT measure = label;
    DrawText(dc, text.c_str(), static_cast<int>(text.size()), &measure, DT_LEFT | DT_SINGLELINE | DT_CALCRECT);
    measure.left -= 2;
    measure.right += 2;
    detail::FillSolid(dc, measure, GetSysColor(COLOR_WINDOW));
    DrawLabel(dc, hwnd, label, DT_LEFT | DT_SINGLELINE, false);
}

void Paint(HWND hwnd, const Button& b) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT rc;
    GetClientRect(hwnd, &rc);
    const int kind = Kind(hwnd);
    if (IsPush(kind))
        PaintPush(dc, hwnd, b, rc, kind == BS_DEFPUSHBUTTON);
    else if (IsCheck(kind))
        PaintCheck(dc, hwnd, b, rc, false);
    else if (IsRadio(kind))
        PaintCheck(dc, hwnd, b, rc, true);
    else if (kind == BS_GROUPBOX)
        PaintGroup(dc, hwnd, rc);
    EndPaint(hwnd, &ps);
}

// An auto radio button checks itself and clears the others of its group.
void CheckRadioGroup(HWND hwnd) {
    HWND parent = GetParent(hwnd);
    for (HWND c = GetNextDlgGroupItem(parent, hwnd, FALSE); c && c != hwnd; c = GetNextDlgGroupItem(parent, c, FALSE)) {
        if (SendMessage(c, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) SendMessage(c, BM_SETCHECK, 0, 0);
    }
    SendMessage(hwnd, BM_SETCHECK, 1, 0);
}

void Click(HWND hwnd, const Button& b) {
    const int kind = Kind(hwnd);
    if (kind == BS_AUTOCHECKBOX)
        SendMessage(hwnd, BM_SETCHECK, b.check ? 0 : 1, 0);
    else if (kind == BS_AUTO3STATE)
        SendMessage(hwnd, BM_SETCHECK, (b.check + 1) % 3, 0);
    else if (kind == BS_AUTORADIOBUTTON)
        CheckRadioGroup(hwnd);
    Notify(hwnd, BN_CLICKED);
}

LRESULT Handle(HWND hwnd, Button& b, UINT msg, WPARAM wParam, LPARAM lParam) {
    const int kind = Kind(hwnd);
    switch (msg) {
    case WM_PAINT: Paint(hwnd, b); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_GETDLGCODE:
        if (kind == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        if (IsPush(kind)) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        if (IsRadio(kind)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
        if (kind == BS_GROUPBOX) return DLGC_STATIC;
        return DLGC_BUTTON;
    case WM_SETFOCUS:
        b.focused = true;
        Redraw(hwnd);
        detail::ControlFocused(hwnd);
        return 0;
    case WM_KILLFOCUS:
        b.focused = false;
        b.spaceDown = false;
        if (b.pushed) b.pushed = false;
        Redraw(hwnd);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (kind == BS_GROUPBOX) return 0;
        if (GetFocus() != hwnd) SetFocus(hwnd);
        if (!IsWindow(hwnd)) return 0;
        SetCapture(hwnd);
        b.tracking = true;
        b.pushed = true;
        Redraw(hwnd);
        return 0;
    case WM_MOUSEMOVE:
        if (b.tracking) {
            RECT rc;
            GetClientRect(hwnd, &rc);
            const POINT p{static_cast<INT16>(LOWORD(lParam)), static_cast<INT16>(HIWORD(lParam))};
            const bool inside = PtInRect(&rc, p) != 0;
            if (inside != b.pushed) {
                b.pushed = inside;
                Redraw(hwnd);
            }
        }
        return 0;
    case WM_LBUTTONUP:
        if (b.tracking) {
            b.tracking = false;
            if (GetCapture() == hwnd) ReleaseCapture();
            const bool clicked = b.pushed;
            b.pushed = false;
            Redraw(hwnd);
            if (clicked) Click(hwnd, b);
        }
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_SPACE && kind != BS_GROUPBOX && !b.spaceDown) {
            b.spaceDown = true;
            b.pushed = true;
            Redraw(hwnd);
        }
        return 0;
    case WM_KEYUP:
        if (wParam == VK_SPACE && b.spaceDown) {
            b.spaceDown = false;
            b.pushed = false;
            Redraw(hwnd);
            Click(hwnd, b);
        }
        return 0;
    case detail::kButtonClick:
        if (kind != BS_GROUPBOX) Click(hwnd, b);
        return 0;
    case BM_GETCHECK: return b.check;
    case BM_SETCHECK:
        b.check = static_cast<UINT>(wParam) % 3;
        if (!IsCheck(kind) && b.check > 1) b.check = 1;
        Redraw(hwnd);
        return 0;
    case BM_GETSTATE: return static_cast<LRESULT>(b.check | (b.pushed ? 0x0004 : 0) | (b.focused ? 0x0008 : 0));
    case BM_SETSTATE:
        b.pushed = wParam != 0;
        Redraw(hwnd);
        return 0;
    case BM_SETSTYLE: {
        const LONG style = GetWindowLong(hwnd, GWL_STYLE);
        SetWindowLong(hwnd, GWL_STYLE, (style & ~0x0FL) | (static_cast<LONG>(wParam) & 0x0F));
        if (LOWORD(lParam)) Redraw(hwnd);
        return 0;
    }
    case WM_SETTEXT: {
        const LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return r;
    }
    case WM_ENABLE: Redraw(hwnd); return 0;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

namespace detail {

LRESULT CALLBACK ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CREATE) {
        w16::user::NewState<Button>(hwnd);
        return 0;
    }
    if (msg == WM_NCDESTROY) return DefWindowProc(hwnd, msg, wParam, lParam);
    Button* b = w16::user::StateOf<Button>(hwnd);
    if (!b) return DefWindowProc(hwnd, msg, wParam, lParam);
    return Handle(hwnd, *b, msg, wParam, lParam);
}

}  // namespace detail
}  // namespace w16::controls
