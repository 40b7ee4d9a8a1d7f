// The help window's two dialogs, as WinHelp has them: Search, which lists the
// topics' titles and goes to the one chosen, and Bookmark Define, which names
// the topic shown as a bookmark or deletes bookmarks. Their templates are the
// platform's own, registered on first use.
#include <windows.h>

#include <algorithm>
#include <string>

#include "user/help/help_window.h"
#include "w16/resources.h"

namespace w16::help::detail {
namespace {

constexpr char kSearchDialog[] = "W16HELPSEARCH";
constexpr char kBookmarkDialog[] = "W16HELPBOOKMARK";
constexpr int kNameEdit = 101, kList = 102, kDeleteButton = 103;

constexpr uint32_t kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
constexpr uint32_t kChild = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kListStyle = kChild | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY;

void RegisterTemplates() {
    if (!res::FindDialog(kSearchDialog)) {
        res::DialogTemplate search;
        search.style = kDialogStyle;
        search.x = 8, search.y = 8, search.cx = 184, search.cy = 132;
        search.caption = "Search";
        search.items = {
            {"STATIC", "Type a &word, or select a topic, then choose Go To.", 0xFFFF, kChild | SS_LEFT, 6, 6, 122, 18},
            {"EDIT", "", kNameEdit, kChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 6, 28, 122, 12},
            {"LISTBOX", "", kList, kListStyle | LBS_SORT, 6, 44, 122, 82},
            {"BUTTON", "&Go To", IDOK, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 134, 6, 44, 14},
            {"BUTTON", "Cancel", IDCANCEL, kChild | WS_TABSTOP, 134, 24, 44, 14},
        };
        res::Register(kSearchDialog, std::move(search));
    }
    if (!res::FindDialog(kBookmarkDialog)) {
        res::DialogTemplate define;
        define.style = kDialogStyle;
        define.x = 8, define.y = 8, define.cx = 184, define.cy = 110;
        define.caption = "Bookmark Define";
        define.items = {
            {"STATIC", "&Bookmark Name:", 0xFFFF, kChild | SS_LEFT, 6, 6, 140, 10},
            {"EDIT", "", kNameEdit, kChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 6, 18, 122, 12},
            {"LISTBOX", "", kList, kListStyle, 6, 34, 122, 70},
            {"BUTTON", "OK", IDOK, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 134, 6, 44, 14},
            {"BUTTON", "Cancel", IDCANCEL, kChild | WS_TABSTOP, 134, 24, 44, 14},
            {"BUTTON", "&Delete", kDeleteButton, kChild | WS_TABSTOP, 134, 42, 44, 14},
        };
        res::Register(kBookmarkDialog, std::move(define));
    }
}

// Over the help window, wholly on the screen: the help window sits in the
// screen's corner, where a place relative to it alone would run off.
void PlaceOverOwner(HWND dlg) {
    RECT owner, own;
    GetWindowRect(GetWindow(dlg, GW_OWNER), &owner);
    GetWindowRect(dlg, &own);
    const int w = own.right - own.left, h = own.bottom - own.top;
    const int x = std::clamp((owner.left + owner.right - w) / 2, 0, std::max(0, GetSystemMetrics(SM_CXSCREEN) - w));
    const int y = std::clamp((owner.top + owner.bottom - h) / 2, 0, std::max(0, GetSystemMetrics(SM_CYSCREEN) - h));
    MoveWindow(dlg, x, y, w, h, FALSE);
}

std::string ItemText(HWND dlg, int id) {
    char buffer[256] = "";
    GetDlgItemText(dlg, id, buffer, sizeof buffer);
    return buffer;
}

// The topic of the list's selected line, or -1.
int SelectedTopic(HWND dlg) {
    const LRESULT line = SendDlgItemMessage(dlg, kList, LB_GETCURSEL, 0, 0);
    if (line == LB_ERR) return -1;
    return static_cast<int>(SendDlgItemMessage(dlg, kList, LB_GETITEMDATA, static_cast<WPARAM>(line), 0));
}

BOOL CALLBACK SearchProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG: {
        const HelpText& text = Text();
        for (size_t t = 0; t < text.topics.size(); ++t) {
            const std::string& title = text.topics[t].title;
            const LRESULT line = SendDlgItemMessage(dlg, kList, LB_ADDSTRING, 0, LPARAM_PTR(title.c_str()));
            if (line != LB_ERR) SendDlgItemMessage(dlg, kList, LB_SETITEMDATA, static_cast<WPARAM>(line), t);
        }
        SendDlgItemMessage(dlg, kList, LB_SETCURSEL, 0, 0);
        PlaceOverOwner(dlg);
        return TRUE;
    }
    case WM_COMMAND:
        switch (wParam) {
        case kNameEdit:
            // Typing selects the first title that begins with what is typed.
            if (HIWORD(lParam) == EN_CHANGE) {
                const std::string typed = ItemText(dlg, kNameEdit);
                if (!typed.empty())
                    SendDlgItemMessage(dlg, kList, LB_SELECTSTRING, static_cast<WPARAM>(-1), LPARAM_PTR(typed.c_str()));
            }
            return TRUE;
        case kList:
            if (HIWORD(lParam) == LBN_DBLCLK) EndDialog(dlg, SelectedTopic(dlg));
            return TRUE;
        case IDOK:
            if (SelectedTopic(dlg) < 0) {
                MessageBeep(0);
                return TRUE;
            }
            EndDialog(dlg, SelectedTopic(dlg));
            return TRUE;
        case IDCANCEL: EndDialog(dlg, -1); return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}

void FillBookmarks(HWND dlg) {
    SendDlgItemMessage(dlg, kList, LB_RESETCONTENT, 0, 0);
    for (const Bookmark& mark : Bookmarks())
        SendDlgItemMessage(dlg, kList, LB_ADDSTRING, 0, LPARAM_PTR(mark.name.c_str()));
    EnableWindow(GetDlgItem(dlg, kDeleteButton), !Bookmarks().empty());
}

BOOL CALLBACK BookmarkProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG: {
        const HelpText& text = Text();
        SetDlgItemText(dlg, kNameEdit, text.topics[static_cast<size_t>(CurrentTopicIndex())].title.c_str());
        SendDlgItemMessage(dlg, kNameEdit, EM_SETSEL, 0, MAKELONG(0, 0x7FFF));
        FillBookmarks(dlg);
        PlaceOverOwner(dlg);
        return TRUE;
    }
    case WM_COMMAND:
        switch (wParam) {
        case kList:
            // The name of the bookmark picked, to rename or delete it.
            if (HIWORD(lParam) == LBN_SELCHANGE) {
                const LRESULT line = SendDlgItemMessage(dlg, kList, LB_GETCURSEL, 0, 0);
                if (line != LB_ERR) SetDlgItemText(dlg, kNameEdit, Bookmarks()[static_cast<size_t>(line)].name.c_str());
            }
            return TRUE;
        case kDeleteButton: {
            const LRESULT line = SendDlgItemMessage(dlg, kList, LB_GETCURSEL, 0, 0);
            if (line == LB_ERR) {
                MessageBeep(0);
                return TRUE;
            }
            Bookmarks().erase(Bookmarks().begin() + line);
            BookmarksChanged();
            FillBookmarks(dlg);
            return TRUE;
        }
        case IDOK: {
            std::string name = ItemText(dlg, kNameEdit);
            name.erase(0, name.find_first_not_of(' '));
            name.erase(name.find_last_not_of(' ') + 1);
            if (name.empty()) {
                MessageBeep(0);
                SetFocus(GetDlgItem(dlg, kNameEdit));
                return TRUE;
            }
            // A name already given moves that bookmark to the topic shown.
            std::vector<Bookmark>& marks = Bookmarks();
            auto same = std::find_if(marks.begin(), marks.end(), [&](const Bookmark& m) { return m.name == name; });
            if (same != marks.end())
                same->topic = CurrentTopicIndex();
            else
                marks.push_back(Bookmark{name, CurrentTopicIndex()});
            BookmarksChanged();
            EndDialog(dlg, IDOK);
            return TRUE;
        }
        case IDCANCEL: EndDialog(dlg, IDCANCEL); return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}

}  // namespace

int RunSearch(HWND helpWindow) {
    RegisterTemplates();
    FARPROC proc = MakeProcInstance(SearchProc, 0);
    const int topic = DialogBoxParam(0, kSearchDialog, helpWindow, proc, 0);
    FreeProcInstance(proc);
    return topic;
}

void RunDefineBookmark(HWND helpWindow) {
    RegisterTemplates();
    FARPROC proc = MakeProcInstance(BookmarkProc, 0);
    DialogBoxParam(0, kBookmarkDialog, helpWindow, proc, 0);
    FreeProcInstance(proc);
}

}  // namespace w16::help::detail
