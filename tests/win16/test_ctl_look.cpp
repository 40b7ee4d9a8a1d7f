// The Windows 3.1 look of the controls, on pixels: grey push buttons with a
// black frame and a bevel, the thick frame of the default button, a white
// edit with its border, the list box's selection and scroll bars. The
// screenshots are left in the build folder for a person to look at.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "messages.h"
#include "user/controls/control_internal.h"
#include "w16/testing.h"

namespace {

BOOL CALLBACK LookProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
    if (msg == WM_INITDIALOG) {
        INT16 stops[] = {52, 88};
        SendDlgItemMessage(dlg, 302, LB_SETTABSTOPS, 2, LPARAM_PTR(stops));
        for (const char* line : {"FRONTDESK\t00001A2B\t0000C04E129F", "ACCOUNTS\t00001A2B\t0000C04E1200",
                                 "WAREHOUSE-EAST\t00003C00\t00A0245511F0"})
            SendDlgItemMessage(dlg, 302, LB_ADDSTRING, 0, LPARAM_PTR(line));
        SendDlgItemMessage(dlg, 302, LB_SETHORIZONTALEXTENT, 600, 0);
        SendDlgItemMessage(dlg, 302, LB_SETCURSEL, 1, 0);
        SetDlgItemInt(dlg, 301, 60, FALSE);
        return TRUE;
    }
    if (msg == WM_COMMAND && (wParam == IDCANCEL || wParam == 303 || wParam == 304)) {
        EndDialog(dlg, wParam);
        return TRUE;
    }
    return FALSE;
}

LRESULT CALLBACK OwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

COLORREF Pixel(HWND child, int x, int y) {
    HDC dc = GetDC(child);
    const COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(child, dc);
    return c;
}

TEST(ControlLook, DialogWithListEditAndButtons) {
    w16::kernel::SetVirtualTime(true);
    w16::controls::RegisterClasses();
    txrtest::Register("CtlLookOwner", OwnerProc, 0, static_cast<HBRUSH>(COLOR_APPWORKSPACE + 1));
    HWND owner =
        CreateWindow("CtlLookOwner", "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480, 0, 0, 0, nullptr);
    FARPROC proc = MakeProcInstance(LookProc, 0);
    int step = 0;
    w16::user::SetIdleHook([&] {
        HWND active = GetActiveWindow();
        if (step == 0) {
            ++step;
            HWND dlg = active;
            UpdateWindow(dlg);
            ASSERT_TRUE(w16::testing::SurfaceOf(dlg).WritePng(TXR_BUILD_DIR "/controls-dialog.png"));
            HWND ok = GetDlgItem(dlg, 303), cancel = GetDlgItem(dlg, 304);
            RECT r;
            GetClientRect(ok, &r);
            const int midY = r.bottom / 2;
            const COLORREF black = RGB(0, 0, 0);
            // Default button: two pixels of frame; the other: one, then the white bevel.
            EXPECT_EQ(Pixel(ok, 0, midY), black);
            EXPECT_EQ(Pixel(ok, 1, midY), black);
            EXPECT_EQ(Pixel(ok, 2, midY), GetSysColor(COLOR_BTNHIGHLIGHT));
            EXPECT_EQ(Pixel(cancel, 0, midY), black);
            EXPECT_EQ(Pixel(cancel, 1, midY), GetSysColor(COLOR_BTNHIGHLIGHT));
            EXPECT_EQ(Pixel(cancel, 4, midY), GetSysColor(COLOR_BTNFACE));
            EXPECT_EQ(Pixel(cancel, r.right - 2, midY), GetSysColor(COLOR_BTNSHADOW));
            // The edit is white inside; the list shows its selection in the highlight colour.
            HWND edit = GetDlgItem(dlg, 301);
            EXPECT_EQ(Pixel(edit, 1, 1), GetSysColor(COLOR_WINDOW));
            HWND list = GetDlgItem(dlg, 302);
            const int lineH = static_cast<int>(SendMessage(list, LB_GETITEMHEIGHT, 0, 0));
            RECT lr;
            GetClientRect(list, &lr);
            EXPECT_EQ(Pixel(list, lr.right - 1, lineH + lineH / 2), GetSysColor(COLOR_HIGHLIGHT));
            EXPECT_EQ(Pixel(list, lr.right - 1, lineH / 2), GetSysColor(COLOR_WINDOW));
            INT16 min, max;
            GetScrollRange(list, SB_HORZ, &min, &max);
            EXPECT_EQ(max, 600 - lr.right);
            PostMessage(dlg, WM_COMMAND, 99, 0);  // ignored by the procedure
            MessageBox(dlg,
                       "The interval must be a number from 1 to 65535. This text is long enough to need two lines.",
                       nullptr, MB_OKCANCEL | MB_ICONEXCLAMATION);
            return;
        }
        if (step == 1) {
            ++step;
            UpdateWindow(active);
            ASSERT_TRUE(w16::testing::SurfaceOf(active).WritePng(TXR_BUILD_DIR "/controls-msgbox.png"));
            HWND okButton = GetDlgItem(active, IDOK);
            ASSERT_NE(okButton, 0);
            RECT r;
            GetClientRect(okButton, &r);
            EXPECT_EQ(Pixel(okButton, 1, r.bottom / 2), RGB(0, 0, 0)) << "OK is the default button";
            w16::user::InjectKey(VK_ESCAPE, true, 27);
            w16::user::InjectKey(VK_ESCAPE, false);
            return;
        }
        if (step == 2) {
            ++step;
            w16::user::InjectKey(VK_RETURN, true, '\r');
            w16::user::InjectKey(VK_RETURN, false);
            return;
        }
        ADD_FAILURE() << "still running";
        EndDialog(active, -99);
    });
    EXPECT_EQ(DialogBox(0, "LOOKDLG", owner, proc), 303);
    EXPECT_EQ(step, 3);
    w16::user::SetIdleHook(nullptr);
}

}  // namespace
