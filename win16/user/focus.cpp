// Keyboard focus and the active top-level window.
#include "display/display.h"
#include "user/user_internal.h"
#include "user/window_internal.h"

namespace w16::user::detail {
namespace {

struct FocusState {
    HWND focus = 0;
    HWND active = 0;
    bool taskActive = false;  // the task has the activation among the host's programs
};

FocusState& State() {
    static FocusState state;
    return state;
}

// The display keeps its own copy of the active window (it gives the keyboard
// to it), so it hears of every change at once.
void SetActive(FocusState& s, HWND hwnd) {
    if (s.active == hwnd) return;
    s.active = hwnd;
    display::Current().Activated(hwnd);
}

// WM_ACTIVATEAPP to every top-level window of the task, as the activation
// comes to it from another program or leaves it for one.
void TellTaskActivation(FocusState& s, bool active) {
    if (s.taskActive == active) return;
    s.taskActive = active;
    const std::vector<HWND> windows = TopLevels();  // a procedure may create or destroy some
    for (HWND h : windows)
        if (Find(h)) SendMessage(h, WM_ACTIVATEAPP, active, 0);
}

// The destroying test matters because a window can still be found while it is being torn down.
bool CanActivate(HWND hwnd) {
    Window* w = Find(hwnd);
    return w && !w->isChild() && !w->destroying && w->visible() && w->enabled();
}

}  // namespace

void ResetTaskActivation() { State().taskActive = false; }

void ForgetFocus(HWND hwnd) {
    FocusState& s = State();
    if (s.focus == hwnd || IsDescendant(hwnd, s.focus)) s.focus = 0;
    if (s.active == hwnd) SetActive(s, 0);
}

// Does nothing if some window is active already. Otherwise the owner comes first, then the first
// suitable window in TopLevels order.
void ActivateAfterLoss(HWND owner) {
    if (State().active) return;
    if (CanActivate(owner)) {
        SetActiveWindow(owner);
        return;
    }
    for (HWND h : TopLevels())
        if (CanActivate(h)) {
            SetActiveWindow(h);
            return;
        }
}

// Deactivation messages for a window that is about to go (hidden or destroyed).
void Deactivate(HWND hwnd) {
    FocusState& s = State();
    if (s.focus && (s.focus == hwnd || IsDescendant(hwnd, s.focus))) SetFocus(0);
    if (s.active != hwnd) return;
    SendMessage(hwnd, WM_NCACTIVATE, FALSE, 0);
    SendMessage(hwnd, WM_ACTIVATE, WA_INACTIVE, MAKELONG(0, IsIconic(hwnd)));
    SetActive(s, 0);
}

void ActivatedByHost(HWND hwnd) {
    // A window that a modal loop disabled passes the activation to its
    // enabled owned window (the dialog), as clicking it on the platform does.
    HWND target = hwnd;
    if (Window* w = Find(target); w && !w->enabled())
        for (HWND h : TopLevels())
            if (Window* o = Find(h); o && o->owner == target && o->enabled() && o->visible()) {
                target = h;
                break;
            }
    Window* w = Find(target);
    if (!w || w->isChild() || !w->enabled()) return;
    if (target == State().active)
        TellTaskActivation(State(), true);  // back from another program
    else
        SetActiveWindow(target);
}

void DeactivatedByHost() {
    // As when another application activates: menus and captures end.
    if (HWND active = GetActiveWindow()) SendMessage(active, WM_CANCELMODE, 0, 0);
    TellTaskActivation(State(), false);
}

}  // namespace w16::user::detail

using namespace w16::user::detail;

HWND WINAPI SetFocus(HWND hwnd) {
    FocusState& s = State();
    if (hwnd && !Find(hwnd)) return 0;
    const HWND previous = s.focus;
    if (hwnd == s.focus) return previous;
    if (hwnd) {
        const HWND top = w16::user::TopLevelOf(hwnd);
        // Handlers of the activation messages may destroy hwnd or set the focus themselves, hence
        // the test that follows and the fresh read of s.focus into old.
        if (top != s.active) SetActiveWindow(top);
        if (!Find(hwnd) || s.focus == hwnd) return previous;
    }
    const HWND old = s.focus;
    if (old && Find(old)) SendMessage(old, WM_KILLFOCUS, hwnd, 0);
    // Looked up again because the WM_KILLFOCUS handler may have destroyed the window.
    s.focus = Find(hwnd) ? hwnd : 0;
    if (s.focus) SendMessage(hwnd, WM_SETFOCUS, old, 0);
    return previous;
}

HWND WINAPI GetFocus(void) { return State().focus; }

HWND WINAPI SetActiveWindow(HWND hwnd) {
    FocusState& s = State();
    Window* w = Find(hwnd);
    if (hwnd && (!w || w->isChild())) return 0;
    const HWND old = s.active;
    if (hwnd == old) return old;
    if (old && Find(old)) {
        SendMessage(old, WM_NCACTIVATE, FALSE, 0);
        SendMessage(old, WM_ACTIVATE, WA_INACTIVE, MAKELONG(hwnd, IsIconic(old)));
        if (Window* o = Find(old)) o->ncDirty = true;
    }
    SetActive(s, hwnd && Find(hwnd) ? hwnd : 0);
    if (!s.active) return old;
    RaiseTopLevel(hwnd);
    if (!Find(hwnd)) return old;
    TellTaskActivation(s, true);
    if (!Find(hwnd) || s.active != hwnd) return old;
    SendMessage(hwnd, WM_NCACTIVATE, TRUE, 0);
    SendMessage(hwnd, WM_ACTIVATE, WA_ACTIVE, MAKELONG(old, IsIconic(hwnd)));
    if (Window* n = Find(hwnd)) n->ncDirty = true;
    return old;
}

HWND WINAPI GetActiveWindow(void) { return State().active; }
