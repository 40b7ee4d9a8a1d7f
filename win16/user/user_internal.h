// What the rest of the platform (menus, controls, dialogs, automation, displays)
// needs from the window manager and the message queue. Owned by the window
// core; the other parts may rely on every declaration here.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "gdi/gdi_internal.h"

namespace w16::user {

// ---- Time ----
// Milliseconds since the task started: virtual under a script or the test
// driver (waiting is instant and exact), real otherwise.
DWORD Now();
void SetVirtualTime(bool on);
bool IsVirtualTime();
// Lets virtual time run to Now() + ms: the queue hands out every WM_TIMER that
// falls due on the way, at its due time, before the idle hook runs again.
void WaitVirtual(DWORD ms);
// Moves virtual time on at once, as if the code running now had taken `ms`
// (tests of what a slow handler leaves behind).
void AdvanceClock(DWORD ms);

// ---- Idle ----
// Called on the task's thread when GetMessage/WaitMessage find nothing to
// retrieve and (under virtual time) no wait is in progress: the script driver
// and the test driver do their next step here. With no hook, real time sleeps
// until the next timer or display event.
using IdleHook = std::function<void()>;
void SetIdleHook(IdleHook hook);

// Ends the running task from inside it (script over, test done): unwinds out of
// WinMain, destroys the windows that still exist as Windows does at task end,
// and makes the task's exit status `status`.
[[noreturn]] void EndTask(int status);

// ---- End of session ----
// WM_QUERYENDSESSION to every top-level window, topmost first, stopping at
// the first refusal; then WM_ENDSESSION to those that agreed (TRUE when all
// did). True when all agreed.
bool QueryEndSession();
// From any thread: the task runs its end of session the next time it looks
// at its queue, then ends with `status`.
void RequestEndOfSession(int status);

// ---- Input, as the hardware would deliver it ----
// Keys go to the focus window (Alt held: WM_SYSKEY*), the character is what
// TranslateMessage makes of the key-down (0: none).
void InjectKey(UINT vk, bool down, char character = 0);
// WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN, ... at a screen
// point; the queue turns a second press within the double-click time and
// distance into WM_LBUTTONDBLCLK for classes with CS_DBLCLKS.
void InjectMouse(UINT message, POINT screen);
// Wheel notches over `topLevel` at a screen point (up and right positive):
// three lines each through the scroll messages of the window under it.
void InjectWheel(HWND topLevel, POINT screen, int notchesRight, int notchesUp);
// Modifier state the injected keys have left (for GetKeyState).
bool KeyDown(UINT vk);

// ---- Windows ----
// The surface of a top-level window (menu bar and client area; the frame and
// caption are the host's), or null.
gdi::Surface* SurfaceOf(HWND topLevel);
HWND TopLevelOf(HWND hwnd);
// Screen rectangle of the menu bar of a top-level window (empty: none).
RECT MenuBarRect(HWND hwnd);
// Recomputes the non-client layout after a style, menu or scroll bar change;
// sends WM_SIZE when the client area changed and repaints the frame parts.
void RecalcNonClient(HWND hwnd);
// Repaints the non-client parts (border, menu bar, scroll bars) now.
void PaintNonClient(HWND hwnd);

// ---- Cursor ----
// "arrow", "wait", "ibeam" or "none": the cursor last set.
std::string CursorName();

// ---- Faults for tests ----
// The n-th SetTimer call from now on (1 = the next) fails; 0 switches it off.
void FailNthSetTimer(int n);

}  // namespace w16::user

namespace w16::user {

// ---- Tasks ----
using WinMainFn = int (*)(HINSTANCE, HINSTANCE, LPSTR, int);
struct TaskStart {
    std::string programHostPath;   // the program file; GetModuleFileName gives its DOS form
    std::string cmdLine;
    int cmdShow = SW_SHOWNORMAL;
};
// Runs one task on the calling thread: registers it in the session folder
// (hPrevInstance, FindWindow across processes), registers the predefined
// classes, calls WinMain, then ends the task as Windows does (windows that
// still exist are destroyed) and returns WinMain's result, or the status given
// to EndTask.
int RunTask(WinMainFn winMain, const TaskStart& start);

}  // namespace w16::user
