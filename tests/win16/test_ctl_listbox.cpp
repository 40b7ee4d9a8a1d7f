// The list box as the station list uses it: sorting and item data, prefix
// search, tab stops, the horizontal extent and its scroll bar, the redraw
// switch, notifications, keys and running out of room.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "w16/testing.h"
#include "messages.h"
#include "gdi/gdi_internal.h"
#include "user/controls/control_internal.h"
#include "user/user_internal.h"

namespace {

using txrtest::Pump;

struct Notification {
    WORD id;
    HWND from;
    WORD code;
};

std::vector<Notification> g_notes;
int g_listPaints = 0;
FARPROC g_oldListProc = 0;

LRESULT CALLBACK ParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND) {
        g_notes.push_back({wParam, static_cast<HWND>(LOWORD(lParam)), HIWORD(lParam)});
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Counts the list box's WM_PAINT messages, in front of its own procedure.
LRESULT CALLBACK CountingListProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_PAINT) ++g_listPaints;
    return CallWindowProc(g_oldListProc, hwnd, msg, wParam, lParam);
}

constexpr DWORD kStationStyle =
    WS_VSCROLL | WS_HSCROLL | LBS_NOTIFY | LBS_SORT | LBS_HASSTRINGS | LBS_USETABSTOPS | LBS_NOINTEGRALHEIGHT;

class ListBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        w16::gdi::SelectSystemFont(w16::gdi::FontKind::TestFixed8);
        w16::controls::RegisterClasses();
        WNDCLASS wc{};
        wc.lpfnWndProc = ParentProc;
        wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
        wc.lpszClassName = "CtlListParent";
        RegisterClass(&wc);
        parent =
            CreateWindow("CtlListParent", "parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480, 0, 0, 0, nullptr);
        ASSERT_NE(parent, 0);
    }
    // Each test's windows go with it, so that none of them notifies the next test.
    void TearDown() override {
        if (parent) DestroyWindow(parent);
        g_notes.clear();
    }

    HWND Make(DWORD style, int width = 300, int height = 200) {
        list = CreateWindow("listbox", "", WS_CHILD | WS_VISIBLE | style, 0, 0, width, height, parent,
                            static_cast<HMENU>(4000), 0, nullptr);
        return list;
    }

    LRESULT Send(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) { return SendMessage(list, msg, wParam, lParam); }
    int Add(const char* text) { return static_cast<INT16>(Send(LB_ADDSTRING, 0, LPARAM_PTR(text))); }

    std::string Text(int index) {
        char buffer[256] = {};
        const LRESULT n = Send(LB_GETTEXT, static_cast<WPARAM>(index), LPARAM_PTR(buffer));
        EXPECT_EQ(n, static_cast<LRESULT>(std::string(buffer).size()));
        return buffer;
    }

    std::vector<std::string> Lines() {
        std::vector<std::string> lines;
        const int n = static_cast<int>(Send(LB_GETCOUNT));
        for (int i = 0; i < n; ++i) lines.push_back(Text(i));
        return lines;
    }

    int ClientWidth() {
        RECT rc;
        GetClientRect(list, &rc);
        return rc.right - rc.left;
    }

    void HorizontalRange(INT16* min, INT16* max, int* pos) {
        GetScrollRange(list, SB_HORZ, min, max);
        *pos = GetScrollPos(list, SB_HORZ);
    }

    HWND parent = 0;
    HWND list = 0;
};

