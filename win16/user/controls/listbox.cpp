// The predefined list box (class "listbox"): single selection, sorted or in
// insertion order, tab stops in dialog units, item data, a horizontal extent
// with its scroll bar, prefix search, the redraw switch and notifications.
#include "user/controls/control_internal.h"
#include "user/controls/collation.h"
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

struct Item {
    std::string text;
    DWORD data = 0;
};

// The order of the lines: 64-bit entries (Lines says what they hold) in
// blocks of at most 2 * kBlock, so that a sorted insert into a long list
// moves one block's entries, not half the list's. starts_ holds each
// block's first position.
class Order {
public:
    size_t size() const { return size_; }
    uint64_t operator[](size_t at) const {
        const size_t b = BlockOf(at);
        return blocks_[b][at - starts_[b]];
    }

    // The first position whose entry `after` says lies after the key.
    template <class After>
    size_t UpperBound(After after) const {
        if (size_ == 0) return 0;  // an emptied list may keep one empty block
        const auto block = std::partition_point(blocks_.begin(), blocks_.end(),
                                                [&](const std::vector<uint64_t>& b) { return !after(b.back()); });
        if (block == blocks_.end()) return size_;
        const size_t b = static_cast<size_t>(block - blocks_.begin());
        return starts_[b] + FirstAfter(*block, after);
    }

    // Throws std::bad_alloc with the order as it was.
    void insert(size_t at, uint64_t entry) {
        if (blocks_.empty()) {
            blocks_.reserve(1);
            starts_.reserve(1);
            blocks_.emplace_back();
            starts_.push_back(0);
        }
        const size_t b = at == size_ ? blocks_.size() - 1 : BlockOf(at);
        std::vector<uint64_t>& block = blocks_[b];
        block.insert(block.begin() + static_cast<std::ptrdiff_t>(at - starts_[b]), entry);
        ++size_;
        for (size_t k = b + 1; k < starts_.size(); ++k) ++starts_[k];
        if (block.size() >= 2 * kBlock) Split(b);
    }
    void erase(size_t at) {
        const size_t b = BlockOf(at);
        blocks_[b].erase(blocks_[b].begin() + static_cast<std::ptrdiff_t>(at - starts_[b]));
        --size_;
        for (size_t k = b + 1; k < starts_.size(); ++k) --starts_[k];
        if (blocks_[b].empty() && blocks_.size() > 1) {
            blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(b));
            starts_.erase(starts_.begin() + static_cast<std::ptrdiff_t>(b));
        }
    }
    void clear() {
        blocks_.clear();
        starts_.clear();
        size_ = 0;
    }

private:
    static constexpr size_t kBlock = 64;

    // The first entry of a (non-empty) block that `after` says lies after
    // the key, by halving without a branch on the answers: in a sorted
    // insert of lines in no order they are a coin toss, and a mispredicted
    // branch costs more than the comparison.
    template <class After>
    static size_t FirstAfter(const std::vector<uint64_t>& block, After after) {
        const uint64_t* base = block.data();
        size_t n = block.size();
        while (n > 1) {
            const size_t half = n / 2;
            base += after(base[half - 1]) ? 0 : half;
            n -= half;
        }
        return static_cast<size_t>(base - block.data()) + (after(*base) ? 0 : 1);
    }

    size_t BlockOf(size_t at) const {
        return static_cast<size_t>(std::upper_bound(starts_.begin(), starts_.end(), at) - starts_.begin()) - 1;
    }
    // Halves a full block; without the memory for it the block just stays long.
    void Split(size_t b) noexcept {
        try {
            blocks_.reserve(blocks_.size() + 1);
            starts_.reserve(starts_.size() + 1);
            std::vector<uint64_t> upper(blocks_[b].begin() + kBlock, blocks_[b].end());
            blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(b) + 1, std::move(upper));
            blocks_[b].resize(kBlock);
            starts_.insert(starts_.begin() + static_cast<std::ptrdiff_t>(b) + 1, starts_[b] + kBlock);
        } catch (const std::bad_alloc&) {
        }
    }

    std::vector<std::vector<uint64_t>> blocks_;  // none empty, but for an emptied list's last
    std::vector<size_t> starts_;
    size_t size_ = 0;
};

