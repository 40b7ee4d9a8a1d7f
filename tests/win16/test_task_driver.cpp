// Task end and the in-process test driver: WinMain on a thread of its own,
// stepped from the test at its idle point, on virtual time.
#include "messages.h"
#include "program.h"
#include "temp_folder.h"

#include <stdexcept>
#include <thread>

#include "automation/actions.h"
#include "w16/testing.h"
#include "user/user_internal.h"

using namespace txrtest;
namespace user = w16::user;
namespace kernel = w16::kernel;

namespace {

HWND g_main;
int g_timers;
std::thread::id g_winMainThread;

LRESULT CALLBACK MainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_TIMER) ++g_timers;
    if (msg == WM_DESTROY) PostQuitMessage(0);
    return RecordingProc(hwnd, msg, wParam, lParam);
}

// The shape of a Windows 3.1 program: class, window, timer, message loop.
const Program kLoopProgram{
    .className = "DriverMain",
    .proc = MainProc,
    .background = 0,
    .title = "Driven",
    .place = {CW_USEDEFAULT, 0, CW_USEDEFAULT, 0},
    .main = &g_main,
    .created =
        [](HINSTANCE, HWND main) {
            g_winMainThread = std::this_thread::get_id();
            SetTimer(main, 1, 1000, nullptr);
            return true;
        },
    .exitCode = 5,
};
constexpr auto LoopMain = ProgramMain<kLoopProgram>;

// Leaves its window for the task end to destroy.
int PASCAL LeaveWindowMain(HINSTANCE inst, HINSTANCE, LPSTR, int) {
    Register("Left");
    g_main = CreateWindow("Left", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, 0, 0, inst, nullptr);
    Log().clear();
    return 7;
}

// Ends the task from inside its own WM_DESTROY, as a script running out
// during a message box in WM_DESTROY would.
LRESULT CALLBACK EndingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT r = RecordingProc(hwnd, msg, wParam, lParam);
    if (msg == WM_DESTROY) user::EndTask(9);
    return r;
}

int PASCAL EndInDestroyMain(HINSTANCE inst, HINSTANCE, LPSTR, int) {
    Register("Ending", EndingProc);
    g_main = CreateWindow("Ending", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, 0, 0, inst, nullptr);
    Log().clear();
    return 7;
}

int PASCAL ThrowingMain(HINSTANCE inst, HINSTANCE, LPSTR, int) {
    Register("Thrower");
    g_main = CreateWindow("Thrower", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, 0, 0, inst, nullptr);
    Log().clear();
    throw std::runtime_error("the program failed");
}

class ThrowingAction final : public w16::automation::Action {
public:
    bool Step() override { throw w16::automation::ActionError("no such control"); }
};

TEST(TaskEnd, WindowsLeftByWinMainGetTheirFinalDestroy) {
    Log().clear();
    const int status = user::RunTask(LeaveWindowMain, {"/tmp/w16-task-end/program", "", SW_SHOWNORMAL});
    EXPECT_EQ(status, 7);
    EXPECT_EQ(Messages(g_main), (std::vector<UINT>{WM_DESTROY, WM_NCDESTROY}));
    EXPECT_FALSE(IsWindow(g_main));
}

TEST(TaskEnd, EndingTheTaskInsideWmDestroyStillFreesTheWindow) {
    const int status = user::RunTask(EndInDestroyMain, {"/tmp/w16-task-end2/program", "", SW_SHOWNORMAL});
    EXPECT_EQ(status, 7) << "WinMain's result stands";
    EXPECT_EQ(Messages(g_main), (std::vector<UINT>{WM_DESTROY, WM_NCDESTROY}));
    EXPECT_FALSE(IsWindow(g_main));
}

TEST(TaskDriver, StartRunsUntilIdleAndCallRunsOnTheTaskThread) {
    w16::testing::Task task(LoopMain);
    task.Start();
    ASSERT_FALSE(task.Finished());
    EXPECT_TRUE(IsWindowVisible(g_main));
    EXPECT_EQ(GetActiveWindow(), g_main);
    std::thread::id callThread;
    LRESULT length = 0;
    task.Call([&] {
        callThread = std::this_thread::get_id();
        length = SendMessage(g_main, WM_GETTEXTLENGTH, 0, 0);
    });
    EXPECT_EQ(callThread, g_winMainThread);
    EXPECT_NE(callThread, std::this_thread::get_id());
    EXPECT_EQ(length, 6);
}

