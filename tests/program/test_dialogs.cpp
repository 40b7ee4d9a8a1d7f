// The About box and the Update Interval dialog, with their checks and their
// messages, driven by keys and clicks.
#include "program_fixture.h"

using namespace txrtest;

namespace {

class Dialogs : public FixedFontProgramTest {
protected:
    void TearDown() override {
        w16::testing::FailNth(w16::testing::Fault::DialogCreation, 0);
        FixedFontProgramTest::TearDown();
    }
    // The dialog window with this caption in the dump, or null.
    static json Dialog(const json& dump, const std::string& caption) { return WindowTitled(dump, caption); }
    static json Control(const json& window, int id) {
        for (const auto& c : window["children"])
            if (c["id"] == id) return c;
        return json();
    }
    json Interval() { return Dialog(Dump(), "Set Update Interval"); }
    void OpenInterval() { task().Menu({"&Configure", "&UpdateInterval..."}); }
    // Replaces the edit field's text as typing over a selection would.
    void SetField(const std::string& text) {
        task().Call([&] { SetDlgItemText(GetActiveWindow(), IDC_INTERVAL, text.c_str()); });
    }
    // Dialog units to pixels with the test font (base 8 x 16).
    void ClickAt(int duX, int duY) { task().Click(duX * 2, duY * 2); }
};

TEST_F(Dialogs, IntervalOpensWithTheIntervalRightAligned) {
    StartProgram();
    OpenInterval();
    json dialog = Interval();
    ASSERT_FALSE(dialog.is_null());
    json edit = Control(dialog, IDC_INTERVAL);
    EXPECT_EQ(edit["text"], "60");
    LONG style = 0;
    HWND focus = 0, field = 0;
    task().Call([&] {
        field = GetDlgItem(GetActiveWindow(), IDC_INTERVAL);
        style = GetWindowLong(field, GWL_STYLE);
        focus = GetFocus();
    });
    EXPECT_TRUE(style & ES_RIGHT);
    EXPECT_EQ(focus, field);
}

TEST_F(Dialogs, BadIntervalsAreRefusedAndTheDialogStaysOpenAsTyped) {
    StartProgram();
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"0", "Update Interval can not be zero"},     {"", "Update Interval must be numeric"},
        {"abc", "Update Interval must be numeric"},   {"-5", "Update Interval must be numeric"},
        {"65536", "Update Interval must be numeric"},
    };
    size_t boxes = 0;
    for (const auto& c : cases) {
        OpenInterval();
        SetField(c.text);
        task().Key("RETURN");  // OK is the default button
        json dump = Dump();
        ASSERT_EQ(dump["messageboxes"].size(), ++boxes) << c.text;
        json box = dump["messageboxes"].back();
        EXPECT_EQ(box["text"], c.message) << c.text;
        EXPECT_TRUE(box["caption"].is_null());
        EXPECT_EQ(box["flags"], MB_ICONHAND);
        EXPECT_EQ(box["owner"], 0);
        task().Key("RETURN");  // closes the message box
        json dialog = Interval();
        ASSERT_FALSE(dialog.is_null()) << c.text;
        EXPECT_EQ(Control(dialog, IDC_INTERVAL)["text"], c.text);
        EXPECT_EQ(wUpdateSeconds, 60);
        task().Key("ESCAPE");
        ASSERT_TRUE(Interval().is_null());
    }
}

TEST_F(Dialogs, TypedIntervalWithEnterActsAsOkAndIsWrittenAtShutdown) {
    StartProgram();
    OpenInterval();
    task().Key("END");
    task().Key("BACK");
    task().Key("BACK");
    task().Type("65535");
    task().Key("RETURN");
    EXPECT_TRUE(Interval().is_null());
    EXPECT_EQ(wUpdateSeconds, 65535);
    EXPECT_TRUE(Dump()["messageboxes"].empty());
    task().Menu({"&File", "E&xit"});
    EXPECT_NE(Ini().find("UpdateInterval=65535"), std::string::npos) << Ini();
}

