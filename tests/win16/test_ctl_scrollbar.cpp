// Scroll bars: the range and position API and the bars' style bits on a
// window, the mouse on arrows, track and thumb, and the scroll bar control.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "messages.h"
#include "w16/testing.h"
#include "user/controls/control_internal.h"

namespace {

using txrtest::Pump;

struct Scroll {
    UINT msg;
    WORD code;
    WORD pos;
    HWND control;
    bool operator==(const Scroll&) const = default;
};
std::vector<Scroll> g_scrolls;

LRESULT CALLBACK RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_VSCROLL || msg == WM_HSCROLL) {
        g_scrolls.push_back({msg, wParam, LOWORD(lParam), static_cast<HWND>(HIWORD(lParam))});
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

void Click(POINT down, POINT up) {
    w16::user::InjectMouse(WM_LBUTTONDOWN, down);
    if (down.x != up.x || down.y != up.y) w16::user::InjectMouse(WM_MOUSEMOVE, up);
    w16::user::InjectMouse(WM_LBUTTONUP, up);
    Pump();
}

class ScrollBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        w16::testing::SelectSystemFont(w16::testing::TestFont::Fixed8);
        w16::controls::RegisterClasses();
        txrtest::Register("CtlScrollWindow", RecordingProc);
        hwnd = CreateWindow("CtlScrollWindow", "bars", WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_VISIBLE, 0, 0, 300, 300, 0,
                            0, 0, nullptr);
        ASSERT_NE(hwnd, 0);
    }

    // The vertical bar lies just right of the client area, as tall as it.
    POINT BarPoint(int fromTop) {
        RECT rc;
        GetClientRect(hwnd, &rc);
        POINT p{rc.right + GetSystemMetrics(SM_CXVSCROLL) / 2, fromTop >= 0 ? fromTop : rc.bottom + fromTop};
        ClientToScreen(hwnd, &p);
        return p;
    }

    HWND hwnd = 0;
};

TEST_F(ScrollBarTest, RangeAndPositionAreWhatWasSetAndAnEmptyRangeHidesTheBar) {
    INT16 min = -1, max = -1;
    GetScrollRange(hwnd, SB_VERT, &min, &max);
    EXPECT_EQ(min, 0);
    EXPECT_EQ(max, 100) << "a window created with the bar has 0..100";
    GetScrollRange(hwnd, SB_HORZ, &min, &max);
    EXPECT_EQ(max, 0);

    SetScrollRange(hwnd, SB_VERT, 5, 25, TRUE);
    EXPECT_EQ(SetScrollPos(hwnd, SB_VERT, 40, TRUE), 5) << "the position was pulled into the new range";
    EXPECT_EQ(GetScrollPos(hwnd, SB_VERT), 25);
    EXPECT_EQ(SetScrollPos(hwnd, SB_VERT, 10, FALSE), 25);
    GetScrollRange(hwnd, SB_VERT, &min, &max);
    EXPECT_EQ(min, 5);
    EXPECT_EQ(max, 25);

    RECT with, without;
    GetClientRect(hwnd, &with);
    SetScrollRange(hwnd, SB_VERT, 0, 0, TRUE);
    EXPECT_EQ(GetWindowLong(hwnd, GWL_STYLE) & WS_VSCROLL, 0);
    GetClientRect(hwnd, &without);
    EXPECT_EQ(without.right, with.right + GetSystemMetrics(SM_CXVSCROLL));
    SetScrollRange(hwnd, SB_VERT, 0, 3, TRUE);
    EXPECT_NE(GetWindowLong(hwnd, GWL_STYLE) & WS_VSCROLL, 0);

    ShowScrollBar(hwnd, SB_BOTH, TRUE);
    EXPECT_EQ(GetWindowLong(hwnd, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL), WS_HSCROLL | WS_VSCROLL);
    ShowScrollBar(hwnd, SB_HORZ, FALSE);
    EXPECT_EQ(GetWindowLong(hwnd, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL), WS_VSCROLL);
    GetScrollRange(hwnd, SB_VERT, &min, &max);
    EXPECT_EQ(max, 3) << "showing and hiding keeps the range";
    DestroyWindow(hwnd);
    EXPECT_EQ(GetScrollPos(hwnd, SB_VERT), 0);
}

