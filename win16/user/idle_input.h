// The window core's entry points for whoever drives a task from inside the
// process (the script driver, the test driver, the displays): the idle hook,
// and input as the hardware would deliver it.
#pragma once

#include <windows.h>

#include <functional>

namespace w16::user {

// Called on the task's thread when GetMessage/WaitMessage find nothing to
// retrieve and (under virtual time) no wait is in progress: the script driver
// and the test driver do their next step here. With no hook, real time sleeps
// until the next timer or display event.
using IdleHook = std::function<void()>;
void SetIdleHook(IdleHook hook);

// Keys go to the focus window (Alt held: WM_SYSKEY*), the character is what
// TranslateMessage makes of the key-down (0: none).
void InjectKey(UINT vk, bool down, char character = 0);
// WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN, ... at a screen
// point; the queue turns a second press within the double-click time and
// distance into WM_LBUTTONDBLCLK for classes with CS_DBLCLKS.
void InjectMouse(UINT message, POINT screen);
// Modifier state the injected keys have left (for GetKeyState).
bool KeyDown(UINT vk);

}  // namespace w16::user