TEST_F(ListBoxTest, SortedInsertIgnoresCaseAndItemDataStaysWithItsLine) {
    Make(kStationStyle);
    // Added in table order; item data is the table index, as the station list does it.
    const char* table[] = {"frontdesk\t1",  "BACKOFFICE\t2", "_SPARE\t3", "2NDFLOOR\t4",
                           "Frontdesk2\t5", "ab\t6",         "AB\t7"};
    for (int i = 0; i < 7; ++i) {
        const int at = Add(table[i]);
        ASSERT_GE(at, 0);
        ASSERT_EQ(Send(LB_SETITEMDATA, static_cast<WPARAM>(at), i), LB_OKAY);
    }
    // Others before digits before letters; equal lines keep the order they came in.
    const std::vector<std::string> expected = {"_SPARE\t3",     "2NDFLOOR\t4",  "ab\t6",        "AB\t7",
                                               "BACKOFFICE\t2", "frontdesk\t1", "Frontdesk2\t5"};
    ASSERT_EQ(Lines(), expected);
    for (int line = 0; line < 7; ++line) {
        const LRESULT data = Send(LB_GETITEMDATA, static_cast<WPARAM>(line));
        EXPECT_EQ(std::string(table[data]), expected[static_cast<size_t>(line)]) << "line " << line;
    }
    EXPECT_EQ(Send(LB_GETITEMDATA, 7), LB_ERR);
    EXPECT_EQ(Send(LB_GETTEXTLEN, 0), 8);
    EXPECT_EQ(Send(LB_GETTEXT, 7, LPARAM_PTR(nullptr)), LB_ERR);
}

// Thousands of lines, as a large bindery gives: sorted inserts, deletes
// anywhere, item data and a refill after a reset all agree with a plain
// sorted vector (these texts sort as their bytes do).
TEST_F(ListBoxTest, ALongListKeepsItsOrderThroughInsertsDeletesAndARefill) {
    Make(kStationStyle);
    uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    std::vector<std::pair<std::string, DWORD>> model;
    auto add = [&](DWORD data) {
        const std::string text = "K" + std::to_string(100000 + next() % 900000);
        const auto place = std::upper_bound(model.begin(), model.end(), text,
                                            [](const std::string& k, const auto& line) { return k < line.first; });
        const int at = Add(text.c_str());
        ASSERT_EQ(at, place - model.begin()) << text;
        Send(LB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(data));
        model.insert(place, {text, data});
    };
    auto listed = [&] {
        std::vector<std::pair<std::string, DWORD>> lines;
        for (int i = 0; i < static_cast<int>(Send(LB_GETCOUNT)); ++i)
            lines.emplace_back(Text(i), static_cast<DWORD>(Send(LB_GETITEMDATA, static_cast<WPARAM>(i))));
        return lines;
    };
    for (DWORD i = 0; i < 3000; ++i) {
        add(i);
        if (i % 3 == 0) {
            const size_t gone = next() % model.size();
            Send(LB_DELETESTRING, static_cast<WPARAM>(gone));
            model.erase(model.begin() + static_cast<std::ptrdiff_t>(gone));
        }
    }
    EXPECT_TRUE(listed() == model);
    while (model.size() > 5) {  // emptying from the top takes whole blocks away
        Send(LB_DELETESTRING, 0);
        model.erase(model.begin());
    }
    EXPECT_TRUE(listed() == model);
    Send(LB_RESETCONTENT);
    model.clear();
    for (DWORD i = 0; i < 700; ++i) add(i);
    EXPECT_TRUE(listed() == model);
}

TEST_F(ListBoxTest, UnsortedListKeepsInsertionOrderAndInsertString) {
    Make(LBS_HASSTRINGS);
    Add("b");
    Add("a");
    EXPECT_EQ(Send(LB_INSERTSTRING, 1, LPARAM_PTR("c")), 1);
    EXPECT_EQ(Send(LB_INSERTSTRING, static_cast<WPARAM>(-1), LPARAM_PTR("z")), 3);
    EXPECT_EQ(Send(LB_INSERTSTRING, 9, LPARAM_PTR("y")), LB_ERR);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"b", "c", "a", "z"}));
}

