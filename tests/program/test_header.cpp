// The column header: its titles drawn at the list's columns and shifted with
// the list's horizontal scrolling, checked on the header's own pixels.
#include "program_fixture.h"

using namespace txrtest;

namespace {

class Header : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        // Box glyphs 8 pixels wide: a title's first ink column is where it starts.
        w16::testing::SelectSystemFont(w16::testing::TestFont::Fixed8);
        // More lines than fit: the list's vertical bar makes the header
        // wider than the list, so the third title shows at 302.
        SetBindery(Stations(40));
        StartProgram();
    }
    void TearDown() override {
        ProgramTest::TearDown();
        w16::testing::SelectSystemFont(w16::testing::TestFont::System);
    }
    // A list `client` pixels wide whose lines are `listExtent` wide (its
    // scroll range is the difference), the program's measured extent
    // `extent`, and the list scrolled to `pos`: the header follows.
    void Scroll(WORD extent, WORD client, WORD listExtent, int pos) {
        task().Call([&] {
            MoveWindow(MainhWnd, 0, 0, client + 8, 300, TRUE);
            // the list's vertical bar takes its part of the width
            MoveWindow(MainhWnd, 0, 0, client + 8 + (client - wCxClient), 300, TRUE);
            SendMessage(hWndClient, LB_SETHORIZONTALEXTENT, listExtent, 0L);
            wExtent = extent;
            SendMessage(hWndClient, WM_HSCROLL, SB_THUMBPOSITION, MAKELONG(pos, 0));
        });
        ASSERT_EQ(wCxClient, client);
    }
    // Columns of the header (from x 0 up to `width`) with anything but the
    // grey background in them.
    std::vector<bool> Ink() {
        std::vector<bool> ink;
        task().Call([&] {
            RECT r{};
            GetClientRect(hWndHeader, &r);
            int width = r.right;
            ink.assign(width, false);
            HDC dc = GetDC(hWndHeader);
            COLORREF grey = GetPixel(dc, 0, 15);
            for (int x = 0; x < width; ++x)
                for (int y = 0; y < 16; ++y)
                    if (GetPixel(dc, x, y) != grey) ink[x] = true;
            ReleaseDC(hWndHeader, dc);
        });
        return ink;
    }
    static bool AnyIn(const std::vector<bool>& ink, int from, int to) {
        for (int x = from; x < to; ++x)
            if (ink[x]) return true;
        return false;
    }
    // Titles "Station Name" (12), "Network Number" (14), "Station Address" at
    // x, 208 - offset and 352 - offset.
    void ExpectTitlesAt(const std::vector<bool>& ink, int offset) {
        int second = 208 - offset, third = 352 - offset;
        ASSERT_GT((int)ink.size(), third) << "the header is too narrow to show the third title";
        EXPECT_TRUE(ink[second]) << "offset " << offset;
        EXPECT_FALSE(AnyIn(ink, std::max(0, 96 - offset), second)) << "offset " << offset;
        EXPECT_TRUE(ink[third]) << "offset " << offset;
        EXPECT_FALSE(AnyIn(ink, second + 112, third)) << "offset " << offset;
    }
};

TEST_F(Header, TheWorkedExampleMovesTheTitles50PixelsLeft) {
    task().Call([] { MoveWindow(MainhWnd, 0, 0, 500, 300, TRUE); });
    ExpectTitlesAt(Ink(), 0);
    EXPECT_TRUE(Ink()[0]);
    Scroll(500, 300, 500, 50);
    EXPECT_EQ(nLastXPos, 50);
    auto ink = Ink();
    // -50, 158 and 302
    ExpectTitlesAt(ink, 50);
    EXPECT_TRUE(AnyIn(ink, 0, 46));
    EXPECT_FALSE(AnyIn(ink, 46, 158));
}

