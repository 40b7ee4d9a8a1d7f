// A task from start to end: the session, the predefined classes, WinMain,
// then Windows' task end (every window left is destroyed).
#include <unistd.h>

#include <vector>

#include "display/display_loss.h"
#include "kernel/clock.h"
#include "kernel/kernel_internal.h"
#include "kernel/trace.h"
#include "user/controls/control_internal.h"
#include "user/menu/menu_internal.h"
#include "user/user_internal.h"
#include "user/window_internal.h"

namespace w16::user {
namespace {

// Thrown by EndTask; deliberately not a std::exception, so that no handler
// for errors in the code it passes through swallows it.
struct TaskEnd {
    int status;
};

HINSTANCE InstanceOf(pid_t pid) { return static_cast<HINSTANCE>(0x1000 + (static_cast<unsigned>(pid) % 0xE000)); }

void EndWindows() {
    // A window procedure may itself end the task while it is being destroyed.
    for (int attempt = 0; attempt < 8; ++attempt) {
        try {
            detail::DestroyAllWindows();
            return;
        } catch (const TaskEnd&) {}
    }
}

}  // namespace

void EndTask(int status) { throw TaskEnd{status}; }

void EndOfTask() {
    EndWindows();
    // After the windows' last WM_DESTROY, which is where settings are written.
    kernel::FlushProfileCache();
    display::SetLossHandler(nullptr);
    detail::ResetEndOfSession();
    detail::LeaveSession();
    detail::ResetTimers();
    detail::ResetQueue();
    detail::ResetInput();
    detail::ResetCursor();
    detail::ResetTaskActivation();
    SetIdleHook(nullptr);
    // What a task made that Windows frees with it: the next task of the
    // process (a test's) starts from none of it.
    menu::ResetMenus();
    detail::ResetClasses();
    kernel::ResetClock();
}

int RunTask(WinMainFn winMain, const TaskStart& start) {
    // GetTickCount counts from the task's start: a script's or a test's
    // virtual clock reads 0 here however long the process took to get here.
    kernel::ResetClock();
    const HINSTANCE instance = InstanceOf(getpid());
    kernel::SetModule(start.programHostPath, instance);
    const HINSTANCE previous = detail::JoinSession(start.programHostPath, instance);
    W16_TRACE(Kernel, "task start %s instance=%04x previous=%04x", start.programHostPath.c_str(), instance, previous);
    controls::RegisterClasses();
    display::SetLossHandler(detail::EndSessionOnDisplayLoss);

    std::vector<char> cmdLine(start.cmdLine.begin(), start.cmdLine.end());
    cmdLine.push_back(0);
    // Whatever way WinMain is left, the task ends as Windows ends one.
    struct Ending {
        ~Ending() { EndOfTask(); }
    };
    int status = 0;
    {
        Ending ending;
        try {
            status = winMain(instance, previous, cmdLine.data(), start.cmdShow);
        } catch (const TaskEnd& end) {
            status = end.status;
        }
    }
    W16_TRACE(Kernel, "task end status=%d", status);
    return status;
}

}  // namespace w16::user
