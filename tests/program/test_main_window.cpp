// Start-up, the station list, refreshes, the viewer launch and shutdown of
// the whole program, run on the headless platform with real files.
#include "program_fixture.h"

#include "w16/testing.h"

#include <map>

using namespace txrtest;

namespace {

const std::string kViewerOff =
    "viewer.exe 00031A2B3C4D00A0B1C2D3E48138000003A101024512084512045414084E3108531F081D001000";

class Startup : public ProgramTest {};

// ---- start-up ----

TEST_F(Startup, FirstShownWithTheSortedStationsAndLineZeroSelected) {
    SetBindery(Station("ABZULU", "00000003", "000000000003") + Station("ABALPHA", "00000001", "000000000001") +
               Station("SXSALES") + Station("ABMIKE", "00000002", "0000000000FF"));
    StartProgram();
    json dump = Dump();
    json main = MainWindow(dump);
    ASSERT_FALSE(main.is_null());
    EXPECT_EQ(main["text"], std::string(szAppName));
    EXPECT_EQ(main["class"], IsCorvale() ? "CorvaleRemote" : "SpindarRemote");
    EXPECT_TRUE(main["visible"]);

    std::vector<std::string> lines = {"ALPHA\t00000001\t000000000001", "MIKE\t00000002\t0000000000FF"};
    // Corvale leaves SXSALES out, so ABMIKE is record 2 there and 3 in Spindar.
    std::vector<int> data = {1, IsCorvale() ? 2 : 3};
    if (!IsCorvale()) {
        lines.push_back("SALES\t00001A2B\t0000C04E129F");
        data.push_back(2);
    }
    lines.push_back("ZULU\t00000003\t000000000003");
    data.push_back(0);
    EXPECT_EQ(Lines(dump), lines);
    EXPECT_EQ(ItemData(dump), data);
    EXPECT_EQ(ListBox(dump)["cursel"], 0);
    EXPECT_FALSE(MenuItem(dump, IDM_VIEW)["grayed"]);
    EXPECT_EQ(dump["focus"], hWndClient) << "the focus goes on to the list";
}

TEST_F(Startup, TheTaskIsTheModuleItsDefinitionNames) {
    StartProgram();
    json module = Dump()["module"];
    ASSERT_TRUE(module.is_object());
    EXPECT_EQ(module["name"], "TarvexRemote");
    EXPECT_EQ(module["description"], "Tarvex Remote for Windows");
    EXPECT_EQ(module["heapsize"], 1024);
    EXPECT_EQ(module["stacksize"], 7168);
    std::map<std::string, int> exports;
    for (const auto& e : module["exports"]) exports[e["name"]] = e["ordinal"];
    EXPECT_EQ(exports, (std::map<std::string, int>{{"UPDATEINTERVALDLGPROC", 1},
                                                   {"HEADERWNDPROC", 2},
                                                   {"BLDMAINWNDPROC", 3},
                                                   {"ABOUTDLGPROC", 4},
                                                   {"LISTPROC", 5}}));
}

TEST_F(Startup, NoStationsGiveAnEmptyListAndAGreyedView) {
    SetBindery("XXPRINTER 0003 00001A2B00001B000001\nABNOADDRESS 0458\n");
    StartProgram();
    json dump = Dump();
    EXPECT_TRUE(Lines(dump).empty());
    EXPECT_EQ(ListBox(dump)["cursel"], -1);
    EXPECT_TRUE(MenuItem(dump, IDM_VIEW)["grayed"]);
    EXPECT_EQ(hStation, 0);
}

struct CheckMarkCase {
    const char* ini;
    bool autoUpdate, audible;
};

class CheckMarks : public ProgramTest, public ::testing::WithParamInterface<CheckMarkCase> {};

TEST_P(CheckMarks, FollowTheSettingsFileNotTheResource) {
    const auto& c = GetParam();
    SetIni(c.ini);
    StartProgram();
    json dump = Dump();
    EXPECT_EQ(MenuItem(dump, IDM_AUTOUPDATE)["checked"], c.autoUpdate);
    EXPECT_EQ(MenuItem(dump, IDM_AUDIBLE)["checked"], c.audible);
    EXPECT_EQ(MenuItem(dump, IDM_UPDATEINTERVAL)["grayed"], !c.autoUpdate);
}

INSTANTIATE_TEST_SUITE_P(Settings, CheckMarks,
                         ::testing::Values(CheckMarkCase{"", true, true},
                                           CheckMarkCase{"[GENERAL]\nUpdateState=0\nbAudible=0\n", false, false},
                                           CheckMarkCase{"[GENERAL]\nUpdateState=5\nbAudible=7\n", true, true}));

// The list box gets its place from the main window's WM_SIZE once it exists.
TEST_F(Startup, TheListFillsTheWindowBelowTheHeaderWhenFirstShown) {
    w16::testing::SelectSystemFont(w16::testing::TestFont::Fixed8);
    SetBindery(Stations(3));
    StartProgram();
    RECT client{}, list{};
    task().Call([&] {
        GetClientRect(MainhWnd, &client);
        GetClientRect(hWndClient, &list);
    });
    EXPECT_GT(client.right, 0);
    EXPECT_EQ(list.right, client.right);
    EXPECT_EQ(list.bottom, client.bottom - 16);
    EXPECT_EQ(ListBox(Dump())["tabstops"], json::array({208, 352}));
}

// ---- refresh ----

class Refresh : public ProgramTest {
protected:
    void Refresh_() { Command(IDM_UPDATENOW); }
    int SelectedData() {
        json list = ListBox(Dump());
        int sel = list["cursel"];
        return sel < 0 ? -1 : int(list["items"][sel]["data"]);
    }
    std::string SelectedLine() {
        json list = ListBox(Dump());
        int sel = list["cursel"];
        return sel < 0 ? "" : std::string(list["items"][sel]["text"]);
    }
};

TEST_F(Refresh, KeepsTheSelectedStationAtItsNewIndex) {
    SetBindery(Station("ABBRAVO") + Station("ABALPHA") + Station("ABCHARLIE"));
    StartProgram();
    Select(1);  // BRAVO, record 0
    ASSERT_EQ(SelectedData(), 0);
    SetBindery(Station("ABALPHA") + Station("ABCHARLIE") + Station("ABDELTA") + Station("ABBRAVO"));
    Refresh_();
    EXPECT_EQ(SelectedLine().substr(0, 6), "BRAVO\t");
    EXPECT_EQ(SelectedData(), 3);
}

TEST_F(Refresh, SelectsLineZeroWhenTheStationHasGone) {
    SetBindery(Station("ABBRAVO") + Station("ABALPHA") + Station("ABCHARLIE"));
    StartProgram();
    Select(2);  // CHARLIE
    SetBindery(Station("ABDELTA") + Station("ABBRAVO"));
    Refresh_();
    json list = ListBox(Dump());
    EXPECT_EQ(list["cursel"], 0);
    EXPECT_EQ(SelectedLine().substr(0, 6), "BRAVO\t");
}

TEST_F(Refresh, AGoneStationSelectsTheFirstLineNotOneThatBeginsWithItsName) {
    SetBindery(Station("XXAB") + Station("XXABD") + Station("XXABC") + Station("XXZZ"));
    StartProgram();
    Select(0);  // AB
    ASSERT_EQ(SelectedLine().substr(0, 3), "AB\t");
    SetBindery(Station("XXABD") + Station("XXZZ") + Station("XXabc") + Station("XX0"));
    Refresh_();
    EXPECT_EQ(SelectedLine().substr(0, 2), "0\t");
}

TEST_F(Refresh, NoStationsLeftEmptiesTheListAndKeepsTheExtent) {
    SetBindery(Station("ABAVERYLONGNAME") + Station("ABSHORT"));
    StartProgram();
    // The first refresh came before the first WM_SIZE gave the margin.
    Refresh_();
    json before = ListBox(Dump());
    int extent = before["hextent"];
    ASSERT_GT(extent, 0);
    // The long name goes: the extent stays.
    SetBindery(Station("ABSHORT"));
    Refresh_();
    EXPECT_EQ(ListBox(Dump())["hextent"], extent);
    // Nothing left at all.
    SetBindery("");
    Refresh_();
    json dump = Dump();
    EXPECT_TRUE(Lines(dump).empty());
    EXPECT_EQ(ListBox(dump)["cursel"], -1);
    EXPECT_TRUE(MenuItem(dump, IDM_VIEW)["grayed"]);
    EXPECT_EQ(ListBox(dump)["hextent"], extent);
    EXPECT_EQ(wExtent, extent);
}

TEST_F(Refresh, AnAbandonedScanLeavesTheListExactlyAsItWas) {
    SetBindery(Stations(8));
    StartProgram();
    Select(5);
    json before = ListBox(Dump());
    json viewBefore = MenuItem(Dump(), IDM_VIEW);
    SetBindery(Stations(9, "BB"));
    w16::testing::FailNth(w16::testing::Fault::GlobalReAlloc, 1);
    Refresh_();
    json after = Dump();
    EXPECT_EQ(ListBox(after)["items"], before["items"]);
    EXPECT_EQ(ListBox(after)["cursel"], 5);
    EXPECT_EQ(MenuItem(after, IDM_VIEW), viewBefore);
    EXPECT_EQ(hStation, 0);
    EXPECT_EQ(wRemoteCount, 8);

    // With no table, a launch starts nothing and leaves the cursor alone.
    task().Call([] {
        SetCursor(LoadCursor(0, IDC_IBEAM));
        SendMessage(MainhWnd, WM_COMMAND, IDM_VIEW, 0);
    });
    json launched = Dump();
    EXPECT_TRUE(Execs(launched).empty());
    EXPECT_EQ(launched["cursor"], "ibeam");
}

TEST_F(Refresh, ALineTheListCannotStoreGetsNoItemData) {
    SetBindery(Station("ABALPHA") + Station("ABBRAVO") + Station("ABCHARLIE"));
    StartProgram();
    w16::testing::FailNth(w16::testing::Fault::ListBoxStore, 2);  // BRAVO, record 1, finds no room
    Refresh_();
    json dump = Dump();
    EXPECT_EQ(Lines(dump),
              (std::vector<std::string>{"ALPHA\t00001A2B\t0000C04E129F", "CHARLIE\t00001A2B\t0000C04E129F"}));
    EXPECT_EQ(ItemData(dump), (std::vector<int>{0, 2}));
}

TEST_F(Refresh, PutsTheHorizontalScrollPositionBackWhenTheLinesAreWider) {
    SetBindery(Station("ABLONGSTATION1") + Station("ABLONGSTATION2"));
    StartProgram();
    // A list narrower than its lines.
    task().Call([] { MoveWindow(MainhWnd, 0, 0, 160, 200, TRUE); });
    ASSERT_LT(wCxClient, wExtent);
    Send(hWndClient, WM_HSCROLL, SB_THUMBPOSITION, MAKELONG(20, 0));
    ASSERT_EQ(ListBox(Dump())["hscroll"][2], 20);
    Refresh_();
    EXPECT_EQ(ListBox(Dump())["hscroll"][2], 20);

    Send(hWndClient, WM_HSCROLL, SB_THUMBPOSITION, MAKELONG(0, 0));
    Refresh_();
    EXPECT_EQ(ListBox(Dump())["hscroll"][2], 0);
}

// ---- viewer launch ----

class Launch : public ProgramTest {
protected:
    // A size of its own, so the lines have their places on screen.
    void StartLaidOut() {
        StartProgram();
        task().Call([] { MoveWindow(MainhWnd, 0, 0, 500, 300, TRUE); });
    }
};

TEST_F(Launch, TheWorkedExampleCharacterForCharacter) {
    SetIni("[GENERAL]\nbAudible=0\n");
    SetBindery(Station("ABFRONT", "1A2B3C4D", "00A0B1C2D3E4"));
    StartLaidOut();
    task().DoubleClickItem(IDC_STATIONLIST, 0);
    json dump = Dump();
    ASSERT_EQ(Execs(dump), std::vector<std::string>{kViewerOff});
    EXPECT_EQ(dump["exec"][0]["show"], SW_SHOWNORMAL);
    EXPECT_EQ(kViewerOff.size(), 89u);
    EXPECT_EQ(dump["cursor"], "arrow");
}

TEST_F(Launch, FlagsFollowTheAudibleIndicatorCheckMark) {
    SetIni("[GENERAL]\nbAudible=1\n");
    SetBindery(Station("ABFRONT", "1A2B3C4D", "00A0B1C2D3E4"));
    StartLaidOut();
    task().DoubleClickItem(IDC_STATIONLIST, 0);
    task().Menu({"&Configure", "&AudibleIndicator"});
    task().Wait(1);  // the next click is not a double click
    task().DoubleClickItem(IDC_STATIONLIST, 0);
    auto execs = Execs(Dump());
    ASSERT_EQ(execs.size(), 2u);
    std::string on = kViewerOff;
    on.replace(81, 2, "5D");
    EXPECT_EQ(execs[0], on);
    EXPECT_EQ(execs[1], kViewerOff);
}

TEST_F(Launch, AZeroAddressStillGives89Characters) {
    SetBindery(Station("ABZERO", "00000000", "000000000000"));
    StartLaidOut();
    task().DoubleClickItem(IDC_STATIONLIST, 0);
    auto execs = Execs(Dump());
    ASSERT_EQ(execs.size(), 1u);
    EXPECT_EQ(execs[0].size(), 89u);
    EXPECT_EQ(execs[0].substr(0, 35), "viewer.exe 0003" + std::string(20, '0'));
}

TEST_F(Launch, EachLineStartsItsOwnStationThroughItsItemData) {
    SetBindery(Station("ABBRAVO", "000000BB", "0000000000BB") + Station("ABALPHA", "000000AA", "0000000000AA"));
    StartLaidOut();
    task().DoubleClickItem(IDC_STATIONLIST, 0);  // ALPHA, record 1
    task().Wait(1);
    task().DoubleClickItem(IDC_STATIONLIST, 1);  // BRAVO, record 0
    auto execs = Execs(Dump());
    ASSERT_EQ(execs.size(), 2u);
    EXPECT_EQ(execs[0].substr(15, 20), "000000AA0000000000AA");
    EXPECT_EQ(execs[1].substr(15, 20), "000000BB0000000000BB");
}

TEST_F(Launch, EnterAndViewGiveWhatADoubleClickGives) {
    SetBindery(Station("ABBRAVO", "000000BB", "0000000000BB") + Station("ABALPHA", "000000AA", "0000000000AA"));
    StartLaidOut();
    Select(1);
    task().DoubleClickItem(IDC_STATIONLIST, 1);
    task().Key("RETURN");
    task().Menu({"&View!"});
    auto execs = Execs(Dump());
    ASSERT_EQ(execs.size(), 3u);
    EXPECT_EQ(execs[1], execs[0]);
    EXPECT_EQ(execs[2], execs[0]);
    EXPECT_EQ(Dump()["cursor"], "arrow");
}

TEST_F(Launch, EveryKeyDownOfAHeldEnterStartsOneViewer) {
    SetBindery(Station("ABALPHA"));
    StartLaidOut();
    task().Call([] {
        // the first press and two auto-repeats (bit 30: the key was down)
        SendMessage(hWndClient, WM_KEYDOWN, VK_RETURN, 1);
        SendMessage(hWndClient, WM_KEYDOWN, VK_RETURN, 0x40000001);
        SendMessage(hWndClient, WM_KEYDOWN, VK_RETURN, 0x40000001);
    });
    EXPECT_EQ(Execs(Dump()).size(), 3u);
}

TEST_F(Launch, NothingStartsWithoutASelectionOrForOtherNotifications) {
    SetBindery(Station("ABALPHA") + Station("ABBRAVO"));
    StartLaidOut();
    Select(-1);
    task().Call([] {
        SetCursor(LoadCursor(0, IDC_IBEAM));
        SendMessage(hWndClient, WM_KEYDOWN, VK_RETURN, 0);
    });
    json dump = Dump();
    EXPECT_TRUE(Execs(dump).empty());
    EXPECT_EQ(dump["cursor"], "arrow") << "the hourglass is taken back";

    Select(0);
    EXPECT_EQ(Command(IDC_STATIONLIST, MAKELONG(hWndClient, LBN_SELCHANGE)), 0);
    EXPECT_TRUE(Execs(Dump()).empty());
}

TEST_F(Launch, ItemDataOutsideTheTableStartsNothing) {
    SetBindery(Station("ABALPHA") + Station("ABBRAVO"));
    StartLaidOut();
    // far beyond the block: the address sanitizer sees any read of it
    Send(hWndClient, LB_SETITEMDATA, 0, 9999);
    Select(0);
    task().Menu({"&View!"});
    EXPECT_TRUE(Execs(Dump()).empty());
    // and the next refresh does not read outside the table for it
    task().Menu({"UpdateNow!"});
    EXPECT_EQ(ListBox(Dump())["cursel"], 0);
}

// ---- commands, help, shutdown ----

class Shutdown : public ProgramTest {
protected:
    std::vector<std::string> IniLines() {
        std::vector<std::string> lines;
        std::stringstream in(Ini());
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
        }
        return lines;
    }
};

