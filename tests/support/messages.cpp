#include "messages.h"

#include <sstream>

namespace txrtest {

std::vector<Entry>& Log() {
    static std::vector<Entry> log;
    return log;
}

std::vector<Entry> TakeLog() {
    std::vector<Entry> log;
    log.swap(Log());
    return log;
}

bool IsQuery(UINT msg) {
    switch (msg) {
    case WM_NCHITTEST:
    case WM_SETCURSOR:
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
    case WM_GETDLGCODE:
    case WM_GETMINMAXINFO:
    case WM_NCCALCSIZE: return true;
    default: return false;
    }
}

std::vector<WINDOWPOS>& Positions() {
    static std::vector<WINDOWPOS> positions;
    return positions;
}

LRESULT CALLBACK RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Log().push_back(Entry{hwnd, msg, wParam, lParam});
    if (msg == WM_WINDOWPOSCHANGING || msg == WM_WINDOWPOSCHANGED)
        if (auto* pos = static_cast<const WINDOWPOS*>(PointerFromLParam(lParam))) Positions().push_back(*pos);
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

void Register(const char* name, WNDPROC proc, UINT style, HBRUSH background) {
    WNDCLASS wc{};
    wc.style = style;
    wc.lpfnWndProc = proc;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = background;
    wc.lpszClassName = name;
    ASSERT_NE(RegisterClass(&wc), 0) << name;
}

namespace {

bool Matches(const Entry& e, const Expected& x) {
    return e.hwnd == x.hwnd && e.msg == x.msg && (!(x.flags & kCheckWParam) || e.wParam == x.wParam);
}

std::string Describe(const std::vector<Entry>& log) {
    std::ostringstream out;
    for (const Entry& e : log)
        out << " (" << e.hwnd << ", 0x" << std::hex << e.msg << std::dec << ", " << e.wParam << ")";
    return out.str();
}

}  // namespace

::testing::AssertionResult SequenceIs(const std::vector<Entry>& log, const std::vector<Expected>& expected) {
    size_t next = 0;
    for (size_t i = 0; i < log.size(); ++i) {
        const Entry& e = log[i];
        size_t at = next;
        while (at < expected.size() && !Matches(e, expected[at]) && (expected[at].flags & kOptional)) ++at;
        if (at < expected.size() && Matches(e, expected[at])) {
            next = at + 1;
            continue;
        }
        if (IsQuery(e.msg)) continue;
        return ::testing::AssertionFailure() << "message " << i << " (0x" << std::hex << e.msg << std::dec << " to "
                                             << e.hwnd << ") is not expected there; log:" << Describe(log);
    }
    for (; next < expected.size(); ++next)
        if (!(expected[next].flags & kOptional))
            return ::testing::AssertionFailure()
                   << "expected 0x" << std::hex << expected[next].msg << std::dec << " to " << expected[next].hwnd
                   << " did not come; log:" << Describe(log);
    return ::testing::AssertionSuccess();
}

std::vector<Step> Steps(bool clear) {
    std::vector<Step> out;
    for (const Entry& e : Log())
        if (!IsQuery(e.msg)) out.emplace_back(e.hwnd, e.msg);
    if (clear) Log().clear();
    return out;
}

std::vector<UINT> Messages(HWND hwnd, bool clear, bool queries) {
    std::vector<UINT> out;
    for (const Entry& e : Log())
        if (e.hwnd == hwnd && (queries || !IsQuery(e.msg))) out.push_back(e.msg);
    if (clear) Log().clear();
    return out;
}

int RunMessageLoop(HWND accelWindow, HACCEL accel) {
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) {
        if (accel && TranslateAccelerator(accelWindow, accel, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return static_cast<int>(msg.wParam);
}

int Pump() {
    MSG m;
    int n = 0;
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
        if (m.message == WM_QUIT) break;
        TranslateMessage(&m);
        DispatchMessage(&m);
        ++n;
    }
    return n;
}

}  // namespace txrtest
