// The controls inside a running task, driven as a person would through the
// test driver: a station-style list box with tab stops and item data, a
// dialog with the program's interval template and its checks, a message box
// from inside it, timers running meanwhile, the dump and screenshots.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include <nlohmann/json.hpp>

#include "program.h"
#include "automation/actions.h"
#include "w16/testing.h"

namespace {

HINSTANCE g_inst = 0;
HWND g_main = 0, g_list = 0;
WORD g_seconds = 60;
int g_ticks = 0;
int g_dialogResult = 0;

BOOL CALLBACK IntervalProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
    switch (msg) {
    case WM_INITDIALOG: SetDlgItemInt(dlg, 4009, g_seconds, FALSE); return TRUE;
    case WM_COMMAND:
        if (wParam == 4010) {
            BOOL passed = FALSE;
            const WORD value = GetDlgItemInt(dlg, 4009, &passed, FALSE);
            if (!passed)
                MessageBox(0, "Update Interval must be numeric", nullptr, MB_ICONHAND);
            else if (value == 0)
                MessageBox(0, "Update Interval can not be zero", nullptr, MB_ICONHAND);
            else {
                g_seconds = value;
                EndDialog(dlg, TRUE);
            }
        } else if (wParam == 4001) {
            EndDialog(dlg, TRUE);
        }
        return TRUE;
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_CLOSE) EndDialog(dlg, FALSE);
        return TRUE;
    default: return FALSE;
    }
}

