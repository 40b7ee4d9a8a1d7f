// The end of the session as Windows ends it: every top-level window is asked
// WM_QUERYENDSESSION, then told WM_ENDSESSION, then the task ends. On the
// host a session ends by a signal or by the loss of the display; both come
// here, so a program's own shutdown runs and what it saves is saved.
#include <atomic>
#include <vector>

#include "display/display.h"
#include "display/display_loss.h"
#include "kernel/kernel_internal.h"
#include "kernel/trace.h"
#include "user/user_internal.h"
#include "user/window_internal.h"

namespace w16::user {
namespace {

constexpr int kNone = -1;

// Set from the signal watcher's thread, read on the task's.
std::atomic<int>& Requested() {
    static std::atomic<int> status{kNone};
    return status;
}

bool& Ending() {
    static bool ending = false;
    return ending;
}

}  // namespace

bool QueryEndSession() {
    std::vector<HWND> windows;
    for (HWND h = GetTopWindow(0); h; h = GetWindow(h, GW_HWNDNEXT)) windows.push_back(h);
    // Asking stops at the first window that refuses; those that agreed then
    // learn that the session goes on.
    std::vector<HWND> agreed;
    bool all = true;
    for (HWND h : windows) {
        if (!IsWindow(h)) continue;
        if (SendMessage(h, WM_QUERYENDSESSION, 0, 0) == 0) {
            all = false;
            break;
        }
        agreed.push_back(h);
    }
    for (HWND h : agreed)
        if (IsWindow(h)) SendMessage(h, WM_ENDSESSION, all ? TRUE : FALSE, 0);
    return all;
}

void RequestEndOfSession(int status) {
    int none = kNone;
    if (Requested().compare_exchange_strong(none, status)) display::Current().Wake();
}

namespace detail {

void EndSessionIfRequested() {
    const int status = Requested().load();
    if (status == kNone || Ending()) return;
    Ending() = true;
    W16_TRACE(Kernel, "end of session, status %d", status);
    // The host's session ends whatever the windows answer.
    QueryEndSession();
    EndTask(status);
}

void EndSessionOnDisplayLoss() {
    if (Ending()) return;
    Ending() = true;
    QueryEndSession();
    // The process ends without the task's end: what it does for the session
    // is done here, the settings written and the instance left, so no
    // socket or lock outlives the X server.
    kernel::FlushProfileCache();
    LeaveSession();
}

void ResetEndOfSession() {
    Requested() = kNone;
    Ending() = false;
}

}  // namespace detail
}  // namespace w16::user
