// The dialog manager: dialogs from compiled templates, the keyboard of
// IsDialogMessage, the modal loop (owner disabled, timers still delivered),
// EndDialog's value, -1 when the dialog cannot be made, and dialog items.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "messages.h"
#include "automation/actions.h"
#include "w16/testing.h"
#include "user/controls/control_internal.h"

#include "modal_script.h"

namespace {

using usertest::Press;
using usertest::Script;

constexpr int kValue = 101, kOk = 10, kLater = 12, kNo = 11, kShowBox = 99;

struct Log {
    std::vector<std::string> events;
    HWND dlg = 0;
    int ticks = 0;
    int boxResult = 0;
    LPARAM initParam = 0;
};
Log g_log;

BOOL CALLBACK TestDlgProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG:
        g_log.dlg = dlg;
        g_log.initParam = lParam;
        g_log.events.push_back("init");
        SetDlgItemInt(dlg, kValue, 60, FALSE);
        return TRUE;
    case WM_COMMAND:
        if (wParam == kValue) return TRUE;  // the edit's notifications
        g_log.events.push_back("command " + std::to_string(wParam) + " " + std::to_string(HIWORD(lParam)));
        if (wParam == kShowBox) {
            g_log.boxResult = MessageBox(0, "Update Interval must be numeric", nullptr, MB_ICONHAND);
            return TRUE;
        }
        if (wParam == kOk || wParam == kNo || wParam == kLater || wParam == IDCANCEL || wParam == 204)
            EndDialog(dlg, wParam);
        return TRUE;
    default: return FALSE;
    }
}

LRESULT CALLBACK OwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_TIMER) {
        ++g_log.ticks;
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

void PressWith(UINT modifier, UINT vk, char c = 0) {
    w16::user::InjectKey(modifier, true);
    Press(vk, c);
    w16::user::InjectKey(modifier, false);
}

std::function<void()> Key(UINT vk, char c = 0) {
    return [=] { Press(vk, c); };
}

bool LooksDefault(int id) { return (GetWindowLong(GetDlgItem(g_log.dlg, id), GWL_STYLE) & 0x0F) == BS_DEFPUSHBUTTON; }

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        w16::testing::SelectSystemFont(w16::testing::TestFont::Fixed8);
        w16::kernel::SetVirtualTime(true);
        w16::controls::RegisterClasses();
        txrtest::Register("CtlDialogOwner", OwnerProc);
        owner =
            CreateWindow("CtlDialogOwner", "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480, 0, 0, 0, nullptr);
        ASSERT_NE(owner, 0);
        proc = MakeProcInstance(TestDlgProc, 0);
    }
    void TearDown() override { FreeProcInstance(proc); }

    int Run(const char* name = "CTLTESTDLG") { return DialogBoxParam(0, name, owner, proc, 1234); }

    HWND owner = 0;
    FARPROC proc = 0;
};

TEST_F(DialogTest, TemplateMakesControlsInOrderPlacedInDialogUnits) {
    Script script({[&] {
                       HWND dlg = g_log.dlg;
                       EXPECT_EQ(GetActiveWindow(), dlg);
                       EXPECT_EQ(GetWindow(dlg, GW_OWNER), owner);
                       EXPECT_EQ(w16::controls::detail::WindowText(dlg), "Test Dialog");
                       // Base units 8 x 16: x * 8 / 4, y * 16 / 8.
                       RECT client;
                       GetClientRect(dlg, &client);
                       EXPECT_EQ(client.right, 320);
                       EXPECT_EQ(client.bottom, 120);
                       POINT ownerOrigin{0, 0};
                       ClientToScreen(owner, &ownerOrigin);
                       RECT window;
                       GetWindowRect(dlg, &window);
                       EXPECT_EQ(window.left - ownerOrigin.x, 40);
                       EXPECT_EQ(window.top - ownerOrigin.y, 20);
                       HWND edit = GetDlgItem(dlg, kValue);
                       RECT r;
                       GetWindowRect(edit, &r);
                       POINT p{r.left, r.top};
                       ScreenToClient(dlg, &p);
                       EXPECT_EQ(p.x, 100);
                       EXPECT_EQ(p.y, 8);
                       EXPECT_EQ(r.right - r.left, 80);
                       EXPECT_EQ(r.bottom - r.top, 24);
                       std::vector<int> ids;
                       for (HWND c : w16::controls::detail::DialogControls(dlg)) ids.push_back(GetDlgCtrlID(c));
                       EXPECT_EQ(ids, (std::vector<int>{-1, kValue, kOk, kLater, kNo, -1}));
                       EXPECT_FALSE(IsWindowEnabled(owner)) << "the owner is disabled while the dialog runs";
                       EXPECT_EQ(SendMessage(dlg, DM_GETDEFID, 0, 0), MAKELONG(kOk, DC_HASDEFID));
                   },
                   Key(VK_ESCAPE)});
    EXPECT_EQ(Run(), IDCANCEL);
    EXPECT_EQ(g_log.initParam, 1234);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_FALSE(IsWindow(g_log.dlg));
}

