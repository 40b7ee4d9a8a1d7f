// MessageBox: buttons of each type with Enter, Escape and mnemonics, the
// default caption, owners disabled while it runs, the wrapped text, the
// record the dump shows.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "messages.h"
#include "w16/testing.h"
#include "user/controls/control_internal.h"

#include "modal_script.h"

namespace {

using usertest::Press;
using usertest::Script;

std::vector<std::string> ChildTexts(HWND box, const char* cls) {
    std::vector<std::string> texts;
    for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        char name[32] = {};
        GetClassName(c, name, sizeof name);
        if (lstrcmpi(name, cls) == 0) texts.push_back(w16::controls::detail::WindowText(c));
    }
    return texts;
}

class MessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        w16::testing::SelectSystemFont(w16::testing::TestFont::Fixed8);
        w16::kernel::SetVirtualTime(true);
        w16::controls::RegisterClasses();
        w16::records::Clear();
    }
};

TEST_F(MessageBoxTest, ButtonsEnterEscapeAndMnemonics) {
    auto enter = [] { Press(VK_RETURN, '\r'); };
    auto escape = [] { Press(VK_ESCAPE, 27); };
    auto tab = [] { Press(VK_TAB, '\t'); };
    auto letter = [](char c) { return [c] { Press(static_cast<UINT>(c - 'a' + 'A'), c); }; };
    struct Case {
        UINT flags;
        std::vector<std::function<void()>> keys;
        int result;
        std::vector<std::string> buttons;
    } cases[] = {
        {MB_OK, {enter}, IDOK, {"OK"}},
        {MB_OK, {escape}, IDOK, {"OK"}},  // the only button: Escape gives OK
        {MB_OKCANCEL, {enter}, IDOK, {"OK", "Cancel"}},
        {MB_OKCANCEL, {escape}, IDCANCEL, {"OK", "Cancel"}},
        {MB_OKCANCEL, {tab, enter}, IDCANCEL, {"OK", "Cancel"}},
        {MB_OKCANCEL | MB_DEFBUTTON2, {enter}, IDCANCEL, {"OK", "Cancel"}},
        {MB_YESNO, {enter}, IDYES, {"&Yes", "&No"}},
        {MB_YESNO, {escape, enter}, IDYES, {"&Yes", "&No"}},  // no Cancel: Escape does nothing
        {MB_YESNO | MB_DEFBUTTON2, {enter}, IDNO, {"&Yes", "&No"}},
        {MB_YESNO, {letter('n')}, IDNO, {"&Yes", "&No"}},
        {MB_YESNOCANCEL, {escape}, IDCANCEL, {"&Yes", "&No", "Cancel"}},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, {enter}, IDCANCEL, {"&Yes", "&No", "Cancel"}},
        {MB_ABORTRETRYIGNORE, {letter('i')}, IDIGNORE, {"&Abort", "&Retry", "&Ignore"}},
        {MB_RETRYCANCEL, {enter}, IDRETRY, {"&Retry", "Cancel"}},
    };
    for (Case& c : cases) {
        std::vector<std::function<void()>> steps;
        steps.push_back([&c] {
            EXPECT_EQ(ChildTexts(GetActiveWindow(), "button"), c.buttons) << "flags " << c.flags;
            c.keys.front()();
        });
        for (size_t i = 1; i < c.keys.size(); ++i) steps.push_back(c.keys[i]);
        Script script(steps);
        EXPECT_EQ(MessageBox(0, "Question?", "Title", c.flags), c.result) << "flags " << c.flags;
    }
    EXPECT_EQ(w16::records::MessageBoxes().size(), std::size(cases));
}

LRESULT CALLBACK PlainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

