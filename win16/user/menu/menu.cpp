// Menu objects: the handle table, building menus from resources, and the
// item queries and changes of the API.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "w16/resources.h"
#include "kernel/trace.h"
#include "user/menu/menu_internal.h"
#include "user/user_internal.h"

namespace w16::menu::detail {
namespace {

// Every menu of the task, by its 16-bit handle.
struct MenuTable {
    std::map<HMENU, Menu> menus;
    HMENU next = 0x4001;
    // One count for every menu, so that a menu made under a handle given up
    // never has a version that was drawn for the one before.
    uint64_t versions = 0;

    HMENU Add(bool popup) {
        // Handles are reused only after the 16-bit range wrapped; 0 is never one.
        while (next == 0 || menus.count(next) != 0) ++next;
        HMENU handle = next++;
        Menu& menu = menus[handle];
        menu.isPopup = popup;
        menu.version = ++versions;
        return handle;
    }
};

MenuTable& Table() {
    static MenuTable table;
    return table;
}

}  // namespace

Menu* Find(HMENU menu) {
    auto& menus = Table().menus;
    auto it = menus.find(menu);
    return it == menus.end() ? nullptr : &it->second;
}

void Changed(Menu& menu) { menu.version = ++Table().versions; }

}  // namespace w16::menu::detail

namespace {

using w16::menu::detail::Changed;
using w16::menu::detail::Find;
using w16::menu::detail::Item;
using w16::menu::detail::Menu;
using w16::menu::detail::Table;

constexpr UINT kNotFound = 0xFFFF;
constexpr UINT kStateBits = MF_GRAYED | MF_DISABLED;

struct Located {
    Menu* menu = nullptr;
    size_t index = 0;
    Item* item() const { return &menu->items[index]; }
};

// By position in `menu`, or by command anywhere in it and its popups.
Located Locate(HMENU handle, UINT item, UINT flags, int depth = 0) {
    Menu* menu = Find(handle);
    if (!menu || depth > 16) return {};
    if (flags & MF_BYPOSITION) {
        if (item >= menu->items.size()) return {};
        return {menu, item};
    }
    for (size_t i = 0; i < menu->items.size(); ++i) {
        const Item& it = menu->items[i];
        if (it.flags & MF_POPUP) {
            if (Located found = Locate(it.popup, item, flags, depth + 1); found.menu) return found;
        } else if (!(it.flags & MF_SEPARATOR) && it.id == item) {
            return {menu, i};
        }
    }
    return {};
}

HMENU BuildFrom(const std::vector<w16::res::MenuItem>& items, bool popup) {
    HMENU handle = Table().Add(popup);
    for (const auto& source : items) {
        Item item;
        item.text = source.text;
        item.flags = source.flags;
        if (source.flags & MF_POPUP) {
            item.popup = BuildFrom(source.items, true);
            item.id = item.popup;
        } else if (source.flags & MF_SEPARATOR) {
            item.text.clear();
        } else {
            item.id = source.id;
        }
        // The table may have grown: look the menu up again.
        Menu* menu = Find(handle);
        menu->items.push_back(std::move(item));
        Changed(*menu);
    }
    return handle;
}

// Fills `item` from the arguments of AppendMenu/InsertMenu/ModifyMenu.
bool MakeItem(UINT flags, UINT idOrPopup, LPCSTR text, Item* item) {
    if (flags & (MF_BITMAP | MF_OWNERDRAW)) return false;  // only text items here
    item->flags = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR | MF_MENUBARBREAK |
                           MF_MENUBREAK | MF_HELP);
    item->text.clear();
    item->popup = 0;
    item->id = 0;
    if (flags & MF_SEPARATOR) {
        item->flags &= ~MF_POPUP;
        return true;
    }
    if (text) item->text = text;
    if (flags & MF_POPUP) {
        if (!Find(idOrPopup)) return false;
        item->popup = idOrPopup;
        item->id = idOrPopup;
    } else {
        item->id = idOrPopup;
    }
    return true;
}

