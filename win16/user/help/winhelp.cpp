// WinHelp: records every request, finds the help file as programs are found,
// and shows it in the platform's help window: topics of the help_text.h
// markup, paragraphs reflowed to the window, jumps between topics, Contents
// and Back buttons; read-only, scrolled by keys, wheel and the scroll bar.
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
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
#include "user/menu/menu_internal.h"

namespace fs = std::filesystem;

namespace {

constexpr char kHelpClass[] = "W16Help";
constexpr char kHelpOnHelpName[] = "winhelp.hlp";

const std::vector<std::string> kHelpOnHelp = {
    "Using Help",
    "# Using Help",
    "A program opens this window when you ask it for help. It shows the help",
    "file of that program, starting at its contents.",
    "",
    "Text in green, underlined, is a jump: click it to see the topic it names.",
    "{Contents} goes back to the contents, {Back} to the topic you saw before.",
    "",
    "{Scrolling} and {Closing the window} say more.",
    "# Scrolling",
    "Use the scroll bar, the mouse wheel, or the keys:",
    "",
    "  Up, Down             one line",
    "  Page Up, Page Down   one window",
    "  Home, End            the start or the end of the topic",
    "  Backspace            the topic before (Back)",
    "# Closing the window",
    "The window only shows the text; nothing you do here changes it. Close the",
    "window when you are done; the program asks it to close when it ends.",
    "# Contents",
    "The Contents button shows the first topic of the file.",
    "# Back",
    "The Back button shows the topics you saw before, one by one.",
};

constexpr int kContentsButton = 1, kBackButton = 2;
constexpr COLORREF kJumpColour = RGB(0, 128, 0);   // as Windows Help shows jumps

struct HelpState {
    HWND window = 0;
    HWND contents = 0, back = 0;
    std::vector<std::string> lines;     // the file as read
    w16::help::HelpText text;
    int topic = 0;
    std::vector<int> history;           // topics shown before, for Back
    std::vector<w16::help::ShownLine> body;   // the topic laid out for the window's width
    int top = 0;                        // first body line shown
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
    s.body = w16::help::LayOut(CurrentTopic(), width, [](const char* text, int count) {
        return w16::gdi::TextWidth(text, count);
    });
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
    if (!hwnd) return;
    Rewrap(hwnd);
    UpdateScrollBar(hwnd);
    if (s.back) EnableWindow(s.back, !s.history.empty());
    InvalidateRect(hwnd, nullptr, TRUE);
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
            out.push_back(JumpPlace{RECT{margin + XOf(s.body[i], j.begin), y, margin + XOf(s.body[i], j.end), y + h},
                                    j.topic});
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

void CreateButtons(HWND hwnd) {
    HelpState& s = State();
    const int margin = Margin(), w = LOWORD(GetDialogBaseUnits()) * 12;
    s.contents = CreateWindow("button", "&Contents", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, margin / 2, margin / 2, w,
                              ButtonHeight(), hwnd, static_cast<HMENU>(kContentsButton), 0, nullptr);
    s.back = CreateWindow("button", "&Back", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, margin / 2 + w + margin / 2,
                          margin / 2, w, ButtonHeight(), hwnd, static_cast<HMENU>(kBackButton), 0, nullptr);
    EnableWindow(s.back, FALSE);
}

LRESULT CALLBACK HelpProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    HelpState& s = State();
    switch (msg) {
    case WM_CREATE:
        CreateButtons(hwnd);
        return 0;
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
    case WM_COMMAND:
        if (wParam == kContentsButton) ShowTopic(hwnd, 0, true);
        if (wParam == kBackButton) GoBack(hwnd);
        // The keys scroll the text, not the button.
        SetFocus(hwnd);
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
        if (s.window == hwnd) s.window = s.contents = s.back = 0;
        return 0;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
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

bool WindowWanted() {
    return State().showWhenHeadless || std::string(w16::display::Current().Name()) != "headless";
}

void Show(const std::string& title, std::vector<std::string> lines) {
    HelpState& s = State();
    s.lines = std::move(lines);
    s.text = w16::help::ParseHelp(s.lines);
    s.history.clear();
    s.topic = 0;
    s.top = 0;
    if (!WindowWanted()) return;
    const std::string caption = title + " - Help";
    if (s.window && IsWindow(s.window)) {
        SetWindowText(s.window, caption.c_str());
        ShowTopic(s.window, 0, false);
        // Asked for again, it comes back and to the front, minimised or
        // covered as it may be.
        ShowWindow(s.window, IsIconic(s.window) ? SW_RESTORE : SW_SHOWNOACTIVATE);
        BringWindowToTop(s.window);
        return;
    }
    EnsureClass();
    // In the bottom right corner of the screen, clear of the menu bar of a
    // program near the top left, where the user (or a script) goes next.
    const int width = std::min(360, GetSystemMetrics(SM_CXSCREEN));
    const int height = std::min(260, GetSystemMetrics(SM_CYSCREEN));
    s.window = CreateWindow(kHelpClass, caption.c_str(), WS_OVERLAPPEDWINDOW | WS_VSCROLL,
                            GetSystemMetrics(SM_CXSCREEN) - width, GetSystemMetrics(SM_CYSCREEN) - height, width,
                            height, 0, 0, 0, nullptr);
    if (!s.window) return;
    ShowTopic(s.window, 0, false);
    // Shown without taking the activation: the keyboard, and a script's
    // next lines, stay with the program that asked for help.
    ShowWindow(s.window, SW_SHOWNOACTIVATE);
    UpdateWindow(s.window);
}

}  // namespace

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