TEST_F(DialogTest, TabOrderAndTheDefaultLookFollowTheFocus) {
    auto focusIs = [](int id) { return [id] { EXPECT_EQ(GetDlgCtrlID(GetFocus()), id); }; };
    Script script({
        [] {
            // WM_INITDIALOG returned TRUE: the first tab stop has the focus, its text selected.
            EXPECT_EQ(GetFocus(), GetDlgItem(g_log.dlg, kValue));
            EXPECT_EQ(SendDlgItemMessage(g_log.dlg, kValue, EM_GETSEL, 0, 0), MAKELONG(0, 2));
            EXPECT_TRUE(LooksDefault(kOk));
            Press(VK_TAB, '\t');
        },
        [] {
            EXPECT_EQ(GetDlgCtrlID(GetFocus()), kOk);
            EXPECT_TRUE(LooksDefault(kOk));
            Press(VK_TAB, '\t');
        },
        [] {
            EXPECT_EQ(GetDlgCtrlID(GetFocus()), kLater);
            EXPECT_TRUE(LooksDefault(kLater)) << "the focused push button takes the default look";
            EXPECT_FALSE(LooksDefault(kOk));
            Press(VK_TAB, '\t');
        },
        [] {
            EXPECT_EQ(GetDlgCtrlID(GetFocus()), kNo);
            EXPECT_FALSE(LooksDefault(kLater));
            Press(VK_TAB, '\t');
        },
        [] {
            // Round to the edit: the default button gets its look back, the text is selected again.
            EXPECT_EQ(GetDlgCtrlID(GetFocus()), kValue);
            EXPECT_TRUE(LooksDefault(kOk));
            EXPECT_FALSE(LooksDefault(kNo));
            EXPECT_EQ(SendDlgItemMessage(g_log.dlg, kValue, EM_GETSEL, 0, 0), MAKELONG(0, 2));
            PressWith(VK_SHIFT, VK_TAB, '\t');
        },
        focusIs(kNo),
        [] {
            w16::user::InjectKey(VK_MENU, true);
            Press('L', 'l');
            w16::user::InjectKey(VK_MENU, false);
        },
    });
    EXPECT_EQ(Run(), kLater) << "Alt and a button's mnemonic press it";
    EXPECT_EQ(script.done(), 7u);
}

TEST_F(DialogTest, EnterEscapeAndCloseEndTheDialog) {
    struct Case {
        const char* what;
        std::vector<std::function<void()>> steps;
        int result;
        std::string command;
    } cases[] = {
        {"Enter in the edit", {Key(VK_RETURN, '\r')}, kOk, "command 10 0"},
        {"Enter on a focused push button",
         {Key(VK_TAB, '\t'), Key(VK_TAB, '\t'), Key(VK_RETURN, '\r')},
         kLater,
         "command 12 0"},
        {"Escape", {Key(VK_ESCAPE, 27)}, IDCANCEL, "command 2 0"},
        {"Alt+F4", {[] { PressWith(VK_MENU, VK_F4); }}, IDCANCEL, "command 2 0"},
        {"system Close", {[] { PostMessage(g_log.dlg, WM_SYSCOMMAND, SC_CLOSE, 0); }}, IDCANCEL, "command 2 0"},
        {"a click on Cancel",
         {[] {
             SendMessage(GetDlgItem(g_log.dlg, kNo), WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(4, 4));
             SendMessage(GetDlgItem(g_log.dlg, kNo), WM_LBUTTONUP, 0, MAKELONG(4, 4));
         }},
         kNo,
         "command 11 0"},
        {"Space on a focused button", {Key(VK_TAB, '\t'), Key(VK_SPACE, ' ')}, kOk, "command 10 0"},
        {"a static's mnemonic moves to the control after it, which takes the typed text",
         {Key(VK_TAB, '\t'), Key('V', 'v'), Key('7', '7'),
          [] {
              EXPECT_EQ(GetDlgItemInt(g_log.dlg, kValue, nullptr, FALSE), 7u);
              Press(VK_RETURN, '\r');
          }},
         kOk,
         "command 10 0"},
    };
    for (Case& c : cases) {
        g_log = Log{};
        Script script(c.steps);
        EXPECT_EQ(Run(), c.result) << c.what;
        ASSERT_FALSE(g_log.events.empty()) << c.what;
        EXPECT_EQ(g_log.events.back(), c.command) << c.what;
    }
}

