// The W16_SCRIPT driver: one line a idle round, until the script runs out.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <sstream>

#include "kernel/clock.h"
#include "kernel/regular_file.h"
#include "user/user_internal.h"
#include "automation/actions.h"

namespace w16::automation {
namespace {

// A script is a page of commands; this is far beyond any.
constexpr size_t kMaxScriptBytes = size_t{4} << 20;

struct Pending {
    std::unique_ptr<Action> action;
    size_t line;
    bool stepping = false;  // its Step() is on the stack below this round
};

struct ScriptRun {
    std::string path;
    std::vector<std::string> lines;
    size_t next = 0;  // index of the next line to read
    // The action under way is the last; more than one only when an action's
    // step ran a modal loop (a message box from WM_QUERYENDSESSION) whose
    // idle rounds go on with the lines after it.
    std::vector<Pending> pending;
};

[[noreturn]] void Stop(const ScriptRun& run, size_t line, const char* message) {
    std::fprintf(stderr, "%s:%zu: %s\n", run.path.c_str(), line, message);
    std::fflush(stderr);
    user::EndTask(2);
}

void IdleRound(ScriptRun& run) {
    if (run.pending.empty() || run.pending.back().stepping) {
        for (;;) {
            if (run.next >= run.lines.size()) {
                std::fprintf(stderr, "%s: the script ended while the program still runs\n", run.path.c_str());
                std::fflush(stderr);
                user::EndTask(3);
            }
            size_t line = ++run.next;
            try {
                if (auto action = ParseLine(run.lines[line - 1])) {
                    run.pending.push_back({std::move(action), line});
                    break;
                }
            } catch (const ActionError& e) {
                Stop(run, line, e.what());
            }
        }
    }
    // Stepping may re-enter this function through a modal loop, which may
    // push and pop further actions; index, not a reference, survives that.
    size_t index = run.pending.size() - 1;
    size_t line = run.pending[index].line;
    Action* action = run.pending[index].action.get();
    bool done = false;
    run.pending[index].stepping = true;
    try {
        done = action->Step();
    } catch (const ActionError& e) {
        Stop(run, line, e.what());
    }
    run.pending[index].stepping = false;
    if (done) run.pending.erase(run.pending.begin() + static_cast<std::ptrdiff_t>(index));
}

}  // namespace

void InstallScript(const std::string& path) {
    auto run = std::make_shared<ScriptRun>();
    run->path = path;
    std::string why;
    const std::optional<std::string> text = kernel::ReadRegularFile(path, kMaxScriptBytes, why);
    if (!text) {
        // Before the task starts: nothing has run, nothing to lose.
        std::fprintf(stderr, "W16_SCRIPT: cannot read %s: %s\n", path.c_str(), why.c_str());
        std::exit(2);
    }
    std::istringstream in(*text);
    for (std::string line; std::getline(in, line);) run->lines.push_back(line);
    // An editor's UTF-8 mark is not part of the first command.
    if (!run->lines.empty() && run->lines[0].rfind("\xEF\xBB\xBF", 0) == 0) run->lines[0].erase(0, 3);
    kernel::SetVirtualTime(true);
    user::SetIdleHook([run] { IdleRound(*run); });
}

}  // namespace w16::automation