TEST_F(Dialogs, OkButtonTakesTheInterval) {
    StartProgram();
    OpenInterval();
    SetField("45");
    ClickAt(32 + 13, 22 + 7);  // OK
    EXPECT_TRUE(Interval().is_null());
    EXPECT_EQ(wUpdateSeconds, 45);
}

TEST_F(Dialogs, CancelCloseAndEscapeLeaveTheInterval) {
    StartProgram();
    enum How { CancelButton, AltF4, Escape };
    for (How how : {CancelButton, AltF4, Escape}) {
        OpenInterval();
        ASSERT_FALSE(Interval().is_null());
        SetField("99");
        if (how == CancelButton) ClickAt(73 + 13, 22 + 7);
        if (how == AltF4) task().Key("ALT+F4");
        if (how == Escape) task().Key("ESCAPE");
        EXPECT_TRUE(Interval().is_null()) << how;
        EXPECT_EQ(wUpdateSeconds, 60) << how;
        EXPECT_FALSE(task().Finished()) << "only the dialog closes";
    }
}

TEST_F(Dialogs, AboutShowsTheEditionAndClosesByEscapeEnterAndOk) {
    StartProgram();
    std::string caption = IsCorvale() ? "Corvale Remote Support About" : "Spindar Remote Support About";
    std::string first = IsCorvale() ? "Corvale Remote Support" : "Spindar Remote Support";
    for (const char* how : {"ESCAPE", "RETURN", "click"}) {
        task().Menu({"&Help", "&About..."});
        json about = Dialog(Dump(), caption);
        ASSERT_FALSE(about.is_null()) << how;
        bool found = false;
        for (const auto& c : about["children"]) found = found || c["text"] == first;
        EXPECT_TRUE(found);
        EXPECT_FALSE(Control(about, IDOK_ABOUT).is_null());
        if (std::string(how) == "click")
            ClickAt(62 + 13, 72 + 7);
        else
            task().Key(how);
        EXPECT_TRUE(Dialog(Dump(), caption).is_null()) << how;
    }
    EXPECT_TRUE(Dump()["messageboxes"].empty());
}

TEST_F(Dialogs, ATimedRefreshRunsWhileADialogIsOpen) {
    SetBindery(Station("XXBEFORE"));
    StartProgram();
    task().Menu({"&Help", "&About..."});
    SetBindery(Station("XXDURING"));
    task().Wait(60);
    json dump = Dump();
    ASSERT_FALSE(Dialog(dump, IsCorvale() ? "Corvale Remote Support About" : "Spindar Remote Support About").is_null());
    ASSERT_EQ(Lines(dump).size(), 1u);
    EXPECT_EQ(Lines(dump)[0].substr(0, 6), "DURING");
}

TEST_F(Dialogs, ALowerIntervalThanTheCountRefreshesAtTheNextTick) {
    SetBindery(Station("XXBEFORE"));
    StartProgram();
    task().Wait(30);
    SetBindery(Station("XXAFTER"));
    OpenInterval();
    SetField("10");
    task().Key("RETURN");
    ASSERT_EQ(wUpdateSeconds, 10);
    EXPECT_EQ(Lines(Dump())[0].substr(0, 6), "BEFORE");
    task().Wait(1);
    EXPECT_EQ(Lines(Dump())[0].substr(0, 5), "AFTER");
}

TEST_F(Dialogs, ADialogThatCannotBeCreatedIsReported) {
    StartProgram();
    for (int which = 0; which < 2; ++which) {
        w16::testing::FailNth(w16::testing::Fault::DialogCreation, 1);
        if (which == 0)
            task().Menu({"&Help", "&About..."});
        else
            OpenInterval();
        json dump = Dump();
        ASSERT_EQ(dump["messageboxes"].size(), size_t(which + 1));
        json box = dump["messageboxes"].back();
        EXPECT_EQ(box["text"], "Unable to display dialog");
        EXPECT_EQ(box["caption"], "System Error");
        EXPECT_EQ(box["flags"], MB_SYSTEMMODAL | MB_ICONHAND);
        EXPECT_EQ(box["owner"], 0);
        task().Key("RETURN");
    }
    EXPECT_EQ(wUpdateSeconds, 60);
}

}  // namespace
