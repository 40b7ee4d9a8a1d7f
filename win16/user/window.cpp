// The window table: creation, destruction and the window tree.
#include <algorithm>

#include "display/display.h"
#include "kernel/trace.h"
#include "user/controls/control_internal.h"
#include "user/menu/menu_internal.h"
#include "user/user_internal.h"
#include "user/window_internal.h"

namespace w16::user::detail {
namespace {

// Indexed by handle: handles are 16 bits, as in Windows. Memory calloc
// hands out, and left as it comes (an empty unique_ptr is all zero bits):
// clearing half a megabyte would fault in every page before the first
// window shows, where only those of the handles in use are ever touched.
using WindowSlots = std::vector<std::unique_ptr<Window>, gdi::ZeroedAllocator<std::unique_ptr<Window>>>;

struct WindowTable {
    WindowSlots windows = WindowSlots(65536);
    std::vector<HWND> topLevels;                               // topmost first
    std::vector<bool> used = std::vector<bool>(65536, false);  // windows and stand-ins of other tasks' windows
    HWND next = 1;
    int cascade = 0;  // default placement of the next overlapped window
};

WindowTable& Table() {
    static WindowTable table;
    return table;
}

bool IsDefault(int v) { return v == CW_USEDEFAULT || v == -32768; }

display::WindowState HostState(const Window& w) {
    display::WindowState s;
    s.title = w.text;
    s.rect = w.rect;
    s.surfaceRect = w.layout.surface;
    OffsetRect(&s.surfaceRect, w.rect.left, w.rect.top);
    s.visible = w.visible();
    s.iconic = w.iconic();
    s.caption = HasCaption(w) && !DrawsOwnFrame(w);
    s.enabled = w.enabled();
    s.style = w.style;
    s.owner = w.owner;
    s.className = w.cls->name;
    s.classIcon = w.cls->icon;
    return s;
}

}  // namespace

Window* Find(HWND hwnd) {
    if (!hwnd) return nullptr;
    return Table().windows[hwnd].get();
}

const std::vector<HWND>& TopLevels() { return Table().topLevels; }

void RaiseTopLevel(HWND hwnd) {
    auto& list = Table().topLevels;
    auto it = std::find(list.begin(), list.end(), hwnd);
    if (it == list.end()) return;
    // First in our own order is not first on the host: other programs'
    // windows may cover it, so the host is asked to raise it in any case.
    if (it == list.begin()) {
        display::Current().Raise(hwnd);
        return;
    }
    WINDOWPOS pos = PositionOf(hwnd, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (!SendPositionChanging(&pos)) return;
    it = std::find(list.begin(), list.end(), hwnd);
    if (it == list.end()) return;
    list.erase(it);
    list.insert(list.begin(), hwnd);
    // Owned windows stay above their owner.
    std::vector<HWND> owned;
    for (HWND h : list)
        if (Window* w = Find(h); w && w->owner == hwnd) owned.push_back(h);
    for (auto o = owned.rbegin(); o != owned.rend(); ++o) {
        list.erase(std::find(list.begin(), list.end(), *o));
        list.insert(list.begin(), *o);
    }
    display::Current().Raise(hwnd);
    SendPositionChanged(pos);
}

static void Collect(HWND hwnd, std::vector<HWND>& out) {
    out.push_back(hwnd);
    if (Window* w = Find(hwnd))
        for (HWND c : w->children) Collect(c, out);
}

std::vector<HWND> AllWindows() {
    std::vector<HWND> out;
    for (HWND h : Table().topLevels) Collect(h, out);
    return out;
}

HWND AllocateHandle() {
    WindowTable& t = Table();
    for (int tries = 0; tries < 65535; ++tries) {
        HWND h = t.next;
        t.next = static_cast<HWND>(t.next + 1);
        if (t.next == 0 || t.next == 0xFFFF) t.next = 1;
        if (!t.used[h]) {
            t.used[h] = true;
            return h;
        }
    }
    return 0;
}

void ReleaseHandle(HWND hwnd) { Table().used[hwnd] = false; }

HWND AdoptWindow(std::unique_ptr<Window> window) {
    const HWND hwnd = window->handle;
    Table().windows[hwnd] = std::move(window);
    return hwnd;
}

bool IsShown(const Window& w) {
    const Window* p = &w;
    while (p) {
        if (!p->visible()) return false;
        p = p->isChild() ? Find(p->parent) : nullptr;
    }
    return true;
}

bool IsDescendant(HWND ancestor, HWND hwnd) {
    Window* w = Find(hwnd);
    while (w && w->isChild()) {
        if (w->parent == ancestor) return true;
        w = Find(w->parent);
    }
    return false;
}

void NotifyHost(HWND hwnd) {
    Window* w = Find(hwnd);
    if (w && !w->isChild()) display::Current().WindowChanged(hwnd, HostState(*w));
}

static void SendDestroy(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w) return;
    SendMessage(hwnd, WM_DESTROY, 0, 0);
    w = Find(hwnd);
    if (!w) return;
    std::vector<HWND> children = w->children;
    for (HWND c : children) SendDestroy(c);
}

// Everything a window's destruction releases, after WM_NCDESTROY, in this
// order: what the task's input state (menu tracking, caret, timers, posted
// messages, capture, focus and activation) still says about it, then the
// state of its class and of its scroll bars, its place in the tree and on the
// host (the display hears of it, then its host slot goes), and last its record
// and handle.
static void Release(HWND hwnd) {
    Window* w = Find(hwnd);
    menu::ForgetWindow(hwnd);
    if (w->sysMenu) DestroyMenu(w->sysMenu);
    controls::ForgetCaret(hwnd);
    ForgetTimers(hwnd);
    ForgetPosted(hwnd);
    ForgetInput(hwnd);
    ForgetFocus(hwnd);
    for (auto& state : w->states) state.reset();
    WindowTable& t = Table();
    if (w->isChild()) {
        if (Window* p = Find(w->parent)) std::erase(p->children, hwnd);
    } else {
        std::erase(t.topLevels, hwnd);
        display::Current().WindowDestroyed(hwnd);
        w->host.reset();
    }
    w->cls->windows--;
    t.windows[hwnd].reset();
    ReleaseHandle(hwnd);
}

static void FreeWindow(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w) return;
    std::vector<HWND> children = w->children;
    for (HWND c : children) FreeWindow(c);
    SendMessage(hwnd, WM_NCDESTROY, 0, 0);
    if (Find(hwnd)) Release(hwnd);
}

