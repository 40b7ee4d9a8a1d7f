// What the window core and automation need from the predefined controls,
// the scroll bars and the dialog manager. Owned by the controls code.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "user/user_internal.h"

namespace w16::controls {

// Registers "listbox", "edit", "button", "static", "scrollbar" and the dialog
// and message-box classes for a task; the task start calls it once.
void RegisterClasses();

// Platform-private list box message: wParam = capacity, lParam = int* (pixels);
// returns the number of tab stops in pixels as the list box uses them.
constexpr UINT kListBoxGetTabStops = 0x03F0;

// Window scroll bars (WS_HSCROLL / WS_VSCROLL) in the non-client area:
// the core lays them out and asks these to draw and to track the mouse.
void PaintScrollBar(HWND hwnd, HDC windowDc, int bar, const RECT& rect);
// Left button pressed on a scroll bar part (screen point): a modal track that
// sends WM_HSCROLL / WM_VSCROLL with the SB_ codes until the button is released.
void TrackScrollBar(HWND hwnd, int bar, const RECT& barScreenRect, POINT screen);
// The caret goes with the window that owns it.
void ForgetCaret(HWND hwnd);

// The caret of `hwnd` when it is shown now (client coordinates): the
// window that owns it draws it at the end of its own painting.
bool VisibleCaretRect(HWND hwnd, RECT* rect);

// The pointer a message carries in its lParam (see LPARAM_PTR), typed.
template <class T>
T* PointerFromLParam(LPARAM lParam) {
    return static_cast<T*>(::PointerFromLParam(lParam));
}

}  // namespace w16::controls

// Shared between the controls' own files; of the rest, only the controls' tests use
// these (WindowText, DialogControls).
namespace w16::controls::detail {

// Window procedures of the predefined classes.
LRESULT CALLBACK ListBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK EditProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ButtonProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK StaticProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ScrollBarCtlProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK DialogProc(HWND, UINT, WPARAM, LPARAM);

// The name of the system dialog class.
inline constexpr const char* kDialogClass = "#32770";

// Windows 3.1 drawing pieces the controls share.
void FillSolid(HDC dc, const RECT& rect, COLORREF color);
void FrameSolid(HDC dc, const RECT& rect, COLORREF color, int thickness = 1);
// A raised grey face with the 3D bevel (pressed: sunken, flat shadow).
void DrawRaisedFace(HDC dc, const RECT& rect, bool pressed);
enum class Arrow { Up, Down, Left, Right };
void DrawArrowGlyph(HDC dc, const RECT& box, Arrow direction, bool enabled);

// Dialog manager services for the controls: a control that gains the focus
// tells its dialog, which moves the default push button look.
void ControlFocused(HWND control);
// Runs a modal loop for `dlg` (already shown) until EndDialog, destroys it and
// returns its result; the windows in `reenable` (those disabled for it) are
// enabled again before the dialog goes, so activation can return to them.
int RunModalLoop(HWND dlg, const std::vector<HWND>& reenable);
// Creates a dialog window with `proc` as its procedure, before any control exists.
HWND CreateDialogWindow(HWND owner, DWORD style, DWORD exStyle, const RECT& screenClient, const char* caption,
                        DLGPROC proc, const char* className = nullptr);
// What the platform's own dialog procedures keep on a dialog (a program keeps
// its own in DWL_USER); it goes with the dialog.
w16::user::WindowState* DialogProcState(HWND dlg);
void SetDialogProcState(HWND dlg, std::unique_ptr<w16::user::WindowState> state);
// A control the platform built into a dialog by hand (the message box).
void AddDialogControl(HWND dlg, HWND control);
// Shows a dialog, activates it and puts the focus on its saved or first control.
void ShowDialog(HWND dlg, HWND focus);
// The controls of a dialog in creation order (its tab order).
std::vector<HWND> DialogControls(HWND dlg);
// Platform-private button message: click the button as Space or a mnemonic does.
constexpr UINT kButtonClick = 0x03F1;
// Text of a window as a string.
std::string WindowText(HWND hwnd);

}  // namespace w16::controls::detail
