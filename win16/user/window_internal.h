// The window manager's own records, shared by the files of the window core
// (windows, queue, painting, input, focus, non-client layout). Nothing outside
// the window core includes this; the others use user_internal.h.
#pragma once

#include <windows.h>

#include <array>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "display/display.h"
#include "gdi/gdi_internal.h"
#include "user/user_internal.h"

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
    std::string menuName;  // "" with menuId 0: no class menu
    WORD menuId = 0;       // MAKEINTRESOURCE menu names
    ATOM atom = 0;
    std::vector<BYTE> extra;
    int windows = 0;  // live windows of the class (UnregisterClass refuses while > 0)
};

// The frame a window has, by its style.
enum class FrameKind { None, Border, Dialog, Thick };

// Where the parts of a window lie, in window coordinates (0,0 = the window
// rectangle's top-left corner).
struct Layout {
    RECT surface{};  // the part the window's surface holds: the whole window, unless the host frames it
    FrameKind frame = FrameKind::None;
    int border = 0;  // thickness of the frame win16 draws (0: none, or the host's)
    RECT caption{};  // caption bar win16 draws, buttons included, the line beneath not
    RECT sysBox{};   // system-menu box, minimise and maximise (or restore) buttons
    RECT minBox{};
    RECT maxBox{};
    RECT menuBar{};
    RECT vscroll{};
    RECT hscroll{};
    RECT client{};
};

struct Window {
    HWND handle = 0;
    WindowClass* cls = nullptr;
    HWND parent = 0;             // WS_CHILD windows only
    HWND owner = 0;              // top-level windows owned by another
    std::vector<HWND> children;  // bottom of the list is the last created
    DWORD style = 0;
    DWORD exStyle = 0;
    WORD id = 0;
    HMENU menu = 0;
    HMENU sysMenu = 0;  // the window's own copy of the system menu (GetSystemMenu FALSE)
    HINSTANCE instance = 0;
    std::string text;
    RECT rect{};        // screen coordinates (top-level) or parent client coordinates (child)
    RECT normalRect{};  // the rectangle to restore to after minimise or maximise
    Layout layout;
    WNDPROC proc = nullptr;    // the procedure, when not replaced by a procedure instance
    FARPROC procInstance = 0;  // set by SetWindowLong(GWL_WNDPROC)
    std::vector<BYTE> extra;
    gdi::Region update;  // client coordinates
    bool erase = false;
    bool ncDirty = true;
    bool destroying = false;
    bool created = false;                   // WM_CREATE has returned
    bool sizePending = true;                // the first WM_SIZE/WM_MOVE is still to come
    bool ncActive = false;                  // as the last WM_NCACTIVATE said
    bool ncCreated = false;                 // WM_NCCREATE has returned: the layout is asked of the procedure
    RECT iconRect{};                        // where the window lies while minimised (empty: not placed yet)
    std::unique_ptr<gdi::Surface> surface;  // top-level windows
    std::array<std::unique_ptr<WindowState>, 2> states;  // by StateSlot
    std::unique_ptr<display::HostSlot> host;             // the host window a display keeps for a top-level window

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
// Puts a window in the table that is in no window list (the desktop).
HWND AdoptWindow(std::unique_ptr<Window> window);
// The desktop window, made on first use (desktop.cpp).
HWND DesktopWindow();
// Destroys every window left at task end.
void DestroyAllWindows();
// Visible, and every ancestor visible too.
bool IsShown(const Window& w);
// Tells the host display what changed about a top-level window.
void NotifyHost(HWND hwnd);

// ---- Position changes (windowpos.cpp) ----
// The window's place and size now, as a WINDOWPOS with `flags`.
WINDOWPOS PositionOf(HWND hwnd, UINT flags);
// WM_WINDOWPOSCHANGING: the procedure may change the place and size in `pos`.
// False when the window went meanwhile.
bool SendPositionChanging(WINDOWPOS* pos);
void SendPositionChanged(const WINDOWPOS& pos);
// WM_SIZE with the window's state and client size, WM_MOVE with its client origin.
void SendSizeMessage(HWND hwnd);
void SendMoveMessage(HWND hwnd);
// DefWindowProc's WM_WINDOWPOSCHANGED: WM_MOVE and WM_SIZE for what changed.
void MoveAndSizeFromPosition(HWND hwnd, const WINDOWPOS& pos);

// ---- The system menu (menu/sysmenu.cpp) ----
// The items of the default system menu for this window's style.
HMENU CreateDefaultSystemMenu(const Window& w);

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
// The same layout for a window of `size`, not stored.
Layout DefaultLayout(const Window& w, SIZE size);
// ComputeLayout, then WM_NCCALCSIZE once the window has its WM_NCCREATE: the
// procedure's answer is the client rectangle. True when the client changed.
bool CalcNonClient(HWND hwnd);
// Does win16 draw this window's frame and caption (not the host)?
bool DrawsOwnFrame(const Window& w);
FrameKind FrameOf(const Window& w);
int FrameThickness(FrameKind frame);
bool HasCaption(const Window& w);
// The deepest shown, enabled window under a screen point (0: none).
HWND WindowAt(POINT screen);
void ResizeSurface(Window& w);

// ---- Painting (paint.cpp) ----
void InvalidateWhole(HWND hwnd, bool erase);
// Invalidates (and erases) `rectInParent`, in the parent's client coordinates,
// in the parent of a child window; nothing for a top-level window.
void InvalidateInParent(HWND child, const RECT& rectInParent);
bool NeedsPaint(const Window& w);
// The next window needing WM_PAINT in the filter (0: any), parents first.
HWND NextWindowToPaint(HWND filter);
// Paints the non-client parts if they are dirty.
void PaintNonClientIfDirty(HWND hwnd);
void PresentWindow(HWND hwnd, const RECT& surfaceRect);
// A DC on the whole window (frame parts included).
HDC WindowDc(HWND hwnd);
// A window DC that draws only within `parts` (window coordinates), and sends
// the host only those when released.
HDC WindowDcWithin(HWND hwnd, std::span<const RECT> parts);

// ---- Queue (queue.cpp) ----
void ForgetPosted(HWND hwnd);  // drops what the queue keeps for a destroyed window
void ResetQueue();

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
void ForgetTimers(HWND hwnd);
void ResetTimers();
// ---- Input (input.cpp) ----
// Takes the next input event within the filter and turns it into a message.
bool TakeInput(HWND filter, UINT first, UINT last, bool remove, MSG* out);
void ResetInput();
void ForgetInput(HWND hwnd);  // capture and the last press
UINT HitTest(HWND hwnd, POINT screen);

// ---- Placement (placement.cpp) ----
// The host moved or sized a top-level window.
void PlacedByHost(HWND hwnd, const RECT& rect);
// Moves a minimised window's icon to the cell whose bottom left corner is given.
void MoveIcon(HWND hwnd, POINT bottomLeft);

// ---- Focus and activation (focus.cpp) ----
// The host activated a top-level window (a click on its frame, say).
void ActivatedByHost(HWND hwnd);
// Another application took the activation from the host's window.
void DeactivatedByHost();
void ActivateAfterLoss(HWND lost);
void ForgetFocus(HWND hwnd);
// The task's end: the next task's first activation is WM_ACTIVATEAPP's again.
void ResetTaskActivation();
// Takes focus and activation from a window that goes, with the messages.
void Deactivate(HWND hwnd);

// ---- Single instance (single_instance.cpp) ----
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
