// The window manager's own records, shared by the files of the window core
// (windows, queue, painting, input, focus, non-client layout). Nothing outside
// the window core includes this; the others use user_internal.h.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "gdi/gdi_internal.h"

namespace w16::user::detail {

struct WindowClass {
    std::string name;
    UINT style = 0;
    WNDPROC proc = nullptr;
    int wndExtra = 0;
    HINSTANCE instance = 0;
    HICON icon = 0;
    HCURSOR cursor = 0;
    HBRUSH background = 0;
    std::string menuName;          // "" with menuId 0: no class menu
    WORD menuId = 0;               // MAKEINTRESOURCE menu names
    ATOM atom = 0;
    std::vector<BYTE> extra;
    int windows = 0;               // live windows of the class (UnregisterClass refuses while > 0)
};

// Where the parts of a window lie, in window coordinates (0,0 = the window
// rectangle's top-left corner).
struct Layout {
    RECT surface{};     // top-level: the part win16 draws (everything inside the host frame)
    int border = 0;     // frame that win16 draws itself (child borders, captionless popups)
    RECT caption{};     // a caption win16 draws (child windows with WS_CAPTION)
    RECT menuBar{};
    RECT vscroll{};
    RECT hscroll{};
    RECT client{};
};

struct Window {
    HWND handle = 0;
    WindowClass* cls = nullptr;
    HWND parent = 0;               // WS_CHILD windows only
    HWND owner = 0;                // top-level windows owned by another
    std::vector<HWND> children;    // bottom of the list is the last created
    DWORD style = 0;
    DWORD exStyle = 0;
    WORD id = 0;
    HMENU menu = 0;
    HINSTANCE instance = 0;
    std::string text;
    RECT rect{};                   // screen coordinates (top-level) or parent client coordinates (child)
    RECT normalRect{};             // the rectangle to restore to after minimise or maximise
    Layout layout;
    WNDPROC proc = nullptr;        // the procedure, when not replaced by a procedure instance
    FARPROC procInstance = 0;      // set by SetWindowLong(GWL_WNDPROC)
    std::vector<BYTE> extra;
    gdi::Region update;            // client coordinates
    bool erase = false;
    bool ncDirty = true;
    bool destroying = false;
    bool created = false;          // WM_CREATE has returned
    bool sizePending = true;       // the first WM_SIZE/WM_MOVE is still to come
    std::unique_ptr<gdi::Surface> surface;   // top-level windows

