// The predefined edit control (class "edit"), single line: typing, deleting,
// the caret and the selection by keys and mouse, alignment, a length limit,
// and EN_ notifications to the parent.
#include "user/controls/control_internal.h"
#include "user/user_internal.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace w16::controls {
namespace {

constexpr int kDefaultLimit = 30000;
constexpr int kMargin = 2;

struct Edit : w16::user::WindowState {
    std::string text;
    int caret = 0;   // insertion point
    int anchor = 0;  // the other end of the selection
    int limit = kDefaultLimit;
    int scroll = 0;  // pixels of text hidden at the left
    bool focused = false;
    bool tracking = false;
    bool modified = false;
};

LONG Style(HWND hwnd) { return GetWindowLong(hwnd, GWL_STYLE); }

int Width(const Edit& e, int count) { return w16::gdi::TextWidth(e.text.c_str(), count); }
int LineHeight() { return w16::gdi::SystemFontMetrics().tmHeight; }

int SelStart(const Edit& e) { return std::min(e.caret, e.anchor); }
int SelEnd(const Edit& e) { return std::max(e.caret, e.anchor); }

RECT Client(HWND hwnd) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    return rc;
}

// Where the first character is drawn, in client coordinates.
int OriginX(HWND hwnd, const Edit& e) {
    const RECT rc = Client(hwnd);
    const int room = rc.right - 2 * kMargin;
    const int total = Width(e, static_cast<int>(e.text.size()));
    if (total <= room) {
        const LONG align = Style(hwnd) & (ES_RIGHT | ES_CENTER);
        if (align == ES_RIGHT) return rc.right - kMargin - total;
        if (align == ES_CENTER) return kMargin + (room - total) / 2;
        return kMargin;
    }
    return kMargin - e.scroll;
}

int TextTop(HWND hwnd) { return std::max(0, (Client(hwnd).bottom - LineHeight()) / 2); }

void KeepCaretVisible(HWND hwnd, Edit& e) {
    const RECT rc = Client(hwnd);
    const int room = std::max(1, static_cast<int>(rc.right) - 2 * kMargin);
    const int total = Width(e, static_cast<int>(e.text.size()));
    if (total <= room) {
        e.scroll = 0;
        return;
    }
    const int x = Width(e, e.caret);
    if (x < e.scroll)
        e.scroll = std::max(0, x - room / 3);
    else if (x > e.scroll + room)
        e.scroll = x - room;
    e.scroll = std::clamp(e.scroll, 0, total - room);
}

void PlaceCaret(HWND hwnd, Edit& e) {
    KeepCaretVisible(hwnd, e);
    if (e.focused) SetCaretPos(OriginX(hwnd, e) + Width(e, e.caret), TextTop(hwnd));
}

void Redraw(HWND hwnd) { InvalidateRect(hwnd, nullptr, FALSE); }

void Notify(HWND hwnd, WORD code) {
    SendMessage(GetParent(hwnd), WM_COMMAND, static_cast<WPARAM>(GetWindowLong(hwnd, GWL_ID)), MAKELONG(hwnd, code));
}

// Keeps the window core's copy of the text (GetWindowText) the same as ours.
void MirrorText(HWND hwnd, const Edit& e) { DefWindowProc(hwnd, WM_SETTEXT, 0, LPARAM_PTR(e.text.c_str())); }

void Changed(HWND hwnd, Edit& e) {
    e.modified = true;
    MirrorText(hwnd, e);
    PlaceCaret(hwnd, e);
    Notify(hwnd, EN_UPDATE);
    Redraw(hwnd);
    if (IsWindow(hwnd)) Notify(hwnd, EN_CHANGE);
}

