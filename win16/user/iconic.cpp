// Minimised windows as icons: cells along the bottom of the screen, left to
// right and then in rows above, each with the class icon and the window's
// title beneath it.
#include <algorithm>

#include "user/nc_internal.h"
#include "user/user_internal.h"
#include "user/window_internal.h"

namespace w16::user::detail {
namespace {

constexpr int kTitleGap = 2;   // between the picture and its title

int TitleHeight() {
    HDC dc = GetDC(0);
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    ReleaseDC(0, dc);
    return tm.tmHeight + 2;
}

void Fill(HDC dc, const RECT& r, int colorIndex) {
    HBRUSH brush = CreateSolidBrush(GetSysColor(colorIndex));
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

}  // namespace

RECT IconCell(HWND hwnd) {
    const int cellW = GetSystemMetrics(SM_CXICONSPACING);
    const int cellH = GetSystemMetrics(SM_CYICON) + kTitleGap + TitleHeight();
    const int rowStep = std::max(cellH, GetSystemMetrics(SM_CYICONSPACING));
    const int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
    const int perRow = std::max(1, screenW / cellW);
    for (int slot = 0;; ++slot) {
        const int x = (slot % perRow) * cellW, y = screenH - cellH - (slot / perRow) * rowStep;
        const RECT cell{x, y, x + cellW, y + cellH};
        bool taken = false;
        for (HWND h : TopLevels()) {
            Window* other = Find(h);
            if (h != hwnd && other && other->iconic() && other->visible() && EqualRect(&other->rect, &cell)) taken = true;
        }
        if (!taken || y < 0) return cell;
    }
}

void PaintIcon(HWND hwnd, HDC dc) {
    Window* w = Find(hwnd);
    if (!w) return;
    const RECT cell{0, 0, w->width(), w->height()};
    Fill(dc, cell, COLOR_BACKGROUND);
    const int iconW = GetSystemMetrics(SM_CXICON);
    if (w->cls->icon) DrawIcon(dc, (cell.right - iconW) / 2, 0, w->cls->icon);
    if (w->text.empty()) return;
    const int count = static_cast<int>(w->text.size());
    const int textW = LOWORD(GetTextExtent(dc, w->text.c_str(), count));
    const int boxW = std::min(static_cast<int>(cell.right), textW + 4);
    const int top = GetSystemMetrics(SM_CYICON) + kTitleGap;
    RECT box{(cell.right - boxW) / 2, top, (cell.right - boxW) / 2 + boxW, cell.bottom};
    const bool active = w->ncActive;
    Fill(dc, box, active ? COLOR_ACTIVECAPTION : COLOR_BACKGROUND);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_WINDOWTEXT));
    const int x = textW + 4 <= boxW ? box.left + 2 : box.left;
    ExtTextOut(dc, x, box.top + 1, ETO_CLIPPED, &box, w->text.c_str(), static_cast<UINT>(count), nullptr);
}

}  // namespace w16::user::detail
