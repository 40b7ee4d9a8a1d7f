// Menu tracking: the modal loop that runs while a menu is open. Input goes to
// the menu; every other message (timers, paints, posted messages) is
// dispatched as usual. A chosen item posts WM_COMMAND to the menu's window.
#include <windows.h>

#include <cctype>
#include <exception>
#include <vector>

#include "kernel/trace.h"
#include "user/menu/menu_internal.h"
#include "user/nonclient/nc_internal.h"
#include "user/user_internal.h"

namespace w16::menu::detail {
namespace {

// What lies under the pointer. Anchor is reported only while the system menu is tracked.
enum class Where { Nowhere, Bar, Popup, Anchor };
struct Hit {
    Where where = Where::Nowhere;
    int level = -1;
    int index = -1;  // -1: on a popup's frame, not on an item
};

struct Tracker {
    bool active = false;
    HWND owner = 0;
    HMENU bar = 0;  // 0 for TrackPopupMenu
    int barSelected = -1;
    std::vector<OpenLevel> levels;
    bool buttonDown = false;
    bool byMouse = false;  // begun by a press on the bar: the pointer leads across it
    bool closeOnRelease = false;
    bool altPressed = false;
    bool done = false;
    bool haveChoice = false;
    UINT chosen = 0;
    bool chosenSystem = false;  // chosen from the system menu: a WM_SYSCOMMAND
    HMENU sysMenu = 0;          // the owner's system menu, first in the keyboard's round of the bar
    bool sysTemporary = false;  // made for this tracking only
    POINT sysAt{};              // where its popup opens (screen)
    RECT anchor{};              // the system-menu box (screen); a press there closes
    bool anchorPressed = false;
    bool boxShownSelected = false;  // the box was last painted selected
};

// barSelected when the system menu is the selected item of the bar.
constexpr int kSystemItem = kSystemBox;

// One state shared by all callers, built on first use. Since there is just one, a second tracking
// cannot start while `active` is set.
Tracker& State() {
    static Tracker tracker;
    return tracker;
}

bool Usable(const Item& item) { return !(item.flags & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR)); }

// Worked out afresh on each call, so the rectangles follow a moved window or a changed menu. Empty
// when the tracking has no bar.
std::vector<RECT> BarScreenRects() {
    Tracker& t = State();
    const Menu* bar = Find(t.bar);
    if (!bar) return {};
    RECT barRect = user::MenuBarRect(t.owner);
    std::vector<RECT> rects = LayoutBar(*bar, barRect.right - barRect.left);
    for (RECT& r : rects) OffsetRect(&r, barRect.left, barRect.top);
    return rects;
}

// `index` must be a valid position in the level's layout; it is not checked here. The layout is in
// client coordinates, so the window's client origin is added.
RECT LevelItemScreenRect(const OpenLevel& level, int index) {
    RECT r = level.layout.items[static_cast<size_t>(index)];
    POINT origin{0, 0};
    ClientToScreen(level.window, &origin);
    OffsetRect(&r, origin.x, origin.y);
    return r;
}

Hit HitTest(POINT screen) {
    Tracker& t = State();
    for (int l = static_cast<int>(t.levels.size()) - 1; l >= 0; --l) {
        const OpenLevel& level = t.levels[static_cast<size_t>(l)];
        if (!level.window) continue;
        RECT window;
        GetWindowRect(level.window, &window);
        if (!PtInRect(&window, screen)) continue;
        for (size_t i = 0; i < level.layout.items.size(); ++i) {
            RECT r = LevelItemScreenRect(level, static_cast<int>(i));
            if (PtInRect(&r, screen)) return {Where::Popup, l, static_cast<int>(i)};
        }
        return {Where::Popup, l, -1};
    }
    std::vector<RECT> rects = BarScreenRects();
    for (size_t i = 0; i < rects.size(); ++i)
        if (PtInRect(&rects[i], screen)) return {Where::Bar, -1, static_cast<int>(i)};
    if (t.barSelected == kSystemItem && PtInRect(&t.anchor, screen)) return {Where::Anchor, -1, -1};
    return {};
}

// The bar and the system-menu box, which shows the system menu selected: the
// frame again only when the box changes, else the bar alone (and nothing when
// it already shows the selection), so closing a menu sends the host one item.
void RepaintBar() {
    Tracker& t = State();
    if (!(t.bar || t.sysMenu) || !IsWindow(t.owner)) return;
    const bool boxSelected = user::detail::SystemBoxSelected(t.owner);
    if (boxSelected != t.boxShownSelected || !t.bar) {
        t.boxShownSelected = boxSelected;
        user::PaintNonClient(t.owner);
    } else {
        user::PaintMenuBar(t.owner);
    }
}

// Paints at once instead of waiting for WM_PAINT to come through the queue, so the highlight keeps
// up with the input.
void RepaintLevel(const OpenLevel& level) {
    if (!level.window) return;
    InvalidateRect(level.window, nullptr, FALSE);
    UpdateWindow(level.window);
}

void NotifySelect(HMENU menu, int index) {
    Tracker& t = State();
    const Menu* m = Find(menu);
    if (!m || index < 0 || static_cast<size_t>(index) >= m->items.size()) return;
    const Item& item = m->items[static_cast<size_t>(index)];
    const UINT system = (t.barSelected == kSystemItem && menu != t.bar) ? MF_SYSMENU : 0;
    SendMessage(t.owner, WM_MENUSELECT, static_cast<WPARAM>(item.id), MAKELONG(item.flags | MF_HILITE | system, menu));
}

// Closes from the deepest level back, keeping the first `first` levels: 0 closes them all, and a
// value at or above the depth closes none.
void CloseLevelsFrom(size_t first) {
    Tracker& t = State();
    while (t.levels.size() > first) {
        HWND window = t.levels.back().window;
        // The level goes before its window, so messages sent during the destruction no longer find
        // it in the state.
        t.levels.pop_back();
        if (window && IsWindow(window)) DestroyWindow(window);
    }
}

// Skips separators only: a greyed or disabled item can be returned and then highlighted. -1 when
// there is nothing but separators.
int FirstUsableOrFirst(const Menu& menu) {
    for (size_t i = 0; i < menu.items.size(); ++i)
        if (!(menu.items[i].flags & MF_SEPARATOR)) return static_cast<int>(i);
    return -1;
}

void SelectInLevel(size_t level, int index);

// Opens `popup` as a new deepest level, below `anchor` (from the bar) or to
// its right (from a popup), kept on the screen.
void OpenLevelFor(HMENU popup, int parentIndex, const RECT& anchor, bool below, bool selectFirst) {
    Tracker& t = State();
    SendMessage(t.owner, WM_INITMENUPOPUP, popup,
                MAKELONG(parentIndex, popup == t.sysMenu && t.levels.empty() ? 1 : 0));
    const Menu* menu = Find(popup);
    if (!menu || !t.active) return;
    OpenLevel level;
    level.menu = popup;
    level.layout = LayoutPopup(*menu);
    const int w = level.layout.width, h = level.layout.height;
    const int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
    int x = below ? anchor.left : anchor.right;
    int y = below ? anchor.bottom : anchor.top;
    if (x + w > screenW) x = below ? screenW - w : anchor.left - w;
    if (y + h > screenH) y = below ? anchor.top - h : screenH - h;
    if (x + w > screenW) x = screenW - w;
    if (y + h > screenH) y = screenH - h;
    if (x < 0) x = 0;
    if (y < 0) y = 0;

    EnsurePopupClass();
    // The shade lies outside the menu: it may run off the screen.
    const int shade = PopupShade();
    HWND window = CreateWindow(PopupClassName(), "", WS_POPUP, x, y, w + shade, h + shade, t.owner, 0, 0, nullptr);
    if (!window) return;
    level.window = window;
    t.levels.push_back(std::move(level));
    W16_TRACE(Menu, "popup %04X open at %d,%d %dx%d (window %04X)", popup, x, y, w, h, window);
    ShowWindow(window, SW_SHOWNOACTIVATE);
    UpdateWindow(window);
    if (selectFirst) {
        int first = FirstUsableOrFirst(*menu);
        if (first >= 0) SelectInLevel(t.levels.size() - 1, first);
    }
}

// Selects a bar item, or the system menu (kSystemItem), and opens its popup
// when `open`. With no box to show it selected (the host draws the caption)
// the system menu opens at once.
void SelectBar(int index, bool open, bool selectFirst) {
    Tracker& t = State();
    HMENU popup = 0;
    bool wantPopup = false;
    if (index == kSystemItem) {
        if (!Find(t.sysMenu)) return;
        popup = t.sysMenu;
        wantPopup = open || IsRectEmpty(&t.anchor);
    } else {
        const Menu* bar = Find(t.bar);
        if (!bar || index < 0 || static_cast<size_t>(index) >= bar->items.size()) return;
        const Item& item = bar->items[static_cast<size_t>(index)];
        popup = item.popup;
        wantPopup = open && (item.flags & MF_POPUP) && Usable(item);
    }
    if (index == t.barSelected && wantPopup == !t.levels.empty()) return;
    CloseLevelsFrom(0);
    if (index != t.barSelected) {
        t.barSelected = index;
        RepaintBar();
        if (index == kSystemItem)
            SendMessage(t.owner, WM_MENUSELECT, static_cast<WPARAM>(t.sysMenu),
                        MAKELONG(MF_POPUP | MF_HILITE | MF_SYSMENU, t.sysMenu));
        else
            NotifySelect(t.bar, index);
    }
    if (!wantPopup) return;
    if (index == kSystemItem) {
        OpenLevelFor(popup, 0, RECT{t.sysAt.x, t.sysAt.y, t.sysAt.x, t.sysAt.y}, true, selectFirst);
    } else {
        std::vector<RECT> rects = BarScreenRects();
        OpenLevelFor(popup, index, rects[static_cast<size_t>(index)], true, selectFirst);
    }
}

void SelectInLevel(size_t level, int index) {
    Tracker& t = State();
    if (level >= t.levels.size()) return;
    // Submenus of the previous selection close even when `index` is the item already selected.
    CloseLevelsFrom(level + 1);
    OpenLevel& open = t.levels[level];
    if (open.selected == index) return;
    open.selected = index;
    RepaintLevel(open);
    NotifySelect(open.menu, index);
}

// Opens the popup of the selected item of `level` when it has one.
bool OpenSubmenu(size_t level, bool selectFirst) {
    Tracker& t = State();
    if (level >= t.levels.size()) return false;
    const OpenLevel& open = t.levels[level];
    const Menu* menu = Find(open.menu);
    if (!menu || open.selected < 0) return false;
    const Item& item = menu->items[static_cast<size_t>(open.selected)];
    if (!(item.flags & MF_POPUP) || !Usable(item)) return false;
    // A deeper level can only belong to the selected item, since SelectInLevel closes deeper
    // levels when the selection changes.
    if (t.levels.size() > level + 1) return true;  // already open
    RECT anchor = LevelItemScreenRect(open, open.selected);
    OpenLevelFor(item.popup, open.selected, anchor, false, selectFirst);
    return true;
}

// Only records the result. The loop sees `done` after the current message, so a handler can call
// this while popups are still open.
void Finish(bool chose, UINT id) {
    Tracker& t = State();
    t.done = true;
    t.haveChoice = chose;
    t.chosen = id;
}

// An item was chosen by Enter, a mnemonic or a click: a command ends the
// tracking, a popup opens; a greyed or disabled item does nothing.
void Execute(HMENU menu, int index, size_t levelOfMenu, bool fromBar) {
    const Menu* m = Find(menu);
    if (!m || index < 0 || static_cast<size_t>(index) >= m->items.size()) return;
    const Item& item = m->items[static_cast<size_t>(index)];
    if (item.flags & MF_POPUP) {
        if (fromBar)
            SelectBar(index, true, true);
        else {
            SelectInLevel(levelOfMenu, index);
            OpenSubmenu(levelOfMenu, true);
        }
        return;
    }
    if (!Usable(item)) {
        W16_TRACE(Menu, "item %u is greyed or disabled: nothing sent", item.id);
        return;
    }
    State().chosenSystem = !fromBar && State().barSelected == kSystemItem;
    Finish(true, item.id);
}

// Returns the first match and ignores case. Mnemonic gives 0 for an item without one, so `c` must
// not be 0 or such an item would match.
int FindMnemonic(const Menu& menu, char c) {
    char wanted = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (size_t i = 0; i < menu.items.size(); ++i) {
        const Item& item = menu.items[i];
        if (!(item.flags & MF_SEPARATOR) && Mnemonic(item.text) == wanted) return static_cast<int>(i);
    }
    return -1;
}

// Moves to the next item that is not a separator, wrapping at both ends; greyed items are stopped
// at. If there are only separators, `from` comes back unchanged.
int Step(const Menu& menu, int from, int delta) {
    const int n = static_cast<int>(menu.items.size());
    if (n == 0) return -1;
    int i = from;
    for (int k = 0; k < n; ++k) {
        // A negative start means no selection: forwards it leads to the first item, backwards to
        // the last. With 3 items, -1 and a delta of -1 give (0 - 1 + 3) % 3 = 2.
        i = ((i < 0 ? (delta > 0 ? -1 : 0) : i) + delta + n) % n;
        if (!(menu.items[static_cast<size_t>(i)].flags & MF_SEPARATOR)) return i;
    }
    return from;
}

void OnMnemonic(char c) {
    Tracker& t = State();
    HMENU menu = t.levels.empty() ? t.bar : t.levels.back().menu;
    const Menu* m = Find(menu);
    if (!m) return;
    int index = FindMnemonic(*m, c);
    if (index < 0) {
        LRESULT answer = SendMessage(t.owner, WM_MENUCHAR, static_cast<WPARAM>(static_cast<unsigned char>(c)),
                                     MAKELONG(t.levels.empty() ? 0 : MF_POPUP, menu));
        if (HIWORD(answer) == 2) {
            index = LOWORD(answer);
        } else {
            if (HIWORD(answer) == 1)
                Finish(false, 0);
            else
                MessageBeep(0);
            return;
        }
    }
    Execute(menu, index, t.levels.empty() ? 0 : t.levels.size() - 1, t.levels.empty());
}

// Left and Right go round the bar with the system menu before its first
// item: system menu, File ... Help, system menu again.
int BarStep(int delta) {
    Tracker& t = State();
    const Menu* bar = Find(t.bar);
    const int barCount = bar ? static_cast<int>(bar->items.size()) : 0;
    const int first = Find(t.sysMenu) ? -1 : 0;  // -1 stands for the system menu here
    const int count = barCount - first;
    if (count == 0) return -1;
    const int from = t.barSelected == kSystemItem ? -1 : t.barSelected;
    const int to = ((from - first + delta) % count + count) % count + first;
    return to == -1 ? kSystemItem : to;
}

void OnNavigationKey(UINT vk) {
    Tracker& t = State();
    const Menu* bar = Find(t.bar);
    const int barCount = bar ? static_cast<int>(bar->items.size()) : 0;

    if (t.levels.empty()) {
        switch (vk) {
        case VK_LEFT: SelectBar(BarStep(-1), false, false); break;
        case VK_RIGHT: SelectBar(BarStep(1), false, false); break;
        case VK_HOME: SelectBar(0, false, false); break;
        case VK_END: SelectBar(barCount - 1, false, false); break;
        case VK_UP:
        case VK_DOWN: SelectBar(t.barSelected, true, true); break;
        case VK_RETURN:
            if (t.barSelected == kSystemItem)
                SelectBar(kSystemItem, true, true);
            else
                Execute(t.bar, t.barSelected, 0, true);
            break;
        case VK_ESCAPE: Finish(false, 0); break;
        }
        return;
    }

    const size_t deepest = t.levels.size() - 1;
    const OpenLevel& level = t.levels[deepest];
    const Menu* menu = Find(level.menu);
    if (!menu) return;
    switch (vk) {
    case VK_UP: SelectInLevel(deepest, Step(*menu, level.selected, -1)); break;
    case VK_DOWN: SelectInLevel(deepest, Step(*menu, level.selected, 1)); break;
    case VK_HOME: SelectInLevel(deepest, Step(*menu, -1, 1)); break;
    case VK_END: SelectInLevel(deepest, Step(*menu, 0, -1)); break;
    case VK_LEFT:
        if (deepest > 0)
            CloseLevelsFrom(deepest);
        else
            SelectBar(BarStep(-1), true, true);
        break;
    case VK_RIGHT:
        if (!OpenSubmenu(deepest, true)) SelectBar(BarStep(1), true, true);
        break;
    case VK_RETURN:
        if (level.selected >= 0) Execute(level.menu, level.selected, deepest, false);
        break;
    case VK_ESCAPE:
        CloseLevelsFrom(deepest);
        // Without a bar, or with no box to show the system menu selected, there is nothing to go back to.
        if (t.levels.empty() && (!bar || (t.barSelected == kSystemItem && IsRectEmpty(&t.anchor)))) Finish(false, 0);
        break;
    }
}

void OnKey(MSG& msg) {
    Tracker& t = State();
    switch (msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        switch (msg.wParam) {
        case VK_MENU:
        case VK_F10: t.altPressed = true; return;
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN:
        case VK_HOME:
        case VK_END:
        case VK_RETURN:
        case VK_ESCAPE:
            t.altPressed = false;
            OnNavigationKey(msg.wParam);
            return;
        default:
            t.altPressed = false;
            TranslateMessage(&msg);
            return;
        }
    case WM_KEYUP:
    case WM_SYSKEYUP:
        // Alt or F10 pressed and released again while the menu is open leaves it.
        if ((msg.wParam == VK_MENU || msg.wParam == VK_F10) && t.altPressed) Finish(false, 0);
        t.altPressed = false;
        return;
    case WM_CHAR:
    case WM_SYSCHAR:
        if (msg.wParam >= ' ') OnMnemonic(static_cast<char>(msg.wParam));
        return;
    default: return;
    }
}

// The second range starts at WM_NCMOUSEMOVE and runs six past the left double click, which takes
// in the right and middle button messages of the non-client area.
bool IsMouseMessage(UINT message) {
    return (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
           (message >= WM_NCMOUSEMOVE && message <= WM_NCLBUTTONDBLCLK + 6);
}

// Client mouse messages carry client coordinates and must be converted; the non-client ones are in
// screen coordinates already.
POINT ScreenPointOf(const MSG& msg) {
    // The signed casts matter: with the mouse captured, a point left of or above the client area
    // is negative, and 0xFFFF must read as -1.
    POINT p{static_cast<INT16>(LOWORD(msg.lParam)), static_cast<INT16>(HIWORD(msg.lParam))};
    if (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST) ClientToScreen(msg.hwnd, &p);
    return p;
}

void OnPress(POINT screen) {
    Tracker& t = State();
    t.buttonDown = true;
    Hit hit = HitTest(screen);
    switch (hit.where) {
    case Where::Bar:
        // A second press on the title of the open popup closes it on release.
        t.closeOnRelease = hit.index == t.barSelected && !t.levels.empty();
        if (!t.closeOnRelease) SelectBar(hit.index, true, false);
        break;
    case Where::Popup:
        t.closeOnRelease = false;
        if (hit.index >= 0) {
            SelectInLevel(static_cast<size_t>(hit.level), hit.index);
            OpenSubmenu(static_cast<size_t>(hit.level), false);
        }
        break;
    case Where::Anchor:
        t.anchorPressed = true;
        Finish(false, 0);
        break;
    case Where::Nowhere: Finish(false, 0); break;
    }
}

void OnMove(POINT screen) {
    Tracker& t = State();
    // After a keyboard start with no popup open, a pointer that merely moves must not take the
    // selection.
    if (!t.buttonDown && t.levels.empty() && !t.byMouse) return;
    Hit hit = HitTest(screen);
    if (hit.where == Where::Bar && hit.index != t.barSelected) {
        t.closeOnRelease = false;
        SelectBar(hit.index, true, false);
    } else if (hit.where == Where::Popup && hit.index >= 0) {
        const OpenLevel& level = t.levels[static_cast<size_t>(hit.level)];
        // Without this test each small move over an item would close its submenu and open it
        // again.
        if (level.selected != hit.index) {
            SelectInLevel(static_cast<size_t>(hit.level), hit.index);
            OpenSubmenu(static_cast<size_t>(hit.level), false);
        }
    }
}

void OnRelease(POINT screen) {
    Tracker& t = State();
    t.buttonDown = false;
    Hit hit = HitTest(screen);
    switch (hit.where) {
    case Where::Bar: {
        const Menu* bar = Find(t.bar);
        if (!bar) return;
        const Item& item = bar->items[static_cast<size_t>(hit.index)];
        if (!(item.flags & MF_POPUP)) {
            if (hit.index == t.barSelected) Execute(t.bar, hit.index, 0, true);
        } else if (t.closeOnRelease) {
            Finish(false, 0);
        }
        break;
    }
    case Where::Popup: {
        if (hit.index < 0) return;
        const OpenLevel& level = t.levels[static_cast<size_t>(hit.level)];
        const Menu* menu = Find(level.menu);
        if (menu && !(menu->items[static_cast<size_t>(hit.index)].flags & MF_POPUP))
            Execute(level.menu, hit.index, static_cast<size_t>(hit.level), false);
        break;
    }
    case Where::Anchor: break;  // the release of the press that opened it
    case Where::Nowhere: Finish(false, 0); break;
    }
}

void OnMouse(const MSG& msg) {
    POINT screen = ScreenPointOf(msg);
    switch (msg.message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK: OnPress(screen); break;
    case WM_LBUTTONUP:
    case WM_NCLBUTTONUP: OnRelease(screen); break;
    case WM_MOUSEMOVE:
    case WM_NCMOUSEMOVE: OnMove(screen); break;
    case WM_RBUTTONDOWN:
        if (HitTest(screen).where == Where::Nowhere) Finish(false, 0);
        break;
    default: break;
    }
}

// `menu` is the bar, the system menu or the popup of TrackPopupMenu:
// WM_INITMENU names it. `system` is the owner's system menu, when the
// tracking takes it in.
bool Begin(HWND hwnd, HMENU bar, HMENU menu, const user::detail::SystemMenuPlace* system = nullptr) {
    Tracker& t = State();
    if (t.active || !IsWindow(hwnd)) return false;
    t = Tracker{};
    t.active = true;
    t.owner = hwnd;
    t.bar = bar;
    if (system) {
        t.sysMenu = system->menu;
        t.sysTemporary = system->temporary;
        t.sysAt = system->at;
        t.anchor = system->anchor;
    }
    SetCapture(hwnd);
    W16_TRACE(Menu, "tracking starts for %04X", hwnd);
    SendMessage(hwnd, WM_INITMENU, menu, 0);
    return t.active;
}

// Runs the loop to its end, tidies up and posts the command. When the task
// is ended from inside the loop the state is dropped; the task end destroys
// the popup windows with the rest. True when a press on the anchor ended it.
bool RunLoop() {
    struct Reset {
        ~Reset() {
            if (std::uncaught_exceptions() > 0) State() = Tracker{};
        }
    } reset;
    Tracker& t = State();
    while (!t.done) {
        if (!IsWindow(t.owner) || (t.bar && !Find(t.bar))) break;
        MSG msg;
        if (!GetMessage(&msg, 0, 0, 0)) {
            PostQuitMessage(static_cast<int>(msg.wParam));  // the caller's loop must see it too
            break;
        }
        if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST)
            OnKey(msg);
        else if (IsMouseMessage(msg.message))
            OnMouse(msg);
        else
            DispatchMessage(&msg);
    }
    const HWND owner = t.owner;
    const bool chose = t.haveChoice && t.done;
    const UINT id = t.chosen;
    const bool system = t.chosenSystem, anchorPressed = t.anchorPressed;
    const HMENU temporary = t.sysTemporary ? t.sysMenu : 0;
    CloseLevelsFrom(0);
    t.barSelected = -1;
    t.active = false;
    if (IsWindow(owner)) {
        if (GetCapture() == owner) ReleaseCapture();
        RepaintBar();
        SendMessage(owner, WM_MENUSELECT, 0, MAKELONG(0xFFFF, 0));
        if (chose) {
            W16_TRACE(Menu, "chosen: WM_COMMAND %u to %04X", id, owner);
            PostMessage(owner, system ? WM_SYSCOMMAND : WM_COMMAND, static_cast<WPARAM>(id), 0);
        } else {
            W16_TRACE(Menu, "tracking ends without a choice");
        }
    }
    t = Tracker{};
    if (temporary) DestroyMenu(temporary);
    return anchorPressed;
}

}  // namespace