// The lines in their order. Lines taken out are kept for the next ones, so
// a list refilled after LB_RESETCONTENT reuses their memory instead of
// allocating every line again.
//
// Each entry of the order holds, beside the line's index in the pool, the
// first keys of its collation (CollatePrefix): a sorted insert then settles
// most comparisons from the order alone, without reaching the lines.
class Lines {
public:
    size_t size() const { return order_.size(); }
    Item& operator[](size_t index) const { return *pool_[IndexOf(order_[index])]; }

    // The first position whose line sorts after the key; `prefix` is its
    // CollatePrefix, which the caller keeps for the line's insert.
    size_t UpperBound(std::string_view key, uint32_t prefix) const {
        return order_.UpperBound([&](uint64_t entry) {
            const uint32_t other = PrefixOf(entry);
            if (prefix != other) return prefix < other;
            return CollateCompare(key, pool_[IndexOf(entry)]->text) < 0;
        });
    }

    // Throws std::bad_alloc with the lines as they were.
    // `prefix` is the text's CollatePrefix.
    void insert(size_t at, std::string_view text, uint32_t prefix) {
        if (pool_.size() >= UINT32_MAX) throw std::bad_alloc();
        // Room for every line to be spare, so that taking lines out never allocates.
        spare_.reserve(pool_.size() + 1);
        if (spare_.empty() && unused_ == pool_.size()) pool_.push_back(std::make_unique<Item>());
        const bool fromSpare = !spare_.empty();
        const uint32_t index = fromSpare ? spare_.back() : static_cast<uint32_t>(unused_);
        Item& item = *pool_[index];
        item.text.assign(text);  // a throw leaves the line spare
        item.data = 0;
        order_.insert(at, uint64_t{prefix} << 32 | index);  // so does this one
        if (fromSpare)
            spare_.pop_back();
        else
            ++unused_;
    }
    void erase(size_t at) {
        spare_.push_back(IndexOf(order_[at]));
        order_.erase(at);
    }
    // Every line becomes spare, taken again from the first made on: a refill
    // then reuses the lines in the order of their memory rather than in the
    // old sort order, which reached each line's storage at random. The cost
    // stays that of the lines listed, however many an earlier fill made.
    void clear() {
        order_.clear();
        spare_.clear();
        unused_ = 0;
    }

private:
    static uint32_t IndexOf(uint64_t entry) { return static_cast<uint32_t>(entry); }
    static uint32_t PrefixOf(uint64_t entry) { return static_cast<uint32_t>(entry >> 32); }

    std::vector<std::unique_ptr<Item>> pool_;  // every line made, listed or spare
    Order order_;
    // Spare lines: those taken out since the last clear, taken again last
    // out first, then every line from unused_ on.
    std::vector<uint32_t> spare_;
    size_t unused_ = 0;
};

