// Menu objects: building from a template, the state queries and changes as
// the program uses them, editing, and the bar layout.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "user/menu/menu_internal.h"

namespace {

// The menu comes from test_menu_api.rc.

std::string Text(HMENU menu, UINT item, UINT flags) {
    char buffer[64] = "?";
    GetMenuString(menu, item, buffer, sizeof buffer, flags);
    return buffer;
}

class MenuApi : public ::testing::Test {
protected:
    void SetUp() override {
        bar = LoadMenu(0, "dovorudu");  // resource names ignore case
        ASSERT_NE(bar, 0);
        configure = GetSubMenu(bar, 3);
        ASSERT_NE(configure, 0);
    }
    HMENU bar = 0;
    HMENU configure = 0;
};

TEST_F(MenuApi, LoadMenuBuildsTheBarPopupsAndItems) {
    EXPECT_EQ(LoadMenu(0, "NOSUCHMENU"), 0);
    ASSERT_EQ(GetMenuItemCount(bar), 5);
    EXPECT_EQ(Text(bar, 0, MF_BYPOSITION), "&File");
    EXPECT_EQ(GetMenuItemID(bar, 0), 0xFFFF);  // a popup has no command
    EXPECT_EQ(GetMenuItemID(bar, 1), 4006);
    EXPECT_EQ(GetSubMenu(bar, 1), 0);
    EXPECT_EQ(Text(bar, 4002, MF_BYCOMMAND), "Help on &Topic...\tF1");
    EXPECT_EQ(GetMenuItemCount(configure), 4);
    EXPECT_EQ(GetMenuItemCount(GetSubMenu(configure, 3)), 1);

    // Two loads are two independent menus.
    HMENU other = LoadMenu(0, "DOVORUDU");
    ASSERT_NE(other, bar);
    CheckMenuItem(other, 4012, MF_CHECKED);
    EXPECT_EQ(GetMenuState(bar, 4012, MF_BYCOMMAND) & MF_CHECKED, 0u);
}

TEST_F(MenuApi, GetMenuStateReportsFlagsAndPopupCounts) {
    struct Case {
        UINT item;
        UINT flags;
        UINT expected;
    } cases[] = {
        {4008, MF_BYCOMMAND, MF_CHECKED},  {4007, MF_BYCOMMAND, MF_GRAYED},
        {4100, MF_BYCOMMAND, MF_DISABLED},  // two popups deep
        {4006, MF_BYCOMMAND, 0},           {3, MF_BYPOSITION, (4u << 8) | MF_POPUP},
        {4242, MF_BYCOMMAND, 0xFFFF},      {9, MF_BYPOSITION, 0xFFFF},
    };
    for (const Case& c : cases) EXPECT_EQ(GetMenuState(bar, c.item, c.flags), c.expected) << "item " << c.item;
    EXPECT_EQ(GetMenuState(GetSubMenu(bar, 4), 1, MF_BYPOSITION), static_cast<UINT>(MF_SEPARATOR));
    EXPECT_EQ(GetMenuState(0x7777, 0, MF_BYPOSITION), 0xFFFF);
}

TEST_F(MenuApi, CheckAndEnableReturnThePreviousState) {
    // The toggles of the Configure menu read the mark back with & MF_CHECKED.
    EXPECT_EQ(CheckMenuItem(bar, 4012, MF_BYCOMMAND | MF_CHECKED), MF_UNCHECKED);
    EXPECT_NE(GetMenuState(bar, 4012, MF_BYCOMMAND) & MF_CHECKED, 0u);
    EXPECT_EQ(CheckMenuItem(bar, 4012, MF_BYCOMMAND | MF_CHECKED), MF_CHECKED);
    EXPECT_EQ(CheckMenuItem(bar, 4012, MF_BYCOMMAND | MF_UNCHECKED), MF_CHECKED);
    EXPECT_EQ(GetMenuState(bar, 4012, MF_BYCOMMAND) & MF_CHECKED, 0u);
    EXPECT_EQ(CheckMenuItem(configure, 1, MF_BYPOSITION | MF_UNCHECKED), MF_CHECKED);  // 4008 by position

    EXPECT_EQ(EnableMenuItem(bar, 4007, MF_BYCOMMAND | MF_ENABLED), MF_GRAYED);
    EXPECT_EQ(EnableMenuItem(bar, 4007, MF_BYCOMMAND | MF_GRAYED), MF_ENABLED);
    EXPECT_EQ(EnableMenuItem(bar, 4100, MF_BYCOMMAND | MF_GRAYED), MF_DISABLED);
    EXPECT_EQ(EnableMenuItem(bar, 1, MF_BYPOSITION | MF_GRAYED), MF_ENABLED);  // View! on the bar
    EXPECT_EQ(GetMenuState(bar, 4006, MF_BYCOMMAND), static_cast<UINT>(MF_GRAYED));
    // Changing the enable state leaves the check mark, and the reverse.
    CheckMenuItem(bar, 4007, MF_BYCOMMAND | MF_CHECKED);
    EXPECT_EQ(GetMenuState(bar, 4007, MF_BYCOMMAND), static_cast<UINT>(MF_GRAYED | MF_CHECKED));

    EXPECT_EQ(CheckMenuItem(bar, 4242, MF_BYCOMMAND | MF_CHECKED), -1);
    EXPECT_EQ(EnableMenuItem(bar, 4242, MF_BYCOMMAND | MF_GRAYED), -1);
    EXPECT_EQ(EnableMenuItem(bar, 17, MF_BYPOSITION | MF_GRAYED), -1);
}

TEST_F(MenuApi, EditingItemsAndDestroyingTrees) {
    HMENU popup = CreatePopupMenu();
    ASSERT_TRUE(AppendMenu(popup, MF_STRING, 10, "&Ten"));
    ASSERT_TRUE(AppendMenu(popup, MF_SEPARATOR, 0, nullptr));
    ASSERT_TRUE(InsertMenu(popup, 10, MF_BYCOMMAND | MF_CHECKED, 9, "&Nine"));  // before 10
    ASSERT_TRUE(InsertMenu(popup, 0xFFFF, MF_BYPOSITION, 11, "E&leven"));       // at the end
    EXPECT_FALSE(InsertMenu(popup, 99, MF_BYCOMMAND, 12, "x"));
    ASSERT_EQ(GetMenuItemCount(popup), 4);
    EXPECT_EQ(GetMenuItemID(popup, 0), 9);
    EXPECT_EQ(GetMenuItemID(popup, 1), 10);
    EXPECT_EQ(GetMenuItemID(popup, 3), 11);
    EXPECT_EQ(GetMenuState(popup, 9, MF_BYCOMMAND), static_cast<UINT>(MF_CHECKED));

    ASSERT_TRUE(ModifyMenu(popup, 10, MF_BYCOMMAND | MF_GRAYED, 20, "T&wenty"));
    EXPECT_EQ(Text(popup, 20, MF_BYCOMMAND), "T&wenty");
    EXPECT_EQ(GetMenuState(popup, 20, MF_BYCOMMAND), static_cast<UINT>(MF_GRAYED));
    EXPECT_EQ(GetMenuState(popup, 10, MF_BYCOMMAND), 0xFFFF);

    ASSERT_TRUE(AppendMenu(bar, MF_POPUP, popup, "&Extra"));
    EXPECT_EQ(GetMenuState(bar, 11, MF_BYCOMMAND), 0u);  // found through the new popup
    ASSERT_TRUE(RemoveMenu(popup, 2, MF_BYPOSITION));    // the separator
    EXPECT_EQ(GetMenuItemCount(popup), 3);

    // Deleting a popup item destroys the popup, and so does replacing it; removing does not.
    HMENU help = GetSubMenu(bar, 4);
    HMENU copy = LoadMenu(0, "DOVORUDU");
    HMENU copiedHelp = GetSubMenu(copy, 4);
    ASSERT_TRUE(ModifyMenu(copy, 4, MF_BYPOSITION | MF_STRING, 4200, "&Plain"));
    EXPECT_EQ(GetMenuItemID(copy, 4), 4200);
    EXPECT_EQ(GetMenuItemCount(copiedHelp), -1);
    HMENU deeper = GetSubMenu(configure, 3);
    ASSERT_TRUE(RemoveMenu(configure, 3, MF_BYPOSITION));
    EXPECT_EQ(GetMenuItemCount(deeper), 1);
    ASSERT_TRUE(DeleteMenu(bar, 5, MF_BYPOSITION));
    EXPECT_EQ(GetMenuItemCount(popup), -1);

    EXPECT_TRUE(DestroyMenu(bar));
    EXPECT_EQ(GetMenuItemCount(bar), -1);
    EXPECT_EQ(GetMenuItemCount(help), -1);
    EXPECT_FALSE(DestroyMenu(bar));
    EXPECT_FALSE(AppendMenu(bar, MF_STRING, 1, "x"));
}

TEST_F(MenuApi, FindItemByTextMatchesWithOrWithoutMnemonicAndTab) {
    HMENU help = GetSubMenu(bar, 4);
    struct Case {
        HMENU menu;
        const char* text;
        int expected;
    } cases[] = {
        {bar, "&File", 0},
        {bar, "File", 0},
        {bar, "UpdateNow!", 2},
        {bar, "View", -1},
        {help, "Help on &Topic...", 0},
        {help, "Help on Topic...\tF1", 0},
        {help, "&About...", 2},
        {help, "", -1},
        {0x7777, "&File", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(w16::menu::FindItemByText(c.menu, c.text), c.expected) << c.text;
}

TEST_F(MenuApi, BarWrapsIntoRowsWhenTheWindowIsNarrow) {
    const int oneRow = w16::menu::BarHeight(bar, 2000);
    EXPECT_GT(oneRow, 1);
    const int rowHeight = oneRow - 1;  // the line under the bar
    EXPECT_EQ(w16::menu::BarHeight(bar, 120) % rowHeight, 1);
    EXPECT_GT(w16::menu::BarHeight(bar, 120), oneRow);
    // Each item on a row of its own when nothing fits beside it.
    EXPECT_EQ(w16::menu::BarHeight(bar, 1), 5 * rowHeight + 1);
    EXPECT_EQ(w16::menu::BarHeight(0, 640), 0);
    EXPECT_EQ(w16::menu::BarHeight(CreateMenu(), 640), oneRow);  // an empty bar still has its row

    // An MF_HELP item and those after it go to the right end of their row.
    HMENU helpBar = CreateMenu();
    AppendMenu(helpBar, MF_STRING, 1, "&One");
    AppendMenu(helpBar, MF_STRING | MF_HELP, 2, "&Help");
    AppendMenu(helpBar, MF_STRING, 3, "&Last");
    std::vector<RECT> rects = w16::menu::detail::LayoutBar(*w16::menu::detail::Find(helpBar), 400);
    ASSERT_EQ(rects.size(), 3u);
    EXPECT_EQ(rects[0].left, 0);
    EXPECT_GT(rects[1].left, rects[0].right);
    EXPECT_EQ(rects[1].right, rects[2].left);
    EXPECT_EQ(rects[2].right, 400);
}

}  // namespace
