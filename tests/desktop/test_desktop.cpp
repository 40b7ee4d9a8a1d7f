// The editions on the SDL display in a real X server, used as a person would:
// clicks and keys come from xdotool, outside the process; what happened is
// read from the viewer log, the settings file and the X server itself.
#include <fcntl.h>

#include "desktop_fixture.h"

namespace {

TEST_F(Desktop, EachEditionOpensItsWindowWithItsTitle) {
    XWindowLog server(display_);
    ASSERT_TRUE(server.Watching()) << "cannot watch " << display_;
    for (const Edition& edition : {kCorvale, kSpindar}) {
        SCOPED_TRACE(edition.folder);
        Install(edition);
        pid_t pid = Start(edition);
        const std::string window = WaitIdleWindow(edition);
        ASSERT_FALSE(window.empty()) << "no shown window titled " << edition.title;
        // The window made first is the one drawn in: nobody who found it
        // early (a window manager, a test) is left holding a dead id.
        server.Catch();
        EXPECT_EQ(server.created, std::vector<std::string>{window});
        EXPECT_EQ(server.destroyed, std::vector<std::string>{});
        // The edition's own class, the one its desktop entry names, and the
        // icon of its window class.
        const std::string entry = DesktopEntry(edition);
        const auto at = entry.find("StartupWMClass=");
        ASSERT_NE(at, std::string::npos) << entry;
        const std::string instance = entry.substr(at + 15, entry.find('\n', at) - at - 15);
        EXPECT_EQ(instance, std::string(edition.folder) + "-remote");
        if (OnPath("xprop")) {
            EXPECT_NE(Property(window, "WM_CLASS").find("\"" + instance + "\", \"" + edition.windowClass + "\""),
                      std::string::npos)
                << Property(window, "WM_CLASS");
            EXPECT_NE(Property(window, "_NET_WM_ICON").find("Icon (32 x 32)"), std::string::npos);
            // Placed where asked, frame around it, and never shrunk to nothing.
            const std::string size = Property(window, "WM_NORMAL_HINTS");
            EXPECT_NE(size.find("minimum size: 120 by 40"), std::string::npos) << size;
            EXPECT_NE(size.find("window gravity: Static"), std::string::npos) << size;
            EXPECT_EQ(Property(window, "WM_TRANSIENT_FOR"), "");
        }
        EXPECT_EQ(CloseByKeys(pid, window), 0);
        Forget(pid);
        server.Catch();
        EXPECT_EQ(server.destroyed, std::vector<std::string>{window});
        server.created.clear();
        server.destroyed.clear();
    }
}

TEST_F(Desktop, DoubleClickAndEnterStartTheViewerForThatLinesStation) {
    Install(kCorvale);
    WriteSettings(kCorvale, "[GENERAL]\nbAudible=0\n");
    const std::string window = StartAndWait(kCorvale);
    // Lines sort as Alpha, Mike, Zulu; Zulu is the first record of the file.
    Click(window, 40, LineCentre(2), 2);
    ASSERT_TRUE(ViewerLogHas(1));
    EXPECT_EQ(ViewerLog()[0], ViewerArgument(kZulu, "1D"));

    Click(window, 40, LineCentre(1));
    Keys(window, {"Return"});
    ASSERT_TRUE(ViewerLogHas(2));
    EXPECT_EQ(ViewerLog()[1], ViewerArgument(kMike, "1D"));
}

TEST_F(Desktop, AudibleIndicatorToggledByMouseAndByKeyboardChangesTheFlags) {
    Install(kCorvale);
    WriteSettings(kCorvale, "[GENERAL]\nbAudible=0\n");
    pid_t pid = 0;
    const std::string window = StartAndWait(kCorvale, &pid);
    Keys(window, {"Return"});
    ASSERT_TRUE(ViewerLogHas(1));
    EXPECT_EQ(ViewerLog()[0], ViewerArgument(kAlpha, "1D"));

    // Find the Configure popup's place once by keyboard, then work it by mouse.
    const std::string popup = OpenPopupByKeys(pid, window, {"alt+c"});
    ASSERT_FALSE(popup.empty()) << "Alt+C opened no popup";
    const Geometry menu = GeometryOf(popup), main = GeometryOf(window);
    Keys(window, {"Escape", "Escape"});
    ASSERT_TRUE(Eventually([&] { return OtherWindows(pid, window).empty(); })) << "Escape left the popup open";
    Click(window, menu.x - main.x + 8, 8);
    const std::string popupAgain = WaitOtherWindow(pid, window);
    ASSERT_FALSE(popupAgain.empty()) << "a click on Configure opened no popup";
    const Geometry opened = GeometryOf(popupAgain);
    EXPECT_EQ(opened.x, menu.x);
    Click(popupAgain, opened.width / 2, opened.height * 5 / 6);  // the third of three items
    Keys(window, {"Return"});
    ASSERT_TRUE(ViewerLogHas(2));
    EXPECT_EQ(ViewerLog()[1], ViewerArgument(kAlpha, "5D"));

    // Alt, then C, then the item: AudibleIndicator shares its mnemonic with
    // AutoUpdate above it, so the arrow keys reach it. The pointer goes out of
    // the way first, or the popup would open under it with an item lit.
    ASSERT_EQ(RunTool({"xdotool", "mousemove", "--sync", "1000", "740"}, XEnv()).status, 0);
    MenuKeys(pid, window, {"alt", "c"}, {"Up", "Return"});
    Keys(window, {"Return"});
    ASSERT_TRUE(ViewerLogHas(3));
    EXPECT_EQ(ViewerLog()[2], ViewerArgument(kAlpha, "1D"));

    // The mnemonic A chooses the first item it names: AutoUpdate goes off.
    MenuKeys(pid, window, {"alt+c"}, {"a"});
    MenuKeys(pid, window, {"alt+f"}, {"x"});
    ASSERT_EQ(WaitExit(pid, kPatience), 0);
    Forget(pid);
    const std::string ini = Settings(kCorvale);
    EXPECT_NE(ini.find("bAudible=0"), std::string::npos) << ini;
    EXPECT_NE(ini.find("UpdateState=0"), std::string::npos) << ini;
}

TEST_F(Desktop, UpdateIntervalTypedInTheDialogIsSavedOnExit) {
    Install(kCorvale);
    pid_t pid = 0;
    const std::string window = StartAndWait(kCorvale, &pid);
    MenuKeys(pid, window, {"alt+c"}, {"u"});
    const std::string dialog = WaitWindow("Set Update Interval");
    ASSERT_FALSE(dialog.empty()) << "the Update Interval dialog did not open";
    // Owned by the main window, placed from its template inside the owner.
    const Geometry d = GeometryOf(dialog), m = GeometryOf(window);
    EXPECT_GT(d.x, m.x);
    EXPECT_GT(d.y, m.y);
    // The owner takes no input while the dialog is open.
    Click(window, 40, LineCentre(2), 2);
    Keys(dialog, {"BackSpace", "BackSpace", "BackSpace", "3", "0", "Return"});
    EXPECT_TRUE(Eventually([&] {
        return RunTool({"xdotool", "search", "--onlyvisible", "--name", "^Set Update Interval$"}, XEnv()).text.empty();
    }));
    MenuKeys(pid, window, {"alt+f"}, {"x"});
    ASSERT_EQ(WaitExit(pid, kPatience), 0);
    Forget(pid);
    EXPECT_TRUE(ViewerLog().empty()) << "a double click reached the owner of an open dialog";
    EXPECT_NE(Settings(kCorvale).find("UpdateInterval=30"), std::string::npos) << Settings(kCorvale);
}

TEST_F(Desktop, AltF4ClosesAndWritesTheSettings) {
    Install(kCorvale);
    WriteSettings(kCorvale, "[Colours]\nframe=7\n[GENERAL]\nUpdateInterval=45\n");
    pid_t pid = 0;
    const std::string window = StartAndWait(kCorvale, &pid);
    ASSERT_EQ(CloseByKeys(pid, window), 0);
    Forget(pid);
    EXPECT_EQ(Settings(kCorvale), "[Colours]\nframe=7\n[GENERAL]\nUpdateInterval=45\nbAudible=1\nUpdateState=1\n");
}

TEST_F(Desktop, SecondStartRaisesTheFirstAndExits) {
    if (!OnPath("xlogo")) GTEST_SKIP() << "xlogo is not installed";
    Install(kCorvale);
    pid_t first = 0;
    const std::string window = StartAndWait(kCorvale, &first);
    ASSERT_TRUE(StartOtherClient("800x600+0+0")) << "another client's window over ours";
    ASSERT_TRUE(Eventually([&] {
        auto s = Stacking();
        return s.size() >= 2 && s.front() != window;
    }));

    pid_t second = Start(kCorvale);
    EXPECT_EQ(WaitExit(second, kPatience), 0);
    Forget(second);
    EXPECT_TRUE(Eventually(
        [&] {
            auto s = Stacking();
            return !s.empty() && s.front() == window;
        },
        5s))
        << "the first instance's window was not raised";
    EXPECT_EQ(waitpid(first, nullptr, WNOHANG), 0) << "the first instance ended";
}

// The desktop resizes and moves the window (here xdotool, as a window
// manager would): the program lays its list out for the new size and opens
// its menus where the window now is.
TEST_F(Desktop, HostResizeAndMoveReachTheProgram) {
    Install(kCorvale);
    pid_t pid = 0;
    const std::string window = StartAndWait(kCorvale, &pid);
    ASSERT_EQ(RunTool({"xdotool", "windowsize", "--sync", window, "300", "200"}, XEnv()).status, 0);
    std::string difference;
    EXPECT_TRUE(Eventually([&] {
        const std::optional<Picture> own = ReadPng(dir_ / "present.png");
        return own && own->width == 300 && own->height == 200 && (difference = Difference(window, 1)).empty();
    })) << "the program did not take the new size over: "
        << difference;

    // Where the Configure popup opens relative to the window, before and
    // after the move.
    auto popupOffset = [&]() -> std::optional<Offset> {
        const std::string popup = OpenPopupByKeys(pid, window, {"alt+c"});
        if (popup.empty()) return std::nullopt;
        const Geometry menu = GeometryOf(popup), main = GeometryOf(window);
        Keys(window, {"Escape", "Escape"});
        if (!Eventually([&] { return OtherWindows(pid, window).empty(); })) return std::nullopt;
        return Offset{menu.x - main.x, menu.y - main.y};
    };
    const auto offset = popupOffset();
    ASSERT_TRUE(offset) << "no Configure popup";
    const Geometry before = GeometryOf(window);
    ASSERT_EQ(RunTool({"xdotool", "windowmove", "--sync", window, std::to_string(before.x + 100),
                       std::to_string(before.y + 50)},
                      XEnv())
                  .status,
              0);
    ASSERT_TRUE(Eventually([&] { return GeometryOf(window).x == before.x + 100; }));
    const auto moved = popupOffset();
    ASSERT_TRUE(moved) << "no Configure popup after the move";
    EXPECT_EQ(moved->x, offset->x) << "the popup opened where the window was before";
    EXPECT_EQ(moved->y, offset->y);
}

// WinHelp's caption: the title of the program's help file.
constexpr char kHelpCaption[] = "Tarvex Remote Support Help";

// A host window sized far beyond the screen (xdotool windowsize 30000 30000)
// is set back to the screen's size, the main window and the help window
// alike (their surfaces are bounded by the screen: tests/win16/test_user_screen).
TEST_F(Desktop, AHostWindowSizedBeyondTheScreenIsSetBackToIt) {
    Install(kCorvale);
    pid_t pid = 0;
    const std::string window = StartAndWait(kCorvale, &pid);
    Keys(window, {"F1"});
    const std::string help = WaitWindow(kHelpCaption);
    ASSERT_FALSE(help.empty()) << "F1 showed no help window";
    for (const std::string& w : {help, window}) {
        ASSERT_EQ(RunTool({"xdotool", "windowsize", w, "30000", "30000"}, XEnv()).status, 0);
        Geometry g;
        EXPECT_TRUE(Eventually([&] {
            g = ScreenGeometry(w);
            return g.width > 500 && g.width <= 1024 && g.height > 300 && g.height <= 768;
        })) << "window "
            << w << " is " << g.width << "x" << g.height;
    }
    EXPECT_EQ(CloseByKeys(pid, window), 0) << "the program goes on and ends as usual";
    Forget(pid);
}

// A display asked for and not there ends the start at once with one line
// naming it, before the start claims the edition's single instance: the next
// start on a real display shows its window.
TEST_F(Desktop, ADisplayThatCannotBeOpenedEndsTheStartWithStatus1) {
    std::string absent = ":99";
    for (int n = 99; fs::exists("/tmp/.X11-unix/X" + std::to_string(n)); ++n) absent = ":" + std::to_string(n + 1);
    struct Case {
        std::map<std::string, std::string> env;
        std::string named;  // what the line must name
    } cases[] = {
        {{{"DISPLAY", absent}, {"W16_DISPLAY", ""}}, absent},
        {{{"DISPLAY", absent}}, absent},
        {{{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}, "DISPLAY"},
    };
    Install(kCorvale);
    for (auto& c : cases) {
        SCOPED_TRACE(c.named);
        std::map<std::string, std::string> env = {{"W16_DISPLAY", "sdl"},
                                                  {"W16_SESSION", (dir_ / "session").string()},
                                                  {"NWNET_BINDERY", (dir_ / "bindery.txt").string()},
                                                  {"XDG_RUNTIME_DIR", ""},
                                                  {"WAYLAND_DISPLAY", ""}};
        for (auto& [k, v] : c.env) env[k] = v;
        // Under the leak checker its note of what it suppressed is not the program's.
        if (const char* lsan = std::getenv("LSAN_OPTIONS"))
            env["LSAN_OPTIONS"] = std::string(lsan) + ":print_suppressions=0";
        const Output run = RunTool({(dir_ / "corvale" / "txrem").string()}, env, kPatience, true);
        EXPECT_EQ(run.status, 1) << run.text;
        const std::vector<std::string> lines = Lines(run.text);
        ASSERT_EQ(lines.size(), 1u) << run.text;
        EXPECT_NE(lines[0].find(c.named), std::string::npos) << lines[0];
    }
    pid_t pid = Start(kCorvale);
    EXPECT_FALSE(WaitWindow(kCorvale.title).empty()) << "a later start showed no window";
    Stop(pid);
    Forget(pid);
}

// The X server's own picture of the window against the program's picture of
// the same moment, at scale 1 and magnified.
TEST_F(Desktop, XScreenshotEqualsTheProgramsPicture) {
    Install(kCorvale);
    for (int scale : {1, 2}) {
        SCOPED_TRACE("W16_SCALE=" + std::to_string(scale));
        fs::remove(dir_ / "present.png");
        pid_t pid = Start(kCorvale, {{"W16_SCALE", std::to_string(scale)}});
        const std::string window = WaitIdleWindow(kCorvale, scale);
        const Geometry g = GeometryOf(window);
        const std::optional<Picture> own = ReadPng(dir_ / "present.png");
        ASSERT_TRUE(own);
        EXPECT_EQ(g.width, own->width * scale);
        EXPECT_EQ(g.height, own->height * scale);
        EXPECT_EQ(CloseByKeys(pid, window), 0);
        Forget(pid);
    }
}

// A refresh whose lines, selection and top line are as they were sends the
// X server nothing (the program's picture is written only when something was
// sent); a new station sends its line, and the X server's picture stays the
// program's throughout.
TEST_F(Desktop, AnUnchangedRefreshSendsNothingToTheDisplay) {
    Install(kCorvale);
    WriteSettings(kCorvale, "[GENERAL]\nUpdateInterval=1\nUpdateState=1\nbAudible=0\n");
    pid_t pid = 0;
    const std::string window = StartAndWait(kCorvale, &pid);
    ASSERT_TRUE(Eventually([&] { return Settled(window); }));
    fs::remove(dir_ / "present.png");
    // Three refreshes at the one-second interval.
    std::this_thread::sleep_for(3500ms);
    EXPECT_FALSE(fs::exists(dir_ / "present.png")) << "an unchanged refresh was presented";

    {
        std::ofstream more(dir_ / "bindery.txt", std::ios::app);
        more << "XXBRAVO     0458  00001A2D0000B0B0B0B04000\n";
    }
    EXPECT_TRUE(Eventually([&] { return fs::exists(dir_ / "present.png"); })) << "the new station was not presented";
    EXPECT_TRUE(Eventually([&] { return Difference(window, 1).empty(); })) << Difference(window, 1);
    EXPECT_EQ(CloseByKeys(pid, window), 0);
    Forget(pid);
}

// ---- With a window manager ----

// What the window manager is told of each kind of window: dialogs and
// message boxes are dialogs, transient for the window they belong to, modal
// while that window is disabled, and offer neither resizing nor maximising;
// a minimise the window's styles do not allow is undone.
// Where each window is a host window the host switches between them: Ctrl+Esc
// is an ordinary key to the program, and the system menu's Switch To... is
// greyed, so W leaves the menu open; no Task List is made or asked for.
TEST_F(Desktop, InHostModeSwitchToStaysGreyedAndCtrlEscOpensNoTaskList) {
    Install(kCorvale);
    WriteSettings(kCorvale, "[GENERAL]\nbAudible=0\n");
    const fs::path trace = dir_ / "trace.txt";
    const int traceFd = open(trace.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(traceFd, 0);
    // Every message the program takes, and every dialog it makes.
    const pid_t pid = Spawn({(dir_ / kCorvale.folder / "txrem").string()},
                            {{"DISPLAY", display_},
                             {"W16_DISPLAY", "sdl"},
                             {"W16_SCALE", "1"},
                             {"W16_SESSION", (dir_ / "session").string()},
                             {"NWNET_BINDERY", (dir_ / "bindery.txt").string()},
                             {"W16_TRACE", "message,dialog"}},
                            traceFd, -1, true);
    close(traceFd);
    ASSERT_GT(pid, 0);
    programs_.push_back(pid);
    const std::string window = WaitWindow(kCorvale.title);
    ASSERT_FALSE(window.empty());
    Keys(window, {"ctrl+Escape"});
    const std::string popup = OpenPopupByKeys(pid, window, {"alt+space"});
    ASSERT_FALSE(popup.empty()) << "Alt+Space opened no system menu";
    Keys(window, {"w"});
    Keys(window, {"Escape", "Escape"});
    EXPECT_TRUE(Eventually([&] { return OtherWindows(pid, window).empty(); })) << WindowTree();
    EXPECT_EQ(CloseByKeys(pid, window), 0);
    Forget(pid);
    const std::string log = ReadFile(trace);
    EXPECT_EQ(log.find("\"Task List\""), std::string::npos) << "a Task List was made";
    EXPECT_EQ(log.find("msg=0112 wp=f130"), std::string::npos) << "SC_TASKLIST was sent";
}

TEST_F(ManagedDesktop, DialogsAndMessageBoxesAreTransientModalDialogs) {
    Install(kCorvale);
    pid_t pid = 0;
    const std::string window = StartAndWait(kCorvale, &pid);
    EXPECT_NE(Property(window, "_NET_WM_WINDOW_TYPE").find("_NET_WM_WINDOW_TYPE_NORMAL"), std::string::npos);
    MenuKeys(pid, window, {"alt+c"}, {"u"});
    const std::string dialog = WaitWindow("Set Update Interval");
    ASSERT_FALSE(dialog.empty()) << "the Update Interval dialog did not open";
    auto isDialogFor = [&](const std::string& w, const std::string& owner, bool modal) {
        SCOPED_TRACE(w);
        EXPECT_NE(Property(w, "_NET_WM_WINDOW_TYPE").find("_NET_WM_WINDOW_TYPE_DIALOG"), std::string::npos);
        EXPECT_NE(Property(w, "WM_TRANSIENT_FOR").find(Hex(owner)), std::string::npos)
            << Property(w, "WM_TRANSIENT_FOR");
        EXPECT_EQ(Property(w, "_NET_WM_STATE").find("_NET_WM_STATE_MODAL") != std::string::npos, modal)
            << Property(w, "_NET_WM_STATE");
        const std::string actions = Property(w, "_NET_WM_ALLOWED_ACTIONS");
        EXPECT_NE(actions.find("_NET_WM_ACTION_MOVE"), std::string::npos) << actions;
        for (const char* refused : {"_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ"})
            EXPECT_EQ(actions.find(refused), std::string::npos) << refused;
        EXPECT_EQ(Property(w, "WM_CLASS"), Property(window, "WM_CLASS"));
    };
    ASSERT_TRUE(Eventually([&] { return Property(dialog, "_NET_WM_STATE").find("MODAL") != std::string::npos; }));
    isDialogFor(dialog, window, true);

    // The dialog minimised by the window manager comes straight back, and
    // its owner with it.
    ASSERT_EQ(RunTool({"xdotool", "windowminimize", dialog}, XEnv()).status, 0);
    std::this_thread::sleep_for(500ms);  // the window manager's part done
    EXPECT_TRUE(Eventually([&] { return Viewable(dialog) && Viewable(window); }))
        << "the dialog or the main window stayed minimised";

    // Letters are not a number: the program's box has no owner, yet it is
    // tied to the dialog on the desktop and opens over it.
    Keys(dialog, {"BackSpace", "BackSpace", "BackSpace", "x", "Return"});
    std::string box;
    ASSERT_TRUE(Eventually([&] {
        for (const auto& id : OtherWindows(pid, window))
            if (id != dialog && Property(id, "WM_TRANSIENT_FOR").find(Hex(dialog)) != std::string::npos) box = id;
        return !box.empty();
    })) << "no message box over the dialog";
    isDialogFor(box, dialog, false);
    const Geometry b = GeometryOf(box), d = GeometryOf(dialog);
    const int centreX = d.x + d.width / 2, centreY = d.y + d.height / 2;
    EXPECT_TRUE(b.x <= centreX && centreX <= b.x + b.width && b.y <= centreY && centreY <= b.y + b.height)
        << "box at " << b.x << "," << b.y << " " << b.width << "x" << b.height << ", dialog centre " << centreX << ","
        << centreY;
    Keys(box, {"Return"});
    Keys(dialog, {"Escape"});
    EXPECT_TRUE(Eventually([&] { return OtherWindows(pid, window).empty(); }));
    EXPECT_EQ(CloseByKeys(pid, window), 0);
    Forget(pid);
}

// In Windows 3.1 a disabled window cannot be closed: the close button of the
// main window under an open dialog brings the dialog forward instead.
TEST_F(ManagedDesktop, TheCloseButtonOfAWindowUnderADialogBringsTheDialogForward) {
    if (!OnPath("xlogo")) GTEST_SKIP() << "xlogo is not installed";
    Install(kCorvale);
    pid_t pid = 0;
    const std::string window = StartAndWait(kCorvale, &pid);
    MenuKeys(pid, window, {"alt+c"}, {"u"});
    const std::string dialog = WaitWindow("Set Update Interval");
    ASSERT_FALSE(dialog.empty());
    // The dialog has the focus before the user turns to another program; its
    // focus may come after it shows when the machine is loaded.
    ASSERT_TRUE(Eventually([&] { return IsActive(dialog); }))
        << "the dialog did not take the focus: " << RootProperty("_NET_ACTIVE_WINDOW");
    ASSERT_TRUE(StartOtherClient("800x600+0+0")) << "another program in front, with the focus";
    const std::string other = WaitWindow("xlogo");
    ASSERT_FALSE(other.empty()) << "xlogo did not show";
    // Activated as a click on it would, and clicked again while the window
    // manager has not taken it: a loaded one does not always give a new
    // window the focus by itself, nor at the first request.
    ASSERT_TRUE(Eventually([&] {
        if (IsActive(other)) return true;
        RunTool({"xdotool", "windowactivate", other}, XEnv());
        std::this_thread::sleep_for(200ms);
        return IsActive(other);
    })) << "xlogo did not take the focus: "
        << RootProperty("_NET_ACTIVE_WINDOW") << "\n"
        << WindowTree();
    ASSERT_TRUE(RequestClose(window));
    EXPECT_TRUE(Eventually([&] { return IsActive(dialog); })) << RootProperty("_NET_ACTIVE_WINDOW");
    EXPECT_FALSE(WaitExit(pid, 1s)) << "the program ended";
    const std::string stacking = RootProperty("_NET_CLIENT_LIST_STACKING");  // bottom first
    EXPECT_GT(stacking.find(Hex(dialog)), stacking.find(Hex(window))) << stacking;
    EXPECT_TRUE(Viewable(dialog));
    // Once the dialog is gone the same request closes the program.
    Keys(dialog, {"Escape"});
    ASSERT_TRUE(Eventually([&] { return OtherWindows(pid, window).empty(); }));
    ASSERT_TRUE(RequestClose(window));
    EXPECT_EQ(WaitExit(pid, kPatience), 0);
    Forget(pid);
}

// Another client taking the focus ends an open menu, as another application
// activating does in Windows; so does a press on the bare desktop.
TEST_F(ManagedDesktop, AMenuClosesWhenAnotherClientTakesTheFocusOrTheDesktopIsClicked) {
    if (!OnPath("xlogo")) GTEST_SKIP() << "xlogo is not installed";
    Install(kCorvale);
    pid_t pid = 0;
    const std::string window = StartAndWait(kCorvale, &pid);
    ASSERT_FALSE(OpenPopupByKeys(pid, window, {"alt+c"}).empty()) << "no Configure popup";
    ASSERT_TRUE(StartOtherClient("200x200+600+400"));
    EXPECT_TRUE(Eventually([&] { return OtherWindows(pid, window).empty(); })) << "the popup stayed open";
    // Back in the program, the menu bar works as before.
    ASSERT_EQ(RunTool({"xdotool", "windowactivate", "--sync", window}, XEnv()).status, 0);
    ASSERT_FALSE(OpenPopupByKeys(pid, window, {"alt+c"}).empty()) << "no Configure popup the second time";
    ASSERT_EQ(RunTool({"xdotool", "mousemove", "--sync", "1010", "10"}, XEnv()).status, 0);  // nothing there
    ASSERT_EQ(RunTool({"xdotool", "click", "1"}, XEnv()).status, 0);
    EXPECT_TRUE(Eventually([&] { return OtherWindows(pid, window).empty(); })) << "a press outside left the popup open";
    EXPECT_FALSE(WaitExit(pid, 500ms)) << "the press chose something";
    MenuKeys(pid, window, {"alt+f"}, {"x"});
    EXPECT_EQ(WaitExit(pid, kPatience), 0);
    Forget(pid);
}

// The popup's pointer grab makes the server report a crossing, though the
// pointer rests: a menu chosen by keys keeps its item while the pointer
// lies on another item of the bar, and follows the pointer once it moves.
TEST_F(ManagedDesktop, AMenuOpenedByKeysKeepsItsItemUnderARestingPointer) {
    Install(kCorvale);
    pid_t pid = 0;
    const std::string window = StartAndWait(kCorvale, &pid);
    // On "UpdateNow!", the bar's third item, which has no popup.
    ASSERT_EQ(RunTool({"xdotool", "mousemove", "--window", window, "--sync", "130", "8"}, XEnv()).status, 0);
    ASSERT_FALSE(OpenPopupByKeys(pid, window, {"alt+c"}).empty()) << "no Configure popup";
    std::this_thread::sleep_for(500ms);  // what the grab reports has come in
    EXPECT_FALSE(OtherWindows(pid, window).empty()) << "the resting pointer took the menu to UpdateNow!";
    ASSERT_EQ(RunTool({"xdotool", "mousemove_relative", "--sync", "0", "1"}, XEnv()).status, 0);
    EXPECT_TRUE(Eventually([&] { return OtherWindows(pid, window).empty(); }))
        << "the moved pointer did not take the menu to UpdateNow!";
    Keys(window, {"Escape"});
    EXPECT_EQ(CloseByKeys(pid, window), 0);
    Forget(pid);
}

// F1 shows the help window active; its Search and History keys open their
// windows over it.
TEST_F(ManagedDesktop, F1ShowsTheHelpWindowActiveAndItsSearchAndHistoryOpen) {
    Install(kCorvale);
    pid_t pid = 0;
    const std::string window = StartAndWait(kCorvale, &pid);
    Keys(window, {"F1"});
    const std::string help = WaitWindow(kHelpCaption);
    ASSERT_FALSE(help.empty()) << "F1 showed no help window";
    EXPECT_TRUE(Eventually([&] { return IsActive(help); })) << "the help window is not the active window";
    Keys(help, {"s"});
    const std::string search = WaitWindow("Search");
    ASSERT_FALSE(search.empty()) << "S showed no Search dialog";
    Keys(search, {"Escape"});
    EXPECT_TRUE(Eventually([&] { return !Viewable(search); }));
    Keys(help, {"t"});
    EXPECT_FALSE(WaitWindow("Windows Help History").empty()) << "T showed no History window";
    EXPECT_EQ(CloseByKeys(pid, window), 0);
    Forget(pid);
}

// F1 shows the help window; minimised, F1 brings it back.
TEST_F(ManagedDesktop, TheHelpWindowComesBackOnF1AfterBeingMinimised) {
    Install(kCorvale);
    pid_t pid = 0;
    const std::string window = StartAndWait(kCorvale, &pid);
    Keys(window, {"F1"});
    const std::string help = WaitWindow(kHelpCaption);
    ASSERT_FALSE(help.empty()) << "F1 showed no help window";
    ASSERT_EQ(RunTool({"xdotool", "windowminimize", "--sync", help}, XEnv()).status, 0);
    ASSERT_TRUE(Eventually([&] { return !Viewable(help); }));
    ASSERT_EQ(RunTool({"xdotool", "windowactivate", "--sync", window}, XEnv()).status, 0);
    Keys(window, {"F1"});
    EXPECT_TRUE(Eventually([&] { return Viewable(help); })) << "the help window stayed minimised";
    EXPECT_EQ(CloseByKeys(pid, window), 0);
    Forget(pid);
}

// The program's screen is the desktop divided by the scale: at scale 2 on
// this 1024x768 desktop the help window lies wholly on it.
TEST_F(ManagedDesktop, AtScale2TheHelpWindowLiesOnTheDesktop) {
    Install(kCorvale);
    pid_t pid = Start(kCorvale, {{"W16_SCALE", "2"}});
    const std::string window = WaitWindow(kCorvale.title);
    ASSERT_FALSE(window.empty());
    Keys(window, {"F1"});
    const std::string help = WaitWindow(kHelpCaption);
    ASSERT_FALSE(help.empty());
    ASSERT_TRUE(Eventually([&] { return Viewable(help); }));
    const Geometry g = ScreenGeometry(help);
    EXPECT_GE(g.x, 0);
    EXPECT_GE(g.y, 0);
    EXPECT_LE(g.x + g.width, 1024) << g.x << "+" << g.width;
    EXPECT_LE(g.y + g.height, 768) << g.y << "+" << g.height;
    EXPECT_EQ(CloseByKeys(pid, window), 0);
    Forget(pid);
}

// A wheel notch over the list scrolls it three lines; sideways the header
// moves with the list.
TEST_F(ManagedDesktop, TheWheelScrollsTheListThreeLinesAndTheHeaderFollowsSideways) {
    {
        std::ofstream many(dir_ / "bindery.txt");
        for (int i = 0; i < 80; ++i) {  // more than the window shows
            char line[80];
            std::snprintf(line, sizeof line, "XXST%02dLONGERNAME  0458  %08X%012X4000\n", i, 0x1A2B0000 + i,
                          0xC04E1200 + i);
            many << line;
        }
    }
    Install(kCorvale);
    pid_t pid = 0;
    const std::string window = StartAndWait(kCorvale, &pid);
    // The row of the highlighted line in the program's picture, -1: none.
    auto selectedRow = [&] {
        const std::optional<Picture> p = ReadPng(dir_ / "present.png");
        if (!p) return -2;
        for (int y = lineTop_; y < p->height; ++y)
            if (p->at(0, y) == 0x000080) return (y - lineTop_ + 1) / lineHeight_;
        return -1;
    };
    Click(window, 40, LineCentre(4));
    ASSERT_TRUE(Eventually([&] { return selectedRow() == 4; })) << selectedRow();
    auto wheel = [&](const char* button) {
        ASSERT_EQ(
            RunTool({"xdotool", "mousemove", "--window", window, "60", std::to_string(LineCentre(2))}, XEnv()).status,
            0);
        ASSERT_EQ(RunTool({"xdotool", "click", button}, XEnv()).status, 0);
    };
    wheel("5");  // down
    EXPECT_TRUE(Eventually([&] { return selectedRow() == 1; })) << selectedRow();
    wheel("4");  // up
    EXPECT_TRUE(Eventually([&] { return selectedRow() == 4; })) << selectedRow();

    // Narrow enough to scroll sideways (the menu bar takes two rows then):
    // the first dark column of a list line and of the header move together.
    Click(window, 40, LineCentre(0));
    ASSERT_TRUE(Eventually([&] { return selectedRow() == 0; }));
    ASSERT_EQ(RunTool({"xdotool", "windowsize", "--sync", window, "250", "200"}, XEnv()).status, 0);
    // The lines are measured, and the picture kept, once the new layout is
    // wholly drawn: on a loaded machine a picture from half-way through it
    // was seen on the screen too.
    ASSERT_TRUE(Eventually([&] {
        const std::optional<Picture> own = ReadPng(dir_ / "present.png");
        return own && own->width == 250 && Settled(window);
    }));
    MeasureLines();
    // How far the band of rows moved left since `before`: the shift that
    // makes the two pictures agree (-1: none does).
    auto shiftOf = [&](const Picture& before, int top, int bottom) {
        const std::optional<Picture> now = ReadPng(dir_ / "present.png");
        if (!now || now->width != before.width) return -1;
        for (int d = 0; d < before.width / 2; ++d) {
            bool same = true;
            for (int y = top; same && y < bottom; ++y)
                for (int x = 0; same && x < before.width / 2; ++x) same = now->at(x, y) == before.at(x + d, y);
            if (same) return d;
        }
        return -1;
    };
    const std::optional<Picture> before = ReadPng(dir_ / "present.png");
    ASSERT_TRUE(before);
    const int headerTop = lineTop_ - lineHeight_, lineBelow = lineTop_ + lineHeight_ * 2;
    wheel("7");  // right
    int header = -1, list = -1;
    EXPECT_TRUE(Eventually([&] {
        header = shiftOf(*before, headerTop + 2, lineTop_ - 2);
        list = shiftOf(*before, lineBelow, lineBelow + lineHeight_);
        return header > 0 && header == list;
    })) << "the header moved "
        << header << " pixels, the list " << list;
    ASSERT_EQ(RunTool({"xdotool", "click", "6"}, XEnv()).status, 0);  // left again
    EXPECT_TRUE(Eventually([&] {
        return shiftOf(*before, headerTop + 2, lineTop_ - 2) == 0 &&
               shiftOf(*before, lineBelow, lineBelow + lineHeight_) == 0;
    }));
    EXPECT_EQ(CloseByKeys(pid, window), 0);
    Forget(pid);
}

}  // namespace
