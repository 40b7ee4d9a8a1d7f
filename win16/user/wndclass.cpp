// Window classes: registered by name (without regard to case, as the platform
// compares them), one table for the task.
#include <cstring>
#include <list>
#include <strings.h>

#include "user/window_internal.h"

namespace w16::user::detail {
namespace {

struct ClassTable {
    std::list<WindowClass> classes;  // stable addresses: windows point at their class
    ATOM nextAtom = 0xC000;
};

ClassTable& Table() {
    static ClassTable table;
    return table;
}

}  // namespace

WindowClass* FindClass(LPCSTR name) {
    if (!name) return nullptr;
    for (WindowClass& c : Table().classes) {
        if (IS_INTRESOURCE(name) ? c.atom == LOWORD(reinterpret_cast<uintptr_t>(name))
                                 : strcasecmp(c.name.c_str(), name) == 0)
            return &c;
    }
    return nullptr;
}

void ResetClasses() { Table().classes.clear(); }

}  // namespace w16::user::detail

using namespace w16::user::detail;

ATOM WINAPI RegisterClass(const WNDCLASS FAR* wc) {
    if (!wc || !wc->lpszClassName || IS_INTRESOURCE(wc->lpszClassName) || !*wc->lpszClassName || !wc->lpfnWndProc)
        return 0;
    if (wc->cbClsExtra < 0 || wc->cbWndExtra < 0 || wc->cbClsExtra > 40 || wc->cbWndExtra > 40) return 0;
    if (FindClass(wc->lpszClassName)) return 0;
    ClassTable& table = Table();
    WindowClass c;
    c.name = wc->lpszClassName;
    c.style = wc->style;
    c.proc = wc->lpfnWndProc;
    c.wndExtra = wc->cbWndExtra;
    c.instance = wc->hInstance;
    c.icon = wc->hIcon;
    c.cursor = wc->hCursor;
    c.background = wc->hbrBackground;
    if (wc->lpszMenuName) {
        if (IS_INTRESOURCE(wc->lpszMenuName))
            c.menuId = LOWORD(reinterpret_cast<uintptr_t>(wc->lpszMenuName));
        else
            c.menuName = wc->lpszMenuName;
    }
    c.extra.assign(static_cast<size_t>(wc->cbClsExtra), 0);
    c.atom = table.nextAtom++;
    if (table.nextAtom == 0) table.nextAtom = 0xC000;
    table.classes.push_back(std::move(c));
    return table.classes.back().atom;
}

BOOL WINAPI UnregisterClass(LPCSTR className, HINSTANCE) {
    ClassTable& table = Table();
    for (auto it = table.classes.begin(); it != table.classes.end(); ++it) {
        if (&*it != FindClass(className)) continue;
        if (it->windows > 0) return FALSE;
        table.classes.erase(it);
        return TRUE;
    }
    return FALSE;
}

BOOL WINAPI GetClassInfo(HINSTANCE, LPCSTR className, LPWNDCLASS wc) {
    WindowClass* c = FindClass(className);
    if (!c || !wc) return FALSE;
    wc->style = c->style;
    wc->lpfnWndProc = c->proc;
    wc->cbClsExtra = static_cast<int>(c->extra.size());
    wc->cbWndExtra = c->wndExtra;
    wc->hInstance = c->instance;
    wc->hIcon = c->icon;
    wc->hCursor = c->cursor;
    wc->hbrBackground = c->background;
    wc->lpszMenuName = c->menuId ? MAKEINTRESOURCE(c->menuId) : (c->menuName.empty() ? nullptr : c->menuName.c_str());
    wc->lpszClassName = c->name.c_str();
    return TRUE;
}

int WINAPI GetClassName(HWND hwnd, LPSTR buffer, int size) {
    Window* w = Find(hwnd);
    if (!w || !buffer || size <= 0) return 0;
    size_t n = std::min(w->cls->name.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, w->cls->name.data(), n);
    buffer[n] = 0;
    return static_cast<int>(n);
}
