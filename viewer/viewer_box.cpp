// viewer-box: the message boxes of viewer.exe, a small win16 program that
// viewer.exe starts at its first box. Each box comes on standard input as
// three NUL-terminated fields (stop or exclamation, caption, text); the
// button that answered it goes back as a line on standard output. The end
// of the input, or of viewer.exe, ends it.
#include <windows.h>

#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>

namespace {

bool ReadField(std::string& field) {
    field.clear();
    for (;;) {
        char c;
        const ssize_t n = ::read(0, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        if (c == '\0') return true;
        field += c;
    }
}

}  // namespace

int PASCAL WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow) {
    // A viewer killed outright takes its box with it.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // The answers have standard output to themselves.
    const int answers = dup(1);
    dup2(2, 1);
    for (std::string icon, caption, text; ReadField(icon) && ReadField(caption) && ReadField(text);) {
        const UINT style = icon == "exclamation" ? MB_ICONEXCLAMATION : MB_ICONSTOP;
        const int button = MessageBox(0, text.c_str(), caption.c_str(), MB_OK | style | MB_TASKMODAL);
        const std::string line = std::to_string(button) + "\n";
        if (::write(answers, line.data(), line.size()) != static_cast<ssize_t>(line.size())) break;
    }
    return 0;
}
