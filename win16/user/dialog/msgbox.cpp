// MessageBox: a modal dialog the platform builds itself: the icon, the text
// wrapped to several lines, and the buttons of the MB_ type.
#include "user/controls/control_internal.h"
#include "user/user_internal.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kernel/records.h"
#include "kernel/trace.h"

namespace w16::controls {
namespace {

struct ButtonKind {
    int id;
    const char* text;
};

std::vector<ButtonKind> ButtonsOf(UINT flags) {
    switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, "&Abort"}, {IDRETRY, "&Retry"}, {IDIGNORE, "&Ignore"}};
    case MB_YESNOCANCEL: return {{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO: return {{IDYES, "&Yes"}, {IDNO, "&No"}};
    case MB_RETRYCANCEL: return {{IDRETRY, "&Retry"}, {IDCANCEL, "Cancel"}};
    default: return {{IDOK, "OK"}};
    }
}

// What an open box keeps on its dialog.
struct Box : w16::user::WindowState {
    std::vector<int> buttons;
};

// The system's own icons, the ones LoadIcon gives the program.
HICON IconFor(UINT flags) {
    switch (flags & MB_ICONMASK) {
    case MB_ICONHAND: return LoadIcon(0, IDI_HAND);
    case MB_ICONEXCLAMATION: return LoadIcon(0, IDI_EXCLAMATION);
    case MB_ICONASTERISK: return LoadIcon(0, IDI_ASTERISK);
    case MB_ICONQUESTION: return LoadIcon(0, IDI_QUESTION);
    default: return 0;
    }
}

// Breaks the text at blanks so no line is wider than `width`; a word wider than
// that is broken where it must be. Line ends in the text are kept.
std::vector<std::string> Wrap(const std::string& text, int width) {
    std::vector<std::string> lines;
    auto fits = [width](const std::string& s) {
        return w16::gdi::TextWidth(s.c_str(), static_cast<int>(s.size())) <= width;
    };
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string paragraph = text.substr(start, end - start);
        if (!paragraph.empty() && paragraph.back() == '\r') paragraph.pop_back();
        std::string line;
        size_t i = 0;
        while (i < paragraph.size()) {
            size_t j = paragraph.find(' ', i);
            if (j == std::string::npos) j = paragraph.size();
            std::string word = paragraph.substr(i, j - i);
            const std::string candidate = line.empty() ? word : line + " " + word;
            if (fits(candidate)) {
                line = candidate;
            } else {
                if (!line.empty()) lines.push_back(line);
                line.clear();
                while (!word.empty() && !fits(word)) {
                    size_t k = word.size();
                    while (k > 1 && !fits(word.substr(0, k))) --k;
                    lines.push_back(word.substr(0, k));
                    word.erase(0, k);
                }
                line = word;
            }
            i = j + 1;
        }
        lines.push_back(line);
        if (end >= text.size()) break;
        start = end + 1;
    }
    return lines;
}

BOOL CALLBACK MessageBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM) {
    if (msg != WM_COMMAND) return FALSE;
    const Box* box = dynamic_cast<const Box*>(detail::DialogProcState(hwnd));
    if (!box) return FALSE;
    const std::vector<int> buttons = box->buttons;
    const int id = static_cast<int>(wParam);
    if (std::find(buttons.begin(), buttons.end(), id) != buttons.end()) {
        EndDialog(hwnd, id);
    } else if (id == IDCANCEL && buttons.size() == 1 && buttons[0] == IDOK) {
        EndDialog(hwnd, IDOK);  // Escape closes a box whose only button is OK
    }
    return TRUE;
}

// An owner-less task-modal box disables the task's other top-level windows.
std::vector<HWND> DisableTaskWindows(HWND except) {
    static std::vector<HWND>* collecting = nullptr;
    std::vector<HWND> windows;
    collecting = &windows;
    EnumWindows(
        [](HWND hwnd, LPARAM) -> BOOL {
            collecting->push_back(hwnd);
            return TRUE;
        },
        0);
    collecting = nullptr;
    std::vector<HWND> disabled;
    for (HWND w : windows) {
        if (w == except || !IsWindowEnabled(w)) continue;
        EnableWindow(w, FALSE);
        disabled.push_back(w);
    }
    return disabled;
}

}  // namespace
}  // namespace w16::controls

namespace ctl = w16::controls;

