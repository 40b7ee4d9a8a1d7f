// Menu text, layout and the small drawing helpers the bar and the popups share.
#include <windows.h>

#include <algorithm>
#include <cctype>

#include "gdi/gdi_internal.h"
#include "user/menu/menu_internal.h"

namespace w16::menu::detail {

std::string Displayed(std::string_view text, int* mnemonicAt) {
    std::string shown;
    shown.reserve(text.size());
    if (mnemonicAt) *mnemonicAt = -1;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size()) {
            ++i;
            if (text[i] != '&' && mnemonicAt && *mnemonicAt < 0) *mnemonicAt = static_cast<int>(shown.size());
        }
        shown.push_back(text[i]);
    }
    return shown;
}

char Mnemonic(std::string_view text) {
    int at = -1;
    std::string shown = Displayed(LeftPart(text), &at);
    if (at < 0) return 0;
    return static_cast<char>(std::tolower(static_cast<unsigned char>(shown[static_cast<size_t>(at)])));
}

std::string_view LeftPart(std::string_view text) {
    size_t tab = text.find('\t');
    return tab == std::string_view::npos ? text : text.substr(0, tab);
}

std::string_view RightPart(std::string_view text) {
    size_t tab = text.find('\t');
    return tab == std::string_view::npos ? std::string_view() : text.substr(tab + 1);
}

namespace {

int Width(std::string_view text) {
    std::string shown = Displayed(text);
    return gdi::TextWidth(shown.data(), static_cast<int>(shown.size()));
}

int PopupItemHeight() { return static_cast<int>(gdi::SystemFontMetrics().tmHeight) + 2; }
int SeparatorHeight() { return std::max(4, static_cast<int>(gdi::SystemFontMetrics().tmHeight) / 2); }
int AveWidth() { return std::max(1, static_cast<int>(gdi::SystemFontMetrics().tmAveCharWidth)); }

}  // namespace

int TextPadding() { return AveWidth(); }

int BarRowHeight() { return static_cast<int>(gdi::SystemFontMetrics().tmHeight) + 2; }

std::vector<RECT> LayoutBar(const Menu& menu, int width) {
    const int rowHeight = BarRowHeight();
    const int pad = TextPadding();
    std::vector<RECT> rects(menu.items.size());
    int x = 0, y = 0;
    size_t rowStart = 0;
    int helpFrom = -1;  // first item of the row pushed to the right edge

    auto finishRow = [&](size_t end) {
        if (helpFrom >= 0 && end > static_cast<size_t>(helpFrom)) {
            int shift = width - rects[end - 1].right;
            if (shift > 0)
                for (size_t i = static_cast<size_t>(helpFrom); i < end; ++i) OffsetRect(&rects[i], shift, 0);
        }
        helpFrom = -1;
    };

    for (size_t i = 0; i < menu.items.size(); ++i) {
        const Item& item = menu.items[i];
        int w = Width(LeftPart(item.text)) + 2 * pad;
        bool breakHere = (item.flags & (MF_MENUBARBREAK | MF_MENUBREAK)) != 0 || (x > 0 && x + w > width);
        if (breakHere && i > rowStart) {
            finishRow(i);
            x = 0;
            y += rowHeight;
            rowStart = i;
        }
        if ((item.flags & MF_HELP) && helpFrom < 0) helpFrom = static_cast<int>(i);
        rects[i] = RECT{x, y, x + w, y + rowHeight};
        x += w;
    }
    finishRow(menu.items.size());
    return rects;
}

const std::vector<RECT>& BarRects(Menu& menu, int width) {
    BarLayout& cached = menu.barLayout;
    const int font = static_cast<int>(gdi::CurrentSystemFont());
    if (cached.version != menu.version || cached.width != width || cached.font != font) {
        cached.rects = LayoutBar(menu, width);
        cached.version = menu.version;
        cached.width = width;
        cached.font = font;
    }
    return cached.rects;
}

PopupLayout LayoutPopup(const Menu& menu) {
    const int pad = AveWidth();
    PopupLayout layout;
    layout.checkWidth = 2 * pad;
    int left = 0, right = 0;
    for (const Item& item : menu.items) {
        left = std::max(left, Width(LeftPart(item.text)));
        right = std::max(right, Width(RightPart(item.text)));
    }
    int textWidth = left + (right > 0 ? 3 * pad + right : 0);
    layout.width = 1 + layout.checkWidth + textWidth + 2 * pad + 1;
    int y = 1;
    for (const Item& item : menu.items) {
        int h = (item.flags & MF_SEPARATOR) ? SeparatorHeight() : PopupItemHeight();
        layout.items.push_back(RECT{1, y, layout.width - 1, y + h});
        y += h;
    }
    layout.height = y + 1;
    return layout;
}

void DrawLine(HDC dc, int x1, int y1, int x2, int y2, COLORREF color) {
    HPEN pen = CreatePen(PS_SOLID, 1, color);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveTo(dc, x1, y1);
    LineTo(dc, x2, y2);
    SelectObject(dc, old);
    DeleteObject(pen);
}

void FillWith(HDC dc, const RECT& rect, COLORREF color) {
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

void DrawItemText(HDC dc, std::string_view text, int x, int y, int right, COLORREF color) {
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, color);
    int at = -1;
    std::string shown = Displayed(LeftPart(text), &at);
    TextOut(dc, x, y, shown.data(), static_cast<int>(shown.size()));
    if (at >= 0) {
        const TEXTMETRIC tm = gdi::SystemFontMetrics();
        int from = x + gdi::TextWidth(shown.data(), at);
        int to = x + gdi::TextWidth(shown.data(), at + 1);
        int underline = y + tm.tmAscent + 1;
        DrawLine(dc, from, underline, to, underline, color);
    }
    std::string accel = Displayed(RightPart(text));
    if (right > 0 && !accel.empty()) {
        int w = gdi::TextWidth(accel.data(), static_cast<int>(accel.size()));
        TextOut(dc, right - w, y, accel.data(), static_cast<int>(accel.size()));
    }
}

void DrawCheckMark(HDC dc, const RECT& box, COLORREF color) {
    // A tick, two pixels thick, centred in the box.
    int cx = (box.left + box.right) / 2;
    int cy = (box.top + box.bottom) / 2;
    for (int t = 0; t < 2; ++t) {
        DrawLine(dc, cx - 4, cy - 1 + t, cx - 1, cy + 2 + t, color);
        DrawLine(dc, cx - 1, cy + 2 + t, cx + 5, cy - 4 + t, color);
    }
}

}  // namespace w16::menu::detail
