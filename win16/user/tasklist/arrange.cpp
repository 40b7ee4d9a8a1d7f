// Cascade, Tile and Arrange Icons for the top-level windows, the arithmetic
// of Windows 3.1's cascading and tiling of child windows applied to the
// desktop: cascaded windows step down and right by a caption's height and
// are all one size; tiled windows share the screen in columns, the last
// column taking what is left over; both keep the icons' row at the bottom
// free while there are icons.
#include <algorithm>
#include <cmath>
#include <vector>

#include "user/tasklist/tasklist.h"
#include "user/user_internal.h"
#include "user/window_internal.h"

namespace w16::user::tasklist {
namespace {

bool Owned(HWND h) { return GetWindow(h, GW_OWNER) != 0; }

// Top-level windows that are shown and owned by none, topmost first.
std::vector<HWND> ShownOwnerless() {
    std::vector<HWND> out;
    for (HWND h : detail::TopLevels())
        if (IsWindowVisible(h) && !Owned(h)) out.push_back(h);
    return out;
}

std::vector<HWND> Arrangeable() {
    std::vector<HWND> out;
    for (HWND h : ShownOwnerless())
        if (!IsIconic(h) && IsWindowEnabled(h)) out.push_back(h);
    return out;
}

std::vector<HWND> Icons() {
    std::vector<HWND> out;
    for (HWND h : ShownOwnerless())
        if (IsIconic(h)) out.push_back(h);
    return out;
}

// The screen, less the bottom row of icons when there are any.
RECT WorkArea() {
    RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (!Icons().empty()) area.bottom = std::max<LONG>(0, area.bottom - GetSystemMetrics(SM_CYICONSPACING));
    return area;
}

// A maximised window is restored first, and a window without a sizing
// border keeps its size: only its place changes.
void Put(HWND h, int x, int y, int width, int height) {
    if (IsZoomed(h)) ShowWindow(h, SW_RESTORE);
    if (!IsWindow(h)) return;
    if (!(GetWindowLong(h, GWL_STYLE) & WS_THICKFRAME)) {
        RECT r;
        GetWindowRect(h, &r);
        width = r.right - r.left;
        height = r.bottom - r.top;
    }
    MoveWindow(h, x, y, width, height, TRUE);
}

// Restoring a maximised window activates it: the active window stays so.
class KeepActive {
public:
    KeepActive() : active_(GetActiveWindow()) {}
    ~KeepActive() {
        if (active_ && IsWindow(active_) && IsWindowVisible(active_) && GetActiveWindow() != active_)
            SetActiveWindow(active_);
    }
    KeepActive(const KeepActive&) = delete;
    KeepActive& operator=(const KeepActive&) = delete;

private:
    HWND active_;
};

}  // namespace

void Cascade() {
    const std::vector<HWND> windows = Arrangeable();
    if (windows.empty()) return;
    KeepActive keep;
    const RECT area = WorkArea();
    const int width = area.right - area.left, height = area.bottom - area.top;
    // Each window's caption shows below the one behind it.
    const int step = std::max(1, GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME) - 1);
    const int steps = height / (3 * step);
    const int cx = width - steps * step, cy = height - steps * step;
    // The bottom window first, so the topmost lies furthest down, in front.
    int n = 0;
    for (auto it = windows.rbegin(); it != windows.rend(); ++it, ++n) {
        const int offset = step * (n % (steps + 1));
        Put(*it, area.left + offset, area.top + offset, cx, cy);
    }
}

void Tile() {
    const std::vector<HWND> windows = Arrangeable();
    if (windows.empty()) return;
    KeepActive keep;
    const RECT area = WorkArea();
    const int count = static_cast<int>(windows.size());
    int rows = std::max(1, static_cast<int>(std::sqrt(static_cast<double>(count))));
    const int columns = count / rows;
    const int width = (area.right - area.left) / columns;
    size_t next = 0;
    for (int c = 0; c < columns; ++c) {
        // The last column takes the windows left over.
        if (c == columns - 1) rows = count - static_cast<int>(next);
        const int height = (area.bottom - area.top) / rows;
        for (int r = 0; r < rows && next < windows.size(); ++r, ++next)
            Put(windows[next], area.left + c * width, area.top + r * height, width, height);
    }
}

void ArrangeIcons() {
    const int cellW = GetSystemMetrics(SM_CXICONSPACING), rowStep = GetSystemMetrics(SM_CYICONSPACING);
    const int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
    const int perRow = std::max(1, screenW / cellW);
    int slot = 0;
    for (HWND h : Icons()) {
        const POINT bottomLeft{(slot % perRow) * cellW, screenH - (slot / perRow) * rowStep};
        detail::MoveIcon(h, bottomLeft);
        ++slot;
    }
}

}  // namespace w16::user::tasklist
