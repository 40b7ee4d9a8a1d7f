// WinHelp: records every request, finds the help file as programs are found,
// and shows it in the platform's help window: topics of the help_text.h
// markup, paragraphs reflowed to the window, jumps between topics, WinHelp's
// menu bar (File, Edit, Bookmark, Help) and its buttons (Contents, Search,
// Back, History); read-only, scrolled by keys, wheel and the scroll bar.
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "display/display.h"
#include "kernel/kernel_internal.h"
#include "kernel/records.h"
#include "kernel/regular_file.h"
#include "kernel/trace.h"
#include "user/help/help_text.h"
#include "user/help/help_window.h"
#include "user/menu/menu_internal.h"

namespace fs = std::filesystem;

using namespace w16::help::detail;

namespace {

constexpr char kHelpClass[] = "W16Help";
constexpr char kHelpOnHelpName[] = "winhelp.hlp";

const std::vector<std::string> kHelpOnHelp = {
    "How to Use Help",
    "# How to Use Help",
    "A program opens this window when you ask it for help. It shows the help",
    "file of that program, starting at its contents.",
    "",
    "Text in green, underlined, is a jump: click it to see the topic it names.",
    "{Contents} goes back to the contents, {Back} to the topic you saw before,",
    "{Search} lists every topic, {History} the topics you have seen.",
    "",
    "{Scrolling}, {Bookmarks} and {Closing the window} say more.",
    "# Scrolling",
    "Use the scroll bar, the mouse wheel, or the keys:",
    "",
    "  Up, Down             one line",
    "  Page Up, Page Down   one window",
    "  Home, End            the start or the end of the topic",
    "  Backspace            the topic before (Back)",
    "  C, S, B, T           Contents, Search, Back, History",
    "# Bookmarks",
    "Bookmark, Define names the topic shown; the Bookmark menu then lists it,",
    "and choosing it there shows that topic again. The bookmarks last until the",
    "program ends.",
    "# Closing the window",
    "The window only shows the text; nothing you do here changes it. Choose",
    "File, Exit when you are done; the program asks it to close when it ends.",
    "# Contents",
    "The Contents button shows the first topic of the file.",
    "# Search",
    "The Search button lists the titles of all topics. Type the start of a",
    "title, or select one, then choose Go To.",
    "# Back",
    "The Back button shows the topics you saw before, one by one.",
    "# History",
    "The History button opens a window listing the topics you have seen, the",
    "latest first. Double-click one to see it again.",
};

constexpr char kNoTitleCaption[] = "Windows Help";  // WinHelp's caption for a file without a title
constexpr COLORREF kJumpColour = RGB(0, 128, 0);    // as Windows Help shows jumps
constexpr size_t kSeenKept = 40;                    // lines of the History window

struct HelpState {
    HWND window = 0;
    HWND contents = 0, search = 0, back = 0, historyButton = 0;
    HMENU bookmarkMenu = 0;
    std::string file;                // the file's name, lower case: its bookmarks' key
    std::vector<std::string> lines;  // the file as read
    w16::help::HelpText text;
    int topic = 0;
    std::vector<int> history;                                // topics shown before, for Back
    std::vector<int> seen;                                   // topics shown, latest first, for History
    std::map<std::string, std::vector<Bookmark>> bookmarks;  // by file, for the program's run
    std::vector<w16::help::ShownLine> body;                  // the topic laid out for the window's width
    int top = 0;                                             // first body line shown
    bool showWhenHeadless = false;
};

HelpState& State() {
    static HelpState state;
    return state;
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// `name` in `dir`, matching without regard to case as DOS names do.
std::string FindIn(const fs::path& dir, const std::string& name) {
    std::error_code error;
    if (dir.empty() || !fs::is_directory(dir, error)) return {};
    fs::path exact = dir / name;
    if (fs::is_regular_file(exact, error)) return exact.string();
    const std::string wanted = Lower(name);
    for (const auto& entry : fs::directory_iterator(dir, error)) {
        if (Lower(entry.path().filename().string()) == wanted && entry.is_regular_file(error))
            return entry.path().string();
    }
    return {};
}

std::string BaseName(const std::string& file) {
    size_t cut = file.find_last_of("\\/:");
    return cut == std::string::npos ? file : file.substr(cut + 1);
}

int LineHeight() {
    TEXTMETRIC tm = w16::gdi::SystemFontMetrics();
    return tm.tmHeight + tm.tmExternalLeading;
}

int Margin() { return LOWORD(GetDialogBaseUnits()); }

// The button bar, then the topic's title over a rule, then the body.
int ButtonHeight() { return HIWORD(GetDialogBaseUnits()) * 14 / 8; }
int BarHeight() { return ButtonHeight() + Margin(); }
int TitleTop() { return BarHeight() + LineHeight() / 2; }
int RuleY() { return TitleTop() + LineHeight() + LineHeight() / 4; }
int BodyTop() { return RuleY() + LineHeight() / 2; }

// Pixels from the margin to character `index` of a shown line.
int XOf(const w16::help::ShownLine& line, size_t index) {
    return w16::help::OffsetOf(line, index, w16::gdi::SystemFontMetrics().tmAveCharWidth,
                               [](const char* text, int count) { return w16::gdi::TextWidth(text, count); });
}

// Lines that fit below the title.
int VisibleLines(HWND hwnd) {
    RECT client;
    GetClientRect(hwnd, &client);
    return std::max(1, static_cast<int>(client.bottom - BodyTop()) / LineHeight());
}

int BodyLines() { return static_cast<int>(State().body.size()); }

const w16::help::Topic& CurrentTopic() {
    HelpState& s = State();
    return s.text.topics[static_cast<size_t>(std::clamp(s.topic, 0, static_cast<int>(s.text.topics.size()) - 1))];
}

void Rewrap(HWND hwnd) {
    HelpState& s = State();
    RECT client;
    GetClientRect(hwnd, &client);
    const int width = static_cast<int>(client.right - client.left) - 2 * Margin();
    s.body = w16::help::LayOut(CurrentTopic(), width,
                               [](const char* text, int count) { return w16::gdi::TextWidth(text, count); });
}

void UpdateScrollBar(HWND hwnd) {
    HelpState& s = State();
    int maxTop = std::max(0, BodyLines() - VisibleLines(hwnd));
    s.top = std::clamp(s.top, 0, maxTop);
    SetScrollRange(hwnd, SB_VERT, 0, maxTop, FALSE);
    SetScrollPos(hwnd, SB_VERT, s.top, TRUE);
}

void ScrollTo(HWND hwnd, int top) {
    HelpState& s = State();
    int maxTop = std::max(0, BodyLines() - VisibleLines(hwnd));
    top = std::clamp(top, 0, maxTop);
    if (top == s.top) return;
    s.top = top;
    SetScrollPos(hwnd, SB_VERT, s.top, TRUE);
    InvalidateRect(hwnd, nullptr, TRUE);
}

void ShowTopic(HWND hwnd, int topic, bool remember) {
    HelpState& s = State();
    if (topic < 0 || topic >= static_cast<int>(s.text.topics.size())) return;
    if (remember && topic != s.topic) s.history.push_back(s.topic);
    s.topic = topic;
    s.top = 0;
    if (s.seen.empty() || s.seen.front() != topic) {
        s.seen.insert(s.seen.begin(), topic);
        if (s.seen.size() > kSeenKept) s.seen.pop_back();
    }
    if (!hwnd) return;
    Rewrap(hwnd);
    UpdateScrollBar(hwnd);
    if (s.back) EnableWindow(s.back, !s.history.empty());
    InvalidateRect(hwnd, nullptr, TRUE);
    RefreshHistory();
}

void GoBack(HWND hwnd) {
    HelpState& s = State();
    if (s.history.empty()) return;
    const int topic = s.history.back();
    s.history.pop_back();
    ShowTopic(hwnd, topic, false);
}

// A jump's place in the client area, for each jump shown.
struct JumpPlace {
    RECT rect;
    int topic;
};

std::vector<JumpPlace> ShownJumps(HWND hwnd) {
    const HelpState& s = State();
    std::vector<JumpPlace> out;
    RECT client;
    GetClientRect(hwnd, &client);
    const int h = LineHeight(), margin = Margin();
    int y = BodyTop();
    for (size_t i = static_cast<size_t>(s.top); i < s.body.size() && y < client.bottom; ++i, y += h)
        for (const w16::help::Jump& j : s.body[i].jumps)
            out.push_back(
                JumpPlace{RECT{margin + XOf(s.body[i], j.begin), y, margin + XOf(s.body[i], j.end), y + h}, j.topic});
    return out;
}

void Paint(HWND hwnd, HDC dc) {
    const HelpState& s = State();
    RECT client;
    GetClientRect(hwnd, &client);
    const int h = LineHeight(), margin = Margin();
    SetBkMode(dc, TRANSPARENT);
    HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_WINDOWTEXT));
    HGDIOBJ old = SelectObject(dc, pen);
    MoveTo(dc, 0, BarHeight() - 1);
    LineTo(dc, client.right, BarHeight() - 1);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    const std::string& title = CurrentTopic().title;
    TextOut(dc, margin, TitleTop(), title.data(), static_cast<int>(title.size()));
    MoveTo(dc, margin, RuleY());
    LineTo(dc, client.right - margin, RuleY());
    SelectObject(dc, old);
    DeleteObject(pen);
    // Jumps green and underlined, as Windows Help shows them.
    HPEN green = CreatePen(PS_SOLID, 1, kJumpColour);
    old = SelectObject(dc, green);
    const int underline = w16::gdi::SystemFontMetrics().tmAscent + 1;
    int y = BodyTop();
    for (size_t i = static_cast<size_t>(s.top); i < s.body.size() && y < client.bottom; ++i, y += h) {
        const w16::help::ShownLine& line = s.body[i];
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        size_t from = 0;
        for (size_t c = 0; c <= line.columns.size(); ++c) {
            const size_t to = c < line.columns.size() ? line.columns[c].begin : line.text.size();
            TextOut(dc, margin + XOf(line, from), y, line.text.data() + from, static_cast<int>(to - from));
            from = to;
        }
        SetTextColor(dc, kJumpColour);
        for (const w16::help::Jump& jump : line.jumps) {
            const int left = margin + XOf(line, jump.begin), right = margin + XOf(line, jump.end);
            TextOut(dc, left, y, line.text.data() + jump.begin, static_cast<int>(jump.end - jump.begin));
            MoveTo(dc, left, y + underline);
            LineTo(dc, right, y + underline);
        }
    }
    SelectObject(dc, old);
    DeleteObject(green);
}