void DestroyAllWindows() {
    // Owned windows go with their owners, so take unowned ones first.
    for (int round = 0; round < 4 && !Table().topLevels.empty(); ++round) {
        std::vector<HWND> tops = Table().topLevels;
        for (HWND h : tops)
            if (Window* w = Find(h); w && !w->owner) DestroyWindow(h);
        tops = Table().topLevels;
        for (HWND h : tops) DestroyWindow(h);
    }
    // A window whose destruction was cut short (the task ended inside its
    // WM_DESTROY) is freed; its procedure hears only WM_NCDESTROY more.
    std::vector<HWND> left = Table().topLevels;
    for (HWND h : left) FreeWindow(h);
}

}  // namespace w16::user::detail

using namespace w16::user::detail;
namespace user = w16::user;

static HWND Create(std::unique_ptr<user::WindowState> classState, DWORD exStyle, LPCSTR className, LPCSTR windowName,
                   DWORD style, int x, int y, int width, int height, HWND parent, HMENU menuOrId, HINSTANCE inst,
                   LPVOID param) {
    WindowClass* cls = FindClass(className);
    if (!cls) return 0;
    const bool child = (style & WS_CHILD) != 0;
    Window* parentWindow = Find(parent);
    if (child && !parentWindow) return 0;

    auto window = std::make_unique<Window>();
    Window& w = *window;
    w.handle = AllocateHandle();
    if (!w.handle) return 0;
    w.cls = cls;
    w.style = style & ~WS_VISIBLE;
    w.exStyle = exStyle;
    w.instance = inst;
    w.proc = cls->proc;
    w.extra.assign(static_cast<size_t>(cls->wndExtra), 0);
    w.states[static_cast<size_t>(user::StateSlot::Class)] = std::move(classState);
    const bool wantVisible = (style & WS_VISIBLE) != 0;
    if (child) {
        w.parent = parent;
        w.id = menuOrId;
    } else if (parentWindow) {
        w.owner = user::TopLevelOf(parent);
    }

    SIZE screen = w16::display::Current().ScreenSize();
    if (child) {
        if (IsDefault(x)) x = y = 0;
        if (IsDefault(width)) width = height = 0;
    } else {
        WindowTable& t = Table();
        const bool defaultPos = IsDefault(x), defaultSize = IsDefault(width);
        if (defaultPos) {
            const int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
            x = y = step * (t.cascade % 6);
            t.cascade++;
        }
        if (defaultSize) {
            width = screen.cx * 3 / 4;
            height = screen.cy * 3 / 4;
            if (x + width > screen.cx) x = std::max(0, screen.cx - width);
            if (y + height > screen.cy) y = std::max(0, screen.cy - height);
        }
    }
    w.rect = RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)};
    w.normalRect = w.rect;

    cls->windows++;
    HWND hwnd = w.handle;
    WindowTable& t = Table();
    t.windows[hwnd] = std::move(window);
    if (child)
        parentWindow->children.push_back(hwnd);
    else
        t.topLevels.insert(t.topLevels.begin(), hwnd);

    if (!child) {
        if (menuOrId)
            w.menu = menuOrId;
        else if (cls->menuId)
            w.menu = LoadMenu(inst ? inst : cls->instance, MAKEINTRESOURCE(cls->menuId));
        else if (!cls->menuName.empty())
            w.menu = LoadMenu(inst ? inst : cls->instance, cls->menuName.c_str());
    }
    ComputeLayout(w);
    if (!child) {
        w.surface = std::make_unique<w16::gdi::Surface>();
        ResizeSurface(w);
        // The host window has its title from the start (WM_NCCREATE sets
        // the text only later), so no window manager sees it untitled.
        w16::display::WindowState hostState = HostState(w);
        if (windowName && !IS_INTRESOURCE(windowName)) hostState.title = windowName;
        w16::display::Current().WindowCreated(hwnd, hostState);
    }
    W16_TRACE(Message, "create %04x class=%s style=%08x", hwnd, cls->name.c_str(), static_cast<unsigned>(style));

    CREATESTRUCT cs{};
    cs.lpCreateParams = param;
    cs.hInstance = inst;
    cs.hMenu = menuOrId;
    cs.hwndParent = parent;
    cs.cx = width;
    cs.cy = height;
    cs.x = x;
    cs.y = y;
    cs.style = static_cast<LONG>(style);
    cs.lpszName = windowName;
    cs.lpszClass = className;
    cs.dwExStyle = exStyle;
    const LPARAM csParam = LParamFromPointer(&cs);

    // Windows asks a framed top-level window its bounds before anything else.
    if (!child && (style & (WS_THICKFRAME | WS_CAPTION))) {
        MINMAXINFO info = w16::user::MinMaxInfo(hwnd);
        SendMessage(hwnd, WM_GETMINMAXINFO, 0, LParamFromPointer(&info));
        if (!Find(hwnd)) return 0;
    }
    if (!SendMessage(hwnd, WM_NCCREATE, 0, csParam) || !Find(hwnd)) {
        if (Find(hwnd)) FreeWindow(hwnd);
        return 0;
    }
    Find(hwnd)->ncCreated = true;
    CalcNonClient(hwnd);
    if (Window* sized = Find(hwnd))
        ResizeSurface(*sized);
    else
        return 0;
    if (SendMessage(hwnd, WM_CREATE, 0, csParam) == -1 || !Find(hwnd)) {
        if (Find(hwnd)) DestroyWindow(hwnd);
        return 0;
    }
    // WM_SIZE and WM_MOVE for the first size come when the window is first
    // shown (or moved), so a parent lays out the children created after it.
    if (Window* created = Find(hwnd)) created->created = true;
    if (Window* created = Find(hwnd)) {
        if (style & WS_MINIMIZE) {
            created->style &= ~WS_MINIMIZE;
            ShowWindow(hwnd, wantVisible ? SW_SHOWMINNOACTIVE : SW_MINIMIZE);
        }
        if (wantVisible && Find(hwnd)) ShowWindow(hwnd, SW_SHOW);
    }
    return Find(hwnd) ? hwnd : 0;
}

