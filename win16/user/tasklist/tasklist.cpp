// The Task List dialog: the captions of the top-level windows, topmost first,
// and the buttons of Windows 3.1's Task List. It opens in the middle of the
// screen, owned by no window, and closes when another window is activated,
// as the separate Task List of Windows 3.1 did. What was chosen is done once
// it is gone, so the window switched to or closed is not under it.
#include "user/tasklist/tasklist.h"

#include <algorithm>
#include <string>

#include "display/display.h"
#include "kernel/trace.h"
#include "user/user_internal.h"
#include "user/window_internal.h"
#include "w16/resources.h"

namespace w16::user::tasklist {
namespace {

constexpr char kTemplate[] = "W16TASKLIST";
constexpr int kList = 101, kEndTask = 102, kCascade = 103, kTile = 104, kArrangeIcons = 105;

// What the list was left with: its buttons' ids (IDOK is Switch To).
enum Action : int { kCancel = IDCANCEL, kSwitchTo = IDOK };

// The one open list, and the window its line named when it ended.
struct Session {
    HWND dialog = 0;
    HWND chosen = 0;
    bool ending = false;
};

Session& Current() {
    static Session session;
    return session;
}

// Dialog units at the System font; the list above two rows of three buttons.
void RegisterTemplate() {
    if (res::FindDialog(kTemplate)) return;
    constexpr uint32_t child = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    res::DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    t.cx = 176, t.cy = 100;
    t.caption = "Task List";
    t.items = {
        {"LISTBOX", "", kList, child | WS_BORDER | WS_VSCROLL | LBS_NOTIFY, 6, 6, 164, 52},
        {"BUTTON", "&Switch To", IDOK, child | BS_DEFPUSHBUTTON, 6, 64, 50, 14},
        {"BUTTON", "&End Task", kEndTask, child, 63, 64, 50, 14},
        {"BUTTON", "Cancel", IDCANCEL, child, 120, 64, 50, 14},
        {"BUTTON", "&Cascade", kCascade, child, 6, 80, 50, 14},
        {"BUTTON", "&Tile", kTile, child, 63, 80, 50, 14},
        {"BUTTON", "&Arrange Icons", kArrangeIcons, child, 120, 80, 50, 14},
    };
    res::Register(kTemplate, std::move(t));
}

std::string TextOf(HWND h) {
    char text[256] = "";
    GetWindowText(h, text, sizeof text);
    return text;
}

void CentreOnScreen(HWND dlg) {
    RECT r;
    GetWindowRect(dlg, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    MoveWindow(dlg, std::max(0, (GetSystemMetrics(SM_CXSCREEN) - w) / 2),
               std::max(0, (GetSystemMetrics(SM_CYSCREEN) - h) / 2), w, h, FALSE);
}

void Fill(HWND dlg) {
    HWND list = GetDlgItem(dlg, kList);
    for (HWND h : ListedWindows()) {
        const std::string text = TextOf(h);
        const LRESULT line = SendMessage(list, LB_ADDSTRING, 0, LPARAM_PTR(text.c_str()));
        if (line >= 0) SendMessage(list, LB_SETITEMDATA, static_cast<WPARAM>(line), static_cast<LPARAM>(h));
    }
    const bool any = SendMessage(list, LB_GETCOUNT, 0, 0) > 0;
    if (any) SendMessage(list, LB_SETCURSEL, 0, 0);
    EnableWindow(GetDlgItem(dlg, IDOK), any);
    EnableWindow(GetDlgItem(dlg, kEndTask), any);
}

// The window of the selected line, or 0.
HWND Selected(HWND dlg) {
    const LRESULT line = SendDlgItemMessage(dlg, kList, LB_GETCURSEL, 0, 0);
    if (line == LB_ERR) return 0;
    return static_cast<HWND>(SendDlgItemMessage(dlg, kList, LB_GETITEMDATA, static_cast<WPARAM>(line), 0));
}

void End(HWND dlg, int action) {
    Session& s = Current();
    s.ending = true;
    EndDialog(dlg, action);
}

BOOL CALLBACK ListProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    Session& s = Current();
    switch (msg) {
    case WM_INITDIALOG:
        s.dialog = dlg;
        Fill(dlg);
        CentreOnScreen(dlg);
        return TRUE;
    case WM_ACTIVATE:
        // Another window activated closes the list, as a choice of Cancel.
        if (LOWORD(wParam) == WA_INACTIVE && !s.ending) End(dlg, kCancel);
        return FALSE;
    case WM_COMMAND:
        switch (wParam) {
        case kList:
            if (HIWORD(lParam) != LBN_DBLCLK) return TRUE;
            [[fallthrough]];
        case IDOK:
        case kEndTask: {
            HWND chosen = Selected(dlg);
            if (!chosen) {
                MessageBeep(0);
                return TRUE;
            }
            s.chosen = chosen;
            End(dlg, wParam == kEndTask ? kEndTask : kSwitchTo);
            return TRUE;
        }
        case IDCANCEL:
        case kCascade:
        case kTile:
        case kArrangeIcons: End(dlg, static_cast<int>(wParam)); return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}

// The window that takes the input for `h`: itself, or while a dialog or a
// message box it owns is open, that window.
HWND InputWindowOf(HWND h) {
    if (IsWindowEnabled(h)) return h;
    for (HWND other : detail::TopLevels())
        if (GetWindow(other, GW_OWNER) == h && IsWindowVisible(other) && IsWindowEnabled(other)) return other;
    return h;
}

void SwitchTo(HWND h) {
    if (IsIconic(h)) SendMessage(h, WM_SYSCOMMAND, SC_RESTORE, 0);
    if (!IsWindow(h)) return;
    BringWindowToTop(InputWindowOf(h));
}

// A window whose dialog is open cannot be closed under it: it is switched to,
// so the dialog can be answered first.
void EndTask(HWND h) {
    if (!IsWindowEnabled(h)) {
        SwitchTo(h);
        return;
    }
    PostMessage(h, WM_CLOSE, 0, 0);
}

}  // namespace

bool Available() { return !display::Current().HostFrames(); }

std::vector<HWND> ListedWindows() {
    std::vector<HWND> out;
    for (HWND h : detail::TopLevels())
        if (IsWindowVisible(h) && !GetWindow(h, GW_OWNER) && GetWindowTextLength(h) > 0) out.push_back(h);
    return out;
}

void Open() {
    if (!Available()) return;
    Session& s = Current();
    if (s.dialog && IsWindow(s.dialog)) {
        SetActiveWindow(s.dialog);
        return;
    }
    RegisterTemplate();
    s = Session{};
    FARPROC proc = MakeProcInstance(ListProc, 0);
    const int action = DialogBoxParam(0, kTemplate, 0, proc, 0);
    FreeProcInstance(proc);
    const HWND chosen = s.chosen;
    s = Session{};
    W16_TRACE(Dialog, "task list ends with %d, window %u", action, chosen);
    switch (action) {
    case kSwitchTo:
        if (IsWindow(chosen)) SwitchTo(chosen);
        break;
    case kEndTask:
        if (IsWindow(chosen)) EndTask(chosen);
        break;
    case kCascade: Cascade(); break;
    case kTile: Tile(); break;
    case kArrangeIcons: ArrangeIcons(); break;
    default: break;
    }
}

}  // namespace w16::user::tasklist