// Whether a list box sorts is settled when it is made; a later style does not change it.
TEST_F(ListBoxTest, TheOrderIsTheOneTheListWasMadeWith) {
    for (DWORD sort : {DWORD{0}, DWORD{LBS_SORT}}) {
        Make(LBS_HASSTRINGS | sort);
        Add("b");
        SetWindowLong(list, GWL_STYLE, GetWindowLong(list, GWL_STYLE) ^ LBS_SORT);
        EXPECT_EQ(Add("a"), sort ? 0 : 1) << "made with LBS_SORT " << (sort != 0);
        DestroyWindow(list);
    }
}

TEST_F(ListBoxTest, FindStringIsAPrefixSearchFromTheLineAfterStartWrapping) {
    Make(kStationStyle);
    for (const char* s : {"AB\t1", "abc\t2", "ABD\t3", "B\t4"}) Add(s);
    ASSERT_EQ(Lines(), (std::vector<std::string>{"AB\t1", "abc\t2", "ABD\t3", "B\t4"}));
    struct Case {
        int start;
        const char* prefix;
        LRESULT expected;
    } cases[] = {
        {-1, "AB", 0},                       // from the top: the first of several matches in list order
        {-1, "ab", 0},                       // without regard to case
        {-1, "abc", 1},       {0, "ab", 1},  // starts after wParam
        {2, "ab", 0},                        // and wraps round
        {3, "b", 3},                         // up to the start line itself
        {-1, "", 0},                         // an empty prefix matches the first line
        {-1, "X", LB_ERR},                   // none
        {-1, "ABCD", LB_ERR}, {-1, "AB\t1", 0}, {99, "B", 3},  // a start past the end searches from the top
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Send(LB_FINDSTRING, static_cast<WPARAM>(c.start), LPARAM_PTR(c.prefix)), c.expected)
            << "start " << c.start << " prefix \"" << c.prefix << "\"";
    }
    Send(LB_RESETCONTENT);
    EXPECT_EQ(Send(LB_FINDSTRING, static_cast<WPARAM>(-1), LPARAM_PTR("")), LB_ERR);
}

// Windows-1252 names: accented letters sort with their base letter, after it
// when all else is equal; Æ and ß as the two letters they stand for, Þ after Z.
TEST_F(ListBoxTest, AccentedLettersSortWithTheirBaseLettersAndExactSearchKeepsThemApart) {
    Make(kStationStyle);
    const std::vector<std::string> sorted = {
        "_SPARE",
        "\xA3"
        "COST",
        "0ZERO",
        "ADAM",
        "AEBLE",
        "\xC6"
        "BLE",
        "\xC5"
        "NGSTR\xD6M",
        "AZ",
        "ECOLE",
        "\xC9"
        "COLE",
        "\xE9"
        "cole2",
        "ECOLF",
        "EZ",
        "STRASSE",
        "Stra\xDF"
        "e",
        "STRASSEN",
        "ZULU",
        "\xDE"
        "OR",
    };
    for (size_t i = sorted.size(); i-- > 0;) Add(sorted[i].c_str());
    EXPECT_EQ(Lines(), sorted);

    auto line = [&](const std::string& text) {
        return static_cast<LRESULT>(std::find(sorted.begin(), sorted.end(), text) - sorted.begin());
    };
    struct Case {
        UINT message;
        const char* text;
        LRESULT expected;
    } cases[] = {
        {LB_FINDSTRINGEXACT,
         "\xE9"
         "COLE",
         line("\xC9"
              "COLE")},                                // case is ignored
        {LB_FINDSTRINGEXACT, "ecole", line("ECOLE")},  // the accent is not
        {LB_FINDSTRINGEXACT, "strasse", line("STRASSE")},
        {LB_FINDSTRINGEXACT,
         "STRA\xDF"
         "E",
         line("Stra\xDF"
              "e")},
        {LB_FINDSTRINGEXACT,
         "\xE6"
         "ble",
         line("\xC6"
              "BLE")},
        {LB_FINDSTRINGEXACT, "ECOL", LB_ERR},  // the whole line, not a prefix
        {LB_FINDSTRING, "\xE9",
         line("\xC9"
              "COLE")},
        {LB_FINDSTRING, "e", line("ECOLE")},
        {LB_FINDSTRING, "\xFE",
         line("\xDE"
              "OR")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Send(c.message, static_cast<WPARAM>(-1), LPARAM_PTR(c.text)), c.expected) << c.text;
    }
}

