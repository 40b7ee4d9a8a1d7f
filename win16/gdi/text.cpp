// Text output and measurement in the device context's font (the system font
// but for the icon title font), tab stops included.
#include "gdi/font.h"
#include "gdi/painter.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace w16::gdi {
namespace {

using detail::Painter;

struct TabStops {
    int count = 0;
    const INT16* stops = nullptr;
    int origin = 0;
};

int FloorDiv(int a, int b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Tab stops resolved once for a run of text: the explicit stops, then the
// step that repeats past the last of them (every 8 average widths with
// none, n pixels for a single stop n).
class ResolvedTabs {
public:
    explicit ResolvedTabs(const TabStops& tabs) : origin_(tabs.origin) {
        step_ = 8 * SystemFontMetrics().tmAveCharWidth;
        if (tabs.stops && tabs.count == 1 && tabs.stops[0] > 0) {
            step_ = tabs.stops[0];
        } else if (tabs.stops && tabs.count > 0) {
            stops_ = tabs.stops;
            count_ = tabs.count;
        }
        if (step_ <= 0) step_ = 1;
    }

    // The first stop right of `x`.
    int Next(int x) const {
        const int relative = x - origin_;
        for (int i = 0; i < count_; ++i)
            if (stops_[i] > relative) return origin_ + stops_[i];
        return origin_ + (FloorDiv(relative, step_) + 1) * step_;
    }

private:
    int origin_;
    int step_;
    const INT16* stops_ = nullptr;
    int count_ = 0;
};

int NextTabStop(int x, const TabStops& tabs) { return ResolvedTabs(tabs).Next(x); }

// Where the pen stands after `text`, starting at x; tabs expand only when
// `tabs` is given, otherwise a tab is a character like any other.
int EndOf(const char* text, int count, int x, const TabStops* tabs) {
    const std::array<int, 256>& advance = detail::Advances();
    const auto* at = reinterpret_cast<const unsigned char*>(text);
    const auto* end = at + count;
    if (!tabs) {
        for (; at < end; ++at) x += advance[*at];
        return x;
    }
    const ResolvedTabs resolved(*tabs);
    while (at < end) {
        // Sum the run up to the next tab, then jump to its stop.
        int run = 0;
        for (; at < end && *at != '\t'; ++at) run += advance[*at];
        x += run;
        if (at < end) {
            x = resolved.Next(x);
            ++at;
        }
    }
    return x;
}

void DrawGlyph(Painter& painter, const detail::Glyph& g, int penX, int baseline, uint32_t pixel) {
    painter.stamp(penX + g.left, baseline - g.top, g.width, g.rows, g.ink.data(), pixel);
}

// Draws a run at (x, y), the top of the cell, and returns where the pen ends.
// `advances` (ExtTextOut) overrides the font's advances; `underlined` marks
// characters by index (DrawText mnemonics).
int DrawRun(Painter& painter, int x, int y, const char* text, int count, const TabStops* tabs,
            const INT16* advances = nullptr, const std::vector<int>& underlined = {}) {
    const TEXTMETRIC tm = SystemFontMetrics();
    const auto& a = painter.attributes();
    int end = x;
    if (advances) {
        for (int i = 0; i < count; ++i) end += advances[i];
    } else {
        end = EndOf(text, count, x, tabs);
    }
    if (a.bkMode == OPAQUE) painter.fill(RECT{x, y, end, y + tm.tmHeight}, PixelOf(a.bkColor));

    const uint32_t ink = PixelOf(a.textColor);
    const int baseline = y + tm.tmAscent;
    int pen = x;
    for (int i = 0; i < count; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        int next;
        if (c == '\t' && tabs && !advances) {
            next = NextTabStop(pen, *tabs);
        } else {
            DrawGlyph(painter, detail::GlyphOf(c), pen, baseline, ink);
            next = pen + (advances ? advances[i] : detail::AdvanceOf(c));
        }
        if (std::find(underlined.begin(), underlined.end(), i) != underlined.end())
            painter.fill(RECT{pen, baseline + 1, next, baseline + 2}, ink);
        pen = next;
    }
    return end;
}

int LengthOf(LPCSTR text, int count) {
    if (!text) return 0;
    return count < 0 ? static_cast<int>(std::strlen(text)) : count;
}

// ---- DrawText ----

struct Line {
    std::string text;
    std::vector<int> underlined;  // indexes into text
};

// Drops the '&' of mnemonics ("&&" is one '&'), remembering the marked characters.
Line StripPrefix(const std::string& raw, bool prefix) {
    if (!prefix) return Line{raw, {}};
    Line line;
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '&' && i + 1 < raw.size()) {
            ++i;
            if (raw[i] != '&') line.underlined.push_back(static_cast<int>(line.text.size()));
        } else if (raw[i] == '&') {
            continue;  // a lone '&' at the end shows nothing
        }
        line.text += raw[i];
    }
    return line;
}

int LineWidth(const Line& line, const TabStops* tabs) {
    return EndOf(line.text.data(), static_cast<int>(line.text.size()), 0, tabs);
}