// Close from the system menu by its keys (Alt+Space, C) and by a double
// click on its box, both through the platform's default handling.
enum class How { Exit, Close, SystemMenuKeys, SystemBoxDoubleClick, EndSession };

class Ending : public Shutdown, public ::testing::WithParamInterface<How> {
protected:
    // The middle of the system-menu box, in the main window's client coordinates.
    POINT SystemBoxInClient() {
        POINT p{};
        task().Call([&] {
            RECT window;
            GetWindowRect(MainhWnd, &window);
            const int inset = GetSystemMetrics(SM_CXFRAME) + GetSystemMetrics(SM_CXSIZE) / 2;
            p = POINT{window.left + inset, window.top + inset};
            ScreenToClient(MainhWnd, &p);
        });
        return p;
    }
};

TEST_P(Ending, WritesTheSettingsFreesTheTableAndEndsWith0) {
    SetBindery(Stations(3));
    StartProgram();
    ASSERT_NE(hStation, 0);
    int blocks = w16::kernel::LiveGlobalBlocks();
    switch (GetParam()) {
    case How::Exit: task().Menu({"&File", "E&xit"}); break;
    case How::Close: task().Close(); break;
    case How::SystemMenuKeys:
        task().Key("ALT+SPACE");
        ASSERT_FALSE(task().Finished());
        task().Key("C");
        break;
    case How::SystemBoxDoubleClick: {
        const POINT box = SystemBoxInClient();
        ASSERT_LT(box.y, 0);  // above the menu bar, in the caption
        task().DoubleClick(box.x, box.y);
        break;
    }
    case How::EndSession: task().EndSession(); break;
    }
    ASSERT_TRUE(task().Finished());
    EXPECT_EQ(task().ExitCode(), 0);
    EXPECT_EQ(hStation, 0);
    EXPECT_LT(w16::kernel::LiveGlobalBlocks(), blocks);
    EXPECT_EQ(IniLines(), (std::vector<std::string>{"[GENERAL]", "bAudible=1", "UpdateInterval=60", "UpdateState=1"}));
}