TEST_F(DialogTest, TimersOfOtherWindowsFireWhileTheDialogRuns) {
    ASSERT_NE(SetTimer(owner, 1, 1000, nullptr), 0u);
    Script script({[] { w16::kernel::WaitVirtual(5000); },
                   [] {
                       EXPECT_EQ(g_log.ticks, 5);
                       Press(VK_ESCAPE, 27);
                   }});
    EXPECT_EQ(Run(), IDCANCEL);
    KillTimer(owner, 1);
}

TEST_F(DialogTest, MissingTemplateOrInjectedFailureGivesMinusOne) {
    EXPECT_EQ(Run("NO_SUCH_DIALOG"), -1);
    w16::testing::FailNth(w16::testing::Fault::DialogCreation, 2);
    {
        Script script({Key(VK_ESCAPE, 27)});
        EXPECT_EQ(Run(), IDCANCEL) << "the first call is not the n-th";
    }
    g_log = Log{};
    EXPECT_EQ(Run(), -1);
    EXPECT_TRUE(g_log.events.empty()) << "the procedure never ran";
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(CreateDialog(0, "NO_SUCH_DIALOG", owner, proc), 0);
    // A freed procedure instance cannot run a dialog either.
    FARPROC freed = MakeProcInstance(TestDlgProc, 0);
    FreeProcInstance(freed);
    EXPECT_EQ(DialogBox(0, "CTLTESTDLG", owner, freed), -1);
    EXPECT_TRUE(g_log.events.empty());
}

TEST_F(DialogTest, MessageBoxFromInsideTheDialogIsDismissedByEnterAndRecorded) {
    w16::records::Clear();
    Script script({
        [] { PostMessage(g_log.dlg, WM_COMMAND, kShowBox, 0); },
        [] {
            HWND box = GetActiveWindow();
            EXPECT_NE(box, g_log.dlg);
            EXPECT_EQ(w16::controls::detail::WindowText(box), "Error");
            ASSERT_EQ(w16::records::MessageBoxes().size(), 1u);
            const auto& r = w16::records::MessageBoxes()[0];
            EXPECT_EQ(r.owner, 0);
            EXPECT_EQ(r.text, "Update Interval must be numeric");
            EXPECT_FALSE(r.caption.has_value());
            EXPECT_EQ(r.flags, MB_ICONHAND);
            const nlohmann::json dump = w16::automation::DumpState();
            ASSERT_EQ(dump["messageboxes"].size(), 1u);
            EXPECT_TRUE(dump["messageboxes"][0]["caption"].is_null());
            EXPECT_EQ(dump["messageboxes"][0]["flags"], 16);
            Press(VK_RETURN, '\r');
        },
        [] {
            EXPECT_EQ(g_log.boxResult, IDOK);
            EXPECT_EQ(GetActiveWindow(), g_log.dlg) << "the dialog is active again";
            Press(VK_ESCAPE, 27);
        },
    });
    EXPECT_EQ(Run(), IDCANCEL);
    EXPECT_EQ(w16::records::MessageBoxes().size(), 1u);
}

TEST_F(DialogTest, ArrowsMoveWithinAGroupAndCheckRadioButtons) {
    Script script({
        [] {
            EXPECT_EQ(GetDlgCtrlID(GetFocus()), 201);
            Press(VK_DOWN);
        },
        [] {
            EXPECT_EQ(GetDlgCtrlID(GetFocus()), 202);
            EXPECT_EQ(IsDlgButtonChecked(g_log.dlg, 202), 1u);
            Press(VK_DOWN);
        },
        [] {
            EXPECT_EQ(GetDlgCtrlID(GetFocus()), 203);
            EXPECT_EQ(IsDlgButtonChecked(g_log.dlg, 202), 0u);
            Press(VK_DOWN);
        },
        [] {
            EXPECT_EQ(GetDlgCtrlID(GetFocus()), 201) << "the group wraps; the button after it is another group";
            Press(VK_UP);
        },
        [] {
            EXPECT_EQ(GetDlgCtrlID(GetFocus()), 203);
            EXPECT_EQ(IsDlgButtonChecked(g_log.dlg, 203), 1u);
            Press(VK_RETURN, '\r');  // no default push button: IDOK, which this dialog ignores
        },
        [] {
            EXPECT_EQ(g_log.events.back(), "command 1 0");
            Press(VK_TAB, '\t');
        },
        [] {
            EXPECT_EQ(GetDlgCtrlID(GetFocus()), 204);
            Press(VK_RETURN, '\r');
        },
    });
    EXPECT_EQ(Run("CTLGROUPDLG"), 204);
}