// Lines that part within their first three keys, where a ligature counts
// two and the end of a line comes before any key, in any order of adding.
TEST_F(ListBoxTest, LinesThatPartEarlySortByTheirKeysNotTheirBytes) {
    const std::vector<std::string> sorted = {"",
                                             "A",
                                             "AE",
                                             "\xC6",
                                             "AEA",
                                             "\xC6"
                                             "A",
                                             "S",
                                             "SS",
                                             "\xDF",
                                             "SSA",
                                             "\xDF"
                                             "A",
                                             "ST",
                                             "\xDE"};
    for (unsigned step : {1u, 5u, 12u}) {
        Make(kStationStyle);
        for (size_t k = 0; k < sorted.size(); ++k) Add(sorted[(k * step + 3) % sorted.size()].c_str());
        EXPECT_EQ(Lines(), sorted) << "step " << step;
        DestroyWindow(list);
    }
}

TEST_F(ListBoxTest, SelectionFollowsDeletesAndResets) {
    Make(kStationStyle);
    for (const char* s : {"a", "b", "c", "d"}) Add(s);
    EXPECT_EQ(Send(LB_GETCURSEL), LB_ERR);
    EXPECT_EQ(Send(LB_SETCURSEL, 2), 2);
    EXPECT_EQ(Send(LB_GETCURSEL), 2);
    EXPECT_EQ(Send(LB_DELETESTRING, 0), 3);  // the selected line moves up with its text
    EXPECT_EQ(Send(LB_GETCURSEL), 1);
    EXPECT_EQ(Text(1), "c");
    Add("0");  // sorted in before it
    EXPECT_EQ(Send(LB_GETCURSEL), 2);
    EXPECT_EQ(Send(LB_DELETESTRING, 2), 3);  // the selected line itself goes
    EXPECT_EQ(Send(LB_GETCURSEL), LB_ERR);
    EXPECT_EQ(Send(LB_DELETESTRING, 7), LB_ERR);
    EXPECT_EQ(Send(LB_SETCURSEL, 7), LB_ERR);
    Send(LB_SETCURSEL, 1);
    EXPECT_EQ(Send(LB_SETCURSEL, static_cast<WPARAM>(-1)), LB_ERR);  // -1 clears the selection
    EXPECT_EQ(Send(LB_GETCURSEL), LB_ERR);
    Send(LB_SETCURSEL, 1);
    Send(LB_RESETCONTENT);
    EXPECT_EQ(Send(LB_GETCOUNT), 0);
    EXPECT_EQ(Send(LB_GETCURSEL), LB_ERR);
    EXPECT_TRUE(g_notes.empty()) << "messages from the program do not notify";
}

TEST_F(ListBoxTest, TabStopsAreDialogUnitsConvertedWithTheBaseWidth) {
    struct Case {
        w16::gdi::FontKind font;
        std::vector<INT16> units;
        std::vector<int> pixels;
    } cases[] = {
        {w16::gdi::FontKind::TestFixed8, {104, 176}, {208, 352}},
        {w16::gdi::FontKind::TestFixed7, {118, 200}, {206, 350}},  // 118 * 7 / 4 = 206.5, truncated
        {w16::gdi::FontKind::TestFixed8, {}, {64}},                // none given: every 32 units
    };
    for (const Case& c : cases) {
        w16::gdi::SelectSystemFont(c.font);
        Make(kStationStyle);
        std::vector<INT16> units = c.units;
        Send(LB_SETTABSTOPS, static_cast<WPARAM>(units.size()), units.empty() ? 0 : LPARAM_PTR(units.data()));
        INT16 got[8] = {};
        const LRESULT n = Send(w16::controls::kListBoxGetTabStops, 8, LPARAM_PTR(got));
        EXPECT_EQ(std::vector<int>(got, got + n), c.pixels);
        DestroyWindow(list);
    }
}

