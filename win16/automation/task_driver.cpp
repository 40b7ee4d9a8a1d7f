// The in-process test driver: WinMain runs on a thread of its own, and the
// two threads hand control to each other at the task's idle point, so only
// one of them runs at any time.
#include "w16/testing.h"

#include "automation/actions.h"

#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <mutex>
#include <thread>

#include "display/display.h"
#include "kernel/clock.h"
#include "user/user_internal.h"

namespace w16::testing {
namespace {

enum class Turn { Test, Task };

// A wait as the test asks for it: the queue runs the timers that fall due.
class WaitAction final : public automation::Action {
public:
    explicit WaitAction(double seconds) : ms_(seconds <= 0 ? 0 : static_cast<DWORD>(seconds * 1000.0 + 0.5)) {}
    bool Step() override {
        kernel::WaitVirtual(ms_);
        return true;
    }

private:
    DWORD ms_;
};

class CallAction final : public automation::Action {
public:
    explicit CallAction(std::function<void()> f) : f_(std::move(f)) {}
    bool Step() override {
        f_();
        return true;
    }

private:
    std::function<void()> f_;
};

std::string TemporaryProgramPath() {
    std::string pattern = (std::filesystem::temp_directory_path() / "w16task-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back(0);
    if (!mkdtemp(buffer.data())) return (std::filesystem::temp_directory_path() / "w16task" / "program").string();
    return std::string(buffer.data()) + "/program";
}

}  // namespace

struct Task::Impl {
    WinMainFn winMain;
    TaskOptions options;
    std::string tempFolder;  // made for a task without a program path; removed at the end
    std::thread thread;
    std::mutex mutex;
    std::condition_variable changed;
    Turn turn = Turn::Test;
    bool started = false;
    bool finished = false;
    bool endRequested = false;
    int exitCode = 0;
    std::unique_ptr<automation::Action> action;
    std::exception_ptr failure;  // what an action threw, for the test thread

    // Task thread: give the turn to the test and wait for it back.
    void YieldToTest() {
        std::unique_lock lock(mutex);
        turn = Turn::Test;
        changed.notify_all();
        changed.wait(lock, [this] { return turn == Turn::Task; });
    }

    // Test thread: give the turn to the task and wait until it is idle again.
    void RunTask() {
        std::unique_lock lock(mutex);
        turn = Turn::Task;
        changed.notify_all();
        changed.wait(lock, [this] { return turn == Turn::Test; });
    }

    // The idle hook: one step of the current action, or hand over to the test.
    void Idle() {
        if (!action) {
            YieldToTest();
            if (endRequested) user::EndTask(0);
            if (!action) return;
        }
        // Out of the slot while it runs: a modal loop inside the step comes
        // back here idle, and must hand over to the test, not step it again.
        std::unique_ptr<automation::Action> current = std::move(action);
        try {
            if (!current->Step() && !action) action = std::move(current);
        } catch (const std::exception&) {
            failure = std::current_exception();
        }
    }

    void Main() {
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [this] { return turn == Turn::Task; });
        }
        user::SetIdleHook([this] { Idle(); });
        int status = -1;
        std::exception_ptr escaped;
        try {
            status = user::RunTask(winMain, {options.programPath, options.cmdLine, options.cmdShow});
        } catch (...) {
            escaped = std::current_exception();  // for the test thread, not a dead process
        }
        std::lock_guard lock(mutex);
        if (escaped) failure = escaped;
        exitCode = status;
        finished = true;
        turn = Turn::Test;
        changed.notify_all();
    }

    void Do(std::unique_ptr<automation::Action> next) {
        if (!started || finished) return;
        action = std::move(next);
        failure = nullptr;
        RunTask();
        if (failure) {
            std::exception_ptr f = failure;
            failure = nullptr;
            std::rethrow_exception(f);
        }
    }
};

Task::Task(WinMainFn winMain, TaskOptions options) : impl_(std::make_unique<Impl>()) {
    impl_->winMain = winMain;
    if (options.programPath.empty()) {
        options.programPath = TemporaryProgramPath();
        impl_->tempFolder = std::filesystem::path(options.programPath).parent_path().string();
    }
    impl_->options = std::move(options);
}

Task::~Task() {
    if (impl_->started && !impl_->finished) {
        impl_->endRequested = true;
        impl_->RunTask();
    }
    if (impl_->thread.joinable()) impl_->thread.join();
    user::SetIdleHook(nullptr);
    if (!impl_->tempFolder.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(impl_->tempFolder, ec);
    }
}

void Task::Start() {
    if (impl_->started) return;
    impl_->started = true;
    display::Select(display::CreateHeadless());
    kernel::SetVirtualTime(true);
    impl_->thread = std::thread([this] { impl_->Main(); });
    impl_->RunTask();
    if (impl_->failure) {
        std::exception_ptr f = impl_->failure;
        impl_->failure = nullptr;
        std::rethrow_exception(f);
    }
}

void Task::Do(std::unique_ptr<automation::Action> action) { impl_->Do(std::move(action)); }
void Task::Wait(double seconds) { Do(std::make_unique<WaitAction>(seconds)); }
void Task::Key(const std::string& keyName) { Do(automation::Keys({keyName})); }
void Task::Type(const std::string& text) { Do(automation::Type(text)); }
void Task::Click(int x, int y) { Do(automation::Click(x, y, false)); }
void Task::DoubleClick(int x, int y) { Do(automation::Click(x, y, true)); }
void Task::Menu(const std::vector<std::string>& path) { Do(automation::Menu(path)); }
void Task::DoubleClickItem(int controlId, int index) { Do(automation::DoubleClickItem(controlId, index)); }
void Task::Close() { Do(automation::Close()); }
void Task::EndSession() { Do(automation::EndSession()); }
void Task::Call(const std::function<void()>& f) { Do(std::make_unique<CallAction>(f)); }

nlohmann::json Task::Dump() {
    nlohmann::json state;
    if (impl_->started && !impl_->finished) Call([&state] { state = automation::DumpState(); });
    return state;
}

bool Task::Finished() const { return impl_->finished; }
int Task::ExitCode() const { return impl_->exitCode; }

}  // namespace w16::testing
