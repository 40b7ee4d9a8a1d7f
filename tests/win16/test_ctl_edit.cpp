// The single-line edit control and the push button: typing, deleting, the
// caret and the selection, the limit, EN_ notifications; clicks by mouse and
// Space, BN_CLICKED, check boxes.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "messages.h"
#include "w16/resources.h"
#include "w16/testing.h"
#include "user/controls/control_internal.h"

namespace {

using txrtest::Pump;

std::vector<std::pair<WORD, WORD>> g_commands;  // id, notification

LRESULT CALLBACK ParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND) {
        g_commands.emplace_back(wParam, HIWORD(lParam));
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

class ControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        w16::testing::SelectSystemFont(w16::testing::TestFont::Fixed8);
        w16::controls::RegisterClasses();
        txrtest::Register("CtlEditParent", ParentProc, 0, 0);
        parent =
            CreateWindow("CtlEditParent", "parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, 0, 0, 0, nullptr);
        ASSERT_NE(parent, 0);
    }

    HWND MakeEdit(const char* text, DWORD style = ES_LEFT) {
        HWND edit = CreateWindow("edit", text, WS_CHILD | WS_VISIBLE | WS_BORDER | style, 10, 10, 200, 24, parent,
                                 static_cast<HMENU>(7), 0, nullptr);
        SetFocus(edit);
        g_commands.clear();
        return edit;
    }

    static std::string Text(HWND hwnd) { return w16::controls::detail::WindowText(hwnd); }
    static std::pair<int, int> Sel(HWND edit) {
        const LRESULT r = SendMessage(edit, EM_GETSEL, 0, 0);
        return {LOWORD(r), HIWORD(r)};
    }

    HWND parent = 0;
};

TEST_F(ControlTest, EditTypingDeletingAndSelecting) {
    HWND edit = MakeEdit("");
    struct Step {
        UINT msg;
        WPARAM key;
        bool shift;
        const char* text;
        int selStart, selEnd;
    } steps[] = {
        {WM_CHAR, 'a', false, "a", 1, 1},
        {WM_CHAR, 'b', false, "ab", 2, 2},
        {WM_CHAR, 'c', false, "abc", 3, 3},
        {WM_KEYDOWN, VK_LEFT, false, "abc", 2, 2},
        {WM_CHAR, 'X', false, "abXc", 3, 3},
        {WM_KEYDOWN, VK_HOME, false, "abXc", 0, 0},
        {WM_KEYDOWN, VK_DELETE, false, "bXc", 0, 0},
        {WM_KEYDOWN, VK_END, false, "bXc", 3, 3},
        {WM_CHAR, VK_BACK, false, "bX", 2, 2},
        {WM_KEYDOWN, VK_LEFT, true, "bX", 1, 2},  // Shift extends the selection
        {WM_KEYDOWN, VK_LEFT, true, "bX", 0, 2},
        {WM_CHAR, 'z', false, "z", 1, 1},  // typing replaces the selection
        {WM_CHAR, VK_BACK, false, "", 0, 0},
        {WM_CHAR, VK_BACK, false, "", 0, 0},  // nothing left to delete
        {WM_KEYDOWN, VK_DELETE, false, "", 0, 0},
    };
    for (const Step& s : steps) {
        if (s.shift) w16::user::InjectKey(VK_SHIFT, true);
        Pump();
        SendMessage(edit, s.msg, s.key, 0);
        if (s.shift) w16::user::InjectKey(VK_SHIFT, false);
        Pump();
        EXPECT_EQ(Text(edit), s.text) << "key " << s.key;
        EXPECT_EQ(Sel(edit), std::make_pair(s.selStart, s.selEnd)) << "key " << s.key;
    }
    // Each change notifies EN_UPDATE then EN_CHANGE; moving the caret does not.
    int changes = 0;
    for (size_t i = 0; i < g_commands.size(); ++i) {
        EXPECT_EQ(g_commands[i].first, 7);
        if (g_commands[i].second == EN_CHANGE) {
            ++changes;
            ASSERT_GT(i, 0u);
            EXPECT_EQ(g_commands[i - 1].second, EN_UPDATE);
        }
    }
    EXPECT_EQ(changes, 8);
}