// The station list's header reads the list's horizontal range and position:
// range 0 to extent - client width, position in pixels.
TEST_F(ListBoxTest, HorizontalRangeIsExtentMinusClientWidth) {
    struct Case {
        int extent;
        WPARAM code;
        int thumb;
        int max;
        int pos;
    } cases[] = {
        {500, SB_THUMBPOSITION, 50, 200, 50},
        {700, SB_THUMBPOSITION, 400, 400, 400},
        {700, SB_THUMBPOSITION, 450, 400, 400},  // clamped to the range
        {700, SB_THUMBTRACK, 120, 400, 120},
        {700, SB_LINERIGHT, 0, 400, 8},    // one average character
        {700, SB_PAGERIGHT, 0, 400, 300},  // one client width
        {700, SB_RIGHT, 0, 400, 400},
        {700, SB_LEFT, 0, 400, 0},
        {700, SB_LINELEFT, 0, 400, 0},
        {300, SB_THUMBPOSITION, 50, 0, 0},  // as wide as the list: no range, no bar
        {200, SB_THUMBPOSITION, 50, 0, 0},
    };
    for (const Case& c : cases) {
        Make(kStationStyle, 300, 200);
        ASSERT_EQ(ClientWidth(), 300);
        Add("A");
        Send(LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(c.extent));
        EXPECT_EQ(Send(LB_GETHORIZONTALEXTENT), c.extent);
        Send(WM_HSCROLL, c.code, MAKELONG(c.thumb, 0));
        INT16 min = -1, max = -1;
        int pos = -1;
        HorizontalRange(&min, &max, &pos);
        EXPECT_EQ(min, 0) << "extent " << c.extent;
        EXPECT_EQ(max, c.max) << "extent " << c.extent;
        EXPECT_EQ(pos, c.pos) << "extent " << c.extent << " code " << c.code;
        EXPECT_EQ((GetWindowLong(list, GWL_STYLE) & WS_HSCROLL) != 0, c.max > 0) << "extent " << c.extent;
        DestroyWindow(list);
    }
}

TEST_F(ListBoxTest, HorizontalRangeFollowsTheWidthAndTheBarComesAndGoes) {
    Make(kStationStyle, 300, 200);
    Add("A");
    RECT before;
    GetClientRect(list, &before);
    Send(LB_SETHORIZONTALEXTENT, 500);
    RECT with;
    GetClientRect(list, &with);
    EXPECT_EQ(with.bottom, before.bottom - GetSystemMetrics(SM_CYHSCROLL)) << "the bar takes its room";
    Send(WM_HSCROLL, SB_THUMBPOSITION, MAKELONG(150, 0));
    MoveWindow(list, 0, 0, 400, 200, TRUE);  // wider: the range shrinks and the position with it
    INT16 min, max;
    int pos;
    HorizontalRange(&min, &max, &pos);
    EXPECT_EQ(max, 100);
    EXPECT_EQ(pos, 100);
    MoveWindow(list, 0, 0, 600, 200, TRUE);  // wider than the extent: the bar goes
    HorizontalRange(&min, &max, &pos);
    EXPECT_EQ(max, 0);
    EXPECT_EQ(pos, 0);
    EXPECT_EQ(GetWindowLong(list, GWL_STYLE) & WS_HSCROLL, 0);
    Send(LB_RESETCONTENT);  // the extent is the program's: it stays
    EXPECT_EQ(Send(LB_GETHORIZONTALEXTENT), 500);
}