LRESULT CALLBACK MainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE:
        g_list = CreateWindow("listbox", "",
                              WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | LBS_NOTIFY | LBS_SORT | LBS_HASSTRINGS |
                                  LBS_USETABSTOPS | LBS_NOINTEGRALHEIGHT,
                              0, 0, 0, 0, hwnd, static_cast<HMENU>(4000), g_inst, nullptr);
        return g_list ? 0 : -1;
    case WM_SIZE: {
        if (!g_list) return 0;
        MoveWindow(g_list, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
        INT16 stops[] = {104, 176};
        SendMessage(g_list, LB_SETTABSTOPS, 2, LPARAM_PTR(stops));
        return 0;
    }
    case WM_SETFOCUS: SetFocus(g_list); return 0;
    case WM_TIMER: ++g_ticks; return 0;
    case WM_COMMAND:
        if (wParam == 4000 && HIWORD(lParam) == LBN_DBLCLK) {
            const LRESULT sel = SendMessage(g_list, LB_GETCURSEL, 0, 0);
            const std::string title = "open " + std::to_string(SendMessage(g_list, LB_GETITEMDATA, sel, 0));
            SetWindowText(hwnd, title.c_str());
        } else if (wParam == 4007) {
            FARPROC proc = MakeProcInstance(IntervalProc, g_inst);
            g_dialogResult = DialogBox(g_inst, "CTLINTERVAL", hwnd, proc);
            FreeProcInstance(proc);
        }
        return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

// Three station lines, a timer, and the interval dialog on the menu.
const txrtest::Program kDemoProgram{
    .className = "CtlDemo",
    .proc = MainProc,
    .menu = "CTLDEMOMENU",
    .title = "Stations",
    .place = {0, 0, 400},
    .instance = &g_inst,
    .main = &g_main,
    .created =
        [](HINSTANCE, HWND main) {
            const char* lines[] = {"WAREHOUSE\t00001A2B\t0000C04E129F", "ACCOUNTS\t00003C00\t00A0245511F0",
                                   "FRONTDESK\t00001A2B\t0000C04E1200"};
            SendMessage(g_list, WM_SETREDRAW, FALSE, 0);
            for (int i = 0; i < 3; ++i) {
                const int at = static_cast<INT16>(SendMessage(g_list, LB_ADDSTRING, 0, LPARAM_PTR(lines[i])));
                SendMessage(g_list, LB_SETITEMDATA, static_cast<WPARAM>(at), i);
            }
            SendMessage(g_list, LB_SETHORIZONTALEXTENT, 500, 0);
            SendMessage(g_list, WM_SETREDRAW, TRUE, 0);
            SendMessage(g_list, LB_SETCURSEL, 0, 0);
            SetTimer(main, 0, 1000, nullptr);
            return true;
        },
    .shown = [](HWND main) { UpdateWindow(main); },
};

const nlohmann::json* FindChild(const nlohmann::json& window, int id) {
    for (const auto& c : window["children"])
        if (c["id"] == id) return &c;
    return nullptr;
}

TEST(ControlsInATask, ListDialogAndMessageBoxAsAUserDrivesThem) {
    w16::testing::SelectSystemFont(w16::testing::TestFont::Fixed8);
    w16::testing::Task task(txrtest::ProgramMain<kDemoProgram>);
    task.Start();

    nlohmann::json dump = task.Dump();
    ASSERT_FALSE(dump["windows"].empty());
    const nlohmann::json* list = FindChild(dump["windows"][0], 4000);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ((*list)["class"], "listbox");
    ASSERT_EQ((*list)["items"].size(), 3u);
    EXPECT_EQ((*list)["items"][0]["text"], "ACCOUNTS\t00003C00\t00A0245511F0");
    EXPECT_EQ((*list)["items"][0]["data"], 1);
    EXPECT_EQ((*list)["items"][2]["data"], 0);
    EXPECT_EQ((*list)["tabstops"], nlohmann::json::array({208, 352}));
    EXPECT_EQ((*list)["hextent"], 500);
    RECT client{};
    task.Call([&] { GetClientRect(g_list, &client); });
    EXPECT_EQ((*list)["hscroll"], nlohmann::json::array({0, 500 - client.right, 0}));

    task.DoubleClickItem(4000, 2);  // WAREHOUSE, record 0
    EXPECT_EQ(task.Dump()["windows"][0]["text"], "open 0");

    task.Menu({"&Configure", "&UpdateInterval..."});
    dump = task.Dump();
    const nlohmann::json& dlg = dump["windows"][0];
    EXPECT_EQ(dlg["text"], "Set Update Interval");
    const nlohmann::json* edit = FindChild(dlg, 4009);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ((*edit)["text"], "60");
    EXPECT_FALSE(dump["windows"][1]["enabled"]) << "the owner is disabled";
    task.Do(w16::automation::ScreenshotTo(TXR_BUILD_DIR "/controls-task-dialog.png"));

    // The text typed over the selected "60" is no number: the box comes up from inside the dialog.
    task.Type("12a");
    task.Key("RETURN");
    dump = task.Dump();
    ASSERT_EQ(dump["messageboxes"].size(), 1u);
    EXPECT_EQ(dump["messageboxes"][0]["owner"], 0);
    EXPECT_EQ(dump["messageboxes"][0]["text"], "Update Interval must be numeric");
    EXPECT_TRUE(dump["messageboxes"][0]["caption"].is_null());
    EXPECT_EQ(dump["messageboxes"][0]["flags"], MB_ICONHAND);
    EXPECT_EQ(dump["windows"][0]["text"], "Error");
    task.Do(w16::automation::ScreenshotTo(TXR_BUILD_DIR "/controls-task-msgbox.png"));
    task.Key("RETURN");
    dump = task.Dump();
    EXPECT_EQ(dump["windows"][0]["text"], "Set Update Interval") << "the dialog stays open";
    EXPECT_EQ((*FindChild(dump["windows"][0], 4009))["text"], "12a");

    const int ticks = g_ticks;
    task.Wait(3);
    EXPECT_EQ(g_ticks, ticks + 3) << "the main window's timer runs while the dialog is open";

    task.Key("ESCAPE");  // the cancel id: this procedure does nothing for it
    EXPECT_EQ(task.Dump()["windows"][0]["text"], "Set Update Interval");
    task.Key("HOME");
    task.Key("SHIFT+END");
    task.Type("90");
    task.Key("RETURN");
    EXPECT_EQ(g_seconds, 90);
    EXPECT_EQ(g_dialogResult, TRUE);
    dump = task.Dump();
    EXPECT_EQ(dump["windows"][0]["text"], "open 0");
    EXPECT_TRUE(dump["windows"][0]["enabled"]);

    task.Menu({"&Configure", "&UpdateInterval..."});
    task.Key("ALT+F4");
    EXPECT_EQ(g_dialogResult, FALSE) << "the system Close ends the dialog through its procedure";
    EXPECT_EQ(g_seconds, 90);

    task.Close();
    EXPECT_TRUE(task.Finished());
    EXPECT_EQ(task.ExitCode(), 0);
}

}  // namespace