HWND WINAPI CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                           int height, HWND parent, HMENU menuOrId, HINSTANCE inst, LPVOID param) {
    return Create(nullptr, exStyle, className, windowName, style, x, y, width, height, parent, menuOrId, inst, param);
}

HWND WINAPI CreateWindow(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width, int height,
                         HWND parent, HMENU menuOrId, HINSTANCE inst, LPVOID param) {
    return CreateWindowEx(0, className, windowName, style, x, y, width, height, parent, menuOrId, inst, param);
}

BOOL WINAPI DestroyWindow(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w) return FALSE;
    if (w->destroying) return TRUE;
    w->destroying = true;
    W16_TRACE(Message, "destroy %04x", hwnd);

    // Owned windows (dialogs, message boxes, menus) go before their owner.
    if (!w->isChild()) {
        std::vector<HWND> owned;
        for (HWND h : Table().topLevels)
            if (Window* o = Find(h); o && o->owner == hwnd) owned.push_back(h);
        for (HWND h : owned) DestroyWindow(h);
    }
    w = Find(hwnd);
    if (!w) return TRUE;
    const bool wasActive = GetActiveWindow() == hwnd;
    const HWND owner = w->owner;
    // A shown window is hidden first, as a position change of its own.
    const bool shown = w->visible();
    WINDOWPOS hide = PositionOf(hwnd, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (shown && !SendPositionChanging(&hide)) return TRUE;
    Deactivate(hwnd);
    w = Find(hwnd);
    if (!w) return TRUE;
    if (w->visible()) {
        w->style &= ~WS_VISIBLE;
        if (w->isChild())
            InvalidateInParent(hwnd, w->rect);
        else
            NotifyHost(hwnd);
    }
    if (shown) SendPositionChanged(hide);
    if (!Find(hwnd)) return TRUE;
    for (HWND h : [&] {
             std::vector<HWND> all;
             Collect(hwnd, all);
             return all;
         }())
        if (Window* d = Find(h)) d->destroying = true;

    SendDestroy(hwnd);
    FreeWindow(hwnd);
    if (wasActive) ActivateAfterLoss(owner);
    return TRUE;
}