TEST_F(ListBoxTest, VerticalBarFollowsTheLines) {
    Make(kStationStyle, 300, 160);  // ten lines of 16 pixels
    for (int i = 0; i < 10; ++i) Add(std::to_string(i).c_str());
    INT16 min, max;
    GetScrollRange(list, SB_VERT, &min, &max);
    EXPECT_EQ(max, 0);
    EXPECT_EQ(GetWindowLong(list, GWL_STYLE) & WS_VSCROLL, 0);
    for (int i = 10; i < 25; ++i) Add(std::to_string(i).c_str());
    GetScrollRange(list, SB_VERT, &min, &max);
    EXPECT_EQ(max, 15);
    EXPECT_NE(GetWindowLong(list, GWL_STYLE) & WS_VSCROLL, 0);
    Send(WM_VSCROLL, SB_THUMBPOSITION, MAKELONG(7, 0));
    EXPECT_EQ(Send(LB_GETTOPINDEX), 7);
    EXPECT_EQ(GetScrollPos(list, SB_VERT), 7);
    Send(WM_VSCROLL, SB_BOTTOM, 0);
    EXPECT_EQ(Send(LB_GETTOPINDEX), 15);
    Send(LB_SETTOPINDEX, 3);
    EXPECT_EQ(Send(LB_GETTOPINDEX), 3);
    Send(LB_SETCURSEL, 24);  // selecting scrolls the line into view
    EXPECT_EQ(Send(LB_GETTOPINDEX), 15);
}

// With redraw off the bar waits, but the range it will show follows every
// line, so scrolling before redraw comes back on stops at the last line.
TEST_F(ListBoxTest, WithRedrawOffTheVerticalRangeStillFollowsTheLines) {
    Make(kStationStyle, 300, 160);  // ten lines of 16 pixels
    Send(WM_SETREDRAW, FALSE);
    for (int i = 0; i < 25; ++i) Add(std::to_string(100 + i).c_str());
    Send(LB_SETTOPINDEX, 24);
    EXPECT_EQ(Send(LB_GETTOPINDEX), 15);
    Send(LB_DELETESTRING, 0);
    EXPECT_EQ(Send(LB_GETTOPINDEX), 14);
    Send(WM_SETREDRAW, TRUE);
    INT16 min, max;
    GetScrollRange(list, SB_VERT, &min, &max);
    EXPECT_EQ(max, 14);
    EXPECT_EQ(GetScrollPos(list, SB_VERT), 14);
}

TEST_F(ListBoxTest, RedrawOffPaintsNothingAndTurningItOnPaintsOnce) {
    Make(kStationStyle);
    g_oldListProc = GetWindowLong(list, GWL_WNDPROC);
    SetWindowLong(list, GWL_WNDPROC, static_cast<LONG>(MakeProcInstance(CountingListProc, 0)));
    Pump();
    g_listPaints = 0;
    Send(WM_SETREDRAW, FALSE);
    Send(LB_RESETCONTENT);
    for (int i = 0; i < 30; ++i) Add(("LINE" + std::to_string(i)).c_str());
    Send(LB_SETHORIZONTALEXTENT, 900);
    Pump();
    EXPECT_EQ(g_listPaints, 0);
    Send(WM_SETREDRAW, TRUE);
    Pump();
    EXPECT_EQ(g_listPaints, 1);
}

// A list filled with redraw off shows, once redraw is back on, the same
// pixels as one filled with redraw on: bars, lines and all.
TEST_F(ListBoxTest, TurningRedrawOnPaintsWhatRedrawOnWouldHave) {
    auto fill = [&](bool quiet) {
        Make(kStationStyle);
        for (int i = 0; i < 12; ++i) Add(("FIRST" + std::to_string(i)).c_str());
        Send(LB_SETHORIZONTALEXTENT, 400);
        Pump();  // both bars shown, as a list refilled has them
        if (quiet) Send(WM_SETREDRAW, FALSE);
        Send(LB_RESETCONTENT);
        for (int i = 0; i < 30; ++i) Add(("LINE\t" + std::to_string(i * 7919 % 1000)).c_str());
        Send(LB_SETHORIZONTALEXTENT, 900);
        Send(LB_SETTOPINDEX, 12);
        Send(WM_HSCROLL, SB_THUMBPOSITION, MAKELONG(100, 0));
        if (quiet) Send(WM_SETREDRAW, TRUE);
        Pump();
        const w16::testing::SurfaceView view = w16::testing::SurfaceOf(parent);
        std::vector<uint32_t> pixels;
        for (int y = 0; y < view.height(); ++y)
            for (int x = 0; x < view.width(); ++x) pixels.push_back(view.at(x, y));
        DestroyWindow(list);
        Pump();
        return pixels;
    };
    const std::vector<uint32_t> drawn = fill(false);
    ASSERT_FALSE(drawn.empty());
    EXPECT_TRUE(fill(true) == drawn);
}