int SelectedBarItem(HMENU bar) {
    const Tracker& t = State();
    return (t.active && bar && t.bar == bar && t.barSelected >= 0) ? t.barSelected : -1;
}

// The pointer goes into the level list and holds only until a level is opened or closed.
const OpenLevel* LevelOfWindow(HWND popupWindow) {
    for (const OpenLevel& level : State().levels)
        if (level.window == popupWindow) return &level;
    return nullptr;
}

}  // namespace w16::menu::detail

namespace w16::menu {

using namespace detail;

namespace {

// Begins tracking `bar` of `hwnd` with the window's system menu in the round
// of the bar. False (and nothing kept) when another tracking is running.
bool BeginOnBar(HWND hwnd, HMENU bar) {
    user::detail::SystemMenuPlace place{};
    const bool system = user::detail::PrepareSystemMenu(hwnd, &place);
    if (Begin(hwnd, bar, bar, system ? &place : nullptr)) return true;
    if (system && place.temporary) DestroyMenu(place.menu);
    return false;
}

}  // namespace

void TrackMouse(HWND hwnd, POINT screen) {
    HMENU bar = GetMenu(hwnd);
    if (!Find(bar) || State().active) return;
    RECT barRect = user::MenuBarRect(hwnd);
    std::vector<RECT> rects = LayoutBar(*Find(bar), barRect.right - barRect.left);
    bool onItem = false;
    for (RECT r : rects) {
        OffsetRect(&r, barRect.left, barRect.top);
        onItem = onItem || PtInRect(&r, screen);
    }
    if (!onItem) return;
    if (!BeginOnBar(hwnd, bar)) return;
    State().byMouse = true;
    OnPress(screen);
    RunLoop();
}

void TrackKeyboard(HWND hwnd, char key) {
    HMENU bar = GetMenu(hwnd);
    const Menu* menu = Find(bar);
    if (!menu || menu->items.empty() || State().active) return;
    int index = 0;
    if (key != 0) {
        index = FindMnemonic(*menu, key);
        if (index < 0) {
            MessageBeep(0);
            return;
        }
    }
    if (!BeginOnBar(hwnd, bar)) return;
    SelectBar(index, false, false);
    if (key != 0) Execute(bar, index, 0, true);
    RunLoop();
}

bool IsTracking() { return State().active; }

void CancelTracking() {
    Tracker& t = State();
    // Once `done` is set the result stands, so a late cancel does not take back a choice.
    if (!t.active || t.done) return;
    W16_TRACE(Menu, "tracking cancelled");
    t.done = true;
    t.haveChoice = false;
    // The loop is waiting in GetMessage: give it something to wake for.
    PostMessage(t.owner, WM_NULL, 0, 0);
}

int TrackedBarItem() {
    const Tracker& t = State();
    return t.active ? t.barSelected : -1;
}

int SelectedInPopup(int level) {
    const Tracker& t = State();
    if (!t.active || level < 0 || static_cast<size_t>(level) >= t.levels.size()) return -1;
    return t.levels[static_cast<size_t>(level)].selected;
}

HMENU OpenPopup(int level) {
    const Tracker& t = State();
    if (!t.active || level < 0 || static_cast<size_t>(level) >= t.levels.size()) return 0;
    return t.levels[static_cast<size_t>(level)].menu;
}

namespace {

// The window whose bar `menu` is: the tracked one first, else the topmost
// visible top-level window that has it.
HWND WindowOfBar(HMENU menu) {
    // Several windows may share one menu handle, so the one being tracked is preferred.
    const Tracker& t = State();
    if (t.active && t.bar == menu) return t.owner;
    for (HWND hwnd = GetTopWindow(0); hwnd; hwnd = GetWindow(hwnd, GW_HWNDNEXT))
        if (GetMenu(hwnd) == menu && IsWindowVisible(hwnd)) return hwnd;
    return 0;
}

}  // namespace

bool ItemScreenRect(HMENU menu, int position, RECT* rect) {
    const Menu* m = Find(menu);
    if (!m || !rect || position < 0 || static_cast<size_t>(position) >= m->items.size()) return false;
    // Open popups come first; a handle not found there is looked for as a window's bar.
    for (const OpenLevel& level : State().levels) {
        if (level.menu == menu && level.window) {
            *rect = LevelItemScreenRect(level, position);
            return true;
        }
    }
    HWND hwnd = WindowOfBar(menu);
    if (!hwnd) return false;
    RECT barRect = user::MenuBarRect(hwnd);
    if (IsRectEmpty(&barRect)) return false;
    std::vector<RECT> rects = LayoutBar(*m, barRect.right - barRect.left);
    RECT r = rects[static_cast<size_t>(position)];
    OffsetRect(&r, barRect.left, barRect.top);
    // Wrapped rows may lie below the bar area the window has; an item there is not on screen.
    if (r.top >= barRect.bottom) return false;
    *rect = r;
    return true;
}

void ForgetWindow(HWND hwnd) {
    Tracker& t = State();
    if (!t.active) return;
    // The level stays in the list without its window, so the other indexes do not shift; hit
    // testing and repainting skip it.
    for (OpenLevel& level : t.levels)
        if (level.window == hwnd) level.window = 0;
    if (hwnd == t.owner) {
        // Its popups go with it; the loop sees the owner gone and ends.
        t.levels.clear();
        t.done = true;
        t.haveChoice = false;
    }
}

}  // namespace w16::menu

