// The message queue. Retrieval order: posted messages, the quit message,
// input, WM_PAINT (made from update regions), WM_TIMER (made from due timers).
#include <deque>
#include <vector>

#include "display/display.h"
#include "kernel/trace.h"
#include "kernel/clock.h"
#include "kernel/kernel_internal.h"
#include "user/user_internal.h"
#include "user/window_internal.h"

namespace w16::user::detail {
namespace {

// Feeds the message loop from one process-wide queue: posted messages and the quit flag are stored
// here, while input, paints and timers are asked for at the moment of retrieval. GetMessage,
// PeekMessage and WaitMessage search through Take; when it finds nothing, the two blocking calls
// let WaitForMore pass time or handle a display event, then search again. The queue has no lock:
// requests from other tasks are run by ServeRemoteRequests on the retrieving thread.
struct Queue {
    std::deque<MSG> posted;
    bool quit = false;
    int quitCode = 0;
    MSG last{};
    IdleHook idle;
    std::vector<std::function<void()>> atFirstIdle;
};

Queue& TheQueue() {
    static Queue queue;
    return queue;
}

bool InRange(UINT message, UINT first, UINT last) {
    // Two zero bounds mean no filter; otherwise both ends are included.
    if (first == 0 && last == 0) return true;
    return message >= first && message <= last;
}

bool Take(MSG* out, HWND filter, UINT first, UINT last, bool remove) {
    ServeRemoteRequests();
    EndSessionIfRequested();
    Queue& q = TheQueue();
    for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
        if ((filter && it->hwnd != filter) || !InRange(it->message, first, last)) continue;
        *out = *it;
        if (remove) q.posted.erase(it);
        return true;
    }
    if (q.quit && q.posted.empty()) {
        *out = MSG{0, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0, w16::kernel::Now(), {}};
        GetCursorPos(&out->pt);
        if (remove) q.quit = false;
        return true;
    }
    if (TakeInput(filter, first, last, remove, out)) return true;
    if (InRange(WM_PAINT, first, last)) {
        if (HWND h = NextWindowToPaint(filter)) {
            *out = MSG{h, WM_PAINT, 0, 0, w16::kernel::Now(), {}};
            GetCursorPos(&out->pt);
            return true;
        }
    }
    if (InRange(WM_TIMER, first, last)) {
        DueTimer t{};
        if (TakeDueTimer(filter, remove, &t)) {
            *out = MSG{t.hwnd, WM_TIMER, static_cast<WPARAM>(t.id), 0, w16::kernel::Now(), {}};
            GetCursorPos(&out->pt);
            return true;
        }
    }
    return false;
}

// Under virtual time a pending wait runs here: the clock jumps to the next
// timer that falls due inside the wait, or to the wait's end. Both are
// measured from now, unsigned, so a wait of up to 2^32 - 1 ms is exact.
bool RunVirtualWait(HWND filter) {
    DWORD end = 0;
    if (!w16::kernel::PendingWait(&end)) return false;
    DWORD due = 0;
    const DWORD now = w16::kernel::Now();
    if (NextTimerDue(filter, &due) && (static_cast<int32_t>(due - now) <= 0 || due - now <= end - now)) {
        if (static_cast<int32_t>(due - now) > 0) w16::kernel::SetClock(due);
    } else {
        w16::kernel::SetClock(end);
        w16::kernel::EndWait();
    }
    return true;
}

void HandleDisplayEvent(const display::Event& e) {
    using Kind = display::Event::Kind;
    switch (e.kind) {
    case Kind::Key: InjectKey(e.vk, e.down, e.character); break;
    case Kind::Mouse: InjectMouse(e.message, e.point); break;
    // Host commands are posted, not carried out here, so the window procedure gets them in queue
    // order.
    case Kind::Close: PostMessage(e.hwnd, WM_SYSCOMMAND, SC_CLOSE, 0); break;
    case Kind::Minimize: PostMessage(e.hwnd, WM_SYSCOMMAND, SC_MINIMIZE, 0); break;
    case Kind::Restore: PostMessage(e.hwnd, WM_SYSCOMMAND, SC_RESTORE, 0); break;
    case Kind::Expose:
        if (Window* w = Find(e.hwnd); w && w->surface)
            PresentWindow(e.hwnd, RECT{0, 0, w->surface->width, w->surface->height});
        break;
    case Kind::Placed: PlacedByHost(e.hwnd, e.rect); break;
    case Kind::Activate: ActivatedByHost(e.hwnd); break;
    case Kind::Wheel: InjectWheel(e.hwnd, e.point, e.wheelX, e.wheelY); break;
    case Kind::Deactivate: DeactivatedByHost(); break;
    case Kind::None: break;
    }
}

// The work left for the task's first idle moment, once.
void RunFirstIdle() {
    Queue& q = TheQueue();
    if (q.atFirstIdle.empty()) return;
    // Moved out first: work that calls AtFirstIdle, or runs a message loop of its own, must not
    // change or restart the list being walked.
    const auto work = std::move(q.atFirstIdle);
    q.atFirstIdle.clear();
    for (const auto& w : work) w();
}

// Nothing can be retrieved: let time pass, the driver step, or the host speak.
void WaitForMore(HWND filter) {
    // A task that waits has finished what it was writing.
    w16::kernel::FlushProfileCache();
    RunFirstIdle();
    if (RunVirtualWait(filter)) return;
    Queue& q = TheQueue();
    if (q.idle) {
        IdleHook hook = q.idle;  // the hook may replace itself
        hook();
        return;
    }
    DWORD due = 0;
    const bool haveTimer = NextTimerDue(filter, &due);
    if (w16::kernel::IsVirtualTime() && haveTimer) {
        w16::kernel::SetClock(due);
        return;
    }
    long timeout = -1;
    if (haveTimer) {
        int32_t left = static_cast<int32_t>(due - w16::kernel::Now());
        timeout = left > 0 ? left : 0;
    }
    display::Event event;
    if (display::Current().WaitEvent(timeout, &event)) HandleDisplayEvent(event);
}

void Remember(const MSG& msg) { TheQueue().last = msg; }

}  // namespace