void DestroyTree(HMENU handle, int depth = 0) {
    Menu* menu = Find(handle);
    if (!menu || depth > 16) return;
    std::vector<HMENU> popups;
    for (const auto& item : menu->items)
        if (item.flags & MF_POPUP) popups.push_back(item.popup);
    Table().menus.erase(handle);
    for (HMENU popup : popups) DestroyTree(popup, depth + 1);
}

}  // namespace

HMENU WINAPI LoadMenu(HINSTANCE, LPCSTR name) {
    if (!name) return 0;
    std::string key;
    if (IS_INTRESOURCE(name)) {
        key = "#" + std::to_string(static_cast<unsigned>(reinterpret_cast<uintptr_t>(name)));
    } else {
        key = name;
    }
    const w16::res::MenuTemplate* menuTemplate = w16::res::FindMenu(key);
    if (!menuTemplate) {
        W16_TRACE(Menu, "LoadMenu \"%s\": no such menu", key.c_str());
        return 0;
    }
    HMENU menu = BuildFrom(menuTemplate->items, false);
    W16_TRACE(Menu, "LoadMenu \"%s\" -> %04X", key.c_str(), menu);
    return menu;
}

HMENU WINAPI CreateMenu(void) { return Table().Add(false); }

HMENU WINAPI CreatePopupMenu(void) { return Table().Add(true); }

BOOL WINAPI DestroyMenu(HMENU menu) {
    if (!Find(menu)) return FALSE;
    DestroyTree(menu);
    return TRUE;
}

HMENU WINAPI GetSubMenu(HMENU menu, int pos) {
    Located found = Locate(menu, static_cast<UINT>(pos), MF_BYPOSITION);
    if (!found.menu || pos < 0 || !(found.item()->flags & MF_POPUP)) return 0;
    return found.item()->popup;
}

int WINAPI GetMenuItemCount(HMENU menu) {
    const Menu* m = Find(menu);
    return m ? static_cast<int>(m->items.size()) : -1;
}

UINT WINAPI GetMenuItemID(HMENU menu, int pos) {
    if (pos < 0) return kNotFound;
    Located found = Locate(menu, static_cast<UINT>(pos), MF_BYPOSITION);
    if (!found.menu || (found.item()->flags & MF_POPUP)) return kNotFound;
    return found.item()->id;
}

UINT WINAPI GetMenuState(HMENU menu, UINT item, UINT flags) {
    Located found = Locate(menu, item, flags);
    if (!found.menu) return kNotFound;
    const Item& it = *found.item();
    if (it.flags & MF_POPUP) {
        // A popup reports its item count in the high byte, its own flags in the low one.
        const Menu* popup = Find(it.popup);
        UINT count = popup ? static_cast<UINT>(popup->items.size()) : 0;
        return static_cast<UINT>(((count & 0xFF) << 8) | (it.flags & 0xFF));
    }
    return it.flags & ~MF_HELP;
}

