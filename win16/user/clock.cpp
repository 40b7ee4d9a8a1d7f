// The task's clock: real milliseconds, or virtual ones that only move when
// the queue lets a wait run (scripts and tests: waiting is instant and exact).
#include <chrono>

#include "user/user_internal.h"
#include "user/window_internal.h"

namespace w16::user::detail {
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

}  // namespace w16::user::detail

namespace w16::user {

DWORD Now() {
    detail::Clock& c = detail::TheClock();
    if (c.virtualTime) return c.virtualNow;
    auto elapsed = std::chrono::steady_clock::now() - c.start;
    return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

void SetVirtualTime(bool on) {
    detail::Clock& c = detail::TheClock();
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

bool IsVirtualTime() { return detail::TheClock().virtualTime; }

void WaitVirtual(DWORD ms) {
    detail::Clock& c = detail::TheClock();
    if (!c.virtualTime) return;
    c.waiting = true;
    c.waitEnd = c.virtualNow + ms;
}

void AdvanceClock(DWORD ms) {
    detail::Clock& c = detail::TheClock();
    if (c.virtualTime) c.virtualNow += ms;
}

}  // namespace w16::user