TEST_F(ControlTest, EditSelectionLimitAndText) {
    HWND edit = MakeEdit("12345");
    SendMessage(edit, EM_SETSEL, 0, MAKELONG(1, 3));
    EXPECT_EQ(Sel(edit), std::make_pair(1, 3));
    SendMessage(edit, EM_SETSEL, 0, MAKELONG(0, 0x7FFF));  // past the end: to the end
    EXPECT_EQ(Sel(edit), std::make_pair(0, 5));
    SendMessage(edit, EM_LIMITTEXT, 6, 0);
    SendMessage(edit, EM_SETSEL, 0, MAKELONG(5, 5));
    SendMessage(edit, WM_CHAR, '6', 0);
    SendMessage(edit, WM_CHAR, '7', 0);  // over the limit: refused
    EXPECT_EQ(Text(edit), "123456");
    bool maxText = false;
    for (const auto& c : g_commands) maxText |= c.second == EN_MAXTEXT;
    EXPECT_TRUE(maxText);

    SetWindowText(edit, "60");
    EXPECT_EQ(Text(edit), "60");
    EXPECT_EQ(SendMessage(edit, WM_GETTEXTLENGTH, 0, 0), 2);
    char small[2];
    EXPECT_EQ(SendMessage(edit, WM_GETTEXT, sizeof small, LPARAM_PTR(small)), 1);
    EXPECT_STREQ(small, "6");
    SendMessage(edit, EM_SETSEL, 0, MAKELONG(0, 2));
    SendMessage(edit, EM_REPLACESEL, 0, LPARAM_PTR("120"));
    EXPECT_EQ(Text(edit), "120");
}

TEST_F(ControlTest, EditMouseSelectsByDraggingAndDoubleClickTakesAWord) {
    HWND edit = MakeEdit("12345 789");
    // Eight pixels a character, two pixels of margin: boundary i lies at 2 + 8 i.
    SendMessage(edit, WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(2 + 8 * 1, 5));
    EXPECT_EQ(GetCapture(), edit);
    SendMessage(edit, WM_MOUSEMOVE, MK_LBUTTON, MAKELONG(2 + 8 * 3 + 3, 5));
    SendMessage(edit, WM_LBUTTONUP, 0, MAKELONG(2 + 8 * 3 + 3, 5));
    EXPECT_EQ(GetCapture(), 0);
    EXPECT_EQ(Sel(edit), std::make_pair(1, 3));
    SendMessage(edit, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELONG(2 + 8 * 5, 5));  // Shift extends
    SendMessage(edit, WM_LBUTTONUP, 0, MAKELONG(2 + 8 * 5, 5));
    EXPECT_EQ(Sel(edit), std::make_pair(1, 5));
    SendMessage(edit, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELONG(2 + 8 * 7 + 2, 5));
    EXPECT_EQ(Sel(edit), std::make_pair(6, 9));
    EXPECT_EQ(SendMessage(edit, WM_GETDLGCODE, 0, 0), DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS);
}

TEST_F(ControlTest, EditRightAlignedCaretFollowsTheText) {
    HWND edit = MakeEdit("60", ES_RIGHT);
    SendMessage(edit, EM_SETSEL, 0, MAKELONG(2, 2));
    RECT caret;
    ASSERT_TRUE(w16::controls::VisibleCaretRect(edit, &caret));
    RECT client;
    GetClientRect(edit, &client);
    EXPECT_GE(caret.left, client.right - 4) << "right-aligned text ends at the right edge";
    WNDCLASS wc{};
    ASSERT_TRUE(GetClassInfo(0, "edit", &wc));
    EXPECT_EQ(wc.hCursor, LoadCursor(0, IDC_IBEAM));
}

TEST_F(ControlTest, EditScrollsALongTextToKeepTheCaretInView) {
    HWND edit = MakeEdit("");
    const std::string text(40, 'x');  // 320 pixels in a field of 200
    for (char c : text) SendMessage(edit, WM_CHAR, static_cast<WPARAM>(c), 0);
    RECT client, caret;
    GetClientRect(edit, &client);
    ASSERT_TRUE(w16::controls::VisibleCaretRect(edit, &caret));
    EXPECT_GT(caret.left, client.right / 2);
    EXPECT_LE(caret.right, client.right);
    SendMessage(edit, WM_KEYDOWN, VK_HOME, 0);
    ASSERT_TRUE(w16::controls::VisibleCaretRect(edit, &caret));
    EXPECT_EQ(caret.left, 2);
    SetFocus(parent);
    EXPECT_FALSE(w16::controls::VisibleCaretRect(edit, nullptr)) << "the caret goes with the focus";
}

