// The system time in milliseconds is the task's clock, so it runs virtual
// under a script or the test driver as the timers do.
#include "user/user_internal.h"

DWORD WINAPI GetTickCount(void) { return w16::user::Now(); }

DWORD WINAPI GetCurrentTime(void) { return w16::user::Now(); }