int WINAPI MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT flags) {
    const std::string body = text ? text : "";
    // Recorded before the box runs, so a dump taken while it is open shows it.
    w16::records::Add(w16::records::MessageBoxRecord{
        owner, body, caption ? std::optional<std::string>(caption) : std::nullopt, static_cast<uint16_t>(flags)});
    W16_TRACE(Dialog, "MessageBox owner=%u flags=0x%04X \"%s\"", owner, flags, body.c_str());

    const TEXTMETRIC tm = w16::gdi::SystemFontMetrics();
    const LONG units = GetDialogBaseUnits();
    const int baseW = LOWORD(units), baseH = HIWORD(units);
    const int lineH = tm.tmHeight + tm.tmExternalLeading;
    const int margin = baseW * 2;
    const int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);

    const HICON icon = ctl::IconFor(flags);
    const int iconW = icon ? 32 : 0, iconH = icon ? 32 : 0;
    const int textLeft = margin + (icon ? iconW + margin : 0);
    const int maxTextW = std::max(baseW * 10, screenW * 5 / 8 - textLeft - margin);
    const std::vector<std::string> lines = ctl::Wrap(body, maxTextW);
    int textW = 0;
    for (const std::string& l : lines)
        textW = std::max(textW, w16::gdi::TextWidth(l.c_str(), static_cast<int>(l.size())));
    const int textH = static_cast<int>(lines.size()) * lineH;

    const std::vector<ctl::ButtonKind> buttons = ctl::ButtonsOf(flags);
    const int count = static_cast<int>(buttons.size());
    const int buttonW = baseW * 10, buttonH = baseH * 14 / 8, gap = baseW * 2;
    const int rowW = count * buttonW + (count - 1) * gap;
    const std::string title = caption ? caption : "Error";
    const int titleW = w16::gdi::TextWidth(title.c_str(), static_cast<int>(title.size())) + 4 * baseW;

    const int clientW = std::min(screenW, std::max({textLeft + textW + margin, rowW + 2 * margin, titleW}));
    const int bodyH = std::max(textH, iconH);
    const int clientH = margin + bodyH + margin + buttonH + margin;
    HWND ownerTop = owner && IsWindow(owner) ? w16::user::TopLevelOf(owner) : 0;
    // Over the window the box is about: its owner, else the window the
    // person was working in. The screen may be far larger than that window.
    int x = (screenW - clientW) / 2, y = (screenH - clientH) / 2;
    const HWND over = ownerTop ? ownerTop : GetActiveWindow();
    if (over && IsWindowVisible(over) && !IsIconic(over)) {
        RECT r;
        GetWindowRect(over, &r);
        x = (r.left + r.right - clientW) / 2;
        y = (r.top + r.bottom - clientH) / 2;
    }
    x = std::max(0, x);
    y = std::max(0, y);

    DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    if (flags & MB_SYSTEMMODAL) style |= DS_SYSMODAL;
    HWND box = ctl::detail::CreateDialogWindow(ownerTop, style, 0, RECT{x, y, x + clientW, y + clientH}, title.c_str(),
                                               ctl::MessageBoxProc);
    if (!box) return 0;
    auto kept = std::make_unique<ctl::Box>();
    for (const ctl::ButtonKind& b : buttons) kept->buttons.push_back(b.id);
    ctl::detail::SetDialogProcState(box, std::move(kept));

    if (icon) {
        HWND picture = CreateWindow("static", "", WS_CHILD | WS_VISIBLE | SS_ICON, margin, margin + (bodyH - iconH) / 2,
                                    iconW, iconH, box, static_cast<HMENU>(0xFFFF), 0, nullptr);
        SendMessage(picture, STM_SETICON, icon, 0);
        ctl::detail::AddDialogControl(box, picture);
    }
    const int textTop = margin + (bodyH - textH) / 2;
    for (size_t i = 0; i < lines.size(); ++i) {
        HWND line = CreateWindow("static", lines[i].c_str(), WS_CHILD | WS_VISIBLE | SS_LEFTNOWORDWRAP | SS_NOPREFIX,
                                 textLeft, textTop + static_cast<int>(i) * lineH, textW + 1, lineH, box,
                                 static_cast<HMENU>(0xFFFF), 0, nullptr);
        ctl::detail::AddDialogControl(box, line);
    }
    const int defIndex = std::min(count - 1, static_cast<int>((flags & MB_DEFMASK) >> 8));
    int bx = (clientW - rowW) / 2;
    const int by = clientH - margin - buttonH;
    HWND focus = 0;
    for (int i = 0; i < count; ++i) {
        const DWORD bstyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (i == 0 ? WS_GROUP : 0) |
                             (i == defIndex ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        HWND b = CreateWindow("button", buttons[static_cast<size_t>(i)].text, bstyle, bx, by, buttonW, buttonH, box,
                              static_cast<HMENU>(buttons[static_cast<size_t>(i)].id), 0, nullptr);
        ctl::detail::AddDialogControl(box, b);
        if (i == defIndex) focus = b;
        bx += buttonW + gap;
    }
    SendMessage(box, DM_SETDEFID, static_cast<WPARAM>(buttons[static_cast<size_t>(defIndex)].id), 0);

    std::vector<HWND> disabled;
    if (ownerTop) {
        if (IsWindowEnabled(ownerTop)) {
            EnableWindow(ownerTop, FALSE);
            disabled.push_back(ownerTop);
        }
    } else if (flags & MB_TASKMODAL) {
        disabled = ctl::DisableTaskWindows(box);
    }
    ctl::detail::ShowDialog(box, (flags & MB_NOFOCUS) ? 0 : focus);
    return ctl::detail::RunModalLoop(box, disabled);
}