TEST_F(ListBoxTest, PaintsTabbedTextAtTheStopsShiftedByThePosition) {
    Make(kStationStyle, 400, 100);
    INT16 stops[] = {104, 176};  // 208 and 352 pixels
    Send(LB_SETTABSTOPS, 2, LPARAM_PTR(stops));
    Add("A\tB\tC");
    Send(LB_SETHORIZONTALEXTENT, 600);
    Send(LB_SETCURSEL, 0);
    auto inkColumns = [&]() {
        UpdateWindow(list);
        HDC dc = GetDC(list);
        std::vector<int> columns;
        const COLORREF background = GetPixel(dc, 399, 8);
        for (int x = 0; x < 400; ++x) {
            for (int y = 0; y < 16; ++y) {
                if (GetPixel(dc, x, y) != background) {
                    columns.push_back(x);
                    break;
                }
            }
        }
        ReleaseDC(list, dc);
        return columns;
    };
    auto starts = [](const std::vector<int>& columns) {
        std::vector<int> runs;
        for (size_t i = 0; i < columns.size(); ++i)
            if (i == 0 || columns[i] != columns[i - 1] + 1) runs.push_back(columns[i]);
        return runs;
    };
    // The selected line is filled with the highlight colour and its text drawn on it.
    {
        UpdateWindow(list);
        HDC dc = GetDC(list);
        EXPECT_EQ(GetPixel(dc, 399, 8), GetSysColor(COLOR_HIGHLIGHT));
        ReleaseDC(list, dc);
    }
    EXPECT_EQ(starts(inkColumns()), (std::vector<int>{0, 208, 352}));
    Send(WM_HSCROLL, SB_THUMBPOSITION, MAKELONG(50, 0));
    EXPECT_EQ(starts(inkColumns()), (std::vector<int>{158, 302}));
}

TEST_F(ListBoxTest, TheFocusRectangleMarksTheSelectedLineWhileFocused) {
    Make(kStationStyle, 300, 100);
    Add("A");
    Add("B");
    Send(LB_SETCURSEL, 1);
    auto marksOnTopEdge = [&] {
        UpdateWindow(list);
        HDC dc = GetDC(list);
        int marks = 0;
        for (int x = 100; x < 200; ++x) marks += GetPixel(dc, x, 16) != GetSysColor(COLOR_HIGHLIGHT);
        ReleaseDC(list, dc);
        return marks;
    };
    EXPECT_EQ(marksOnTopEdge(), 0);
    SetFocus(list);
    const int focused = marksOnTopEdge();
    EXPECT_GT(focused, 20) << "a dotted line";
    EXPECT_LT(focused, 80);
    SetFocus(parent);
    EXPECT_EQ(marksOnTopEdge(), 0);
}

