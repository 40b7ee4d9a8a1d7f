// Timers: WM_TIMER is made when a timer is due and nothing else is waiting;
// there is at most one per timer, and its next due time counts from when
// the message was taken, so a slow handler never causes a burst.
#include <algorithm>
#include <vector>

#include "kernel/fault_point.h"
#include "kernel/trace.h"
#include "kernel/clock.h"
#include "user/user_internal.h"
#include "user/window_internal.h"

namespace w16::user::detail {
namespace {

struct Timer {
    HWND hwnd;
    UINT id;
    UINT elapse;
    DWORD due;
    TIMERPROC proc;
};

struct TimerTable {
    std::vector<Timer> timers;
    UINT nextFreeId = 1;
};

TimerTable& Table() {
    static TimerTable table;
    return table;
}

bool IsDue(DWORD due, DWORD now) { return static_cast<int32_t>(now - due) >= 0; }

const Timer* Earliest(HWND filter) {
    const Timer* best = nullptr;
    for (const Timer& t : Table().timers) {
        if (filter && t.hwnd != filter) continue;
        if (!best || static_cast<int32_t>(t.due - best->due) < 0) best = &t;
    }
    return best;
}

}  // namespace

bool TakeDueTimer(HWND filter, bool take, DueTimer* out) {
    const DWORD now = w16::kernel::Now();
    Timer* best = nullptr;
    for (Timer& t : Table().timers) {
        if (filter && t.hwnd != filter) continue;
        if (!IsDue(t.due, now)) continue;
        if (!best || static_cast<int32_t>(t.due - best->due) < 0) best = &t;
    }
    if (!best) return false;
    *out = DueTimer{best->hwnd, best->id, best->proc};
    if (take) {
        best->due = now + best->elapse;
        W16_TRACE(Timer, "WM_TIMER %04x id=%u at %u", best->hwnd, best->id, static_cast<unsigned>(now));
    }
    return true;
}

bool NextTimerDue(HWND filter, DWORD* due) {
    const Timer* t = Earliest(filter);
    if (!t) return false;
    *due = t->due;
    return true;
}

TIMERPROC TimerProcedure(HWND hwnd, UINT id) {
    for (const Timer& t : Table().timers)
        if (t.hwnd == hwnd && t.id == id) return t.proc;
    return nullptr;
}

void ForgetTimers(HWND hwnd) {
    std::erase_if(Table().timers, [hwnd](const Timer& t) { return t.hwnd == hwnd; });
}

void ResetTimers() {
    Table().timers.clear();
    w16::kernel::PointOf(w16::kernel::Fault::SetTimer).Arm(0);
}

}  // namespace w16::user::detail

using namespace w16::user::detail;

UINT WINAPI SetTimer(HWND hwnd, UINT id, UINT elapse, TIMERPROC proc) {
    TimerTable& table = Table();
    if (w16::kernel::PointOf(w16::kernel::Fault::SetTimer).Fails()) {
        W16_TRACE(Timer, "SetTimer %04x id=%u fails (injected)", hwnd, id);
        return 0;
    }
    if (hwnd && !Find(hwnd)) return 0;
    if (!hwnd) {
        // Timers without a window get an id of their own.
        auto inUse = [&](UINT candidate) {
            return std::any_of(table.timers.begin(), table.timers.end(),
                               [&](const Timer& t) { return !t.hwnd && t.id == candidate; });
        };
        while (table.nextFreeId == 0 || inUse(table.nextFreeId)) ++table.nextFreeId;
        id = table.nextFreeId++;
    }
    elapse = std::max<UINT>(elapse, 1);
    const DWORD due = w16::kernel::Now() + elapse;
    W16_TRACE(Timer, "SetTimer %04x id=%u every %u ms", hwnd, id, elapse);
    for (Timer& t : table.timers) {
        if (t.hwnd == hwnd && t.id == id) {
            t.elapse = elapse;
            t.due = due;
            t.proc = proc;
            return hwnd ? (id ? id : 1) : id;
        }
    }
    table.timers.push_back(Timer{hwnd, id, elapse, due, proc});
    return hwnd ? (id ? id : 1) : id;
}

BOOL WINAPI KillTimer(HWND hwnd, UINT id) {
    auto& timers = Table().timers;
    auto it = std::find_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    if (it == timers.end()) return FALSE;
    timers.erase(it);
    W16_TRACE(Timer, "KillTimer %04x id=%u", hwnd, id);
    return TRUE;
}

namespace w16::user {}  // namespace w16::user