INSTANTIATE_TEST_SUITE_P(Shutdown, Ending,
                         ::testing::Values(How::Exit, How::Close, How::SystemMenuKeys, How::SystemBoxDoubleClick,
                                           How::EndSession));

TEST_F(Shutdown, EndSessionIsAnswered1AndNothingAfterItTouchesTheTable) {
    SetBindery(Stations(3));
    StartProgram();
    int blocks = w16::kernel::LiveGlobalBlocks();
    LRESULT answer = 0;
    task().Call([&] {
        answer = SendMessage(MainhWnd, WM_QUERYENDSESSION, 0, 0);
        // What may still arrive before the loop ends
        SendMessage(MainhWnd, WM_COMMAND, IDM_UPDATENOW, 0);
        SendMessage(MainhWnd, WM_COMMAND, IDM_VIEW, 0);
        SendMessage(MainhWnd, WM_TIMER, 0, 0);
        SendMessage(MainhWnd, WM_DESTROY, 0, 0);
    });
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(hStation, 0);
    EXPECT_EQ(w16::kernel::LiveGlobalBlocks(), blocks - 1) << "the table was freed once and not made again";
    EXPECT_TRUE(w16::records::Execs().empty());
}

TEST_F(Shutdown, HelpCommands) {
    StartProgram();
    ASSERT_EQ(Dump()["focus"], hWndClient);
    task().Key("F1");
    task().Menu({"&Help", "&Help on Help..."});
    json help = Dump()["help"];
    ASSERT_EQ(help.size(), 2u);
    EXPECT_EQ(help[0]["file"], "txr.hlp");
    EXPECT_EQ(help[0]["command"], HELP_INDEX);
    EXPECT_EQ(help[1]["file"], "");
    EXPECT_EQ(help[1]["command"], HELP_HELPONHELP);
}

