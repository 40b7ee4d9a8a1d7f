// The predefined list box (class "listbox"): single selection, sorted or in
// insertion order, tab stops in dialog units, item data, a horizontal extent
// with its scroll bar, prefix search, the redraw switch and notifications.
#include "user/controls/control_internal.h"
#include "user/controls/collation.h"
#include "user/controls/listbox_lines.h"
#include "user/user_internal.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "kernel/fault_point.h"
#include "kernel/trace.h"

namespace w16::controls {
namespace {

using listbox::Lines;

// What the frame shows of the bars: which are shown, their ranges and
// positions, and where the window lies.
struct BarsLook {
    LONG style = 0;
    RECT window{};
    INT16 hMin = 0, hMax = 0, vMin = 0, vMax = 0;
    int hPos = 0, vPos = 0;
    bool operator==(const BarsLook& other) const {
        return style == other.style && EqualRect(&window, &other.window) && hMin == other.hMin && hMax == other.hMax &&
               vMin == other.vMin && vMax == other.vMax && hPos == other.hPos && vPos == other.vPos;
    }
};

BarsLook BarsOf(HWND hwnd) {
    BarsLook look;
    look.style = GetWindowLong(hwnd, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL);
    GetWindowRect(hwnd, &look.window);
    GetScrollRange(hwnd, SB_HORZ, &look.hMin, &look.hMax);
    GetScrollRange(hwnd, SB_VERT, &look.vMin, &look.vMax);
    look.hPos = GetScrollPos(hwnd, SB_HORZ);
    look.vPos = GetScrollPos(hwnd, SB_VERT);
    return look;
}

struct ListBox final : w16::user::WindowState {
    Lines items;
    int cursel = -1;
    int top = 0;
    int hpos = 0;    // horizontal scroll position, pixels
    int extent = 0;  // LB_SETHORIZONTALEXTENT
    int hmax = 0, vmax = 0;
    int whole = 0;                 // whole lines the client area held at the last layout
    int visible = 1;               // the same, at least 1 for paging
    std::vector<INT16> tabPixels;  // as TabbedTextOut takes them
    bool tabsSet = false;
    bool redraw = true;
    std::optional<BarsLook> quietBars;  // the bars as redraw went off
    bool wantH = false, wantV = false;  // the bars it was created with
    bool sorted = false;                // LBS_SORT as created: the order of its lines is fixed by then
    bool focused = false;
    bool tracking = false;
    bool inLayout = false;
};

// Every message looks its list up: the class is final, so comparing the
// type is the same test a dynamic_cast makes, without its search.
ListBox* Get(HWND hwnd) {
    w16::user::WindowState* state = w16::user::GetWindowState(hwnd, w16::user::StateSlot::Class);
    return state && typeid(*state) == typeid(ListBox) ? static_cast<ListBox*>(state) : nullptr;
}

int ItemHeight() { return std::max(1, w16::gdi::SystemFontMetrics().tmHeight); }

LONG Style(HWND hwnd) { return GetWindowLong(hwnd, GWL_STYLE); }

int Compare(std::string_view a, std::string_view b) { return CollateCompare(a, b); }

bool StartsWith(std::string_view text, std::string_view prefix) { return CollateStartsWith(text, prefix); }

void Notify(HWND hwnd, int code, bool always = false) {
    if (!always && !(Style(hwnd) & LBS_NOTIFY)) return;
    SendMessage(GetParent(hwnd), WM_COMMAND, static_cast<WPARAM>(GetWindowLong(hwnd, GWL_ID)),
                MAKELONG(hwnd, static_cast<WORD>(code)));
}

RECT LineRect(HWND hwnd, const ListBox& lb, int index) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    const int y = (index - lb.top) * ItemHeight();
    return RECT{0, y, rc.right, y + ItemHeight()};
}

void InvalidateAll(HWND hwnd, const ListBox& lb) {
    if (lb.redraw) InvalidateRect(hwnd, nullptr, TRUE);
}

void InvalidateLine(HWND hwnd, const ListBox& lb, int index) {
    if (!lb.redraw || index < 0 || index >= static_cast<int>(lb.items.size())) return;
    const RECT r = LineRect(hwnd, lb, index);
    InvalidateRect(hwnd, &r, TRUE);
}

// Scroll ranges follow the lines (vertical) and the extent (horizontal). Showing
// or hiding one bar changes the room for the other, so this settles in a few passes.
// Without `drawBars` the bars take their new state undrawn, for a caller that
// repaints the whole frame next.
void Layout(HWND hwnd, ListBox& lb, bool drawBars = true) {
    if (lb.inLayout) return;
    lb.inLayout = true;
    const int count = static_cast<int>(lb.items.size());
    for (int pass = 0; pass < 3; ++pass) {
        RECT before;
        GetClientRect(hwnd, &before);
        const int width = std::max(0, before.right - before.left);
        const int height = std::max(0, before.bottom - before.top);
        const int whole = height / ItemHeight();
        lb.whole = whole;
        lb.visible = std::max(1, whole);
        lb.vmax = count > whole ? count - lb.visible : 0;
        lb.vmax = std::max(0, lb.vmax);
        lb.hmax = lb.wantH && lb.extent > width ? lb.extent - width : 0;
        lb.top = std::clamp(lb.top, 0, lb.vmax);
        lb.hpos = std::clamp(lb.hpos, 0, lb.hmax);
        // With redraw off the bars wait: showing one would repaint the frame.
        if (!lb.redraw) break;
        if (lb.wantV) {
            SetScrollRange(hwnd, SB_VERT, 0, lb.vmax, drawBars);
            SetScrollPos(hwnd, SB_VERT, lb.top, drawBars);
        }
        if (lb.wantH) {
            SetScrollRange(hwnd, SB_HORZ, 0, lb.hmax, drawBars);
            SetScrollPos(hwnd, SB_HORZ, lb.hpos, drawBars);
        }
        RECT after;
        GetClientRect(hwnd, &after);
        if (EqualRect(&before, &after)) break;
    }
    lb.inLayout = false;
}

// A line was added. With redraw off the client area and the bars wait for
// redraw to come back on, so of the layout only the vertical range moves; a
// refill of thousands of lines then costs no layout a line.
void LineAdded(HWND hwnd, ListBox& lb) {
    if (lb.redraw) {
        Layout(hwnd, lb);
        return;
    }
    if (lb.inLayout) return;
    const int count = static_cast<int>(lb.items.size());
    lb.vmax = count > lb.whole ? count - lb.visible : 0;
}

void SetTop(HWND hwnd, ListBox& lb, int top) {
    top = std::clamp(top, 0, lb.vmax);
    if (top == lb.top) return;
    lb.top = top;
    if (lb.wantV) SetScrollPos(hwnd, SB_VERT, top, lb.redraw);
    InvalidateAll(hwnd, lb);
}

void SetHorizontal(HWND hwnd, ListBox& lb, int pos) {
    pos = std::clamp(pos, 0, lb.hmax);
    if (pos == lb.hpos) return;
    lb.hpos = pos;
    if (lb.wantH) SetScrollPos(hwnd, SB_HORZ, pos, lb.redraw);
    InvalidateAll(hwnd, lb);
}

void ScrollIntoView(HWND hwnd, ListBox& lb, int index) {
    if (index < 0) return;
    if (index < lb.top)
        SetTop(hwnd, lb, index);
    else if (index >= lb.top + lb.visible)
        SetTop(hwnd, lb, index - lb.visible + 1);
}

// Selects `index` (-1: none); true when the selection changed.
bool Select(HWND hwnd, ListBox& lb, int index) {
    if (index == lb.cursel) return false;
    InvalidateLine(hwnd, lb, lb.cursel);
    lb.cursel = index;
    InvalidateLine(hwnd, lb, index);
    if (index < 0 && lb.focused) InvalidateLine(hwnd, lb, 0);
    ScrollIntoView(hwnd, lb, index);
    return true;
}

void SelectByUser(HWND hwnd, ListBox& lb, int index) {
    if (Select(hwnd, lb, index))
        Notify(hwnd, LBN_SELCHANGE);
    else
        ScrollIntoView(hwnd, lb, index);
}

// Every line goes through here, so a test can make the storage run out.
bool Store(ListBox& lb, size_t at, std::string_view text, uint32_t prefix) {
    if (w16::kernel::PointOf(w16::kernel::Fault::ListBoxStore).Fails()) return false;
    try {
        lb.items.insert(at, text, prefix);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

LRESULT Insert(HWND hwnd, ListBox& lb, int at, const char* line, bool sorted) {
    if (!line) return LB_ERR;
    const std::string_view text(line);
    const uint32_t prefix = CollatePrefix(text);
    const int count = static_cast<int>(lb.items.size());
    if (sorted) {
        // After every line that does not sort after it: equal lines keep their order.
        at = static_cast<int>(lb.items.UpperBound(text, prefix));
    } else if (at < 0 || at > count) {
        if (at != -1) return LB_ERR;
        at = count;
    }
    if (!Store(lb, static_cast<size_t>(at), text, prefix)) {
        W16_TRACE(Listbox, "hwnd=%u no room for line %d", hwnd, at);
        Notify(hwnd, LBN_ERRSPACE, true);
        return LB_ERRSPACE;
    }
    if (lb.cursel >= at) ++lb.cursel;
    LineAdded(hwnd, lb);
    InvalidateAll(hwnd, lb);
    return at;
}

void Paint(HWND hwnd, ListBox& lb) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT rc;
    GetClientRect(hwnd, &rc);
    const int h = ItemHeight();
    const bool enabled = IsWindowEnabled(hwnd);
    const bool tabs = (Style(hwnd) & LBS_USETABSTOPS) != 0;
    const int focusLine = lb.cursel >= 0 ? lb.cursel : 0;
    SetBkMode(dc, TRANSPARENT);
    int y = 0;
    const int count = static_cast<int>(lb.items.size());
    for (int i = lb.top; i < count && y < rc.bottom; ++i, y += h) {
        const RECT line{0, y, rc.right, y + h};
        const bool selected = i == lb.cursel;
        detail::FillSolid(dc, line, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
        SetTextColor(dc, GetSysColor(!enabled ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        const std::string& text = lb.items[static_cast<size_t>(i)].text;
        const int x = -lb.hpos;
        if (tabs) {
            TabbedTextOut(dc, x, y, text.c_str(), static_cast<int>(text.size()), static_cast<int>(lb.tabPixels.size()),
                          lb.tabPixels.empty() ? nullptr : lb.tabPixels.data(), x);
        } else {
            TextOut(dc, x, y, text.c_str(), static_cast<int>(text.size()));
        }
        if (lb.focused && i == focusLine) DrawFocusRect(dc, &line);
    }
    if (y < rc.bottom) detail::FillSolid(dc, RECT{0, y, rc.right, rc.bottom}, GetSysColor(COLOR_WINDOW));
    EndPaint(hwnd, &ps);
}

int ItemAt(const ListBox& lb, int y) {
    if (y < 0) return -1;
    const int index = lb.top + y / ItemHeight();
    return index < static_cast<int>(lb.items.size()) ? index : -1;
}

// Tab stops: dialog units in, pixels out (x * base width / 4, truncated).
void SetTabStops(ListBox& lb, int count, const INT16* stops) {
    const int baseWidth = LOWORD(GetDialogBaseUnits());
    lb.tabPixels.clear();
    lb.tabsSet = true;
    if (count <= 0 || !stops) {
        lb.tabPixels.push_back(32 * baseWidth / 4);  // one stop: every 32 dialog units
        return;
    }
    // A coordinate is 16 bits wide; a stop past that is as good as none.
    for (int i = 0; i < count; ++i)
        lb.tabPixels.push_back(static_cast<INT16>(std::clamp(stops[i] * baseWidth / 4, -32768, 32767)));
}

LRESULT Scroll(HWND hwnd, ListBox& lb, bool horizontal, WPARAM code, LPARAM lParam) {
    const int current = horizontal ? lb.hpos : lb.top;
    const int maximum = horizontal ? lb.hmax : lb.vmax;
    RECT rc;
    GetClientRect(hwnd, &rc);
    const int line = horizontal ? std::max(1, w16::gdi::SystemFontMetrics().tmAveCharWidth) : 1;
    const int page = horizontal ? std::max(1, rc.right - rc.left) : std::max(1, lb.visible - 1);
    int target = current;
    switch (code) {
    case SB_LINEUP: target = current - line; break;
    case SB_LINEDOWN: target = current + line; break;
    case SB_PAGEUP: target = current - page; break;
    case SB_PAGEDOWN: target = current + page; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: target = LOWORD(lParam); break;
    case SB_TOP: target = 0; break;
    case SB_BOTTOM: target = maximum; break;
    default: return 0;  // SB_ENDSCROLL and unknown codes
    }
    if (horizontal)
        SetHorizontal(hwnd, lb, target);
    else
        SetTop(hwnd, lb, target);
    return 0;
}

void KeyDown(HWND hwnd, ListBox& lb, WPARAM vk) {
    const int count = static_cast<int>(lb.items.size());
    if (count == 0) return;
    const int cur = lb.cursel;
    int target;
    switch (vk) {
    case VK_UP:
    case VK_LEFT: target = cur < 0 ? 0 : cur - 1; break;
    case VK_DOWN:
    case VK_RIGHT: target = cur < 0 ? 0 : cur + 1; break;
    case VK_HOME: target = 0; break;
    case VK_END: target = count - 1; break;
    case VK_PRIOR: target = (cur < 0 ? 0 : cur) - std::max(1, lb.visible - 1); break;
    case VK_NEXT: target = (cur < 0 ? 0 : cur) + std::max(1, lb.visible - 1); break;
    default: return;
    }
    SelectByUser(hwnd, lb, std::clamp(target, 0, count - 1));
}

// A typed character selects the next line that begins with it.
void CharTyped(HWND hwnd, ListBox& lb, char c) {
    const int count = static_cast<int>(lb.items.size());
    const char prefix[2] = {c, '\0'};
    for (int step = 1; step <= count; ++step) {
        const int i = ((lb.cursel < 0 ? -1 : lb.cursel) + step) % count;
        if (StartsWith(lb.items[static_cast<size_t>(i)].text, prefix)) {
            SelectByUser(hwnd, lb, i);
            return;
        }
    }
}

LRESULT Find(const ListBox& lb, WPARAM start, const char* prefix, bool exact) {
    const int count = static_cast<int>(lb.items.size());
    if (!prefix || count == 0) return LB_ERR;
    int from = static_cast<INT16>(start);
    if (from < -1 || from >= count) from = -1;
    for (int step = 1; step <= count; ++step) {
        const int i = (from + step) % count;
        const std::string& text = lb.items[static_cast<size_t>(i)].text;
        const bool match = exact ? Compare(text, prefix) == 0 : StartsWith(text, prefix);
        if (match) return i;
    }
    return LB_ERR;
}

LRESULT SetItemData(ListBox& lb, WPARAM index, LPARAM data) {
    if (index >= lb.items.size()) return LB_ERR;  // WPARAM is unsigned 16-bit: -1 arrives as 65535
    lb.items[index].data = static_cast<DWORD>(data);
    return LB_OKAY;
}

// Every message but the two of a refill, which ListBoxProc takes first.
LRESULT Handle(HWND hwnd, ListBox& lb, UINT msg, WPARAM wParam, LPARAM lParam) {
    const int count = static_cast<int>(lb.items.size());
    const int index = static_cast<int>(wParam);  // WPARAM is unsigned 16-bit: -1 arrives as 65535
    const bool valid = index < count;
    switch (msg) {
    case LB_INSERTSTRING:
        return Insert(hwnd, lb, static_cast<INT16>(wParam), PointerFromLParam<const char>(lParam), false);
    case LB_DELETESTRING:
        if (!valid) return LB_ERR;
        lb.items.erase(static_cast<size_t>(index));
        if (lb.cursel == index)
            lb.cursel = -1;
        else if (lb.cursel > index)
            --lb.cursel;
        Layout(hwnd, lb);
        InvalidateAll(hwnd, lb);
        return static_cast<LRESULT>(lb.items.size());
    case LB_RESETCONTENT:
        lb.items.clear();
        lb.cursel = -1;
        lb.top = 0;
        lb.hpos = 0;
        Layout(hwnd, lb);
        InvalidateAll(hwnd, lb);
        return LB_OKAY;
    case LB_GETCOUNT: return count;
    case LB_GETTEXT: {
        if (!valid) return LB_ERR;
        const std::string& text = lb.items[static_cast<size_t>(index)].text;
        if (char* buffer = PointerFromLParam<char>(lParam)) {
            std::copy(text.begin(), text.end(), buffer);
            buffer[text.size()] = '\0';
        }
        return static_cast<LRESULT>(text.size());
    }
    case LB_GETTEXTLEN: return valid ? static_cast<LRESULT>(lb.items[static_cast<size_t>(index)].text.size()) : LB_ERR;
    case LB_GETITEMDATA: return valid ? static_cast<LRESULT>(lb.items[static_cast<size_t>(index)].data) : LB_ERR;
    case LB_GETCURSEL: return lb.cursel < 0 ? LB_ERR : lb.cursel;
    case LB_SETCURSEL:
        if (!valid) {
            Select(hwnd, lb, -1);
            return LB_ERR;
        }
        Select(hwnd, lb, index);
        ScrollIntoView(hwnd, lb, index);
        return index;
    case LB_GETSEL: return valid ? (index == lb.cursel ? 1 : 0) : LB_ERR;
    case LB_GETCARETINDEX: return lb.cursel < 0 ? 0 : lb.cursel;
    case LB_FINDSTRING: return Find(lb, wParam, PointerFromLParam<const char>(lParam), false);
    case LB_FINDSTRINGEXACT: return Find(lb, wParam, PointerFromLParam<const char>(lParam), true);
    case LB_SELECTSTRING: {
        const LRESULT found = Find(lb, wParam, PointerFromLParam<const char>(lParam), false);
        if (found != LB_ERR) Select(hwnd, lb, static_cast<int>(found));
        return found;
    }
    case LB_SETTABSTOPS:
        SetTabStops(lb, static_cast<int>(wParam), PointerFromLParam<const INT16>(lParam));
        InvalidateAll(hwnd, lb);
        return (Style(hwnd) & LBS_USETABSTOPS) ? TRUE : FALSE;
    case kListBoxGetTabStops: {
        if (!(Style(hwnd) & LBS_USETABSTOPS)) return 0;
        std::vector<INT16> stops = lb.tabPixels;
        if (!lb.tabsSet) stops = {static_cast<INT16>(32 * LOWORD(GetDialogBaseUnits()) / 4)};
        if (INT16* out = PointerFromLParam<INT16>(lParam)) {
            const size_t n = std::min(stops.size(), static_cast<size_t>(wParam));
            std::copy_n(stops.begin(), n, out);
        }
        return static_cast<LRESULT>(stops.size());
    }
    case LB_SETHORIZONTALEXTENT:
        lb.extent = wParam;
        Layout(hwnd, lb);
        InvalidateAll(hwnd, lb);
        return 0;
    case LB_GETHORIZONTALEXTENT: return lb.extent;
    case LB_SETTOPINDEX:
        if (!valid && !(count == 0 && index == 0)) return LB_ERR;
        SetTop(hwnd, lb, index);
        return LB_OKAY;
    case LB_GETTOPINDEX: return lb.top;
    case LB_GETITEMHEIGHT: return ItemHeight();
    case LB_GETITEMRECT: {
        if (!valid) return LB_ERR;
        if (RECT* out = PointerFromLParam<RECT>(lParam)) *out = LineRect(hwnd, lb, index);
        return LB_OKAY;
    }
    case WM_SETREDRAW: {
        const bool wasOn = lb.redraw;
        lb.redraw = wParam != 0;
        if (!lb.redraw) {
            if (wasOn) lb.quietBars = BarsOf(hwnd);
            return 0;
        }
        // The frame is painted once, bars and all, not once more for each bar;
        // a refill that leaves the bars as they were shows them already.
        Layout(hwnd, lb, false);
        InvalidateRect(hwnd, nullptr, TRUE);
        if (!lb.quietBars || *lb.quietBars != BarsOf(hwnd)) w16::user::PaintNonClient(hwnd);
        lb.quietBars.reset();
        return 0;
    }
    case WM_HSCROLL: return Scroll(hwnd, lb, true, wParam, lParam);
    case WM_VSCROLL: return Scroll(hwnd, lb, false, wParam, lParam);
    case WM_SIZE:
        Layout(hwnd, lb);
        InvalidateAll(hwnd, lb);
        return 0;
    case WM_PAINT: Paint(hwnd, lb); return 0;
    case WM_ERASEBKGND: return 1;  // the paint fills every pixel
    case WM_SETFOCUS:
        lb.focused = true;
        InvalidateLine(hwnd, lb, lb.cursel >= 0 ? lb.cursel : 0);
        Notify(hwnd, LBN_SETFOCUS);
        detail::ControlFocused(hwnd);
        return 0;
    case WM_KILLFOCUS:
        lb.focused = false;
        InvalidateLine(hwnd, lb, lb.cursel >= 0 ? lb.cursel : 0);
        Notify(hwnd, LBN_KILLFOCUS);
        return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_LBUTTONDOWN: {
        if (GetFocus() != hwnd) SetFocus(hwnd);
        if (Get(hwnd) != &lb) return 0;  // the focus notification's receiver destroyed the list
        const int hit = ItemAt(lb, static_cast<INT16>(HIWORD(lParam)));
        if (hit >= 0) SelectByUser(hwnd, lb, hit);
        SetCapture(hwnd);
        lb.tracking = true;
        return 0;
    }
    case WM_MOUSEMOVE:
        if (lb.tracking && (wParam & MK_LBUTTON)) {
            const int y = static_cast<INT16>(HIWORD(lParam));
            int hit = ItemAt(lb, std::max(0, y));
            if (y < 0 && lb.top > 0) hit = lb.top - 1;
            if (hit >= 0) SelectByUser(hwnd, lb, hit);
        }
        return 0;
    case WM_LBUTTONUP:
        if (lb.tracking) {
            lb.tracking = false;
            if (GetCapture() == hwnd) ReleaseCapture();
        }
        return 0;
    case WM_LBUTTONDBLCLK: {
        const int hit = ItemAt(lb, static_cast<INT16>(HIWORD(lParam)));
        if (hit < 0) return 0;
        SelectByUser(hwnd, lb, hit);
        Notify(hwnd, LBN_DBLCLK);
        return 0;
    }
    case WM_KEYDOWN: KeyDown(hwnd, lb, wParam); return 0;
    case WM_CHAR:
        if (static_cast<unsigned char>(wParam) >= ' ') CharTyped(hwnd, lb, static_cast<char>(wParam));
        return 0;
    case WM_ENABLE: InvalidateAll(hwnd, lb); return 0;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

const char* MessageName(UINT msg) {
    switch (msg) {
    case LB_ADDSTRING: return "LB_ADDSTRING";
    case LB_INSERTSTRING: return "LB_INSERTSTRING";
    case LB_DELETESTRING: return "LB_DELETESTRING";
    case LB_RESETCONTENT: return "LB_RESETCONTENT";
    case LB_SETCURSEL: return "LB_SETCURSEL";
    case LB_GETCURSEL: return "LB_GETCURSEL";
    case LB_GETTEXT: return "LB_GETTEXT";
    case LB_GETCOUNT: return "LB_GETCOUNT";
    case LB_FINDSTRING: return "LB_FINDSTRING";
    case LB_SETTABSTOPS: return "LB_SETTABSTOPS";
    case LB_SETHORIZONTALEXTENT: return "LB_SETHORIZONTALEXTENT";
    case LB_SETTOPINDEX: return "LB_SETTOPINDEX";
    case LB_SETITEMDATA: return "LB_SETITEMDATA";
    case LB_GETITEMDATA: return "LB_GETITEMDATA";
    case WM_SETREDRAW: return "WM_SETREDRAW";
    case WM_HSCROLL: return "WM_HSCROLL";
    case WM_VSCROLL: return "WM_VSCROLL";
    default: return nullptr;
    }
}

// One line per list box message that changes or asks for its content.
void TraceMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT result) {
    const char* name = MessageName(msg);
    if (!name) return;
    const bool carriesText = msg == LB_ADDSTRING || msg == LB_INSERTSTRING || msg == LB_FINDSTRING;
    const char* text = carriesText ? PointerFromLParam<const char>(lParam) : nullptr;
    if (text)
        w16::trace::Write(w16::trace::Channel::Listbox, "hwnd=%u %s wParam=%u \"%s\" -> %ld", hwnd, name, wParam, text,
                          static_cast<long>(result));
    else
        w16::trace::Write(w16::trace::Channel::Listbox, "hwnd=%u %s wParam=%u lParam=%ld -> %ld", hwnd, name, wParam,
                          static_cast<long>(lParam), static_cast<long>(result));
}

}  // namespace

namespace detail {

LRESULT CALLBACK ListBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CREATE) {
        ListBox* created = w16::user::NewState<ListBox>(hwnd);
        if (!created) return 0;
        ListBox& lb = *created;
        const LONG style = Style(hwnd);
        lb.wantH = (style & WS_HSCROLL) != 0;
        lb.wantV = (style & WS_VSCROLL) != 0;
        lb.sorted = (style & LBS_SORT) != 0;
        Layout(hwnd, lb);
        return 0;
    }
    if (msg == WM_NCDESTROY) return DefWindowProc(hwnd, msg, wParam, lParam);
    ListBox* lb = Get(hwnd);
    if (!lb) return DefWindowProc(hwnd, msg, wParam, lParam);
    // A refill sends a line and its item data for each station: these two
    // go first, not through Handle's switch and the frame it sets up for
    // all its cases.
    LRESULT result;
    if (msg == LB_ADDSTRING)
        result = Insert(hwnd, *lb, -1, PointerFromLParam<const char>(lParam), lb->sorted);
    else if (msg == LB_SETITEMDATA)
        result = SetItemData(*lb, wParam, lParam);
    else
        result = Handle(hwnd, *lb, msg, wParam, lParam);
    if (w16::trace::On(w16::trace::Channel::Listbox)) TraceMessage(hwnd, msg, wParam, lParam, result);
    return result;
}

}  // namespace detail
}  // namespace w16::controls