TEST(TaskDriver, WaitLetsVirtualTimePassExactly) {
    g_timers = 0;
    w16::testing::Task task(LoopMain);
    task.Start();
    const DWORD start = kernel::Now();
    task.Wait(2.5);
    EXPECT_EQ(kernel::Now() - start, 2500u);
    EXPECT_EQ(g_timers, 2);
    task.Wait(0.5);
    EXPECT_EQ(g_timers, 3);
}

TEST(TaskDriver, AModalLoopInsideACallIsDrivenByLaterSteps) {
    w16::testing::Task task(LoopMain);
    task.Start();
    bool inLoop = false, loopDone = false;
    task.Call([&] {
        // A nested loop as a dialog box runs it: ends on its own message.
        inLoop = true;
        MSG m;
        while (GetMessage(&m, 0, 0, 0)) {
            if (m.message == WM_USER + 9) break;
            DispatchMessage(&m);
        }
        loopDone = true;
    });
    EXPECT_TRUE(inLoop);
    EXPECT_FALSE(loopDone) << "Call returns when the task is idle, here inside the loop";
    g_timers = 0;
    task.Wait(1);
    EXPECT_EQ(g_timers, 1) << "timers run inside the nested loop";
    task.Call([] { PostMessage(g_main, WM_USER + 9, 0, 0); });
    EXPECT_TRUE(loopDone);
}

TEST(TaskDriver, EndingTheProgramFinishesTheTaskWithItsStatus) {
    w16::testing::Task task(LoopMain);
    task.Start();
    Log().clear();
    task.Call([] { DestroyWindow(g_main); });
    EXPECT_TRUE(task.Finished());
    EXPECT_EQ(task.ExitCode(), 5);
    EXPECT_EQ(Messages(g_main).back(), static_cast<UINT>(WM_NCDESTROY));
    task.Wait(1);  // a finished task ignores further steps
}

TEST(TaskDriver, TheDestructorEndsARunningTaskAsWindowsWould) {
    Log().clear();
    {
        w16::testing::Task task(LoopMain);
        task.Start();
        Log().clear();
    }
    std::vector<UINT> seen = Messages(g_main);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(std::count(seen.begin(), seen.end(), static_cast<UINT>(WM_DESTROY)), 1);
    EXPECT_EQ(seen.back(), static_cast<UINT>(WM_NCDESTROY));
}

TEST(TaskDriver, AnActionThatCannotBeDoneThrowsInTheTest) {
    w16::testing::Task task(LoopMain);
    task.Start();
    EXPECT_THROW(task.Do(std::make_unique<ThrowingAction>()), w16::automation::ActionError);
    EXPECT_FALSE(task.Finished());
    g_timers = 0;
    task.Wait(1);
    EXPECT_EQ(g_timers, 1) << "the task goes on";
}

TEST(TaskDriver, AnExceptionOutOfWinMainReachesTheTestAfterTheTaskEnd) {
    w16::testing::Task task(ThrowingMain);
    EXPECT_THROW(task.Start(), std::runtime_error);
    EXPECT_TRUE(task.Finished());
    EXPECT_EQ(Messages(g_main), (std::vector<UINT>{WM_DESTROY, WM_NCDESTROY}));
}

TEST(TaskDriver, ATaskWithoutAProgramPathGetsAFolderOfItsOwn) {
    std::string module;
    w16::testing::Task task(LoopMain);
    task.Start();
    task.Call([&] {
        char buffer[260];
        GetModuleFileName(0, buffer, sizeof buffer);
        module = buffer;
    });
    EXPECT_EQ(module.rfind("Z:\\", 0), 0u) << module;
    EXPECT_NE(module.find("w16task-"), std::string::npos) << module;
}

}  // namespace

TEST(TaskEndDeathTest, AProcessThatExitsWhileItsTaskRunsEndsWithItsStatus) {
    // Xlib exits the process when the X server goes away, with the task
    // running and its session listener alive: that must not become an abort.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // The exit destroys statics, not the task: its folder is kept here.
            static const txrtest::TempFolder folder("task-exit");
            w16::testing::TaskOptions options;
            options.programPath = folder.File("program");
            w16::testing::Task task(LoopMain, options);
            task.Start();
            std::exit(7);
        },
        ::testing::ExitedWithCode(7), "");
}
