// WinHelp: records every request, finds the help file as programs are found,
// and shows it (a plain-text file whose first line is its title) in the
// platform's help window: read-only, scrolled by keys and the scroll bar.
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "display/display.h"
#include "kernel/kernel_internal.h"
#include "kernel/records.h"
#include "kernel/trace.h"
#include "user/menu/menu_internal.h"

namespace fs = std::filesystem;

namespace {

constexpr char kHelpClass[] = "W16Help";
constexpr char kHelpOnHelpName[] = "winhelp.hlp";

const std::vector<std::string> kHelpOnHelp = {
    "Using Help",
    "",
    "A program opens this window when you ask it for help.",
    "It shows the help file of that program, starting at its index.",
    "",
    "Scrolling: use the scroll bar, or the Up and Down arrow keys,",
    "Page Up and Page Down, Home and End.",
    "",
    "The window only shows the text; nothing you do here changes it.",
    "Close the window when you are done; the program asks it to close",
    "when it ends.",
};

struct HelpState {
    HWND window = 0;
    std::vector<std::string> lines;
    std::vector<std::string> body;  // the lines after the title, wrapped to the window's width
    int top = 0;                    // first body line shown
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

// Lines that fit below the title.
int VisibleLines(HWND hwnd) {
    RECT client;
    GetClientRect(hwnd, &client);
    return std::max(1, (client.bottom - client.top) / LineHeight() - 2);
}

int BodyLines() { return static_cast<int>(State().body.size()); }

int Width(const std::string& text) { return w16::gdi::TextWidth(text.data(), static_cast<int>(text.size())); }

std::string ExpandTabs(const std::string& line) {
    std::string out;
    for (char c : line) {
        if (c == '\t')
            out.append(8 - out.size() % 8, ' ');
        else
            out.push_back(c);
    }
    return out;
}

// Breaks `line` at blanks into pieces no wider than `width`; the pieces after
// the first keep the line's indentation. A word wider than the window is cut.
void Wrap(const std::string& source, int width, std::vector<std::string>* out) {
    const std::string line = ExpandTabs(source);
    if (Width(line) <= width) {
        out->push_back(line);
        return;
    }
    const std::string indent = line.substr(0, line.find_first_not_of(' ') == std::string::npos
                                                   ? 0
                                                   : line.find_first_not_of(' '));
    std::string current = indent;
    size_t i = indent.size();
    while (i < line.size()) {
        size_t end = line.find(' ', i);
        if (end == std::string::npos) end = line.size();
        std::string word = line.substr(i, end - i);
        std::string candidate = current.size() > indent.size() ? current + " " + word : current + word;
        if (Width(candidate) <= width || current.size() == indent.size()) {
            current = candidate;
            // A single word too wide for the window: cut it where it overflows.
            while (Width(current) > width && current.size() > indent.size() + 1) {
                size_t keep = current.size() - 1;
                while (keep > indent.size() + 1 && Width(current.substr(0, keep)) > width) --keep;
                out->push_back(current.substr(0, keep));
                current = indent + current.substr(keep);
            }
        } else {
            out->push_back(current);
            current = indent + word;
        }
        i = end + 1;
    }
    if (current.size() > indent.size()) out->push_back(current);
}

void Rewrap(HWND hwnd) {
    HelpState& s = State();
    RECT client;
    GetClientRect(hwnd, &client);
    const int margin = LOWORD(GetDialogBaseUnits());
    const int width = std::max(1, static_cast<int>(client.right - client.left) - 2 * margin);
    s.body.clear();
    for (size_t i = 1; i < s.lines.size(); ++i) Wrap(s.lines[i], width, &s.body);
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

void Paint(HWND hwnd, HDC dc) {
    const HelpState& s = State();
    RECT client;
    GetClientRect(hwnd, &client);
    const int h = LineHeight();
    const int margin = LOWORD(GetDialogBaseUnits());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    if (s.lines.empty()) return;
    const std::string& title = s.lines.front();
    TextOut(dc, margin, h / 2, title.data(), static_cast<int>(title.size()));
    int ruleY = h / 2 + h + h / 4;
    HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_WINDOWTEXT));
    HGDIOBJ old = SelectObject(dc, pen);
    MoveTo(dc, margin, ruleY);
    LineTo(dc, client.right - margin, ruleY);
    SelectObject(dc, old);
    DeleteObject(pen);
    int y = 2 * h;
    for (size_t i = static_cast<size_t>(s.top); i < s.body.size() && y < client.bottom; ++i, y += h)
        TextOut(dc, margin, y, s.body[i].data(), static_cast<int>(s.body[i].size()));
}

LRESULT CALLBACK HelpProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    HelpState& s = State();
    switch (msg) {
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
        }
        return 0;
    case WM_DESTROY:
        if (s.window == hwnd) s.window = 0;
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

std::vector<std::string> ReadLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path, std::ios::binary);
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
    s.top = 0;
    if (!WindowWanted()) return;
    const std::string caption = title + " - Help";
    if (s.window && IsWindow(s.window)) {
        SetWindowText(s.window, caption.c_str());
        Rewrap(s.window);
        UpdateScrollBar(s.window);
        InvalidateRect(s.window, nullptr, TRUE);
        ShowWindow(s.window, SW_SHOWNOACTIVATE);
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
    Rewrap(s.window);
    UpdateScrollBar(s.window);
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
    Show(name, ReadLines(path));
    return TRUE;
}
