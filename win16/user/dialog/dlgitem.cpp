// Dialog items: finding controls by id, their text and numbers, buttons'
// checks, the tab and group order, and dialog units.
#include "user/controls/control_internal.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace ctl = w16::controls;

namespace {

bool Usable(HWND hwnd) {
    const LONG style = GetWindowLong(hwnd, GWL_STYLE);
    return (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

HWND WINAPI GetDlgItem(HWND dlg, int id) {
    if (!IsWindow(dlg)) return 0;
    const WORD wanted = static_cast<WORD>(id);
    for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (static_cast<WORD>(GetWindowLong(c, GWL_ID)) == wanted) return c;
    return 0;
}

// Ids are 16-bit ints on the platform: 65535 reads back as -1.
int WINAPI GetDlgCtrlID(HWND hwnd) { return IsWindow(hwnd) ? static_cast<INT16>(GetWindowLong(hwnd, GWL_ID)) : 0; }

void WINAPI SetDlgItemInt(HWND dlg, int id, UINT value, BOOL isSigned) {
    char text[8];
    if (isSigned)
        std::snprintf(text, sizeof text, "%d", static_cast<int>(static_cast<INT16>(value)));
    else
        std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(value));
    SetDlgItemText(dlg, id, text);
}

// Blanks before and after the digits are skipped; anything else besides one
// leading '-' (signed only) makes the text no number: 0, translated FALSE.
UINT WINAPI GetDlgItemInt(HWND dlg, int id, BOOL FAR* translated, BOOL isSigned) {
    if (translated) *translated = FALSE;
    HWND item = GetDlgItem(dlg, id);
    if (!item) return 0;
    const std::string text = ctl::detail::WindowText(item);
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    bool negative = false;
    if (isSigned && i < text.size() && text[i] == '-') {
        negative = true;
        ++i;
    }
    const size_t firstDigit = i;
    long value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        value = value * 10 + (text[i] - '0');
        if (value > 65535) return 0;  // more than 16 bits hold, however many digits follow
        ++i;
    }
    if (i == firstDigit) return 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    if (i != text.size()) return 0;
    if (negative) value = -value;
    if (isSigned ? (value < -32768 || value > 32767) : value > 65535) return 0;
    if (translated) *translated = TRUE;
    return static_cast<UINT>(static_cast<WORD>(value));
}

void WINAPI SetDlgItemText(HWND dlg, int id, LPCSTR text) {
    if (HWND item = GetDlgItem(dlg, id)) SetWindowText(item, text ? text : "");
}

int WINAPI GetDlgItemText(HWND dlg, int id, LPSTR buffer, int size) {
    HWND item = GetDlgItem(dlg, id);
    if (!item) {
        if (buffer && size > 0) buffer[0] = '\0';
        return 0;
    }
    return GetWindowText(item, buffer, size);
}

LRESULT WINAPI SendDlgItemMessage(HWND dlg, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND item = GetDlgItem(dlg, id);
    return item ? SendMessage(item, msg, wParam, lParam) : 0;
}

void WINAPI CheckDlgButton(HWND dlg, int id, UINT check) { SendDlgItemMessage(dlg, id, BM_SETCHECK, check, 0); }

UINT WINAPI IsDlgButtonChecked(HWND dlg, int id) {
    return static_cast<UINT>(SendDlgItemMessage(dlg, id, BM_GETCHECK, 0, 0));
}

HWND WINAPI GetNextDlgTabItem(HWND dlg, HWND ctl, BOOL previous) {
    const std::vector<HWND> controls = ctl::detail::DialogControls(dlg);
    const int n = static_cast<int>(controls.size());
    if (n == 0) return 0;
    const auto at = std::find(controls.begin(), controls.end(), ctl);
    const int start = at == controls.end() ? (previous ? n : -1) : static_cast<int>(at - controls.begin());
    for (int step = 1; step <= n; ++step) {
        const int i = ((start + (previous ? -step : step)) % n + n) % n;
        HWND c = controls[static_cast<size_t>(i)];
        if ((GetWindowLong(c, GWL_STYLE) & WS_TABSTOP) && Usable(c)) return c;
    }
    return ctl;
}

HWND WINAPI GetNextDlgGroupItem(HWND dlg, HWND ctl, BOOL previous) {
    const std::vector<HWND> controls = ctl::detail::DialogControls(dlg);
    const auto at = std::find(controls.begin(), controls.end(), ctl);
    if (at == controls.end()) return 0;
    // The group runs from the control with WS_GROUP at or before ctl to the next one.
    int first = static_cast<int>(at - controls.begin());
    while (first > 0 && !(GetWindowLong(controls[static_cast<size_t>(first)], GWL_STYLE) & WS_GROUP)) --first;
    int last = static_cast<int>(at - controls.begin());
    while (last + 1 < static_cast<int>(controls.size()) &&
           !(GetWindowLong(controls[static_cast<size_t>(last + 1)], GWL_STYLE) & WS_GROUP))
        ++last;
    const int n = last - first + 1;
    const int pos = static_cast<int>(at - controls.begin()) - first;
    for (int step = 1; step < n; ++step) {
        const int i = first + ((pos + (previous ? -step : step)) % n + n) % n;
        if (Usable(controls[static_cast<size_t>(i)])) return controls[static_cast<size_t>(i)];
    }
    return ctl;
}

void WINAPI MapDialogRect(HWND, LPRECT rect) {
    if (!rect) return;
    const LONG units = GetDialogBaseUnits();
    const int bw = LOWORD(units), bh = HIWORD(units);
    rect->left = MulDiv(rect->left, bw, 4);
    rect->right = MulDiv(rect->right, bw, 4);
    rect->top = MulDiv(rect->top, bh, 8);
    rect->bottom = MulDiv(rect->bottom, bh, 8);
}
