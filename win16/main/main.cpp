// The process entry point of a win16 program: choose the display, install the
// script driver when W16_SCRIPT asks for one, run the task, exit with its status.
#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "automation/actions.h"
#include "display/display.h"
#include "kernel/clock.h"
#include "main/session_signals.h"
#include "user/user_internal.h"

namespace {

// The program file by the name it was started as, when that name leads to
// the running file: a link in a user's own program folder names that folder,
// as Windows names the path a program was loaded from.
std::string ProgramFile(const char* argv0) {
    const char* started = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
    struct stat asStarted {
    }, running{};
    if (started && *started && stat(started, &asStarted) == 0 && stat("/proc/self/exe", &running) == 0 &&
        asStarted.st_dev == running.st_dev && asStarted.st_ino == running.st_ino)
        return started;
    char buffer[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n > 0) return std::string(buffer, static_cast<size_t>(n));
    return argv0 ? argv0 : "";
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    auto display = w16::display::FromEnvironment(&error);
    if (!display) {
        // Before the task registers: a later start must not find this one.
        std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, error.c_str());
        return 1;
    }
    w16::display::Select(std::move(display));
    if (const char* script = std::getenv("W16_SCRIPT"); script && *script) {
        w16::kernel::SetVirtualTime(true);
        w16::automation::InstallScript(script);
    }
    std::string cmdLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) cmdLine += ' ';
        cmdLine += argv[i];
    }
    int status = 0;
    {
        w16::SessionSignals signals;
        status = w16::user::RunTask(WinMain, {ProgramFile(argc > 0 ? argv[0] : nullptr), cmdLine, SW_SHOWNORMAL});
    }
    std::exit(status);
}
