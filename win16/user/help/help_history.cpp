// WinHelp's History window: the topics seen, the latest first, in a window of
// its own beside the help window; a double click or Enter on a line shows
// that topic again.
#include <windows.h>

#include <algorithm>

#include "user/help/help_window.h"

namespace w16::help::detail {
namespace {

constexpr char kHistoryClass[] = "W16HelpHistory";
constexpr int kListId = 1;
constexpr UINT kGoToLine = WM_USER;  // posted: the list is not refilled inside its own notification

struct HistoryState {
    HWND window = 0;
    HWND list = 0;
    FARPROC listProc = 0;  // the list box's own procedure, under ours
    FARPROC ours = 0;
};

HistoryState& State() {
    static HistoryState state;
    return state;
}

// Enter and Escape reach the list box, not a dialog: it passes them on.
LRESULT CALLBACK ListProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    HistoryState& s = State();
    if (msg == WM_KEYDOWN && wParam == VK_RETURN) {
        PostMessage(s.window, kGoToLine, 0, 0);
        return 0;
    }
    if (msg == WM_KEYDOWN && wParam == VK_ESCAPE) {
        PostMessage(s.window, WM_CLOSE, 0, 0);
        return 0;
    }
    return CallWindowProc(s.listProc, hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK HistoryProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    HistoryState& s = State();
    switch (msg) {
    case WM_CREATE: {
        s.list = CreateWindow("listbox", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY, 0, 0, 0, 0, hwnd,
                              static_cast<HMENU>(kListId), 0, nullptr);
        s.ours = MakeProcInstance(ListProc, 0);
        s.listProc = static_cast<FARPROC>(SetWindowLong(s.list, GWL_WNDPROC, static_cast<LONG>(s.ours)));
        return 0;
    }
    case WM_SIZE: MoveWindow(s.list, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE); return 0;
    case WM_SETFOCUS: SetFocus(s.list); return 0;
    case WM_COMMAND:
        if (wParam == kListId && HIWORD(lParam) == LBN_DBLCLK) PostMessage(hwnd, kGoToLine, 0, 0);
        return 0;
    case kGoToLine: {
        const LRESULT line = SendMessage(s.list, LB_GETCURSEL, 0, 0);
        if (line != LB_ERR && static_cast<size_t>(line) < Seen().size()) GoTo(Seen()[static_cast<size_t>(line)]);
        return 0;
    }
    case WM_DESTROY:
        // The list goes after its parent: it gets its own procedure back first.
        if (s.list) SetWindowLong(s.list, GWL_WNDPROC, static_cast<LONG>(s.listProc));
        if (s.ours) FreeProcInstance(s.ours);
        if (s.window == hwnd) s = HistoryState{};
        return 0;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

HWND HistoryWindow() {
    const HistoryState& s = State();
    return (s.window && IsWindow(s.window)) ? s.window : 0;
}

void RefreshHistory() {
    const HistoryState& s = State();
    if (!HistoryWindow()) return;
    SendMessage(s.list, WM_SETREDRAW, FALSE, 0);
    SendMessage(s.list, LB_RESETCONTENT, 0, 0);
    const HelpText& text = Text();
    for (int topic : Seen())
        SendMessage(s.list, LB_ADDSTRING, 0, LPARAM_PTR(text.topics[static_cast<size_t>(topic)].title.c_str()));
    SendMessage(s.list, LB_SETCURSEL, 0, 0);
    SendMessage(s.list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(s.list, nullptr, TRUE);
}

void ShowHistory(HWND helpWindow) {
    HistoryState& s = State();
    if (!HistoryWindow()) {
        WNDCLASS wc{};
        if (!GetClassInfo(0, kHistoryClass, &wc)) {
            wc.style = CS_GLOBALCLASS;
            wc.lpfnWndProc = HistoryProc;
            wc.hCursor = LoadCursor(0, IDC_ARROW);
            wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
            wc.lpszClassName = kHistoryClass;
            RegisterClass(&wc);
        }
        // Over the help window's left part, as far as the screen allows.
        RECT help;
        GetWindowRect(helpWindow, &help);
        const int width = std::min(220, GetSystemMetrics(SM_CXSCREEN));
        const int height = std::min(180, GetSystemMetrics(SM_CYSCREEN));
        const int x = std::clamp(static_cast<int>(help.left) - width / 2, 0, GetSystemMetrics(SM_CXSCREEN) - width);
        const int y = std::clamp(static_cast<int>(help.top), 0, GetSystemMetrics(SM_CYSCREEN) - height);
        s.window =
            CreateWindow(kHistoryClass, "Windows Help History", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME,
                         x, y, width, height, helpWindow, 0, 0, nullptr);
        if (!s.window) return;
    }
    RefreshHistory();
    ShowWindow(s.window, IsIconic(s.window) ? SW_RESTORE : SW_SHOWNORMAL);
    SetActiveWindow(s.window);
    BringWindowToTop(s.window);
}

void CloseHistory() {
    if (HWND window = HistoryWindow()) DestroyWindow(window);
}

}  // namespace w16::help::detail
