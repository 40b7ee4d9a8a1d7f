// What a refresh keeps of the user's place in the list: the selected station
// itself (never another one with a similar name) and the lines in view.
#include "program_fixture.h"

using namespace txrtest;

namespace {

class RefreshPlace : public FixedFontProgramTest {
protected:
    void SelectLine(const std::string& text) {
        const auto lines = Lines(Dump());
        const auto at = std::find(lines.begin(), lines.end(), text);
        ASSERT_NE(at, lines.end()) << text;
        Select((int)(at - lines.begin()));
    }
    std::string SelectedLine() {
        json list = ListBox(Dump());
        int sel = list["cursel"];
        return sel < 0 ? "" : std::string(list["items"][sel]["text"]);
    }
    int Top() { return ListBox(Dump())["topindex"]; }
    // Whole lines the list shows.
    int Shown() {
        RECT r{};
        task().Call([&] { GetClientRect(hWndClient, &r); });
        return r.bottom / 16;
    }
};

struct SelectionCase {
    const char* what;
    std::string before;    // bindery
    std::string selected;  // line selected before the refresh
    std::string after;     // bindery at the refresh
    std::string expected;  // line selected after it
};

TEST_F(RefreshPlace, TheSelectionStaysOnTheSameStationOrGoesToTheFirstLine) {
    const std::string scanners = Station("ABWAREHOUSE-SCANNER-01", "00001A2B", "0060089A7F01") +
                                 Station("ABWAREHOUSE-SCANNER-02", "00001A2B", "0060089A7F02");
    const SelectionCase cases[] = {
        {"names equal once cut to 13 characters", scanners, "WAREHOUSE-SCA\t00001A2B\t0060089A7F02", scanners,
         "WAREHOUSE-SCA\t00001A2B\t0060089A7F02"},
        {"names equal once the first two characters are dropped",
         Station("ABDESK", "00000001", "000000000001") + Station("CDDESK", "00000002", "000000000002"),
         "DESK\t00000002\t000000000002",
         Station("CDDESK", "00000002", "000000000002") + Station("ABDESK", "00000001", "000000000001"),
         "DESK\t00000002\t000000000002"},
        {"a gone station whose name begins another one's",
         Station("ABAFIRST") + Station("ABALPHA") + Station("ABBRAVO"), "ALPHA\t00001A2B\t0000C04E129F",
         Station("ABAFIRST") + Station("ABALPHA2") + Station("ABBRAVO"), "AFIRST\t00001A2B\t0000C04E129F"},
        {"a station whose address changed keeps its selection",
         Station("ABALPHA", "00000001", "000000000001") + Station("ABBRAVO"), "BRAVO\t00001A2B\t0000C04E129F",
         Station("ABALPHA", "00000001", "000000000001") + Station("ABBRAVO", "00000009", "000000000009"),
         "BRAVO\t00000009\t000000000009"},
        {"a changed address where two stations show one name: the first line of that name", scanners,
         "WAREHOUSE-SCA\t00001A2B\t0060089A7F02",
         Station("ABWAREHOUSE-SCANNER-01", "00001A2B", "0060089A7F01") +
             Station("ABWAREHOUSE-SCANNER-02", "00001A2B", "0060089A7F09"),
         "WAREHOUSE-SCA\t00001A2B\t0060089A7F01"},
        {"a changed address, and another station whose name begins the same",
         Station("ABALPHA", "00000001", "000000000001") + Station("ABALPHA2", "00000001", "000000000002"),
         "ALPHA2\t00000001\t000000000002",
         Station("ABALPHA", "00000001", "000000000001") + Station("ABALPHA2", "00000003", "000000000003"),
         "ALPHA2\t00000003\t000000000003"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetBindery(c.before);
        if (!task_) StartProgram();
        Command(IDM_UPDATENOW);
        SelectLine(c.selected);
        ASSERT_EQ(SelectedLine(), c.selected);
        SetBindery(c.after);
        Command(IDM_UPDATENOW);
        EXPECT_EQ(SelectedLine(), c.expected);
    }
}

// The timed refresh on its own must not turn Enter towards another machine.
TEST_F(RefreshPlace, EnterAfterATimedRefreshOpensTheStationTheUserChose) {
    SetBindery(Station("ABWAREHOUSE-SCANNER-01", "00001A2B", "0060089A7F01") +
               Station("ABWAREHOUSE-SCANNER-02", "00001A2B", "0060089A7F02"));
    StartProgram();
    Select(1);
    ASSERT_EQ(SelectedLine(), "WAREHOUSE-SCA\t00001A2B\t0060089A7F02");
    task().Wait(60);  // the default interval, AutoUpdate on
    EXPECT_EQ(SelectedLine(), "WAREHOUSE-SCA\t00001A2B\t0060089A7F02");
    Send(hWndClient, WM_KEYDOWN, VK_RETURN, 1);
    auto execs = Execs(Dump());
    ASSERT_EQ(execs.size(), 1u);
    EXPECT_EQ(execs[0].substr(15, 20), "00001A2B0060089A7F02");
}

TEST_F(RefreshPlace, TheLinesInViewStayInViewAndAVisibleSelectionStaysVisible) {
    SetBindery(Stations(40));
    StartProgram();
    task().Call([] { MoveWindow(MainhWnd, 0, 0, 500, 300, TRUE); });
    const int shown = Shown();
    ASSERT_GT(shown, 3);
    ASSERT_LT(shown, 20);

    // Scrolled away from the selection to read: nothing moves.
    Select(0);
    Send(hWndClient, LB_SETTOPINDEX, 20, 0);
    ASSERT_EQ(Top(), 20);
    Command(IDM_UPDATENOW);
    EXPECT_EQ(Top(), 20);
    EXPECT_EQ(ListBox(Dump())["cursel"], 0);

    // A selected line in view whose station moves down past the view is followed.
    Select(21);
    ASSERT_EQ(SelectedLine().substr(0, 5), "0021\t");
    SetBindery(Stations(40) + Stations(30, "AB0"));  // 30 lines that sort before it
    Command(IDM_UPDATENOW);
    int sel = ListBox(Dump())["cursel"];
    EXPECT_EQ(SelectedLine().substr(0, 5), "0021\t");
    EXPECT_GE(sel, Top());
    EXPECT_LT(sel, Top() + shown);

    // Fewer lines than the old top: the top is bounded by what is left.
    SetBindery(Stations(5));
    Command(IDM_UPDATENOW);
    EXPECT_LT(Top(), 5);
    sel = ListBox(Dump())["cursel"];
    EXPECT_GE(sel, Top());
    EXPECT_LT(sel, Top() + shown);
}

// The bindery's names are bytes of the program's character set, sorted as the
// list box sorts them: accented letters with their base letters.
TEST_F(RefreshPlace, AccentedNamesSortWithTheirLetters) {
    SetBindery(Station("XX\xC9"
                       "COLE") +
               Station("XX\xE9"
                       "cole2") +
               Station("XX0ZERO") + Station("XXEZ") + Station("XXECOLE"));
    StartProgram();
    std::vector<std::string> names;
    for (const auto& line : Lines(Dump())) names.push_back(line.substr(0, line.find('\t')));
    EXPECT_EQ(names, (std::vector<std::string>{"0ZERO", "ECOLE",
                                               "\xC3\x89"
                                               "COLE",
                                               "\xC3\xA9"
                                               "cole2",
                                               "EZ"}));
}

}  // namespace