TEST_F(ListBoxTest, ClicksSelectAndNotifyDoubleClickSendsDblclk) {
    Make(kStationStyle);
    for (const char* s : {"A", "B", "C"}) Add(s);
    POINT line1{10, 16 + 8};  // inside line 1
    ClientToScreen(list, &line1);
    w16::user::InjectMouse(WM_LBUTTONDOWN, line1);
    w16::user::InjectMouse(WM_LBUTTONUP, line1);
    w16::user::InjectMouse(WM_LBUTTONDOWN, line1);
    w16::user::InjectMouse(WM_LBUTTONUP, line1);
    Pump();
    EXPECT_EQ(Send(LB_GETCURSEL), 1);
    EXPECT_EQ(GetFocus(), list);
    std::vector<WORD> codes;
    for (const Notification& n : g_notes) {
        EXPECT_EQ(n.id, 4000);
        EXPECT_EQ(n.from, list);
        if (n.code == LBN_SELCHANGE || n.code == LBN_DBLCLK) codes.push_back(n.code);
    }
    EXPECT_EQ(codes, (std::vector<WORD>{LBN_SELCHANGE, LBN_DBLCLK}));

    // Below the last line there is no line to open.
    g_notes.clear();
    SendMessage(list, WM_LBUTTONDBLCLK, 0, MAKELONG(10, 100));
    for (const Notification& n : g_notes) EXPECT_NE(n.code, LBN_DBLCLK);
}

TEST_F(ListBoxTest, KeysMoveTheSelectionAndATypedCharacterJumps) {
    Make(kStationStyle, 300, 64);  // four lines show
    for (const char* s : {"alpha", "apple", "bravo", "charlie", "cobalt", "delta", "echo", "foxtrot"}) Add(s);
    struct Step {
        UINT msg;
        WPARAM key;
        int expected;
    } steps[] = {
        {WM_KEYDOWN, VK_DOWN, 0},  // nothing selected: the first line
        {WM_KEYDOWN, VK_DOWN, 1}, {WM_KEYDOWN, VK_END, 7},  {WM_KEYDOWN, VK_DOWN, 7}, {WM_KEYDOWN, VK_PRIOR, 4},
        {WM_KEYDOWN, VK_UP, 3},   {WM_KEYDOWN, VK_HOME, 0}, {WM_KEYDOWN, VK_UP, 0},   {WM_KEYDOWN, VK_NEXT, 3},
        {WM_CHAR, 'c', 4},        {WM_CHAR, 'C', 3},  // wraps round to the first "c" line
        {WM_CHAR, 'a', 0},        {WM_CHAR, 'a', 1},        {WM_CHAR, 'z', 1},
    };
    for (const Step& s : steps) {
        Send(s.msg, s.key, 0);
        EXPECT_EQ(Send(LB_GETCURSEL), s.expected) << "key " << s.key;
        const int top = static_cast<int>(Send(LB_GETTOPINDEX));
        EXPECT_TRUE(s.expected >= top && s.expected < top + 4) << "line " << s.expected << " out of view";
    }
    int changes = 0;
    for (const Notification& n : g_notes) changes += n.code == LBN_SELCHANGE;
    EXPECT_EQ(changes, 11) << "one LBN_SELCHANGE for each key that changed the selection";
}

TEST_F(ListBoxTest, ALineThatCannotBeStoredGetsErrspaceAndNoData) {
    Make(kStationStyle);
    Add("A");
    Send(LB_SETITEMDATA, 0, 7);
    w16::testing::FailNth(w16::testing::Fault::ListBoxStore, 1);
    const LRESULT at = Send(LB_ADDSTRING, 0, LPARAM_PTR("B"));
    EXPECT_EQ(at, LB_ERRSPACE);
    // The program passes the result on as a WORD; it names no line.
    EXPECT_EQ(Send(LB_SETITEMDATA, static_cast<WPARAM>(at), 3), LB_ERR);
    EXPECT_EQ(Send(LB_GETCOUNT), 1);
    EXPECT_EQ(Send(LB_GETITEMDATA, 0), 7);
    ASSERT_FALSE(g_notes.empty());
    EXPECT_EQ(g_notes.back().code, static_cast<WORD>(LBN_ERRSPACE));
    EXPECT_EQ(Add("C"), 1) << "one failure only";
}

}  // namespace
