// The menu bar: its height for a window width, and its painting.
#include <windows.h>

#include "user/menu/menu_internal.h"

namespace w16::menu {

int BarHeight(HMENU menu, int width) {
    detail::Menu* m = detail::Find(menu);
    if (!m) return 0;
    const std::vector<RECT>& rects = detail::BarRects(*m, width);
    int rows = 1;
    if (!rects.empty()) rows = rects.back().bottom / detail::BarRowHeight();
    // One more pixel for the line between the bar and the client area.
    return rows * detail::BarRowHeight() + 1;
}

bool BarShows(HMENU menu, HWND owner, const RECT& bar) {
    const detail::Menu* m = detail::Find(menu);
    if (!m || !m->drawn) return false;
    const detail::BarLook& d = *m->drawn;
    return d.owner == owner && EqualRect(&d.bar, &bar) && d.version == m->version &&
           d.selected == detail::SelectedBarItem(menu);
}

void BarDrawnOver(HMENU menu) {
    if (detail::Menu* m = detail::Find(menu)) m->drawn.reset();
}

void PaintBar(HMENU menu, HWND owner, HDC dc, const RECT& bar) {
    detail::Menu* m = detail::Find(menu);
    if (!m || bar.right <= bar.left || bar.bottom <= bar.top) return;
    m->drawn = detail::BarLook{owner, bar, detail::SelectedBarItem(menu), m->version};
    const int width = bar.right - bar.left;
    const COLORREF face = GetSysColor(COLOR_MENU);
    detail::FillWith(dc, bar, face);

    const int selected = detail::SelectedBarItem(menu);
    const std::vector<RECT>& rects = detail::BarRects(*m, width);
    const int pad = detail::TextPadding();
    for (size_t i = 0; i < m->items.size(); ++i) {
        const detail::Item& item = m->items[i];
        RECT r = rects[i];
        OffsetRect(&r, bar.left, bar.top);
        if (r.top >= bar.bottom - 1) break;
        bool highlighted = static_cast<int>(i) == selected || (item.flags & MF_HILITE);
        // MF_DISABLED alone blocks the item but leaves its text as it is.
        bool grayed = (item.flags & MF_GRAYED) != 0;
        COLORREF text = grayed ? GetSysColor(COLOR_GRAYTEXT) : GetSysColor(COLOR_MENUTEXT);
        if (highlighted) {
            detail::FillWith(dc, r, GetSysColor(COLOR_HIGHLIGHT));
            if (!grayed) text = GetSysColor(COLOR_HIGHLIGHTTEXT);
        }
        detail::DrawItemText(dc, item.text, r.left + pad, r.top + 1, 0, text);
    }
    detail::DrawLine(dc, bar.left, bar.bottom - 1, bar.right, bar.bottom - 1, GetSysColor(COLOR_WINDOWFRAME));
}

}  // namespace w16::menu