// WinHelp's button bar: buttons of one width, the widest text's and a margin.
void CreateButtons(HWND hwnd) {
    HelpState& s = State();
    struct {
        const char* text;
        UINT id;
        HWND* button;
    } const buttons[] = {{"&Contents", kContentsButton, &s.contents},
                         {"&Search", kSearchButton, &s.search},
                         {"&Back", kBackButton, &s.back},
                         {"His&tory", kHistoryButton, &s.historyButton}};
    const int margin = Margin();
    int w = 0;
    for (const auto& b : buttons) w = std::max(w, w16::gdi::TextWidth(b.text, static_cast<int>(std::strlen(b.text))));
    w += 2 * margin;
    int x = margin / 2;
    for (const auto& b : buttons) {
        *b.button = CreateWindow("button", b.text, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, x, margin / 2, w,
                                 ButtonHeight(), hwnd, static_cast<HMENU>(b.id), 0, nullptr);
        x += w + margin / 2;
    }
    EnableWindow(s.back, FALSE);
}

HMENU Popup(HMENU bar, const char* title) {
    HMENU popup = CreatePopupMenu();
    AppendMenu(bar, MF_POPUP, popup, title);
    return popup;
}

// WinHelp's menu bar. What the platform cannot do is there, greyed: there is
// no printer, no clipboard to copy to, and a program's help window shows the
// one file the program asked for.
HMENU CreateHelpMenu() {
    HelpState& s = State();
    HMENU bar = CreateMenu();
    HMENU file = Popup(bar, "&File");
    AppendMenu(file, MF_STRING | MF_GRAYED, kOpenCommand, "&Open...");
    AppendMenu(file, MF_STRING | MF_GRAYED, kPrintTopicCommand, "&Print Topic");
    AppendMenu(file, MF_STRING | MF_GRAYED, kPrintSetupCommand, "P&rint Setup...");
    AppendMenu(file, MF_SEPARATOR, 0, nullptr);
    AppendMenu(file, MF_STRING, kExitCommand, "E&xit");
    HMENU edit = Popup(bar, "&Edit");
    AppendMenu(edit, MF_STRING | MF_GRAYED, kCopyCommand, "&Copy...");
    AppendMenu(edit, MF_STRING | MF_GRAYED, kAnnotateCommand, "&Annotate...");
    s.bookmarkMenu = Popup(bar, "Book&mark");
    AppendMenu(s.bookmarkMenu, MF_STRING, kDefineBookmarkCommand, "&Define...");
    HMENU help = Popup(bar, "&Help");
    AppendMenu(help, MF_STRING, kHowToUseHelpCommand, "&How to Use Help");
    AppendMenu(help, MF_SEPARATOR, 0, nullptr);
    AppendMenu(help, MF_STRING, kAboutHelpCommand, "&About Help...");
    return bar;
}