TEST_F(ControlTest, PushButtonClicksByMouseAndSpace) {
    HWND button = CreateWindow("button", "OK", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 10, 10, 80, 28, parent,
                               static_cast<HMENU>(5), 0, nullptr);
    g_commands.clear();
    SendMessage(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(5, 5));
    EXPECT_EQ(GetFocus(), button);
    EXPECT_NE(SendMessage(button, BM_GETSTATE, 0, 0) & 0x0004, 0) << "drawn pressed while the button is down";
    SendMessage(button, WM_LBUTTONUP, 0, MAKELONG(5, 5));
    ASSERT_EQ(g_commands.size(), 1u);
    EXPECT_EQ(g_commands[0], std::make_pair(WORD{5}, WORD{BN_CLICKED}));

    // Released outside: no click.
    SendMessage(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(5, 5));
    SendMessage(button, WM_MOUSEMOVE, MK_LBUTTON, MAKELONG(200, 5));
    SendMessage(button, WM_LBUTTONUP, 0, MAKELONG(200, 5));
    EXPECT_EQ(g_commands.size(), 1u);

    SendMessage(button, WM_KEYDOWN, VK_SPACE, 0);
    EXPECT_EQ(g_commands.size(), 1u) << "Space clicks when it is released";
    SendMessage(button, WM_KEYUP, VK_SPACE, 0);
    EXPECT_EQ(g_commands.size(), 2u);

    EXPECT_EQ(SendMessage(button, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON);
    SendMessage(button, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    EXPECT_EQ(SendMessage(button, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);
}

TEST_F(ControlTest, AutoCheckBoxTogglesAndCheckDlgButtonSetsIt) {
    HWND box = CreateWindow("button", "&Audible", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 10, 10, 120, 20, parent,
                            static_cast<HMENU>(6), 0, nullptr);
    EXPECT_EQ(IsDlgButtonChecked(parent, 6), 0u);
    SendMessage(box, WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(5, 5));
    SendMessage(box, WM_LBUTTONUP, 0, MAKELONG(5, 5));
    EXPECT_EQ(IsDlgButtonChecked(parent, 6), 1u);
    CheckDlgButton(parent, 6, 0);
    EXPECT_EQ(IsDlgButtonChecked(parent, 6), 0u);
    EXPECT_EQ(GetDlgItem(parent, 6), box);
    EXPECT_EQ(GetDlgCtrlID(box), 6);
}

// First column with ink other than the background, and its colour.
std::pair<int, COLORREF> FirstInk(HWND hwnd) {
    UpdateWindow(hwnd);
    RECT rc;
    GetClientRect(hwnd, &rc);
    HDC dc = GetDC(hwnd);
    std::pair<int, COLORREF> found{-1, 0};
    for (int x = 0; x < rc.right && found.first < 0; ++x)
        for (int y = 0; y < rc.bottom; ++y) {
            const COLORREF c = GetPixel(dc, x, y);
            if (c != GetSysColor(COLOR_WINDOW)) {
                found = {x, c};
                break;
            }
        }
    ReleaseDC(hwnd, dc);
    return found;
}

TEST_F(ControlTest, StaticTextAlignmentAndDisabledText) {
    struct Case {
        DWORD style;
        int firstInk;
        COLORREF color;
    } cases[] = {
        {SS_LEFT, 0, GetSysColor(COLOR_WINDOWTEXT)},
        {SS_CENTER, 42, GetSysColor(COLOR_WINDOWTEXT)},  // "AB" is 16 pixels wide in a 100 pixel static
        {SS_RIGHT, 84, GetSysColor(COLOR_WINDOWTEXT)},
        {SS_LEFT | WS_DISABLED, 0, GetSysColor(COLOR_GRAYTEXT)},
    };
    for (const Case& c : cases) {
        HWND s = CreateWindow("static", "AB", WS_CHILD | WS_VISIBLE | c.style, 10, 10, 100, 16, parent,
                              static_cast<HMENU>(0xFFFF), 0, nullptr);
        const auto ink = FirstInk(s);
        EXPECT_EQ(ink.first, c.firstInk) << "style " << c.style;
        EXPECT_EQ(ink.second, c.color) << "style " << c.style;
        EXPECT_EQ(SendMessage(s, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
        DestroyWindow(s);
    }
}

// The program's icons belong to its instance; instance 0 names the system's.
constexpr HINSTANCE kProgramInstance = 1;

TEST_F(ControlTest, IconStaticTakesTheSizeOfTheIconItNames) {
    w16::res::IconImage image;
    image.width = 16;
    image.height = 16;
    image.pixels.assign(16 * 16, 0xFFFF0000);  // opaque red
    w16::res::Register("CTLTESTICON", image);
    HWND s = CreateWindow("static", "CTLTESTICON", WS_CHILD | WS_VISIBLE | WS_DISABLED | SS_ICON, 12, 14, 32, 32,
                          parent, static_cast<HMENU>(0xFFFF), kProgramInstance, nullptr);
    ASSERT_NE(s, 0);
    RECT r;
    GetClientRect(s, &r);
    EXPECT_EQ(r.right, 16);
    EXPECT_EQ(r.bottom, 16);
    EXPECT_NE(SendMessage(s, STM_GETICON, 0, 0), 0);
    UpdateWindow(s);
    HDC dc = GetDC(s);
    EXPECT_EQ(GetPixel(dc, 8, 8), RGB(255, 0, 0)) << "a disabled icon is drawn all the same";
    ReleaseDC(s, dc);
}

}  // namespace