TEST_F(Shutdown, CommandsWithoutARowGoToDefWindowProc) {
    StartProgram();
    for (WORD id : std::vector<WORD>{IDC_INTERVAL, IDOK_INTERVAL, 4003, 4013, 1}) {
        EXPECT_EQ(Command(id), 0) << id;
    }
    EXPECT_TRUE(Dump()["messageboxes"].empty());
    EXPECT_FALSE(task().Finished());
}

// ---- layout ----

class Layout : public ProgramTest {};

struct TabCase {
    w16::testing::TestFont font;
    WORD list0, list1;
};

class TabStops : public ProgramTest, public ::testing::WithParamInterface<TabCase> {};

TEST_P(TabStops, FromTheFontMetrics) {
    w16::testing::SelectSystemFont(GetParam().font);
    StartProgram();
    EXPECT_EQ(wLBTabStops[0], GetParam().list0);
    EXPECT_EQ(wLBTabStops[1], GetParam().list1);
    EXPECT_EQ(wHeaderTabStops[0], 208);
    EXPECT_EQ(wHeaderTabStops[1], 352);
}

// Base width 7: 208 / 1.75 = 118.9 and 144 / 1.75 = 82.3, so 118 and 118 + 82.
INSTANTIATE_TEST_SUITE_P(Fonts, TabStops,
                         ::testing::Values(TabCase{w16::testing::TestFont::Fixed8, 104, 176},
                                           TabCase{w16::testing::TestFont::Fixed7, 118, 200}));