TEST_F(MessageBoxTest, RecordedBeforeItRunsWithTheDefaultCaptionAndItsOwnerDisabled) {
    txrtest::Register("CtlBoxOwner", PlainProc, 0, 0);
    HWND owner =
        CreateWindow("CtlBoxOwner", "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, 0, 0, 0, nullptr);
    Script script({[owner] {
        HWND box = GetActiveWindow();
        EXPECT_EQ(w16::controls::detail::WindowText(box), "Error") << "no caption: the platform's own";
        EXPECT_EQ(GetWindow(box, GW_OWNER), owner);
        EXPECT_FALSE(IsWindowEnabled(owner));
        ASSERT_EQ(w16::records::MessageBoxes().size(), 1u);
        const auto& r = w16::records::MessageBoxes()[0];
        EXPECT_EQ(r.owner, owner);
        EXPECT_EQ(r.text, "Unable to Set Timer. Manual Updates Reguired!");
        EXPECT_FALSE(r.caption.has_value());
        EXPECT_EQ(r.flags, MB_OK | MB_ICONEXCLAMATION);
        Press(VK_RETURN, '\r');
    }});
    EXPECT_EQ(MessageBox(owner, "Unable to Set Timer. Manual Updates Reguired!", nullptr, MB_OK | MB_ICONEXCLAMATION),
              IDOK);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(GetActiveWindow(), owner);
}

// The timer failure at window creation: the owner exists but is not shown yet.
TEST_F(MessageBoxTest, AnOwnerNotYetShownStaysHiddenAndIsEnabledAfter) {
    txrtest::Register("CtlHiddenOwner", PlainProc, 0, 0);
    HWND owner = CreateWindow("CtlHiddenOwner", "owner", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, 0, 0, 0, nullptr);
    Script script({[owner] {
        EXPECT_FALSE(IsWindowEnabled(owner));
        EXPECT_TRUE(IsWindowVisible(GetActiveWindow()));
        Press(VK_RETURN, '\r');
    }});
    EXPECT_EQ(MessageBox(owner, "Unable to Set Timer. Manual Updates Reguired!", nullptr, MB_OK | MB_ICONEXCLAMATION),
              IDOK);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_FALSE(IsWindowVisible(owner));
}

TEST_F(MessageBoxTest, WithoutOwnerOnlyTaskModalDisablesTheOtherWindows) {
    txrtest::Register("CtlOtherWindow", PlainProc, 0, 0);
    HWND other =
        CreateWindow("CtlOtherWindow", "other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, 0, 0, 0, nullptr);
    struct Case {
        UINT flags;
        bool otherEnabled;
    } cases[] = {{MB_OK, true}, {MB_OK | MB_TASKMODAL, false}};
    for (const Case& c : cases) {
        Script script({[&] {
            EXPECT_EQ(IsWindowEnabled(other) != 0, c.otherEnabled) << "flags " << c.flags;
            Press(VK_RETURN, '\r');
        }});
        EXPECT_EQ(MessageBox(0, "text", "caption", c.flags), IDOK);
        EXPECT_TRUE(IsWindowEnabled(other));
    }
}

TEST_F(MessageBoxTest, SystemModalWithoutOwnerAndALongTextOnSeveralLines) {
    std::string text;
    for (int i = 0; i < 40; ++i) text += "word" + std::to_string(i) + " ";
    text += "\nlast";
    Script script({[&text] {
        HWND box = GetActiveWindow();
        EXPECT_EQ(w16::controls::detail::WindowText(box), "System Error");
        EXPECT_EQ(GetWindow(box, GW_OWNER), 0);
        RECT r;
        GetWindowRect(box, &r);
        EXPECT_LE(r.right - r.left, GetSystemMetrics(SM_CXSCREEN));
        std::vector<std::string> lines = ChildTexts(box, "static");
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines.back(), "last") << "a line end in the text starts a new line";
        std::string joined;
        HDC dc = GetDC(0);
        for (size_t i = 0; i + 1 < lines.size(); ++i) {
            EXPECT_LE(LOWORD(GetTextExtent(dc, lines[i].c_str(), static_cast<int>(lines[i].size()))), r.right - r.left);
            joined += (joined.empty() || lines[i].empty() ? "" : " ") + lines[i];
        }
        ReleaseDC(0, dc);
        EXPECT_NE(joined.find("word0 word1"), std::string::npos);
        EXPECT_NE(joined.find("word39"), std::string::npos) << "no word is lost";
        Press(VK_ESCAPE, 27);
    }});
    EXPECT_EQ(MessageBox(0, text.c_str(), "System Error", MB_SYSTEMMODAL | MB_ICONHAND), IDOK);
    ASSERT_EQ(w16::records::MessageBoxes().size(), 1u);
    EXPECT_EQ(w16::records::MessageBoxes()[0].flags, 0x1010);
    EXPECT_EQ(*w16::records::MessageBoxes()[0].caption, "System Error");
}

TEST_F(MessageBoxTest, EachIconIsTheSystemsOwn) {
    struct Case {
        UINT flags;
        LPCSTR icon;
    } cases[] = {{MB_ICONHAND, IDI_HAND},
                 {MB_ICONEXCLAMATION, IDI_EXCLAMATION},
                 {MB_ICONASTERISK, IDI_ASTERISK},
                 {MB_ICONQUESTION, IDI_QUESTION},
                 {MB_OK, nullptr}};
    for (const Case& c : cases) {
        HICON shown = 0;
        Script script({[&shown] {
            for (HWND k = GetWindow(GetActiveWindow(), GW_CHILD); k; k = GetWindow(k, GW_HWNDNEXT))
                if ((GetWindowLong(k, GWL_STYLE) & 0xF) == SS_ICON)
                    shown = static_cast<HICON>(SendMessage(k, STM_GETICON, 0, 0));
            Press(VK_RETURN, '\r');
        }});
        MessageBox(0, "text", "Caption", c.flags);
        EXPECT_EQ(shown, c.icon ? LoadIcon(0, c.icon) : HICON(0)) << c.flags;
    }
}

// The stop sign: a red octagon in a white ring, "STOP" in white across it.
TEST(SystemIcons, TheHandIsTheRedStopSign) {
    const w16::testing::Canvas canvas(32, 32, 0x808080u);
    ASSERT_TRUE(DrawIcon(canvas.dc(), 0, 0, LoadIcon(0, IDI_HAND)));
    struct Point {
        int x, y;
        uint32_t colour;
        const char* what;
    } points[] = {
        {16, 6, 0xFF0000, "red above the word"},  {16, 25, 0xFF0000, "red below it"},
        {16, 1, 0xFFFFFF, "the white ring, top"}, {6, 6, 0xFFFFFF, "the ring across a corner: an octagon"},
        {16, 0, 0x000000, "the black edge"},      {1, 1, 0x808080, "outside the sign"},
        {5, 13, 0xFFFFFF, "the top of the S"},    {4, 14, 0xFFFFFF, "the S's left side"},
        {5, 14, 0xFF0000, "inside the S"},        {12, 13, 0xFFFFFF, "the bar of the T"},
        {12, 19, 0xFFFFFF, "the T's stem"},       {18, 16, 0xFF0000, "inside the O"},
        {16, 16, 0xFFFFFF, "the O's left side"},  {22, 16, 0xFFFFFF, "the P's stem"},
    };
    for (const Point& p : points) EXPECT_EQ(canvas.pixels().at(p.x, p.y), p.colour) << p.what;
}

}  // namespace
