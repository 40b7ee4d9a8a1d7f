// Hardware input: keys go to the focus window (the active window when no
// window has the focus), the mouse to the capture or the window under the
// pointer. Events are turned into messages when they are taken from the
// queue, so focus and capture changes in between are honoured.
#include <array>
#include <cstdlib>
#include <deque>

#include "kernel/clock.h"
#include "user/menu/menu_internal.h"
#include "user/tasklist/tasklist.h"
#include "user/user_internal.h"
#include "user/window_internal.h"

namespace w16::user::detail {
namespace {

struct RawEvent {
    bool key = false;
    UINT vk = 0;
    bool down = false;
    char character = 0;
    UINT message = 0;
    POINT point{};
    DWORD time = 0;
};

struct InputState {
    std::deque<RawEvent> events;
    std::array<bool, 256> physical{};  // as injected
    std::array<bool, 256> logical{};   // as of the last input message taken (GetKeyState)
    POINT cursor{};
    HWND capture = 0;
    // The last button press, for double clicks.
    UINT lastPress = 0;
    HWND lastPressWindow = 0;
    DWORD lastPressTime = 0;
    POINT lastPressPoint{};
};

InputState& State() {
    static InputState state;
    return state;
}

UINT ButtonKey(UINT message) {
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK: return VK_LBUTTON;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK: return VK_RBUTTON;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK: return VK_MBUTTON;
    default: return 0;
    }
}

bool IsPress(UINT m) { return m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN || m == WM_MBUTTONDOWN; }

WPARAM MouseKeys(const std::array<bool, 256>& keys) {
    WPARAM k = 0;
    if (keys[VK_LBUTTON]) k |= MK_LBUTTON;
    if (keys[VK_RBUTTON]) k |= MK_RBUTTON;
    if (keys[VK_MBUTTON]) k |= MK_MBUTTON;
    if (keys[VK_SHIFT]) k |= MK_SHIFT;
    if (keys[VK_CONTROL]) k |= MK_CONTROL;
    return k;
}

bool InRange(UINT message, UINT first, UINT last) {
    if (first == 0 && last == 0) return true;
    return message >= first && message <= last;
}

// Ctrl+Esc belongs to the platform where it has a Task List: it reaches no
// window as a key, but as WM_SYSCOMMAND SC_TASKLIST to the active window.
// Inside a menu or a drag it is Escape as usual.
bool IsTaskListKey(const RawEvent& e) {
    const InputState& s = State();
    return e.down && e.vk == VK_ESCAPE && s.logical[VK_CONTROL] && !s.logical[VK_MENU] && !s.capture &&
           !w16::menu::IsTracking() && tasklist::Available();
}

bool MakeKeyMessage(const RawEvent& e, bool remove, MSG* out) {
    InputState& s = State();
    if (IsTaskListKey(e)) {
        HWND to = GetActiveWindow();
        if (!to) to = DesktopWindow();
        *out = MSG{to, WM_SYSCOMMAND, SC_TASKLIST, 0, e.time, s.cursor};
        if (remove) s.logical[VK_ESCAPE] = true;
        return true;
    }
    const bool alt = s.logical[VK_MENU];
    bool sys = alt || e.vk == VK_MENU || e.vk == VK_F10;
    HWND target = GetFocus();
    if (!target) {
        target = GetActiveWindow();
        sys = true;  // with no focus the active window gets system keys
    }
    if (!target) return false;
    DWORD lParam = 1u | (static_cast<DWORD>(static_cast<BYTE>(e.character)) << 16);
    if (alt || (e.vk == VK_MENU && e.down)) lParam |= 1u << 29;
    if (e.down && s.logical[e.vk & 0xFF]) lParam |= 1u << 30;
    if (!e.down) lParam |= (1u << 30) | (1u << 31);
    UINT message = e.down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    *out = MSG{target, message, static_cast<WPARAM>(e.vk), static_cast<LPARAM>(lParam), e.time, s.cursor};
    if (remove) s.logical[e.vk & 0xFF] = e.down;
    return true;
}

bool MakeMouseMessage(const RawEvent& e, bool remove, MSG* out) {
    InputState& s = State();
    HWND target = s.capture;
    LRESULT hit = HTCLIENT;
    if ((!target || !Find(target)) && !WindowAt(e.point)) {
        // The bare desktop takes the left button's presses, which it is not
        // activated by: its double click opens the Task List.
        if (e.message != WM_LBUTTONDOWN) return false;
        target = DesktopWindow();
    } else if (!target || !Find(target)) {
        target = WindowAt(e.point);
        if (!target) return false;
        Window* top = Find(TopLevelOf(target));
        if (!top || !top->enabled()) return false;  // a modal loop has disabled it
        hit = static_cast<INT16>(SendMessage(target, WM_NCHITTEST, 0, MAKELONG(e.point.x, e.point.y)));
        if (!Find(target)) return false;
        if (remove) SendMessage(target, WM_SETCURSOR, target, MAKELONG(hit, e.message));
        if (!Find(target)) return false;
        if (remove && IsPress(e.message) && GetActiveWindow() != top->handle) SetActiveWindow(top->handle);
        if (!Find(target)) return false;
    }

    std::array<bool, 256> keys = s.logical;
    if (UINT b = ButtonKey(e.message)) keys[b] = IsPress(e.message);
    UINT message = e.message;
    bool dblclk = false;
    if (IsPress(message)) {
        const int dx = std::abs(e.point.x - s.lastPressPoint.x), dy = std::abs(e.point.y - s.lastPressPoint.y);
        dblclk = s.lastPress == message && s.lastPressWindow == target &&
                 e.time - s.lastPressTime <= GetDoubleClickTime() && dx <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
                 dy <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
        if (remove) {
            if (dblclk) {
                s.lastPress = 0;  // a third press starts a new pair
            } else {
                s.lastPress = message;
                s.lastPressWindow = target;
                s.lastPressTime = e.time;
                s.lastPressPoint = e.point;
            }
        }
    }
    if (hit == HTCLIENT) {
        Window* w = Find(target);
        if (dblclk && w && (w->cls->style & CS_DBLCLKS)) message += WM_LBUTTONDBLCLK - WM_LBUTTONDOWN;
        POINT p = e.point;
        ScreenToClient(target, &p);
        *out = MSG{target, message, MouseKeys(keys), MAKELONG(p.x, p.y), e.time, e.point};
    } else {
        UINT nc = 0;
        if (message == WM_MOUSEMOVE)
            nc = WM_NCMOUSEMOVE;
        else if (message == WM_LBUTTONDOWN)
            nc = dblclk ? WM_NCLBUTTONDBLCLK : WM_NCLBUTTONDOWN;
        else if (message == WM_LBUTTONUP)
            nc = WM_NCLBUTTONUP;
        if (!nc) {
            if (remove) s.logical = keys;
            return false;
        }
        *out = MSG{target, nc, static_cast<WPARAM>(hit), MAKELONG(e.point.x, e.point.y), e.time, e.point};
    }
    if (remove) s.logical = keys;
    return true;
}

}  // namespace