// What the frame shows of the bars: which are shown, their ranges and
// positions, and where the window lies.
struct BarsLook {
    LONG style = 0;
    RECT window{};
    INT16 hMin = 0, hMax = 0, vMin = 0, vMax = 0;
    int hPos = 0, vPos = 0;
    bool operator==(const BarsLook& other) const {
        return style == other.style && EqualRect(&window, &other.window) && hMin == other.hMin &&
               hMax == other.hMax && vMin == other.vMin && vMax == other.vMax && hPos == other.hPos &&
               vPos == other.vPos;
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
    int hpos = 0;          // horizontal scroll position, pixels
    int extent = 0;        // LB_SETHORIZONTALEXTENT
    int hmax = 0, vmax = 0;
    int whole = 0;         // whole lines the client area held at the last layout
    int visible = 1;       // the same, at least 1 for paging
    std::vector<INT16> tabPixels;   // as TabbedTextOut takes them
    bool tabsSet = false;
    bool redraw = true;
    std::optional<BarsLook> quietBars;  // the bars as redraw went off
    bool wantH = false, wantV = false;  // the bars it was created with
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
    if (index < lb.top) SetTop(hwnd, lb, index);
    else if (index >= lb.top + lb.visible) SetTop(hwnd, lb, index - lb.visible + 1);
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
    if (Select(hwnd, lb, index)) Notify(hwnd, LBN_SELCHANGE);
    else ScrollIntoView(hwnd, lb, index);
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
    if (horizontal) SetHorizontal(hwnd, lb, target);
    else SetTop(hwnd, lb, target);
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

LRESULT Handle(HWND hwnd, ListBox& lb, UINT msg, WPARAM wParam, LPARAM lParam) {
    const int count = static_cast<int>(lb.items.size());
    const int index = static_cast<int>(wParam);  // WPARAM is unsigned 16-bit: -1 arrives as 65535
    const bool valid = index < count;
    switch (msg) {
    case LB_ADDSTRING:
        return Insert(hwnd, lb, -1, PointerFromLParam<const char>(lParam), (Style(hwnd) & LBS_SORT) != 0);
    case LB_INSERTSTRING:
        return Insert(hwnd, lb, static_cast<INT16>(wParam), PointerFromLParam<const char>(lParam), false);
    case LB_DELETESTRING:
        if (!valid) return LB_ERR;
        lb.items.erase(static_cast<size_t>(index));
        if (lb.cursel == index) lb.cursel = -1;
        else if (lb.cursel > index) --lb.cursel;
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
    case LB_GETCOUNT:
        return count;
    case LB_GETTEXT: {
        if (!valid) return LB_ERR;
        const std::string& text = lb.items[static_cast<size_t>(index)].text;
        if (char* buffer = PointerFromLParam<char>(lParam)) {
            std::copy(text.begin(), text.end(), buffer);
            buffer[text.size()] = '\0';
        }
        return static_cast<LRESULT>(text.size());
    }
    case LB_GETTEXTLEN:
        return valid ? static_cast<LRESULT>(lb.items[static_cast<size_t>(index)].text.size()) : LB_ERR;
    case LB_SETITEMDATA:
        if (!valid) return LB_ERR;
        lb.items[static_cast<size_t>(index)].data = static_cast<DWORD>(lParam);
        return LB_OKAY;
    case LB_GETITEMDATA:
        return valid ? static_cast<LRESULT>(lb.items[static_cast<size_t>(index)].data) : LB_ERR;
    case LB_GETCURSEL:
        return lb.cursel < 0 ? LB_ERR : lb.cursel;
    case LB_SETCURSEL:
        if (!valid) {
            Select(hwnd, lb, -1);
            return LB_ERR;
        }
        Select(hwnd, lb, index);
        ScrollIntoView(hwnd, lb, index);
        return index;
    case LB_GETSEL:
        return valid ? (index == lb.cursel ? 1 : 0) : LB_ERR;
    case LB_GETCARETINDEX:
        return lb.cursel < 0 ? 0 : lb.cursel;
    case LB_FINDSTRING:
        return Find(lb, wParam, PointerFromLParam<const char>(lParam), false);
    case LB_FINDSTRINGEXACT:
        return Find(lb, wParam, PointerFromLParam<const char>(lParam), true);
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
    case LB_GETHORIZONTALEXTENT:
        return lb.extent;
    case LB_SETTOPINDEX:
        if (!valid && !(count == 0 && index == 0)) return LB_ERR;
        SetTop(hwnd, lb, index);
        return LB_OKAY;
    case LB_GETTOPINDEX:
        return lb.top;
    case LB_GETITEMHEIGHT:
        return ItemHeight();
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
    case WM_HSCROLL:
        return Scroll(hwnd, lb, true, wParam, lParam);
    case WM_VSCROLL:
        return Scroll(hwnd, lb, false, wParam, lParam);
    case WM_SIZE:
        Layout(hwnd, lb);
        InvalidateAll(hwnd, lb);
        return 0;
    case WM_PAINT:
        Paint(hwnd, lb);
        return 0;
    case WM_ERASEBKGND:
        return 1;  // the paint fills every pixel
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
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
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
    case WM_KEYDOWN:
        KeyDown(hwnd, lb, wParam);
        return 0;
    case WM_CHAR:
        if (static_cast<unsigned char>(wParam) >= ' ') CharTyped(hwnd, lb, static_cast<char>(wParam));
        return 0;
    case WM_ENABLE:
        InvalidateAll(hwnd, lb);
        return 0;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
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
        w16::trace::Write(w16::trace::Channel::Listbox, "hwnd=%u %s wParam=%u \"%s\" -> %ld", hwnd, name, wParam,
                          text, static_cast<long>(result));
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
        Layout(hwnd, lb);
        return 0;
    }
    if (msg == WM_NCDESTROY) return DefWindowProc(hwnd, msg, wParam, lParam);
    ListBox* lb = Get(hwnd);
    if (!lb) return DefWindowProc(hwnd, msg, wParam, lParam);
    const LRESULT result = Handle(hwnd, *lb, msg, wParam, lParam);
    if (w16::trace::On(w16::trace::Channel::Listbox)) TraceMessage(hwnd, msg, wParam, lParam, result);
    return result;
}

}  // namespace detail
}  // namespace w16::controls
