// Xlib's own answer to an error reply is to end the process. A request that
// names a window the server has just destroyed (a popup menu closing while an
// event for it is on its way) is harmless here, so it is noted, not fatal.
// The loss of the connection itself ends the process all the same, but only
// after the task has had its end of session.
#include <X11/Xlib.h>

#include <unistd.h>

#include <cstdio>

#include "display/display_loss.h"
#include "kernel/trace.h"

namespace w16::display {
namespace {

int NoteXError(::Display* display, XErrorEvent* error) {
    char text[128] = {};
    XGetErrorText(display, error->error_code, text, sizeof text);
    W16_TRACE(Message, "X error ignored: %s (request %d, resource 0x%lx)", text, error->request_code,
              static_cast<unsigned long>(error->resourceid));
    return 0;
}

[[noreturn]] int EndOnLostConnection(::Display*) {
    std::fprintf(stderr, "win16: the connection to the X server is lost\n");
    DisplayLost();
    // Not exit(): what runs at exit would talk to the dead connection again,
    // under a lock Xlib may still hold.
    std::fflush(nullptr);
    _exit(1);
}

}  // namespace

void IgnoreXErrors() {
    XSetErrorHandler(NoteXError);
    XSetIOErrorHandler(EndOnLostConnection);
}

}  // namespace w16::display