void ForgetPosted(HWND hwnd) {
    // Posted messages of a window that is gone are dropped when dispatched;
    // keeping them here would only delay WM_QUIT.
    std::erase_if(TheQueue().posted, [hwnd](const MSG& m) { return m.hwnd == hwnd; });
}

// The idle hook and the last retrieved message are kept.
void ResetQueue() {
    Queue& q = TheQueue();
    q.posted.clear();
    q.atFirstIdle.clear();
    q.quit = false;
    q.quitCode = 0;
}

}  // namespace w16::user::detail

using namespace w16::user::detail;

BOOL WINAPI GetMessage(LPMSG msg, HWND hwnd, UINT first, UINT last) {
    MSG m{};
    for (;;) {
        if (Take(&m, hwnd, first, last, true)) break;
        WaitForMore(hwnd);
    }
    Remember(m);
    if (msg) *msg = m;
    W16_TRACE(Message, "get %04x msg=%04x wp=%04x lp=%08x", m.hwnd, m.message, m.wParam,
              static_cast<unsigned>(m.lParam));
    return m.message != WM_QUIT;
}

BOOL WINAPI PeekMessage(LPMSG msg, HWND hwnd, UINT first, UINT last, UINT remove) {
    MSG m{};
    const bool take = (remove & PM_REMOVE) != 0;
    bool found = Take(&m, hwnd, first, last, take);
    // A failed look counts as idle. What this work posts is found by the next call, or below if a
    // virtual wait is pending.
    if (!found) RunFirstIdle();
    // A polling loop must still see the timers of a virtual wait fall due.
    if (!found && RunVirtualWait(hwnd)) found = Take(&m, hwnd, first, last, take);
    if (!found) return FALSE;
    // A message only looked at leaves GetMessagePos and GetMessageTime unchanged.
    if (take) Remember(m);
    if (msg) *msg = m;
    return TRUE;
}

void WINAPI WaitMessage(void) {
    MSG m;
    while (!Take(&m, 0, 0, 0, false)) WaitForMore(0);
}

BOOL WINAPI PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (hwnd == 0xFFFF) {
        for (HWND h : TopLevels()) PostMessage(h, msg, wParam, lParam);
        return TRUE;
    }
    if (hwnd && !Find(hwnd)) return FALSE;
    MSG m{hwnd, msg, wParam, lParam, w16::kernel::Now(), {}};
    GetCursorPos(&m.pt);
    TheQueue().posted.push_back(m);
    W16_TRACE(Message, "post %04x msg=%04x wp=%04x lp=%08x", hwnd, msg, wParam, static_cast<unsigned>(lParam));
    return TRUE;
}

void WINAPI PostQuitMessage(int exitCode) {
    Queue& q = TheQueue();
    // Only a flag: a second call before retrieval replaces the exit code and still yields one
    // WM_QUIT.
    q.quit = true;
    q.quitCode = exitCode;
}

BOOL WINAPI TranslateMessage(const MSG FAR* msg) {
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
    // The key-down carries its character where the scan code would be.
    const char character = static_cast<char>((static_cast<DWORD>(msg->lParam) >> 16) & 0xFF);
    // An lParam of 0x00410001 carries 0x41, 'A'; zero in those bits means the key has no
    // character.
    if (!character) return FALSE;
    MSG m = *msg;
    m.message = msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
    m.wParam = static_cast<BYTE>(character);
    // At the front, so the character comes before messages already posted.
    TheQueue().posted.push_front(m);
    return TRUE;
}

LONG WINAPI DispatchMessage(const MSG FAR* msg) {
    if (!msg) return 0;
    if (msg->message == WM_TIMER) {
        if (TIMERPROC proc = TimerProcedure(msg->hwnd, msg->wParam)) {
            proc(msg->hwnd, WM_TIMER, msg->wParam, w16::kernel::Now());
            return 0;
        }
    }
    if (!Find(msg->hwnd)) return 0;
    W16_TRACE(Message, "dispatch %04x msg=%04x wp=%04x lp=%08x", msg->hwnd, msg->message, msg->wParam,
              static_cast<unsigned>(msg->lParam));
    return CallProcedure(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

DWORD WINAPI GetMessagePos(void) {
    const MSG& m = TheQueue().last;
    // x is the low word and y the high: (3, 2) gives 0x00020003.
    return static_cast<DWORD>(MAKELONG(m.pt.x, m.pt.y));
}

LONG WINAPI GetMessageTime(void) { return static_cast<LONG>(TheQueue().last.time); }

namespace w16::user {

// An empty hook brings back the ordinary wait.
void SetIdleHook(IdleHook hook) { detail::TheQueue().idle = std::move(hook); }

void AtFirstIdle(std::function<void()> work) { detail::TheQueue().atFirstIdle.push_back(std::move(work)); }

}  // namespace w16::user