bool TakeInput(HWND filter, UINT first, UINT last, bool remove, MSG* out) {
    InputState& s = State();
    while (!s.events.empty()) {
        const RawEvent e = s.events.front();
        MSG m{};
        bool made;
        if (remove && !filter && first == 0 && last == 0) {
            s.events.pop_front();
            if (!e.key) s.cursor = e.point;
            made = e.key ? MakeKeyMessage(e, true, &m) : MakeMouseMessage(e, true, &m);
            if (!made) continue;
            *out = m;
            return true;
        }
        if (e.key) {
            made = MakeKeyMessage(e, false, &m);
        } else {
            made = MakeMouseMessage(e, false, &m);
        }
        if (!made) {
            // Nobody can take it: the event is lost, as on the platform.
            s.events.pop_front();
            if (!e.key) s.cursor = e.point;
            continue;
        }
        if ((filter && m.hwnd != filter) || !InRange(m.message, first, last)) return false;
        if (!remove) {
            *out = m;
            return true;
        }
        s.events.pop_front();
        if (!e.key) s.cursor = e.point;
        made = e.key ? MakeKeyMessage(e, true, &m) : MakeMouseMessage(e, true, &m);
        if (!made) continue;
        *out = m;
        return true;
    }
    return false;
}

void ResetInput() { State() = InputState{}; }

void ForgetInput(HWND hwnd) {
    InputState& s = State();
    if (s.capture == hwnd) s.capture = 0;
    if (s.lastPressWindow == hwnd) s.lastPress = 0;
}

}  // namespace w16::user::detail

using namespace w16::user::detail;

namespace w16::user {

void InjectKey(UINT vk, bool down, char character) {
    InputState& s = State();
    s.physical[vk & 0xFF] = down;
    s.events.push_back(RawEvent{true, vk, down, down ? character : char(0), 0, {}, w16::kernel::Now()});
}

void InjectMouse(UINT message, POINT screen) {
    InputState& s = State();
    if (UINT b = ButtonKey(message)) s.physical[b] = IsPress(message);
    s.events.push_back(RawEvent{false, 0, false, 0, message, screen, w16::kernel::Now()});
}

bool KeyDown(UINT vk) { return State().physical[vk & 0xFF]; }

}  // namespace w16::user

int WINAPI GetKeyState(int vk) {
    return State().logical[static_cast<unsigned>(vk) & 0xFF] ? static_cast<INT16>(0x8000) : 0;
}

int WINAPI GetAsyncKeyState(int vk) {
    return State().physical[static_cast<unsigned>(vk) & 0xFF] ? static_cast<INT16>(0x8000) : 0;
}

HWND WINAPI SetCapture(HWND hwnd) {
    InputState& s = State();
    HWND old = s.capture;
    s.capture = Find(hwnd) ? hwnd : 0;
    return old;
}

void WINAPI ReleaseCapture(void) { State().capture = 0; }

HWND WINAPI GetCapture(void) { return State().capture; }

BOOL WINAPI GetCursorPos(LPPOINT pt) {
    if (!pt) return FALSE;
    *pt = State().cursor;
    return TRUE;
}