TEST_F(Header, OffsetCases) {
    task().Call([] { MoveWindow(MainhWnd, 0, 0, 500, 300, TRUE); });
    struct Case {
        WORD extent, client, listExtent;
        int pos;
        INT16 offset;
    } cases[] = {
        {500, 300, 500, 50, 50},       {700, 300, 700, 400, 400},    // the whole excess width
        {500, 300, 500, 0, 0},                                       // position 0
        {500, 300, 300, 0, 0},                                       // a scroll range that ends at 0
        {500, 500, 600, 50, 0},                                      // the list is as wide as the lines
        {500, 600, 700, 50, 0},        {1300, 300, 1300, 100, 100},  // a product beyond 16 bits
        {1300, 300, 1300, 1000, 1000},
    };
    for (const auto& c : cases) {
        Scroll(c.extent, c.client, c.listExtent, c.pos);
        EXPECT_EQ(nLastXPos, c.offset) << c.extent << " " << c.client << " " << c.listExtent << " " << c.pos;
    }
}

TEST_F(Header, TheSameOffsetTwiceRepaintsNothing) {
    Scroll(500, 300, 500, 50);
    // A mark the header's own painting would cover.
    task().Call([] {
        HDC dc = GetDC(hWndHeader);
        SetPixel(dc, 100, 15, RGB(255, 0, 0));
        ReleaseDC(hWndHeader, dc);
    });
    task().Call([] { SendMessage(hWndHeader, WM_HSCROLL, 0, 0L); });
    COLORREF mark = 0;
    task().Call([&] {
        HDC dc = GetDC(hWndHeader);
        mark = GetPixel(dc, 100, 15);
        ReleaseDC(hWndHeader, dc);
    });
    EXPECT_EQ(mark, RGB(255, 0, 0));
}

TEST_F(Header, WideningTheListPastTheExtentBringsTheTitlesBack) {
    task().Call([] { MoveWindow(MainhWnd, 0, 0, 200, 300, TRUE); });
    ASSERT_LT(wCxClient, wExtent);
    Send(hWndClient, WM_HSCROLL, SB_THUMBPOSITION, MAKELONG(40, 0));
    EXPECT_GT(nLastXPos, 0) << "the list's own scrolling reaches the header";
    task().Call([] { MoveWindow(MainhWnd, 0, 0, 600, 300, TRUE); });
    ASSERT_GE(wCxClient, wExtent);
    EXPECT_EQ(nLastXPos, 0);
    ExpectTitlesAt(Ink(), 0);
}

TEST_F(Header, RepaintingAfterBeingUncoveredDrawsAtTheCurrentOffset) {
    Scroll(500, 300, 500, 50);
    task().Call([] {
        InvalidateRect(hWndHeader, NULL, TRUE);
        UpdateWindow(hWndHeader);
    });
    ExpectTitlesAt(Ink(), 50);
}

// A refresh whose reset puts the list back at column 0 takes the titles back
// too: when no station is left, and when the lines come to fit because the
// vertical bar goes.
TEST_F(Header, ARefreshThatPutsTheListBackAtZeroTakesTheTitlesBack) {
    const struct {
        const char* what;
        std::string bindery;
    } cases[] = {{"no stations", ""}, {"the lines fit without the bar", Stations(3)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetBindery(Stations(40));
        Command(IDM_UPDATENOW);
        // A list just narrower than its lines while the bar shows.
        task().Call([] { MoveWindow(MainhWnd, 0, 0, wExtent + 8, 300, TRUE); });
        ASSERT_LT(wCxClient, wExtent);
        Send(hWndClient, WM_HSCROLL, SB_THUMBPOSITION, MAKELONG(8, 0));
        ASSERT_GT(nLastXPos, 0);
        SetBindery(c.bindery);
        Command(IDM_UPDATENOW);
        ASSERT_EQ(ListBox(Dump())["hscroll"][2], 0);
        EXPECT_EQ(nLastXPos, 0);
        ExpectTitlesAt(Ink(), 0);
    }
}

}  // namespace
