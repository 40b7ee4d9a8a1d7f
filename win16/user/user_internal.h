// What the rest of the platform (menus, controls, dialogs, automation, displays)
// needs from the window manager and the message queue. Owned by the window
// core; the other parts may rely on every declaration here.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "gdi/gdi_internal.h"
#include "user/idle_input.h"

namespace w16::user {

// Ends the running task from inside it (script over, test done): unwinds out of
// WinMain, destroys the windows that still exist as Windows does at task end,
// and makes the task's exit status `status`.
[[noreturn]] void EndTask(int status);
// What a task's end does: the windows left are destroyed, and every table of
// the window core a task fills (timers, the queue, input, the cursor, the
// session, menus and accelerators, classes) and the clock start afresh.
void EndOfTask();

// ---- End of session ----
// WM_QUERYENDSESSION to every top-level window, topmost first, stopping at
// the first refusal; then WM_ENDSESSION to those that agreed (TRUE when all
// did). True when all agreed.
bool QueryEndSession();
// From any thread: the task runs its end of session the next time it looks
// at its queue, then ends with `status`.
void RequestEndOfSession(int status);

// ---- Input ----
// Wheel notches over `topLevel` at a screen point (up and right positive):
// three lines each through the scroll messages of the window under it.
void InjectWheel(HWND topLevel, POINT screen, int notchesRight, int notchesUp);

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
// Repaints the non-client parts (frame, caption, menu bar, scroll bars; a
// minimised window's icon) now. DefWindowProc's WM_NCPAINT.
void PaintNonClient(HWND hwnd);
// The menu bar alone, where the rest of the frame is known to be drawn.
void PaintMenuBar(HWND hwnd);
// The bounds of a window before its procedure is asked (WM_GETMINMAXINFO):
// maximised it covers the screen with its frame outside it.
MINMAXINFO MinMaxInfo(HWND hwnd);
// The same after the procedure has answered WM_GETMINMAXINFO.
MINMAXINFO AskMinMaxInfo(HWND hwnd);
// While a window is being moved or sized: the outline (screen coordinates) and
// the width of its frame. A whole-screen picture shows it by drawing it last
// with DrawMoveSizeOutline, which inverts those pixels.
bool MoveSizeOutline(RECT* screen, int* thickness);
void DrawMoveSizeOutline(gdi::Surface& screen);

// ---- State a window carries for the parts beyond the core ----
// Windows keeps a control's state in its own window (the extra bytes; a
// dialog's in DLGWINDOWEXTRA). Here a window has one slot for the class that
// owns it (a control, a dialog) and one for the scroll bars of its frame; the
// window core destroys what they hold after WM_NCDESTROY.
struct WindowState {
    virtual ~WindowState() = default;
};
enum class StateSlot { Class, ScrollBars };
// What the slot holds (null: nothing, or `hwnd` is no window of this task).
WindowState* GetWindowState(HWND hwnd, StateSlot slot);
// Puts `state` in the slot, destroying what it held; null when `hwnd` is no
// window of this task.
WindowState* SetWindowState(HWND hwnd, StateSlot slot, std::unique_ptr<WindowState> state);

// CreateWindowEx with the class slot filled before WM_NCCREATE, for a class
// whose procedure needs its state from the first message on (the dialog's).
HWND CreateWindowWithState(std::unique_ptr<WindowState> classState, DWORD exStyle, LPCSTR className, LPCSTR windowName,
                           DWORD style, int x, int y, int width, int height, HWND parent, HMENU menuOrId,
                           HINSTANCE inst, LPVOID param);

template <class T>
T* StateOf(HWND hwnd, StateSlot slot = StateSlot::Class) {
    return dynamic_cast<T*>(GetWindowState(hwnd, slot));
}
template <class T>
T* NewState(HWND hwnd, StateSlot slot = StateSlot::Class) {
    return static_cast<T*>(SetWindowState(hwnd, slot, std::make_unique<T>()));
}

// ---- Icons ----
// LoadIcon's cache of the icons it made forgotten, for when GDI's objects
// are (gdi::ResetObjects).
void ForgetIcons();

// ---- Cursor ----
// "arrow", "wait", "ibeam" or "none": the cursor last set.
std::string CursorName();

}  // namespace w16::user

namespace w16::user {

// ---- Tasks ----
using WinMainFn = int (*)(HINSTANCE, HINSTANCE, LPSTR, int);
struct TaskStart {
    std::string programHostPath;  // the program file; GetModuleFileName gives its DOS form
    std::string cmdLine;
    int cmdShow = SW_SHOWNORMAL;
};
// Runs one task on the calling thread: registers it in the session folder
// (hPrevInstance, FindWindow across processes), registers the predefined
// classes, calls WinMain, then ends the task as Windows does (windows that
// still exist are destroyed) and returns WinMain's result, or the status given
// to EndTask.
int RunTask(WinMainFn winMain, const TaskStart& start);
// Work the next task runs once, the first time it has nothing to do (it waits
// for a message, or peeks and finds none): after its start-up, its first
// window shown. Dropped when the task ends without ever getting there.
void AtFirstIdle(std::function<void()> work);

}  // namespace w16::user