int WINAPI GetMenuString(HMENU menu, UINT item, LPSTR buffer, int size, UINT flags) {
    Located found = Locate(menu, item, flags);
    if (!found.menu) return 0;
    const std::string& text = found.item()->text;
    if (!buffer) return static_cast<int>(text.size());
    if (size <= 0) return 0;
    size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

BOOL WINAPI CheckMenuItem(HMENU menu, UINT item, UINT flags) {
    Located found = Locate(menu, item, flags);
    if (!found.menu) return -1;
    Item& it = *found.item();
    BOOL previous = (it.flags & MF_CHECKED) ? MF_CHECKED : MF_UNCHECKED;
    const UINT before = it.flags;
    if (flags & MF_CHECKED)
        it.flags |= MF_CHECKED;
    else
        it.flags &= ~MF_CHECKED;
    if (it.flags != before) Changed(*found.menu);
    W16_TRACE(Menu, "CheckMenuItem %04X %u %s -> was %s", menu, item, (flags & MF_CHECKED) ? "checked" : "unchecked",
              previous ? "checked" : "unchecked");
    return previous;
}

BOOL WINAPI EnableMenuItem(HMENU menu, UINT item, UINT flags) {
    Located found = Locate(menu, item, flags);
    if (!found.menu) return -1;
    Item& it = *found.item();
    BOOL previous = static_cast<BOOL>(it.flags & kStateBits);
    const UINT before = it.flags;
    it.flags = (it.flags & ~kStateBits) | (flags & kStateBits);
    // The program sets the same state at every refresh: the bar stays as drawn.
    if (it.flags != before) Changed(*found.menu);
    W16_TRACE(Menu, "EnableMenuItem %04X %u %s -> was %d", menu, item,
              (flags & MF_DISABLED) ? "disabled"
              : (flags & MF_GRAYED) ? "grayed"
                                    : "enabled",
              previous);
    return previous;
}

BOOL WINAPI AppendMenu(HMENU menu, UINT flags, UINT idOrPopup, LPCSTR text) {
    Menu* m = Find(menu);
    Item item;
    if (!m || !MakeItem(flags, idOrPopup, text, &item)) return FALSE;
    m->items.push_back(std::move(item));
    Changed(*m);
    return TRUE;
}

BOOL WINAPI InsertMenu(HMENU menu, UINT pos, UINT flags, UINT idOrPopup, LPCSTR text) {
    Item item;
    if (!Find(menu) || !MakeItem(flags, idOrPopup, text, &item)) return FALSE;
    if ((flags & MF_BYPOSITION) && (pos == 0xFFFF || pos >= Find(menu)->items.size())) {
        Find(menu)->items.push_back(std::move(item));
        Changed(*Find(menu));
        return TRUE;
    }
    Located found = Locate(menu, pos, flags);
    if (!found.menu) return FALSE;
    found.menu->items.insert(found.menu->items.begin() + static_cast<long>(found.index), std::move(item));
    Changed(*found.menu);
    return TRUE;
}

BOOL WINAPI ModifyMenu(HMENU menu, UINT pos, UINT flags, UINT idOrPopup, LPCSTR text) {
    Located found = Locate(menu, pos, flags);
    Item item;
    if (!found.menu || !MakeItem(flags, idOrPopup, text, &item)) return FALSE;
    // A popup that the item no longer opens is destroyed with the change.
    HMENU replaced = (found.item()->flags & MF_POPUP) ? found.item()->popup : 0;
    *found.item() = std::move(item);
    Changed(*found.menu);
    if (replaced && replaced != idOrPopup) DestroyTree(replaced);
    return TRUE;
}

BOOL WINAPI RemoveMenu(HMENU menu, UINT pos, UINT flags) {
    Located found = Locate(menu, pos, flags);
    if (!found.menu) return FALSE;
    found.menu->items.erase(found.menu->items.begin() + static_cast<long>(found.index));
    Changed(*found.menu);
    return TRUE;
}

BOOL WINAPI DeleteMenu(HMENU menu, UINT pos, UINT flags) {
    Located found = Locate(menu, pos, flags);
    if (!found.menu) return FALSE;
    HMENU popup = (found.item()->flags & MF_POPUP) ? found.item()->popup : 0;
    found.menu->items.erase(found.menu->items.begin() + static_cast<long>(found.index));
    Changed(*found.menu);
    if (popup) DestroyTree(popup);
    return TRUE;
}

BOOL WINAPI HiliteMenuItem(HWND hwnd, HMENU menu, UINT item, UINT flags) {
    Located found = Locate(menu, item, flags);
    if (!found.menu) return FALSE;
    const UINT before = found.item()->flags;
    if (flags & MF_HILITE)
        found.item()->flags |= MF_HILITE;
    else
        found.item()->flags &= ~MF_HILITE;
    if (found.item()->flags != before) Changed(*found.menu);
    if (hwnd && GetMenu(hwnd) == menu) w16::user::PaintNonClient(hwnd);
    return TRUE;
}

namespace w16::menu {

int FindItemByText(HMENU menu, std::string_view text) {
    const detail::Menu* m = detail::Find(menu);
    if (!m) return -1;
    std::string wanted = detail::Displayed(detail::LeftPart(text));
    for (size_t i = 0; i < m->items.size(); ++i) {
        const auto& item = m->items[i];
        if (item.flags & MF_SEPARATOR) continue;
        if (detail::Displayed(detail::LeftPart(item.text)) == wanted) return static_cast<int>(i);
    }
    return -1;
}

void ResetMenus() {
    detail::Table() = detail::MenuTable{};
    detail::ResetAccelerators();
}

}  // namespace w16::menu