TEST_F(ScrollBarTest, MouseOnArrowsTrackAndThumb) {
    SetScrollRange(hwnd, SB_VERT, 0, 10, TRUE);
    SetScrollPos(hwnd, SB_VERT, 0, TRUE);
    const int arrow = GetSystemMetrics(SM_CXVSCROLL);
    struct Case {
        const char* what;
        int downAt, upAt;  // distance from the top (negative: from the bottom)
        std::vector<WORD> codes;
    } cases[] = {
        {"down arrow", -arrow / 2, -arrow / 2, {SB_LINEDOWN, SB_ENDSCROLL}},
        {"up arrow", arrow / 2, arrow / 2, {SB_LINEUP, SB_ENDSCROLL}},
        {"track below the thumb", -3 * arrow, -3 * arrow, {SB_PAGEDOWN, SB_ENDSCROLL}},
    };
    for (const Case& c : cases) {
        g_scrolls.clear();
        Click(BarPoint(c.downAt), BarPoint(c.upAt));
        std::vector<WORD> codes;
        for (const Scroll& s : g_scrolls) {
            EXPECT_EQ(s.msg, static_cast<UINT>(WM_VSCROLL));
            EXPECT_EQ(s.control, 0) << "a window's own bar names no control";
            codes.push_back(s.code);
        }
        EXPECT_EQ(codes, c.codes) << c.what;
    }

    // Dragging the thumb from the top to the bottom of the track.
    g_scrolls.clear();
    Click(BarPoint(arrow + arrow / 2), BarPoint(-arrow - 1));
    ASSERT_GE(g_scrolls.size(), 3u);
    EXPECT_EQ(g_scrolls[0].code, SB_THUMBTRACK);
    EXPECT_EQ(g_scrolls[g_scrolls.size() - 2], (Scroll{WM_VSCROLL, SB_THUMBPOSITION, 10, 0}));
    EXPECT_EQ(g_scrolls.back().code, SB_ENDSCROLL);
    EXPECT_EQ(GetCapture(), 0);
    EXPECT_EQ(GetScrollPos(hwnd, SB_VERT), 0) << "the window itself moves the position";
}

TEST_F(ScrollBarTest, HoldingAnArrowRepeatsItsCode) {
    w16::kernel::SetVirtualTime(true);
    SetScrollRange(hwnd, SB_VERT, 0, 10, TRUE);
    const POINT down = BarPoint(-GetSystemMetrics(SM_CXVSCROLL) / 2);
    int step = 0;
    w16::user::SetIdleHook([&] {
        if (step++ == 0)
            w16::kernel::WaitVirtual(650);  // repeats at 400, 500 and 600 ms
        else
            w16::user::InjectMouse(WM_LBUTTONUP, down);
    });
    g_scrolls.clear();
    w16::user::InjectMouse(WM_LBUTTONDOWN, down);
    Pump();  // the press starts the track, which waits for the release
    w16::user::SetIdleHook(nullptr);
    EXPECT_EQ(step, 2);
    std::vector<WORD> codes;
    for (const Scroll& s : g_scrolls) codes.push_back(s.code);
    EXPECT_EQ(codes, (std::vector<WORD>{SB_LINEDOWN, SB_LINEDOWN, SB_LINEDOWN, SB_LINEDOWN, SB_ENDSCROLL}));
}

TEST_F(ScrollBarTest, ScrollBarControlTellsItsParent) {
    HWND bar = CreateWindow("scrollbar", "", WS_CHILD | WS_VISIBLE | SBS_HORZ, 10, 10, 200, 16, hwnd,
                            static_cast<HMENU>(9), 0, nullptr);
    ASSERT_NE(bar, 0);
    SetScrollRange(bar, SB_CTL, 0, 50, TRUE);
    SetScrollPos(bar, SB_CTL, 20, TRUE);
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 20);
    EXPECT_NE(GetWindowLong(bar, GWL_STYLE) & WS_VISIBLE, 0) << "SB_CTL ranges leave the style alone";
    g_scrolls.clear();
    POINT right{200 - 8, 8};
    ClientToScreen(bar, &right);
    Click(right, right);
    ASSERT_EQ(g_scrolls.size(), 2u);
    EXPECT_EQ(g_scrolls[0], (Scroll{WM_HSCROLL, SB_LINERIGHT, 0, bar}));
    EXPECT_EQ(g_scrolls[1].code, SB_ENDSCROLL);
}

}  // namespace
