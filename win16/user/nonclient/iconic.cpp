// Minimised windows as icons: cells along the bottom of the screen, left to
// right and then in rows above, each with the class icon and the window's
// title beneath it in the icon title font, wrapped at blanks to the cell's width.
#include <algorithm>

#include "gdi/gdi_internal.h"
#include "user/nonclient/nc_internal.h"
#include "user/user_internal.h"
#include "user/window_internal.h"

namespace w16::user::detail {
namespace {

constexpr int kTitleGap = 2;  // between the picture and its title
constexpr int kTitlePad = 2;  // around the title's text, inside its box

void Fill(HDC dc, const RECT& r, int colorIndex) {
    HBRUSH brush = CreateSolidBrush(GetSysColor(colorIndex));
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

constexpr UINT kTitleFormat = DT_WORDBREAK | DT_NOPREFIX;

// The icon title font selected into a device context for as long as it lives.
class TitleFont {
public:
    explicit TitleFont(HDC dc) : dc_(dc), previous_(SelectObject(dc, gdi::IconTitleFont())) {}
    ~TitleFont() { SelectObject(dc_, previous_ ? previous_ : GetStockObject(SYSTEM_FONT)); }
    TitleFont(const TitleFont&) = delete;
    TitleFont& operator=(const TitleFont&) = delete;

private:
    HDC dc_;
    HGDIOBJ previous_;
};

// The title's box in cell coordinates: centred under the icon, as wide as its
// widest line.
RECT TitleBox(HDC dc, const std::string& text) {
    const TitleFont font(dc);
    const int cellW = GetSystemMetrics(SM_CXICONSPACING);
    RECT r{0, 0, cellW - 2 * kTitlePad, 0};
    DrawText(dc, text.c_str(), static_cast<int>(text.size()), &r, kTitleFormat | DT_CALCRECT);
    const int w = std::min(cellW, static_cast<int>(r.right) + 2 * kTitlePad);
    const int top = GetSystemMetrics(SM_CYICON) + kTitleGap;
    return RECT{(cellW - w) / 2, top, (cellW - w) / 2 + w, top + static_cast<int>(r.bottom) + kTitlePad};
}

int CellHeight(const std::string& title) {
    if (title.empty()) return GetSystemMetrics(SM_CYICON) + kTitleGap;
    HDC dc = GetDC(0);
    const RECT box = TitleBox(dc, title);
    ReleaseDC(0, dc);
    return box.bottom;
}

}  // namespace

RECT IconCell(HWND hwnd) {
    Window* w = Find(hwnd);
    const int cellW = GetSystemMetrics(SM_CXICONSPACING);
    const int cellH = CellHeight(w ? w->text : std::string());
    const int rowStep = GetSystemMetrics(SM_CYICONSPACING);
    const int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
    const int perRow = std::max(1, screenW / cellW);
    // A cell is taken when another icon stands on the same spot of the bottom row or a row above.
    for (int slot = 0;; ++slot) {
        const int x = (slot % perRow) * cellW, bottom = screenH - (slot / perRow) * rowStep;
        bool taken = false;
        for (HWND h : TopLevels()) {
            Window* other = Find(h);
            if (h != hwnd && other && other->iconic() && other->visible() && other->rect.left == x &&
                other->rect.bottom == bottom)
                taken = true;
        }
        if (!taken || bottom - cellH < 0) return RECT{x, bottom - cellH, x + cellW, bottom};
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
    const RECT box = TitleBox(dc, w->text);
    const bool active = w->ncActive;
    Fill(dc, box, active ? COLOR_ACTIVECAPTION : COLOR_BACKGROUND);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_WINDOWTEXT));
    RECT text{box.left + kTitlePad, box.top + 1, box.right - kTitlePad, box.bottom};
    const TitleFont font(dc);
    DrawText(dc, w->text.c_str(), static_cast<int>(w->text.size()), &text, kTitleFormat | DT_CENTER);
}

}  // namespace w16::user::detail
