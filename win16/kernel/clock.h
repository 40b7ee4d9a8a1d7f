// The task's clock: real milliseconds, or virtual ones that only move when
// the queue lets a wait run (scripts and tests: waiting is instant and exact).
// The kernel keeps it, so GetTickCount and the queue read the same time.
#pragma once

#include "w16/types.h"

namespace w16::kernel {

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

// ---- For the queue ----
// Moves the virtual clock to `ms`.
void SetClock(DWORD ms);
// A WaitVirtual in progress, and where it ends.
bool PendingWait(DWORD* end);
void EndWait();
// Virtual time back to 0 and no wait, for the next task of the process.
void ResetClock();

}  // namespace w16::kernel
