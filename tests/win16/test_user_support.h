// Message logs for the window core's conformance tests: window procedures
// record what they receive, and a test compares the record with the sequence
// the platform must deliver.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace usertest {

struct Entry {
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

inline std::vector<Entry>& Log() {
    static std::vector<Entry> log;
    return log;
}

// Chatter the sequences leave out: hit tests, cursor queries, text queries.
inline bool Noise(UINT msg) {
    static const std::set<UINT> noise = {WM_NCHITTEST, WM_SETCURSOR, WM_GETTEXT, WM_GETTEXTLENGTH, WM_GETMINMAXINFO,
                                         WM_NCCALCSIZE, WM_CTLCOLOR, WM_GETDLGCODE};
    return noise.count(msg) != 0;
}

inline LRESULT CALLBACK RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!Noise(msg)) Log().push_back(Entry{hwnd, msg, wParam, lParam});
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

inline void Register(const char* name, WNDPROC proc = RecordingProc, UINT style = 0) {
    WNDCLASS wc{};
    wc.style = style;
    wc.lpfnWndProc = proc;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = COLOR_WINDOW + 1;
    wc.lpszClassName = name;
    ASSERT_NE(RegisterClass(&wc), 0) << name;
}

// The messages of the log as (window, message) pairs, for comparing orders.
using Step = std::pair<HWND, UINT>;
inline std::vector<Step> Steps(bool clear = true) {
    std::vector<Step> out;
    for (const Entry& e : Log()) out.emplace_back(e.hwnd, e.msg);
    if (clear) Log().clear();
    return out;
}

inline std::vector<UINT> Messages(HWND hwnd, bool clear = true) {
    std::vector<UINT> out;
    for (const Entry& e : Log())
        if (e.hwnd == hwnd) out.push_back(e.msg);
    if (clear) Log().clear();
    return out;
}

// Retrieves and dispatches what is ready now, without waiting.
inline int Pump() {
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

}  // namespace usertest