BOOL WINAPI IsWindow(HWND hwnd) {
    if (Find(hwnd)) return TRUE;
    return IsRemote(hwnd) ? RemoteIsWindow(hwnd) : FALSE;
}

BOOL WINAPI IsWindowVisible(HWND hwnd) {
    Window* w = Find(hwnd);
    return w && IsShown(*w);
}

BOOL WINAPI IsWindowEnabled(HWND hwnd) {
    Window* w = Find(hwnd);
    return w && w->enabled();
}

BOOL WINAPI IsIconic(HWND hwnd) {
    if (IsRemote(hwnd)) return RemoteIsIconic(hwnd);
    Window* w = Find(hwnd);
    return w && w->iconic();
}

BOOL WINAPI IsZoomed(HWND hwnd) {
    Window* w = Find(hwnd);
    return w && (w->style & WS_MAXIMIZE);
}

BOOL WINAPI IsChild(HWND parent, HWND hwnd) { return IsDescendant(parent, hwnd); }

BOOL WINAPI EnableWindow(HWND hwnd, BOOL enable) {
    Window* w = Find(hwnd);
    if (!w) return FALSE;
    const BOOL wasDisabled = !w->enabled();
    if (enable && wasDisabled) {
        w->style &= ~WS_DISABLED;
        SendMessage(hwnd, WM_ENABLE, TRUE, 0);
    } else if (!enable && !wasDisabled) {
        w->style |= WS_DISABLED;
        HWND focus = GetFocus();
        if (focus == hwnd || IsDescendant(hwnd, focus)) SetFocus(0);
        if (GetCapture() == hwnd) ReleaseCapture();
        SendMessage(hwnd, WM_ENABLE, FALSE, 0);
    }
    NotifyHost(hwnd);
    return wasDisabled;
}

HWND WINAPI GetParent(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w) return 0;
    return w->isChild() ? w->parent : w->owner;
}

HWND WINAPI SetParent(HWND hwnd, HWND parent) {
    Window* w = Find(hwnd);
    Window* p = Find(parent);
    if (!w || !w->isChild() || !p || hwnd == parent || IsDescendant(hwnd, parent)) return 0;
    HWND old = w->parent;
    if (Window* o = Find(old)) std::erase(o->children, hwnd);
    w->parent = parent;
    p->children.push_back(hwnd);
    InvalidateWhole(hwnd, true);
    return old;
}