// The Bookmark menu: Define, then the file's bookmarks numbered as WinHelp does.
void RebuildBookmarkMenu() {
    HelpState& s = State();
    if (!s.bookmarkMenu) return;
    while (GetMenuItemCount(s.bookmarkMenu) > 1) DeleteMenu(s.bookmarkMenu, 1, MF_BYPOSITION);
    const std::vector<Bookmark>& marks = s.bookmarks[s.file];
    if (!marks.empty()) AppendMenu(s.bookmarkMenu, MF_SEPARATOR, 0, nullptr);
    for (size_t i = 0; i < marks.size(); ++i) {
        const std::string text = (i < 9 ? "&" + std::to_string(i + 1) + " " : std::string()) + marks[i].name;
        AppendMenu(s.bookmarkMenu, MF_STRING, kFirstBookmarkCommand + static_cast<UINT>(i), text.c_str());
    }
}

void Command(HWND hwnd, UINT command) {
    HelpState& s = State();
    switch (command) {
    case kContentsButton: ShowTopic(hwnd, 0, true); break;
    case kBackButton: GoBack(hwnd); break;
    case kSearchButton:
        if (const int topic = RunSearch(hwnd); topic >= 0) ShowTopic(hwnd, topic, true);
        break;
    case kHistoryButton: ShowHistory(hwnd); return;  // the History window keeps the focus
    case kExitCommand: DestroyWindow(hwnd); return;
    case kDefineBookmarkCommand: RunDefineBookmark(hwnd); break;
    case kHowToUseHelpCommand: WinHelp(hwnd, "", HELP_HELPONHELP, 0); break;
    case kAboutHelpCommand:
        MessageBox(hwnd, "Windows Help\n\nShows the help files of the programs that ask for it.", "About Help",
                   MB_OK | MB_ICONINFORMATION);
        break;
    default:
        if (command >= kFirstBookmarkCommand) {
            const std::vector<Bookmark>& marks = s.bookmarks[s.file];
            const size_t mark = command - kFirstBookmarkCommand;
            if (mark < marks.size()) ShowTopic(hwnd, marks[mark].topic, true);
        }
        break;
    }
    // The keys scroll the text, not the button.
    if (IsWindow(hwnd)) SetFocus(hwnd);
}

