#include "main/session_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "user/user_internal.h"

namespace w16 {
namespace {

// Ctrl+C and Ctrl+\ in a terminal end the session as a logout does.
constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};

// A signal handler can reach nothing else: the pipe to the watcher, and
// whether a signal came before.
int signalPipe = -1;
volatile sig_atomic_t signalled = 0;

void OnSignal(int signo) {
    // One end of the session at a time: a second signal while the first's
    // shutdown runs would cut it between its writes. SIGKILL still ends a
    // program whose shutdown hangs.
    if (signalled) return;
    signalled = 1;
    const unsigned char byte = static_cast<unsigned char>(signo);
    const int saved = errno;
    (void)!write(signalPipe, &byte, 1);
    errno = saved;
}

}  // namespace

SessionSignals::SessionSignals() {
    if (pipe2(pipe_, O_CLOEXEC) != 0) return;
    signalPipe = pipe_[1];
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    for (int signo : kSignals) sigaddset(&action.sa_mask, signo);
    action.sa_flags = SA_RESTART;
    for (int signo : kSignals) sigaction(signo, &action, nullptr);
    // The watcher is started once the task first waits: its first window
    // comes up a thread's start sooner, and a signal before then keeps in
    // the pipe, as the task would only act on it at its queue anyway.
    user::AtFirstIdle([this] {
        try {
            watcher_ = std::thread([this] { Watch(); });
        } catch (const std::system_error&) {
            for (int signo : kSignals) signal(signo, SIG_DFL);  // no watcher: a signal ends the process itself
        }
    });
}

SessionSignals::~SessionSignals() {
    if (pipe_[0] < 0) return;
    // A session already ending keeps ignoring them up to its exit: the
    // task's status, not a late second signal, is how the process ends.
    for (int signo : kSignals) signal(signo, signalled ? SIG_IGN : SIG_DFL);
    if (watcher_.joinable()) {
        const unsigned char stop = 0;
        (void)!write(pipe_[1], &stop, 1);
        watcher_.join();
    }
    signalPipe = -1;
    close(pipe_[0]);
    close(pipe_[1]);
}

void SessionSignals::Watch() {
    for (;;) {
        unsigned char signo = 0;
        const ssize_t n = read(pipe_[0], &signo, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || signo == 0) return;
        user::RequestEndOfSession(128 + signo);
    }
}

}  // namespace w16