std::vector<Line> SplitLines(const char* text, int count, UINT format, int width, const TabStops* tabs) {
    const bool prefix = !(format & DT_NOPREFIX);
    std::vector<std::string> paragraphs;
    if (format & DT_SINGLELINE) {
        paragraphs.emplace_back(text, count);
    } else {
        std::string current;
        for (int i = 0; i < count; ++i) {
            if (text[i] == '\r') continue;
            if (text[i] == '\n') {
                paragraphs.push_back(current);
                current.clear();
            } else {
                current += text[i];
            }
        }
        paragraphs.push_back(current);
    }

    std::vector<Line> lines;
    for (const std::string& paragraph : paragraphs) {
        if (!(format & DT_WORDBREAK) || (format & DT_SINGLELINE)) {
            lines.push_back(StripPrefix(paragraph, prefix));
            continue;
        }
        // Break between words where the next one would cross the right edge;
        // a word wider than the whole line stands on a line of its own.
        std::string current;
        size_t i = 0;
        while (i < paragraph.size()) {
            size_t end = paragraph.find(' ', i);
            if (end == std::string::npos) end = paragraph.size();
            const std::string word = paragraph.substr(i, end - i);
            const std::string candidate = current.empty() ? word : current + " " + word;
            if (!current.empty() && LineWidth(StripPrefix(candidate, prefix), tabs) > width) {
                lines.push_back(StripPrefix(current, prefix));
                current = word;
            } else {
                current = candidate;
            }
            i = end + 1;
        }
        lines.push_back(StripPrefix(current, prefix));
    }
    return lines;
}

}  // namespace
}  // namespace w16::gdi

using namespace w16::gdi;

BOOL WINAPI GetTextMetrics(HDC dc, LPTEXTMETRIC metrics) {
    if (!metrics || !IsDeviceContext(dc)) return FALSE;
    const detail::FontInUse font(dc);
    *metrics = SystemFontMetrics();
    return TRUE;
}

LONG WINAPI GetDialogBaseUnits(void) { return MAKELONG(DialogBaseWidth(), SystemFontMetrics().tmHeight); }

DWORD WINAPI GetTextExtent(HDC dc, LPCSTR text, int count) {
    if (!IsDeviceContext(dc)) return 0;
    const detail::FontInUse font(dc);
    const int n = LengthOf(text, count);
    return static_cast<DWORD>(MAKELONG(EndOf(text, n, 0, nullptr), SystemFontMetrics().tmHeight));
}

DWORD WINAPI GetTabbedTextExtent(HDC dc, LPCSTR text, int count, int tabCount, const INT16 FAR* tabStops) {
    if (!IsDeviceContext(dc)) return 0;
    const detail::FontInUse font(dc);
    const int n = LengthOf(text, count);
    const TabStops tabs{tabCount, tabStops, 0};
    return static_cast<DWORD>(MAKELONG(EndOf(text, n, 0, &tabs), SystemFontMetrics().tmHeight));
}

BOOL WINAPI TextOut(HDC dc, int x, int y, LPCSTR text, int count) {
    Painter painter(dc);
    if (!painter.isContext()) return FALSE;
    const detail::FontInUse font(dc);
    const int n = LengthOf(text, count);
    if (n > 0) DrawRun(painter, x, y, text, n, nullptr);
    return TRUE;
}

LONG WINAPI TabbedTextOut(HDC dc, int x, int y, LPCSTR text, int count, int tabCount, const INT16 FAR* tabStops,
                          int tabOrigin) {
    Painter painter(dc);
    if (!painter.isContext()) return 0;
    const detail::FontInUse font(dc);
    const int n = LengthOf(text, count);
    const TabStops tabs{tabCount, tabStops, tabOrigin};
    const int end = n > 0 ? DrawRun(painter, x, y, text, n, &tabs) : x;
    return MAKELONG(end - x, SystemFontMetrics().tmHeight);
}

BOOL WINAPI ExtTextOut(HDC dc, int x, int y, UINT options, LPCRECT rect, LPCSTR text, UINT count, LPINT dx) {
    Painter painter(dc);
    if (!painter.isContext()) return FALSE;
    const detail::FontInUse font(dc);
    if (rect && (options & ETO_OPAQUE)) painter.fill(*rect, PixelOf(painter.attributes().bkColor));
    if (rect && (options & ETO_CLIPPED)) painter.limitTo(*rect);
    if (text && count > 0) DrawRun(painter, x, y, text, static_cast<int>(count), nullptr, dx);
    return TRUE;
}

int WINAPI DrawText(HDC dc, LPCSTR text, int count, LPRECT rect, UINT format) {
    Painter painter(dc);
    if (!painter.isContext() || !rect) return 0;
    const detail::FontInUse font(dc);
    const int n = LengthOf(text, count);
    const TEXTMETRIC tm = SystemFontMetrics();
    const TabStops expand{0, nullptr, 0};  // measured from each line's start
    const TabStops* tabs = (format & DT_EXPANDTABS) ? &expand : nullptr;
    const std::vector<Line> lines = SplitLines(text ? text : "", n, format, rect->right - rect->left, tabs);
    const int height = static_cast<int>(lines.size()) * tm.tmHeight;

    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const Line& line : lines) widest = std::max(widest, LineWidth(line, tabs));
        rect->right = rect->left + widest;
        rect->bottom = rect->top + height;
        return height;
    }

    if (!(format & DT_NOCLIP)) painter.limitTo(*rect);
    int y = rect->top;
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            y = rect->top + (rect->bottom - rect->top - tm.tmHeight) / 2;
        else if (format & DT_BOTTOM)
            y = rect->bottom - tm.tmHeight;
    }
    for (const Line& line : lines) {
        const int width = EndOf(line.text.data(), static_cast<int>(line.text.size()), 0, tabs);
        int x = rect->left;
        if (format & DT_CENTER)
            x = rect->left + (rect->right - rect->left - width) / 2;
        else if (format & DT_RIGHT)
            x = rect->right - width;
        const TabStops lineTabs{0, nullptr, x};
        DrawRun(painter, x, y, line.text.data(), static_cast<int>(line.text.size()), tabs ? &lineTabs : nullptr,
                nullptr, line.underlined);
        y += tm.tmHeight;
    }
    return height;
}