LRESULT CALLBACK HelpProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    HelpState& s = State();
    switch (msg) {
    case WM_CREATE: CreateButtons(hwnd); return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        Paint(hwnd, dc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_SIZE:
        Rewrap(hwnd);
        UpdateScrollBar(hwnd);
        return 0;
    case WM_COMMAND: Command(hwnd, static_cast<UINT>(wParam)); return 0;
    case WM_CHAR:
        // The buttons' letters alone, as in WinHelp.
        switch (std::tolower(static_cast<unsigned char>(wParam))) {
        case 'c': Command(hwnd, kContentsButton); break;
        case 's': Command(hwnd, kSearchButton); break;
        case 'b':
            if (IsWindowEnabled(s.back)) Command(hwnd, kBackButton);
            break;
        case 't': Command(hwnd, kHistoryButton); break;
        }
        return 0;
    case WM_LBUTTONUP: {
        const POINT at{static_cast<INT16>(LOWORD(lParam)), static_cast<INT16>(HIWORD(lParam))};
        for (const JumpPlace& j : ShownJumps(hwnd))
            if (PtInRect(&j.rect, at) && j.topic >= 0) {
                ShowTopic(hwnd, j.topic, true);
                break;
            }
        return 0;
    }
    case WM_VSCROLL: {
        const int page = VisibleLines(hwnd);
        switch (wParam) {
        case SB_LINEUP: ScrollTo(hwnd, s.top - 1); break;
        case SB_LINEDOWN: ScrollTo(hwnd, s.top + 1); break;
        case SB_PAGEUP: ScrollTo(hwnd, s.top - page); break;
        case SB_PAGEDOWN: ScrollTo(hwnd, s.top + page); break;
        case SB_TOP: ScrollTo(hwnd, 0); break;
        case SB_BOTTOM: ScrollTo(hwnd, BodyLines()); break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: ScrollTo(hwnd, static_cast<INT16>(LOWORD(lParam))); break;
        }
        return 0;
    }
    case WM_KEYDOWN:
        switch (wParam) {
        case VK_UP: SendMessage(hwnd, WM_VSCROLL, SB_LINEUP, 0); break;
        case VK_DOWN: SendMessage(hwnd, WM_VSCROLL, SB_LINEDOWN, 0); break;
        case VK_PRIOR: SendMessage(hwnd, WM_VSCROLL, SB_PAGEUP, 0); break;
        case VK_NEXT: SendMessage(hwnd, WM_VSCROLL, SB_PAGEDOWN, 0); break;
        case VK_HOME: SendMessage(hwnd, WM_VSCROLL, SB_TOP, 0); break;
        case VK_END: SendMessage(hwnd, WM_VSCROLL, SB_BOTTOM, 0); break;
        case VK_BACK: GoBack(hwnd); break;
        }
        return 0;
    case WM_DESTROY:
        CloseHistory();
        if (s.window == hwnd) {
            s.window = s.contents = s.search = s.back = s.historyButton = 0;
            s.bookmarkMenu = 0;
        }
        return 0;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

void EnsureClass() {
    WNDCLASS wc{};
    if (GetClassInfo(0, kHelpClass, &wc)) return;
    wc.style = CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = HelpProc;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = kHelpClass;
    RegisterClass(&wc);
}

// A help file is a few pages of text; the cap keeps what a file of blank
// lines costs (a string a line) within some tens of megabytes.
constexpr size_t kMaxHelpBytes = size_t{1} << 20;

// The file's lines, or nullopt and why when it cannot be read.
std::optional<std::vector<std::string>> ReadLines(const std::string& path, std::string& why) {
    const std::optional<std::string> text = w16::kernel::ReadRegularFile(path, kMaxHelpBytes, why);
    if (!text) return std::nullopt;
    std::vector<std::string> lines;
    std::istringstream in(*text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    if (lines.empty()) lines.emplace_back();
    return lines;
}

bool WindowWanted() { return State().showWhenHeadless || std::string(w16::display::Current().Name()) != "headless"; }

// Shows the help window active and in front, as WinHelp comes up on F1.
void Raise(HWND window) {
    ShowWindow(window, IsIconic(window) ? SW_RESTORE : SW_SHOWNORMAL);
    SetActiveWindow(window);
    BringWindowToTop(window);
    UpdateWindow(window);
}

void Show(const std::string& file, std::vector<std::string> lines) {
    HelpState& s = State();
    s.file = Lower(file);
    s.lines = std::move(lines);
    s.text = w16::help::ParseHelp(s.lines);
    s.history.clear();
    s.seen.clear();
    s.topic = 0;
    s.top = 0;
    if (!WindowWanted()) {
        ShowTopic(0, 0, false);
        return;
    }
    // WinHelp's caption is the help file's title, or its own name without one.
    const std::string caption = s.text.title.empty() ? kNoTitleCaption : s.text.title;
    if (s.window && IsWindow(s.window)) {
        SetWindowText(s.window, caption.c_str());
        RebuildBookmarkMenu();
        DrawMenuBar(s.window);
        ShowTopic(s.window, 0, false);
        Raise(s.window);
        return;
    }
    EnsureClass();
    // In the bottom right corner of the screen, clear of the menu bar of a
    // program near the top left.
    const int width = std::min(400, GetSystemMetrics(SM_CXSCREEN));
    const int height = std::min(300, GetSystemMetrics(SM_CYSCREEN));
    s.window = CreateWindow(kHelpClass, caption.c_str(), WS_OVERLAPPEDWINDOW | WS_VSCROLL,
                            GetSystemMetrics(SM_CXSCREEN) - width, GetSystemMetrics(SM_CYSCREEN) - height, width,
                            height, 0, CreateHelpMenu(), 0, nullptr);
    if (!s.window) return;
    RebuildBookmarkMenu();
    ShowTopic(s.window, 0, false);
    Raise(s.window);
}

}  // namespace

namespace w16::help::detail {

const HelpText& Text() { return State().text; }

int CurrentTopicIndex() { return std::clamp(State().topic, 0, static_cast<int>(State().text.topics.size()) - 1); }

void GoTo(int topic) {
    if (HWND window = w16::help::Window()) ShowTopic(window, topic, true);
}

const std::vector<int>& Seen() { return State().seen; }

std::vector<Bookmark>& Bookmarks() {
    HelpState& s = State();
    return s.bookmarks[s.file];
}

void BookmarksChanged() {
    RebuildBookmarkMenu();
    if (HWND window = w16::help::Window()) DrawMenuBar(window);
}

}  // namespace w16::help::detail

namespace w16::help {

void ShowWindowWhenHeadless(bool show) { State().showWhenHeadless = show; }

HWND Window() {
    HelpState& s = State();
    return (s.window && IsWindow(s.window)) ? s.window : 0;
}

const std::vector<std::string>& ShownLines() { return State().lines; }

std::string ShownTopic() { return State().text.topics.empty() ? std::string() : CurrentTopic().title; }

const std::vector<ShownLine>& ShownBody() { return State().body; }

std::vector<RECT> JumpRects() {
    std::vector<RECT> out;
    if (HWND window = Window())
        for (const JumpPlace& j : ShownJumps(window)) out.push_back(j.rect);
    return out;
}

std::string Locate(const std::string& file) {
    if (file.empty()) return {};
    if (file.find_first_of("\\/:") != std::string::npos) {
        // A path: only that place.
        auto host = kernel::ToHostPath(file);
        if (!host) return {};
        fs::path p(*host);
        return FindIn(p.parent_path().empty() ? fs::path(".") : p.parent_path(), p.filename().string());
    }
    std::vector<fs::path> dirs;
    dirs.push_back(fs::path(kernel::ModuleHostPath()).parent_path());
    dirs.push_back(fs::path(kernel::WindowsDirectory()));
    if (const char* path = std::getenv("PATH")) {
        std::string all(path);
        size_t start = 0;
        while (start <= all.size()) {
            size_t end = all.find(':', start);
            if (end == std::string::npos) end = all.size();
            // An empty PATH entry would mean the current directory, which is not searched.
            if (end > start) dirs.emplace_back(all.substr(start, end - start));
            start = end + 1;
        }
    }
    for (const fs::path& dir : dirs)
        if (std::string found = FindIn(dir, file); !found.empty()) return found;
    return {};
}

}  // namespace w16::help

BOOL WINAPI WinHelp(HWND, LPCSTR helpFile, UINT command, DWORD data) {
    const std::string file = helpFile ? helpFile : "";
    w16::records::Add(w16::records::HelpRecord{file, static_cast<uint16_t>(command), data});
    W16_TRACE(Menu, "WinHelp \"%s\" command %u data %u", file.c_str(), command, data);

    if (command == HELP_QUIT) {
        if (HWND window = w16::help::Window()) DestroyWindow(window);
        State().lines.clear();
        State().text = {};
        State().body.clear();
        State().history.clear();
        State().seen.clear();
        return TRUE;
    }
    if (command == HELP_HELPONHELP) {
        Show(kHelpOnHelpName, kHelpOnHelp);
        return TRUE;
    }
    const std::string name = BaseName(file);
    const std::string path = w16::help::Locate(file);
    if (path.empty()) {
        Show(name, {"Windows Help", "", "Cannot find the " + name + " file."});
        return TRUE;
    }
    std::string why;
    std::optional<std::vector<std::string>> lines = ReadLines(path, why);
    if (!lines) {
        Show(name, {"Windows Help", "", "Cannot read the " + name + " file (" + why + ")."});
        return TRUE;
    }
    Show(name, std::move(*lines));
    return TRUE;
}
