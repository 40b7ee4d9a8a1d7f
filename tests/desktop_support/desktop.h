// The desktop tests' fixture: each test gets an X server of its own (Xvfb),
// optionally a window manager, and its own installed copy of an edition,
// with the X tools (xdotool, xwininfo, xprop, xwd) to work the real window.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "editions.h"
#include "pictures.h"
#include "processes.h"

namespace txrdesktop {

// ---- One X server and one installed copy of an edition per test ----

class Desktop : public ::testing::Test {
protected:
    void SetUp() override;

    void TearDown() override;

    // Xvfb picks a free display number itself and tells it on descriptor 3.
    void StartX();

    std::map<std::string, std::string> XEnv() const;

    // Openbox on the test's server, ready once it has claimed the screen
    // (the root names its check window); false when it cannot start.
    bool StartWindowManager();

    // Openbox names its check window before its event loop runs, and a
    // window mapped in between waits, unmanaged and unmapped, for the next
    // event that wakes openbox: under load the program's first window waited
    // forty seconds in SDL_ShowWindow. A probe window is mapped until openbox
    // has managed it, each quiet 200 ms nudged with a root property change.
    bool WindowManagerMaps();

    // xprop's account of a property of a window ("" when it has none).
    std::string Property(const std::string& window, const std::string& name);

    std::string RootProperty(const std::string& name);

    // Whether the window manager names this window (a decimal id) the active one.
    bool IsActive(const std::string& window);

    // The window as xprop names it in WINDOW properties (0x...).
    static std::string Hex(const std::string& window);

    // What a window manager sends when the person clicks the frame's close
    // button: WM_DELETE_WINDOW, as a client message to the window itself.
    bool RequestClose(const std::string& window);

    // Mapped and shown (not minimised, not withdrawn).
    bool Viewable(const std::string& window);

    // A copy of the edition's folder, so each test has its own settings file.
    std::filesystem::path Install(const Edition& edition);

    pid_t Start(const Edition& edition, std::map<std::string, std::string> extra = {});

    void Forget(pid_t pid);

    // Another X client's window (xlogo), stopped with the test; false when
    // it cannot start.
    bool StartOtherClient(const std::string& geometry);

    // Every window on the server with its name and place, for a failure's account.
    std::string WindowTree();

    // The id of the shown window with exactly this title.
    std::string WaitWindow(const std::string& title);

    void Keys(const std::string& window, std::vector<std::string> keys);

    // Alt+F4, and the exit status. Pressed once more when the program is
    // still there after a while, as a person would: on two loaded cores the
    // chord was seen lost about once in thirty runs.
    std::optional<int> CloseByKeys(pid_t pid, const std::string& window);

    // Keys that open a popup menu; pressed again when no menu shows, as a
    // person would whose key went to a window still taking the focus (seen
    // on a loaded two-core machine). The popup's id, or empty.
    std::string OpenPopupByKeys(pid_t pid, const std::string& window, const std::vector<std::string>& open);

    // Keys that open a popup menu, then the keys for it once it is on the
    // screen, as a person waits to see the menu before choosing from it.
    void MenuKeys(pid_t pid, const std::string& window, std::vector<std::string> open, std::vector<std::string> choose);

    void Click(const std::string& window, int x, int y, int repeat = 1);

    struct Geometry {
        int x = 0, y = 0, width = 0, height = 0;
    };
    Geometry GeometryOf(const std::string& window);

    // Where the window itself lies on the screen, frame excluded, as the X
    // server says (xdotool's geometry counts a window manager's frame offset in).
    Geometry ScreenGeometry(const std::string& window);

    // Top-level X windows, topmost first.
    std::vector<std::string> Stacking();

    // Shown windows of the program other than `except` (a popup menu has no
    // title): those that name its process, wherever a window manager put them.
    std::vector<std::string> OtherWindows(pid_t pid, const std::string& except);

    std::string WaitOtherWindow(pid_t pid, const std::string& except);

    std::optional<Picture> XPicture(const std::string& window);

    std::vector<std::string> ViewerLog();

    bool ViewerLogHas(size_t lines);

    // Vertical centre of list line `n`, from the program's own picture: line 0
    // is selected at start-up, its left edge in the highlight colour or in the
    // focus rectangle's dots (the highlight inverted).
    int LineCentre(int n);

    void MeasureLines();

    // The edition's desktop entry as the install writes it from its template.
    std::string DesktopEntry(const Edition& edition);

    std::string Settings(const Edition& edition);

    void WriteSettings(const Edition& edition, const std::string& text);

    // Where the X server's picture of the window first differs from the
    // program's last presented picture magnified `scale` times (-1: nowhere).
    std::string Difference(const std::string& window, int scale);

    // Whether the program has stopped presenting: its last picture is the
    // same `quiet` later and on the X server's screen, so a layout it was
    // still working through (a menu bar wrapping, bars coming) is over.
    bool Settled(const std::string& window, std::chrono::milliseconds quiet = 400ms);

    // The window once the program is idle: what it presented last is on the
    // X server's screen.
    std::string WaitIdleWindow(const Edition& edition, int scale = 1);

    // Started, the list filled and on the screen.
    std::string StartAndWait(const Edition& edition, pid_t* pid = nullptr);

    std::filesystem::path dir_;
    std::string display_;
    pid_t xserver_ = -1;
    pid_t windowManager_ = -1;
    std::vector<pid_t> programs_;
    int lineTop_ = 0, lineHeight_ = 0;
};

// The same, with a window manager (openbox) running: the desktop as a person
// has it. Skipped where openbox or xprop is not installed.
class ManagedDesktop : public Desktop {
protected:
    void SetUp() override {
        Desktop::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (!OnPath("openbox") || !OnPath("xprop")) GTEST_SKIP() << "openbox or xprop is not installed";
        ASSERT_TRUE(StartWindowManager()) << "openbox did not take the screen";
    }
};

}  // namespace txrdesktop
