// Accelerators: keys with and without Shift, Ctrl and Alt turn into
// WM_COMMAND for the window the loop names, whatever child has the focus.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "messages.h"
#include "program.h"
#include "w16/testing.h"

namespace {

struct Logged {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

std::vector<Logged> gMainLog;
std::vector<Logged> gChildLog;
HWND gMain = 0;
HWND gChild = 0;
HACCEL gAccel = 0;

LRESULT CALLBACK MainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_COMMAND: gMainLog.push_back({msg, wParam, lParam}); return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

LRESULT CALLBACK ChildProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN || msg == WM_CHAR || msg == WM_SYSCHAR)
        gChildLog.push_back({msg, wParam, lParam});
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

const txrtest::Program kAccelProgram{
    .className = "AccelTest",
    .proc = MainProc,
    .menu = "ACCELMENU",
    .title = "Accelerators",
    .main = &gMain,
    .accelerators = &gAccel,
    .created =
        [](HINSTANCE inst, HWND main) {
            txrtest::Register("AccelChild", ChildProc);
            gChild = CreateWindow("AccelChild", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 100, 50, main, 7, inst, nullptr);
            gAccel = LoadAccelerators(inst, "KEYS");  // test_accel.rc
            return true;
        },
    .shown = [](HWND) { SetFocus(gChild); },
};

class Accel : public ::testing::Test {
protected:
    void SetUp() override {
        gMainLog.clear();
        gChildLog.clear();
        task = std::make_unique<w16::testing::Task>(txrtest::ProgramMain<kAccelProgram>);
        task->Start();
        ASSERT_NE(gAccel, 0);
        ASSERT_EQ(GetFocus(), gChild);
    }
    std::vector<UINT> Commands() const {
        std::vector<UINT> ids;
        for (const Logged& m : gMainLog) ids.push_back(m.wParam);
        return ids;
    }
    bool ChildGotKey(UINT vk) const {
        for (const Logged& m : gChildLog)
            if ((m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) && m.wParam == vk) return true;
        return false;
    }
    std::unique_ptr<w16::testing::Task> task;
};

TEST_F(Accel, KeysWithTheirExactModifiersSendTheCommandToTheWindowNotTheFocusedChild) {
    struct Case {
        const char* key;
        UINT vk;
        std::vector<UINT> commands;
    } cases[] = {
        {"F1", VK_F1, {4002}},     {"SHIFT+F1", VK_F1, {}},  // the entry is for F1 without Shift
        {"CTRL+F1", VK_F1, {}},    {"CTRL+SHIFT+F2", VK_F2, {4003}},
        {"CTRL+F2", VK_F2, {}},    {"SHIFT+F2", VK_F2, {}},
        {"ALT+F3", VK_F3, {4004}}, {"F3", VK_F3, {}},
        {"F6", VK_F6, {4099}},     {"F7", VK_F7, {}},
    };
    for (const Case& c : cases) {
        gMainLog.clear();
        gChildLog.clear();
        task->Key(c.key);
        EXPECT_EQ(Commands(), c.commands) << c.key;
        // A translated key never reaches the child; an untranslated one does.
        EXPECT_EQ(ChildGotKey(c.vk), c.commands.empty()) << c.key;
        for (const Logged& m : gMainLog) EXPECT_EQ(m.lParam, MAKELONG(0, 1)) << c.key;
        EXPECT_EQ(GetFocus(), gChild);
    }
}

TEST_F(Accel, CharacterEntriesMatchTheCharacter) {
    task->Type("a");
    EXPECT_EQ(Commands(), std::vector<UINT>{4005});
    gMainLog.clear();
    task->Type("A");
    task->Type("b");
    EXPECT_TRUE(Commands().empty());
}

TEST_F(Accel, AGreyedMenuCommandIsSwallowedUntilItIsEnabled) {
    task->Key("F5");
    EXPECT_TRUE(Commands().empty());
    EXPECT_FALSE(ChildGotKey(VK_F5));  // the keystroke is used up all the same
    EnableMenuItem(GetMenu(gMain), 4006, MF_BYCOMMAND | MF_ENABLED);
    task->Key("F5");
    EXPECT_EQ(Commands(), std::vector<UINT>{4006});
}

TEST_F(Accel, OnlyKeyDownsAndCharactersOfAValidTableTranslate) {
    task->Call([&] {
        MSG down{gChild, WM_KEYDOWN, VK_F1, 0, 0, {0, 0}};
        MSG up{gChild, WM_KEYUP, VK_F1, 0, 0, {0, 0}};
        MSG sysChar{gChild, WM_SYSCHAR, 'a', 0, 0, {0, 0}};  // the entry is for 'a' without Alt
        EXPECT_EQ(TranslateAccelerator(gMain, 0x7777, &down), 0);
        EXPECT_EQ(TranslateAccelerator(0, gAccel, &down), 0);
        EXPECT_EQ(TranslateAccelerator(gMain, gAccel, &up), 0);
        EXPECT_EQ(TranslateAccelerator(gMain, gAccel, &sysChar), 0);
        EXPECT_TRUE(gMainLog.empty());
        EXPECT_NE(TranslateAccelerator(gMain, gAccel, &down), 0);
    });
    EXPECT_EQ(Commands(), std::vector<UINT>{4002});
    EXPECT_EQ(LoadAccelerators(0, "NOSUCHTABLE"), 0);
}

}  // namespace
