// The task's clock: real milliseconds, or virtual ones that only move when
// the queue lets a wait run. GetTickCount is this clock, so it runs virtual
// under a script or the test driver as the timers do.
#include "kernel/clock.h"

#include <windows.h>

#include <chrono>

namespace w16::kernel {
namespace {

struct Clock {
    bool virtualTime = false;
    DWORD virtualNow = 0;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    bool waiting = false;
    DWORD waitEnd = 0;
};

Clock& TheClock() {
    static Clock clock;
    return clock;
}

}  // namespace

DWORD Now() {
    Clock& c = TheClock();
    if (c.virtualTime) return c.virtualNow;
    auto elapsed = std::chrono::steady_clock::now() - c.start;
    return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

void SetVirtualTime(bool on) {
    Clock& c = TheClock();
    if (on == c.virtualTime) return;
    DWORD now = Now();
    c.virtualTime = on;
    if (on) {
        c.virtualNow = now;
    } else {
        c.waiting = false;
        c.start = std::chrono::steady_clock::now() - std::chrono::milliseconds(now);
    }
}

bool IsVirtualTime() { return TheClock().virtualTime; }

void WaitVirtual(DWORD ms) {
    Clock& c = TheClock();
    if (!c.virtualTime) return;
    c.waiting = true;
    c.waitEnd = c.virtualNow + ms;
}

void AdvanceClock(DWORD ms) {
    Clock& c = TheClock();
    if (c.virtualTime) c.virtualNow += ms;
}

void SetClock(DWORD ms) {
    Clock& c = TheClock();
    if (c.virtualTime) c.virtualNow = ms;
}

bool PendingWait(DWORD* end) {
    Clock& c = TheClock();
    if (!c.virtualTime || !c.waiting) return false;
    *end = c.waitEnd;
    return true;
}

void EndWait() { TheClock().waiting = false; }

void ResetClock() {
    Clock& c = TheClock();
    c.virtualNow = 0;
    c.waiting = false;
    c.start = std::chrono::steady_clock::now();
}

}  // namespace w16::kernel

DWORD WINAPI GetTickCount(void) { return w16::kernel::Now(); }

DWORD WINAPI GetCurrentTime(void) { return w16::kernel::Now(); }
