// What the help window's parts share: the file shown, the topic, the topics
// seen, the bookmarks, and the dialogs and the History window built on them.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "user/help/help_text.h"

namespace w16::help::detail {

// The help window's menu commands and buttons.
enum Command : UINT {
    kContentsButton = 1,
    kBackButton = 2,
    kSearchButton = 3,
    kHistoryButton = 4,
    kOpenCommand = 0x100,
    kPrintTopicCommand,
    kPrintSetupCommand,
    kExitCommand,
    kCopyCommand,
    kAnnotateCommand,
    kDefineBookmarkCommand,
    kHowToUseHelpCommand,
    kAboutHelpCommand,
    kFirstBookmarkCommand = 0x200,  // one a bookmark, in the Bookmark menu's order
};

const HelpText& Text();
int CurrentTopicIndex();
// Shows `topic`, remembered for Back and History.
void GoTo(int topic);
// The topics seen since the file was opened, most recent first.
const std::vector<int>& Seen();

struct Bookmark {
    std::string name;
    int topic = 0;
};
// The bookmarks of the file shown; BookmarksChanged() brings the menu up to date.
std::vector<Bookmark>& Bookmarks();
void BookmarksChanged();

// The Search dialog: the topic chosen, or -1.
int RunSearch(HWND helpWindow);
// The Bookmark Define dialog: adds, renames or deletes bookmarks.
void RunDefineBookmark(HWND helpWindow);

// The History window: opened (or brought forward), brought up to date, closed.
void ShowHistory(HWND helpWindow);
void RefreshHistory();
void CloseHistory();
HWND HistoryWindow();

}  // namespace w16::help::detail
