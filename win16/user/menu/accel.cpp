// Accelerator tables: loading them from resources and turning keystrokes
// into WM_COMMAND for the window the message loop names.
#include <windows.h>

#include <map>
#include <string>

#include "w16/resources.h"
#include "kernel/trace.h"
#include "user/menu/menu_internal.h"

namespace {

struct AcceleratorTables {
    std::map<HACCEL, w16::res::AcceleratorTable> tables;
    HACCEL next = 0x5001;
};

AcceleratorTables& Tables() {
    static AcceleratorTables tables;
    return tables;
}

bool Held(int vk) { return (GetKeyState(vk) & 0x8000) != 0; }

bool Matches(const w16::res::Accelerator& entry, const MSG& msg) {
    if (entry.flags & FVIRTKEY) {
        if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return false;
        if (entry.key != msg.wParam) return false;
        // The modifiers must be exactly those of the entry.
        return Held(VK_SHIFT) == ((entry.flags & FSHIFT) != 0) && Held(VK_CONTROL) == ((entry.flags & FCONTROL) != 0) &&
               Held(VK_MENU) == ((entry.flags & FALT) != 0);
    }
    // Character entries: the character itself carries Shift and Ctrl; Alt
    // makes it a WM_SYSCHAR.
    if (msg.message == WM_CHAR) return !(entry.flags & FALT) && entry.key == msg.wParam;
    if (msg.message == WM_SYSCHAR) return (entry.flags & FALT) && entry.key == msg.wParam;
    return false;
}

// The item with command `id` in `menu` or its popups: its state, or -1.
int MenuItemState(HMENU menu, UINT id) {
    if (!menu) return -1;
    UINT state = GetMenuState(menu, id, MF_BYCOMMAND);
    return state == 0xFFFF ? -1 : static_cast<int>(state);
}

}  // namespace

void w16::menu::detail::ResetAccelerators() { Tables() = AcceleratorTables{}; }

HACCEL WINAPI LoadAccelerators(HINSTANCE, LPCSTR name) {
    if (!name) return 0;
    std::string key = IS_INTRESOURCE(name)
                          ? "#" + std::to_string(static_cast<unsigned>(reinterpret_cast<uintptr_t>(name)))
                          : std::string(name);
    const w16::res::AcceleratorTable* table = w16::res::FindAccelerators(key);
    if (!table) {
        W16_TRACE(Menu, "LoadAccelerators \"%s\": no such table", key.c_str());
        return 0;
    }
    AcceleratorTables& all = Tables();
    while (all.next == 0 || all.tables.count(all.next)) ++all.next;
    HACCEL handle = all.next++;
    all.tables[handle] = *table;
    return handle;
}

int WINAPI TranslateAccelerator(HWND hwnd, HACCEL accel, LPMSG msg) {
    if (!msg || !hwnd || !IsWindow(hwnd)) return 0;
    auto& tables = Tables().tables;
    auto found = tables.find(accel);
    if (found == tables.end()) return 0;
    for (const auto& entry : found->second.entries) {
        if (!Matches(entry, *msg)) continue;
        HMENU menu = GetMenu(hwnd);
        if (menu && !IsIconic(hwnd)) SendMessage(hwnd, WM_INITMENU, menu, 0);
        // A command that is a greyed or disabled item of the window's menu is
        // swallowed: the keystroke is used up, but nothing is sent.
        int state = MenuItemState(GetMenu(hwnd), entry.command);
        if (state >= 0 && (state & (MF_GRAYED | MF_DISABLED))) {
            W16_TRACE(Menu, "accelerator %u: menu item greyed, not sent", entry.command);
            return 1;
        }
        W16_TRACE(Menu, "accelerator: WM_COMMAND %u to %04X", entry.command, hwnd);
        SendMessage(hwnd, WM_COMMAND, entry.command, MAKELONG(0, 1));
        return 1;
    }
    return 0;
}
