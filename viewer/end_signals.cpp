// Catching the signals that end the session through a pipe.
#include "end_signals.h"

#include <fcntl.h>
#include <signal.h>

#include <cerrno>

namespace viewer {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};

// All a signal handler can reach: the pipe's write end and the signal.
volatile sig_atomic_t pipeWriteEnd = -1;
volatile sig_atomic_t firstSignal = 0;

void OnSignal(int signo) {
    if (firstSignal) return;
    firstSignal = signo;
    const int saved = errno;
    const char byte = 1;
    (void)!::write(pipeWriteEnd, &byte, 1);
    errno = saved;
}

}  // namespace

EndSignals::EndSignals() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    read_.reset(fds[0]);
    write_.reset(fds[1]);
    pipeWriteEnd = fds[1];
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    for (int signo : kSignals) sigaddset(&action.sa_mask, signo);
    action.sa_flags = SA_RESTART;
    for (int signo : kSignals) sigaction(signo, &action, nullptr);
}

EndSignals::~EndSignals() {
    // Ending already, the viewer ends by its own status, not a late signal.
    for (int signo : kSignals) signal(signo, firstSignal ? SIG_IGN : SIG_DFL);
    pipeWriteEnd = -1;
}

int EndSignals::Received() const { return firstSignal; }

}  // namespace viewer