HWND WINAPI GetWindow(HWND hwnd, UINT cmd) {
    Window* w = Find(hwnd);
    if (!w) return 0;
    if (cmd == GW_CHILD) return w->children.empty() ? 0 : w->children.front();
    if (cmd == GW_OWNER) return w->isChild() ? 0 : w->owner;
    const std::vector<HWND>* siblings = &Table().topLevels;
    if (w->isChild()) {
        Window* p = Find(w->parent);
        if (!p) return 0;
        siblings = &p->children;
    }
    auto it = std::find(siblings->begin(), siblings->end(), hwnd);
    switch (cmd) {
    case GW_HWNDFIRST: return siblings->front();
    case GW_HWNDLAST: return siblings->back();
    case GW_HWNDNEXT: return (it == siblings->end() || it + 1 == siblings->end()) ? 0 : *(it + 1);
    case GW_HWNDPREV: return (it == siblings->begin() || it == siblings->end()) ? 0 : *(it - 1);
    default: return 0;
    }
}

HWND WINAPI GetTopWindow(HWND hwnd) {
    if (!hwnd) return Table().topLevels.empty() ? 0 : Table().topLevels.front();
    return GetWindow(hwnd, GW_CHILD);
}

HWND WINAPI GetDesktopWindow(void) { return DesktopWindow(); }

HWND WINAPI FindWindow(LPCSTR className, LPCSTR windowName) {
    WindowClass* cls = className ? FindClass(className) : nullptr;
    if (!className || cls) {
        for (HWND h : Table().topLevels) {
            Window* w = Find(h);
            if (!w || w->destroying) continue;
            if (cls && w->cls != cls) continue;
            if (windowName && w->text != windowName) continue;
            return h;
        }
    }
    return FindRemoteWindow(className, windowName);
}

BOOL WINAPI EnumWindows(WNDENUMPROC proc, LPARAM lParam) {
    if (!proc) return FALSE;
    std::vector<HWND> tops = Table().topLevels;
    for (HWND h : tops)
        if (Find(h) && !proc(h, lParam)) return FALSE;
    return TRUE;
}

BOOL WINAPI EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
    if (!proc || !Find(parent)) return FALSE;
    std::vector<HWND> all;
    Collect(parent, all);
    for (size_t i = 1; i < all.size(); ++i)
        if (Find(all[i]) && !proc(all[i], lParam)) return FALSE;
    return TRUE;
}

namespace w16::user {

HWND TopLevelOf(HWND hwnd) {
    detail::Window* w = detail::Find(hwnd);
    while (w && w->isChild()) {
        detail::Window* p = detail::Find(w->parent);
        if (!p) break;
        w = p;
    }
    return w ? w->handle : 0;
}

HWND CreateWindowWithState(std::unique_ptr<WindowState> classState, DWORD exStyle, LPCSTR className, LPCSTR windowName,
                           DWORD style, int x, int y, int width, int height, HWND parent, HMENU menuOrId,
                           HINSTANCE inst, LPVOID param) {
    return Create(std::move(classState), exStyle, className, windowName, style, x, y, width, height, parent, menuOrId,
                  inst, param);
}

WindowState* GetWindowState(HWND hwnd, StateSlot slot) {
    detail::Window* w = detail::Find(hwnd);
    return w ? w->states[static_cast<size_t>(slot)].get() : nullptr;
}

WindowState* SetWindowState(HWND hwnd, StateSlot slot, std::unique_ptr<WindowState> state) {
    detail::Window* w = detail::Find(hwnd);
    if (!w) return nullptr;
    auto& held = w->states[static_cast<size_t>(slot)];
    held = std::move(state);
    return held.get();
}

gdi::Surface* SurfaceOf(HWND topLevel) {
    detail::Window* w = detail::Find(topLevel);
    return w && !w->isChild() ? w->surface.get() : nullptr;
}

}  // namespace w16::user

namespace w16::display {

HostSlot* HostSlotOf(HWND hwnd) {
    user::detail::Window* w = user::detail::Find(hwnd);
    return w ? w->host.get() : nullptr;
}

HostSlot* SetHostSlot(HWND hwnd, std::unique_ptr<HostSlot> slot) {
    user::detail::Window* w = user::detail::Find(hwnd);
    if (!w) return nullptr;
    w->host = std::move(slot);
    return w->host.get();
}

}  // namespace w16::display
