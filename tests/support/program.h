// A test program: the class, main window and message loop of a small
// Windows 3.1 program, described once and run as the task's WinMain. The
// hooks carry what each test's program does on top.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>

namespace txrtest {

// Ends the message loop when its window goes.
LRESULT CALLBACK QuitOnDestroyProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

struct Program {
    const char* className = "TestProgram";
    WNDPROC proc = QuitOnDestroyProc;
    UINT classStyle = 0;
    const char* menu = nullptr;  // the class's menu, a resource name
    bool arrowCursor = false;
    bool applicationIcon = false;
    HBRUSH background = static_cast<HBRUSH>(COLOR_WINDOW + 1);

    const char* title = "";
    DWORD style = WS_OVERLAPPEDWINDOW;
    struct Place {
        int x = 10, y = 10, width = 300, height = 200;
    } place = {};

    HINSTANCE* instance = nullptr;   // set before the class is registered
    HWND* main = nullptr;            // set as soon as CreateWindow returns
    HACCEL* accelerators = nullptr;  // read after `created`: translated for the main window

    // After CreateWindow, before ShowWindow (children, timers, lines); false
    // ends the program with 1.
    std::function<bool(HINSTANCE, HWND main)> created = {};
    // After ShowWindow (UpdateWindow, the focus).
    std::function<void(HWND main)> shown = {};
    // WinMain's result; WM_QUIT's wParam when none.
    std::optional<int> exitCode = {};
};

// What WinMain does for `program`: registers the class, creates and shows the
// main window, runs the loop to WM_QUIT. 1 when the class or the window
// cannot be made.
int RunProgram(const Program& program, HINSTANCE inst, int show);

// The WinMain of `P`, for the task driver (which takes a plain function).
template <const Program& P>
int PASCAL ProgramMain(HINSTANCE inst, HINSTANCE, LPSTR, int show) {
    return RunProgram(P, inst, show);
}

}  // namespace txrtest
