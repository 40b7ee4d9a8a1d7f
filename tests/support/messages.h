// Messages as a window procedure receives them, for tests of the order the
// platform delivers them in: a recording procedure, a matcher for expected
// sequences, and a pump.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace txrtest {

struct Entry {
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

// Every message the recording procedures have seen, in order.
std::vector<Entry>& Log();
// The log, emptied.
std::vector<Entry> TakeLog();

// Questions the platform asks a window on the way (hit tests, the cursor, its
// text, its dialog code, its size limits and client area); sequences are about
// what happens, not these.
bool IsQuery(UINT msg);

// The WINDOWPOS of each WM_WINDOWPOSCHANGING and WM_WINDOWPOSCHANGED recorded,
// as the procedure was given it.
std::vector<WINDOWPOS>& Positions();

// Records every message and passes it to DefWindowProc.
LRESULT CALLBACK RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Registers a class for the tests of this task, with the arrow cursor (an
// assertion fails when it cannot).
void Register(const char* name, WNDPROC proc = RecordingProc, UINT style = 0,
              HBRUSH background = static_cast<HBRUSH>(COLOR_WINDOW + 1));

// One message of an expected sequence.
enum ExpectFlags : unsigned {
    kOptional = 1,     // may be missing
    kCheckWParam = 2,  // wParam must equal `wParam`
};
struct Expected {
    HWND hwnd;
    UINT msg;
    unsigned flags = 0;
    WPARAM wParam = 0;
};
// `log` is `expected` in order, with no other message but queries (IsQuery)
// between; optional messages may be missing.
::testing::AssertionResult SequenceIs(const std::vector<Entry>& log, const std::vector<Expected>& expected);

// The log as (window, message) pairs, queries left out; `clear` empties it.
using Step = std::pair<HWND, UINT>;
std::vector<Step> Steps(bool clear = true);
// The messages of one window in the log, queries left out unless asked for.
std::vector<UINT> Messages(HWND hwnd, bool clear = true, bool queries = false);

// What a test program's WinMain ends with: the message loop until WM_QUIT,
// the accelerators of `accelWindow` translated first. Returns WM_QUIT's wParam.
int RunMessageLoop(HWND accelWindow = 0, HACCEL accel = 0);

// Retrieves and dispatches what is ready now, without waiting; stops at
// WM_QUIT. Returns how many messages it dispatched.
int Pump();

}  // namespace txrtest