TEST_F(Layout, HeaderRowOnTopAndTheListBelowEvenWhenTheWindowIsTooLow) {
    w16::testing::SelectSystemFont(w16::testing::TestFont::Fixed8);
    SetBindery(Stations(3));
    StartProgram();
    struct Sizes {
        RECT client, list, header;  // list and header: window rectangles in the client's coordinates
    };
    auto resize = [&](int height) {
        Sizes s{};
        task().Call([&] {
            MoveWindow(MainhWnd, 0, 0, 400, height, TRUE);
            GetClientRect(MainhWnd, &s.client);
            for (auto [hwnd, rect] : {std::pair{hWndClient, &s.list}, std::pair{hWndHeader, &s.header}}) {
                GetWindowRect(hwnd, rect);
                ScreenToClient(MainhWnd, (LPPOINT)&rect->left);
                ScreenToClient(MainhWnd, (LPPOINT)&rect->right);
            }
        });
        return s;
    };
    Sizes s = resize(300);
    EXPECT_EQ(s.header.top, 0);
    EXPECT_EQ(s.header.bottom, 16);
    EXPECT_EQ(s.header.right, s.client.right);
    EXPECT_EQ(s.list.top, 16);
    EXPECT_EQ(s.list.bottom, s.client.bottom);
    EXPECT_EQ(s.list.right, s.client.right);

    s = resize(60);  // a client area lower than one row
    ASSERT_LT(s.client.bottom, 16);
    EXPECT_EQ(s.header.bottom - s.header.top, 16);
    EXPECT_LE(s.list.bottom - s.list.top, 0);
}

}  // namespace