    bool isChild() const { return (style & WS_CHILD) != 0; }
    bool visible() const { return (style & WS_VISIBLE) != 0; }
    bool enabled() const { return (style & WS_DISABLED) == 0; }
    bool iconic() const { return (style & WS_MINIMIZE) != 0; }
    int width() const { return rect.right - rect.left; }
    int height() const { return rect.bottom - rect.top; }
};

// ---- The window table (window.cpp) ----
Window* Find(HWND hwnd);
// Top-level windows, topmost first.
const std::vector<HWND>& TopLevels();
void RaiseTopLevel(HWND hwnd);
// Every window handle, parents before their children.
std::vector<HWND> AllWindows();
// A fresh handle for a window or a stand-in of another task's window.
HWND AllocateHandle();
void ReleaseHandle(HWND hwnd);
// Destroys every window left at task end.
void DestroyAllWindows();
// Visible, and every ancestor visible too.
bool IsShown(const Window& w);
// Tells the host display what changed about a top-level window.
void NotifyHost(HWND hwnd);

// ---- Classes (wndclass.cpp) ----
WindowClass* FindClass(LPCSTR name);
void ResetClasses();

// ---- Calling procedures (window_data.cpp) ----
LRESULT CallProcedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// ---- Geometry (geometry.cpp) ----
// Screen position of a window's client origin, and of its window origin.
POINT ClientOriginOnScreen(HWND hwnd);
POINT WindowOriginOnScreen(HWND hwnd);
// Screen position of the top-left pixel of a top-level window's surface.
POINT SurfaceOriginOnScreen(HWND topLevel);
// A window's client area and window area in surface coordinates.
RECT ClientRectInSurface(HWND hwnd);
RECT WindowRectInSurface(HWND hwnd);
// The clip of a DC on `hwnd`: `area` (surface coordinates) cut to the window's
// visible part and its ancestors' client areas, children cut out.
gdi::Region VisibleRegion(HWND hwnd, const RECT& area, bool clipChildren);
// Lays out the non-client parts from the style, menu and size; true when the
// client rectangle changed.
bool ComputeLayout(Window& w);
// The deepest shown, enabled window under a screen point (0: none).
HWND WindowAt(POINT screen);
void ResizeSurface(Window& w);

// ---- Painting (paint.cpp) ----
void InvalidateWhole(HWND hwnd, bool erase);
// Invalidates, in `parent`'s client (or for top-levels nothing), the part of
// `rect` (parent client coordinates) that is not covered by child `except`.
void InvalidateInParent(HWND child, const RECT& rectInParent);
bool NeedsPaint(const Window& w);
// The next window needing WM_PAINT in the filter (0: any), parents first.
HWND NextWindowToPaint(HWND filter);
// Paints the non-client parts if they are dirty.
void PaintNonClientIfDirty(HWND hwnd);
void PresentWindow(HWND hwnd, const RECT& surfaceRect);
// A DC on the whole window (frame parts included).
HDC WindowDc(HWND hwnd);

// ---- Queue (queue.cpp) ----
void PurgeWindow(HWND hwnd);     // drops what the queue keeps for a destroyed window
void ResetQueue();
// True when a message could be retrieved now (any window, any message).
bool HasReadyMessage();

// ---- Timers (timer.cpp) ----
struct DueTimer {
    HWND hwnd;
    UINT id;
    TIMERPROC proc;
};
// The earliest due timer of the filter; `take` restarts its period from now.
bool TakeDueTimer(HWND filter, bool take, DueTimer* out);
// When the next timer of the filter (0: any) falls due; false: no timers.
bool NextTimerDue(HWND filter, DWORD* due);
// The procedure given to SetTimer for this timer, if any.
TIMERPROC TimerProcedure(HWND hwnd, UINT id);
void KillWindowTimers(HWND hwnd);
void ResetTimers();
// ---- Clock (clock.cpp) ----
// Moves the virtual clock.
void SetClock(DWORD ms);
// A WaitVirtual in progress, and where it ends.
bool PendingWait(DWORD* end);
void EndWait();
void ResetClock();

// ---- Input (input.cpp) ----
// Takes the next input event within the filter and turns it into a message.
bool TakeInput(HWND filter, UINT first, UINT last, bool remove, MSG* out);
bool HasInput();
void ResetInput();
void WindowGone(HWND hwnd);       // capture, focus, activation cleanup
UINT HitTest(HWND hwnd, POINT screen);

// ---- Focus and activation (focus.cpp) ----
void ActivateAfterLoss(HWND lost);
void ForgetWindow(HWND hwnd);
// Takes focus and activation from a window that goes, with the messages.
void Deactivate(HWND hwnd);

// ---- Session (session.cpp) ----
// Stand-ins for windows of other tasks, found through FindWindow.
bool IsRemote(HWND hwnd);
HWND FindRemoteWindow(LPCSTR className, LPCSTR windowName);
BOOL RemoteIsIconic(HWND hwnd);
BOOL RemoteShowWindow(HWND hwnd, int cmdShow);
BOOL RemoteBringToTop(HWND hwnd);
BOOL RemoteIsWindow(HWND hwnd);
// Serves the requests other tasks have made of this one (on the task thread).
void ServeRemoteRequests();
// Registers the task; returns the instance of the same program that runs
// already (0: none).
HINSTANCE JoinSession(const std::string& programHostPath, HINSTANCE instance);
void LeaveSession();

// ---- End of session (session_end.cpp) ----
// Runs the end of session a signal asked for, then ends the task.
void EndSessionIfRequested();
void EndSessionOnDisplayLoss();
void ResetEndOfSession();

// ---- Cursor (cursor.cpp) ----
void ResetCursor();

// Is `hwnd` (a handle of a window of this task) a descendant of `ancestor`?
bool IsDescendant(HWND ancestor, HWND hwnd);

}  // namespace w16::user::detail