int g_privateMessages = 0;
LRESULT CALLBACK PrivateDialogClassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    ++g_privateMessages;
    return DefDlgProc(hwnd, msg, wParam, lParam);
}

TEST_F(DialogTest, APrivateDialogClassReachesTheDialogProcedureThroughDefDlgProc) {
    ASSERT_NO_FATAL_FAILURE(txrtest::Register("CtlPrivateDialog", PrivateDialogClassProc));
    Script script({[] {
        char name[32] = {};
        GetClassName(GetActiveWindow(), name, sizeof name);
        EXPECT_STREQ(name, "CtlPrivateDialog");
        Press(VK_RETURN, '\r');
    }});
    EXPECT_EQ(Run("CTLPRIVATEDLG"), kOk);
    EXPECT_GT(g_privateMessages, 0);
    EXPECT_EQ(g_log.events.front(), "init");
}

TEST_F(DialogTest, GetDlgItemIntReadsUnsignedAndSignedNumbers) {
    HWND dlg = CreateDialog(0, "CTLTESTDLG", owner, proc);
    ASSERT_NE(dlg, 0);
    EXPECT_EQ(w16::controls::detail::WindowText(GetDlgItem(dlg, kValue)), "60");  // from WM_INITDIALOG
    struct Case {
        const char* text;
        BOOL isSigned;
        UINT value;
        BOOL translated;
    } cases[] = {
        {"", FALSE, 0, FALSE},
        {"60", FALSE, 60, TRUE},
        {" 60", FALSE, 60, TRUE},
        {"60 ", FALSE, 60, TRUE},  // blanks after the digits are skipped too
        {"6 0", FALSE, 0, FALSE},
        {"0", FALSE, 0, TRUE},
        {"65535", FALSE, 65535, TRUE},
        {"65536", FALSE, 0, FALSE},
        {"0000000000065535", FALSE, 65535, TRUE},
        {"99999999999999999999", FALSE, 0, FALSE},
        {"-1", FALSE, 0, FALSE},
        {"+1", FALSE, 0, FALSE},
        {"12a", FALSE, 0, FALSE},
        {"abc", FALSE, 0, FALSE},
        {"   ", FALSE, 0, FALSE},
        {"-1", TRUE, 65535, TRUE},  // -1 as the 16-bit UINT
        {"-32768", TRUE, 32768, TRUE},
        {"32767", TRUE, 32767, TRUE},
        {"32768", TRUE, 0, FALSE},
        {"-", TRUE, 0, FALSE},
    };
    for (const Case& c : cases) {
        SetDlgItemText(dlg, kValue, c.text);
        BOOL translated = 7;
        EXPECT_EQ(GetDlgItemInt(dlg, kValue, &translated, c.isSigned), c.value) << '"' << c.text << '"';
        EXPECT_EQ(translated, c.translated) << '"' << c.text << '"';
    }
    EXPECT_EQ(GetDlgItemInt(dlg, kValue, nullptr, FALSE), 0u);  // no flag to fill in
    BOOL translated = TRUE;
    EXPECT_EQ(GetDlgItemInt(dlg, 4711, &translated, FALSE), 0u);
    EXPECT_FALSE(translated);

    SetDlgItemInt(dlg, kValue, 65535, FALSE);
    char buffer[16];
    EXPECT_EQ(GetDlgItemText(dlg, kValue, buffer, sizeof buffer), 5);
    EXPECT_STREQ(buffer, "65535");
    SetDlgItemInt(dlg, kValue, 65535, TRUE);
    EXPECT_EQ(GetDlgItemText(dlg, kValue, buffer, 3), 2);
    EXPECT_STREQ(buffer, "-1");
    EXPECT_EQ(GetDlgItemText(dlg, 4711, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(SendDlgItemMessage(dlg, kValue, WM_GETTEXTLENGTH, 0, 0), 2);
    EXPECT_EQ(SendDlgItemMessage(dlg, 4711, WM_GETTEXTLENGTH, 0, 0), 0);
    DestroyWindow(dlg);
}

}  // namespace

TEST(DialogUnits, MapDialogRectRoundsAsTheTemplatesArePlaced) {
    // With a base width of 7 a quarter unit is 1.75 pixels: 46 units are 80.5
    // pixels, which must round up so a text measured for 81 pixels still fits.
    w16::testing::SelectSystemFont(w16::testing::TestFont::Fixed7);
    RECT r{1, 1, 46, 3};
    MapDialogRect(0, &r);
    EXPECT_EQ(r.left, 2);
    EXPECT_EQ(r.top, 2);
    EXPECT_EQ(r.right, 81);
    EXPECT_EQ(r.bottom, 6);
}