// Replaces the selection with `insert`, within the limit; false when nothing fit.
bool ReplaceSelection(HWND hwnd, Edit& e, std::string insert) {
    const int start = SelStart(e), end = SelEnd(e);
    const int room = e.limit - (static_cast<int>(e.text.size()) - (end - start));
    if (static_cast<int>(insert.size()) > room) {
        insert.resize(static_cast<size_t>(std::max(0, room)));
        Notify(hwnd, EN_MAXTEXT);
        if (insert.empty() && start == end) return false;
    }
    const LONG style = Style(hwnd);
    for (char& c : insert) {
        if (style & ES_UPPERCASE)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        else if (style & ES_LOWERCASE)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    e.text.replace(static_cast<size_t>(start), static_cast<size_t>(end - start), insert);
    e.caret = e.anchor = start + static_cast<int>(insert.size());
    return true;
}

int IndexAt(HWND hwnd, const Edit& e, int x) {
    const int origin = OriginX(hwnd, e);
    const int n = static_cast<int>(e.text.size());
    for (int i = 0; i < n; ++i) {
        const int left = origin + Width(e, i), right = origin + Width(e, i + 1);
        if (x < (left + right) / 2) return i;
    }
    return n;
}

void Paint(HWND hwnd, Edit& e) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    const RECT rc = Client(hwnd);
    detail::FillSolid(dc, rc, GetSysColor(COLOR_WINDOW));
    const int x0 = OriginX(hwnd, e), y = TextTop(hwnd);
    const bool enabled = IsWindowEnabled(hwnd);
    const bool showSel = (e.focused || (Style(hwnd) & ES_NOHIDESEL)) && SelStart(e) != SelEnd(e);
    const int s = showSel ? SelStart(e) : 0, t = showSel ? SelEnd(e) : 0;
    SetBkMode(dc, TRANSPARENT);
    auto run = [&](int from, int to, bool selected) {
        if (to <= from) return;
        const int left = x0 + Width(e, from), right = x0 + Width(e, to);
        if (selected) detail::FillSolid(dc, RECT{left, y, right, y + LineHeight()}, GetSysColor(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor(!enabled ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        const std::string shown = (Style(hwnd) & ES_PASSWORD)
                                      ? std::string(static_cast<size_t>(to - from), '*')
                                      : e.text.substr(static_cast<size_t>(from), static_cast<size_t>(to - from));
        TextOut(dc, left, y, shown.c_str(), static_cast<int>(shown.size()));
    };
    const int n = static_cast<int>(e.text.size());
    run(0, s, false);
    run(s, t, true);
    run(t, n, false);
    RECT caret;
    if (VisibleCaretRect(hwnd, &caret)) InvertRect(dc, &caret);
    EndPaint(hwnd, &ps);
}

void MoveCaret(HWND hwnd, Edit& e, int to, bool extend) {
    e.caret = std::clamp(to, 0, static_cast<int>(e.text.size()));
    if (!extend) e.anchor = e.caret;
    PlaceCaret(hwnd, e);
    Redraw(hwnd);
}

void KeyDown(HWND hwnd, Edit& e, WPARAM vk) {
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const int n = static_cast<int>(e.text.size());
    switch (vk) {
    case VK_LEFT:
        if (!shift && SelStart(e) != SelEnd(e))
            MoveCaret(hwnd, e, SelStart(e), false);
        else
            MoveCaret(hwnd, e, e.caret - 1, shift);
        break;
    case VK_RIGHT:
        if (!shift && SelStart(e) != SelEnd(e))
            MoveCaret(hwnd, e, SelEnd(e), false);
        else
            MoveCaret(hwnd, e, e.caret + 1, shift);
        break;
    case VK_HOME: MoveCaret(hwnd, e, 0, shift); break;
    case VK_END: MoveCaret(hwnd, e, n, shift); break;
    case VK_DELETE:
        if (Style(hwnd) & ES_READONLY) break;
        if (SelStart(e) == SelEnd(e)) {
            if (e.caret >= n) break;
            e.anchor = e.caret + 1;
        }
        ReplaceSelection(hwnd, e, {});
        Changed(hwnd, e);
        break;
    default: break;
    }
}

void Char(HWND hwnd, Edit& e, unsigned char c) {
    if (Style(hwnd) & ES_READONLY) return;
    if (c == VK_BACK) {
        if (SelStart(e) == SelEnd(e)) {
            if (e.caret == 0) return;
            e.anchor = e.caret - 1;
        }
        ReplaceSelection(hwnd, e, {});
        Changed(hwnd, e);
        return;
    }
    if (c < ' ' || c == 0x7F) return;
    if (!ReplaceSelection(hwnd, e, std::string(1, static_cast<char>(c)))) {
        MessageBeep(0);
        return;
    }
    Changed(hwnd, e);
}

void SelectWordAt(HWND hwnd, Edit& e, int index) {
    const int n = static_cast<int>(e.text.size());
    auto word = [&](int i) {
        return i >= 0 && i < n && !std::isspace(static_cast<unsigned char>(e.text[static_cast<size_t>(i)]));
    };
    int s = std::min(index, n), t = s;
    while (s > 0 && word(s - 1)) --s;
    while (word(t)) ++t;
    e.anchor = s;
    e.caret = t;
    PlaceCaret(hwnd, e);
    Redraw(hwnd);
}

LRESULT Handle(HWND hwnd, Edit& e, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_PAINT: Paint(hwnd, e); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_GETDLGCODE: return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    case WM_SETFOCUS:
        e.focused = true;
        CreateCaret(hwnd, 0, 1, LineHeight());
        PlaceCaret(hwnd, e);
        ShowCaret(hwnd);
        Redraw(hwnd);
        Notify(hwnd, EN_SETFOCUS);
        if (IsWindow(hwnd)) detail::ControlFocused(hwnd);
        return 0;
    case WM_KILLFOCUS:
        e.focused = false;
        e.tracking = false;
        HideCaret(hwnd);
        DestroyCaret();
        Redraw(hwnd);
        Notify(hwnd, EN_KILLFOCUS);
        return 0;
    case WM_KEYDOWN: KeyDown(hwnd, e, wParam); return 0;
    case WM_CHAR: Char(hwnd, e, static_cast<unsigned char>(wParam)); return 0;
    case WM_LBUTTONDOWN: {
        if (GetFocus() != hwnd) SetFocus(hwnd);
        if (!IsWindow(hwnd)) return 0;
        const int at = IndexAt(hwnd, e, static_cast<INT16>(LOWORD(lParam)));
        MoveCaret(hwnd, e, at, (wParam & MK_SHIFT) != 0);
        SetCapture(hwnd);
        e.tracking = true;
        return 0;
    }
    case WM_MOUSEMOVE:
        if (e.tracking) MoveCaret(hwnd, e, IndexAt(hwnd, e, static_cast<INT16>(LOWORD(lParam))), true);
        return 0;
    case WM_LBUTTONUP:
        if (e.tracking) {
            e.tracking = false;
            if (GetCapture() == hwnd) ReleaseCapture();
        }
        return 0;
    case WM_LBUTTONDBLCLK: SelectWordAt(hwnd, e, IndexAt(hwnd, e, static_cast<INT16>(LOWORD(lParam)))); return 0;
    case WM_SETTEXT: {
        const char* text = PointerFromLParam<const char>(lParam);
        e.text = text ? text : "";
        e.caret = e.anchor = 0;
        e.scroll = 0;
        e.modified = false;
        MirrorText(hwnd, e);
        PlaceCaret(hwnd, e);
        Notify(hwnd, EN_UPDATE);
        Redraw(hwnd);
        if (IsWindow(hwnd)) Notify(hwnd, EN_CHANGE);
        return TRUE;
    }
    case WM_GETTEXT: {
        char* buffer = PointerFromLParam<char>(lParam);
        if (!buffer || wParam == 0) return 0;
        const size_t n = std::min(e.text.size(), static_cast<size_t>(wParam) - 1);
        std::copy_n(e.text.begin(), n, buffer);
        buffer[n] = '\0';
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(e.text.size());
    case EM_GETSEL: return MAKELONG(SelStart(e), SelEnd(e));
    case EM_SETSEL: {
        const int n = static_cast<int>(e.text.size());
        const WORD from = LOWORD(lParam), to = HIWORD(lParam);
        // 0xFFFF as the start removes the selection; an end past the text means its end.
        if (from == 0xFFFF) {
            e.anchor = e.caret;
        } else {
            e.anchor = std::min<int>(from, n);
            e.caret = std::min<int>(to, n);
        }
        PlaceCaret(hwnd, e);
        Redraw(hwnd);
        return TRUE;
    }
    case EM_REPLACESEL: {
        const char* text = PointerFromLParam<const char>(lParam);
        ReplaceSelection(hwnd, e, text ? text : "");
        Changed(hwnd, e);
        return 0;
    }
    case EM_LIMITTEXT: e.limit = wParam == 0 ? kDefaultLimit : static_cast<int>(wParam); return 0;
    case EM_GETMODIFY: return e.modified ? TRUE : FALSE;
    case EM_SETMODIFY: e.modified = wParam != 0; return 0;
    case EM_GETLINECOUNT: return 1;
    case EM_LINELENGTH: return static_cast<LRESULT>(e.text.size());
    case EM_GETLINE: {
        char* buffer = PointerFromLParam<char>(lParam);
        if (!buffer) return 0;
        WORD size = 0;
        std::copy_n(buffer, sizeof size, reinterpret_cast<char*>(&size));  // the first word gives the room
        const size_t n = std::min(e.text.size(), static_cast<size_t>(size));
        std::copy_n(e.text.begin(), n, buffer);
        return static_cast<LRESULT>(n);
    }
    case EM_GETRECT: {
        if (RECT* out = PointerFromLParam<RECT>(lParam)) {
            *out = Client(hwnd);
            InflateRect(out, -kMargin, 0);
        }
        return 0;
    }
    case EM_CANUNDO: return FALSE;
    case EM_UNDO: return FALSE;
    case WM_SIZE:
        PlaceCaret(hwnd, e);
        Redraw(hwnd);
        return 0;
    case WM_ENABLE: Redraw(hwnd); return 0;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

namespace detail {

LRESULT CALLBACK EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CREATE) {
        // Read before the state exists, so WM_GETTEXT still reaches the core's copy.
        std::string initial = WindowText(hwnd);
        if (Edit* e = w16::user::NewState<Edit>(hwnd)) e->text = std::move(initial);
        return 0;
    }
    if (msg == WM_NCDESTROY) return DefWindowProc(hwnd, msg, wParam, lParam);
    Edit* e = w16::user::StateOf<Edit>(hwnd);
    if (!e) return DefWindowProc(hwnd, msg, wParam, lParam);
    return Handle(hwnd, *e, msg, wParam, lParam);
}

}  // namespace detail
}  // namespace w16::controls