// Returns TRUE once the popup was shown, even if nothing was chosen; a choice reaches the owner as
// a posted WM_COMMAND.
BOOL WINAPI TrackPopupMenu(HMENU menu, UINT, int x, int y, int, HWND owner, LPCRECT) {
    using namespace w16::menu::detail;
    if (!Find(menu) || !IsWindow(owner)) return FALSE;
    if (!Begin(owner, 0, menu)) return FALSE;
    // The anchor is an empty rectangle at the point, so the popup's top-left corner lands there,
    // or its bottom-left corner when it has to open upwards.
    OpenLevelFor(menu, 0, RECT{x, y, x, y}, true, false);
    // No popup came up, for instance because the owner destroyed the menu in WM_INITMENUPOPUP.
    // RunLoop is not entered, so the state and the capture must be given back here.
    if (State().levels.empty()) {
        State() = Tracker{};
        ReleaseCapture();
        return FALSE;
    }
    RunLoop();
    return TRUE;
}

namespace w16::menu {

bool TrackSystemPopup(HWND owner, const user::detail::SystemMenuPlace& place, bool selectFirst) {
    using namespace detail;
    // An icon shows no bar; otherwise Left and Right go on to the bar's items.
    HMENU bar = IsIconic(owner) ? 0 : GetMenu(owner);
    if (!Find(bar)) bar = 0;
    const HMENU temporary = place.temporary ? place.menu : 0;
    if (!Find(place.menu) || !IsWindow(owner) || !Begin(owner, bar, place.menu, &place)) {
        if (temporary) DestroyMenu(temporary);
        return false;
    }
    SelectBar(kSystemItem, true, selectFirst);
    if (State().levels.empty()) {
        State() = Tracker{};
        ReleaseCapture();
        if (temporary) DestroyMenu(temporary);
        return false;
    }
    return RunLoop();
}

}  // namespace w16::menu

namespace w16::user::detail {

bool SystemBoxSelected(HWND hwnd) {
    const menu::detail::Tracker& t = menu::detail::State();
    return t.active && hwnd && t.owner == hwnd && t.barSelected == menu::kSystemBox;
}

}  // namespace w16::user::detail
