// W16_DESKTOP=virtual under Xvfb: one X window is the whole platform screen,
// pixel for pixel what the headless display draws, and the mouse and the
// keyboard reach the program through it.
#include "desktop_fixture.h"

#include <nlohmann/json.hpp>

namespace {

class VirtualDesktop : public Desktop {
protected:
    // Magnified, the screen just fills the X server's 1024x768.
    static constexpr int kScale = 2;
    static constexpr const char* kScreen = "512x384";

    pid_t StartVirtual(const Edition& edition) {
        return Start(edition,
                     {{"W16_DESKTOP", "virtual"}, {"W16_SCALE", std::to_string(kScale)}, {"W16_SCREEN", kScreen}});
    }

    // Runs the same edition on the headless display with `script`; its exit status.
    std::optional<int> RunHeadless(const Edition& edition, const std::string& script) {
        const fs::path file = dir_ / "headless.txt";
        std::ofstream(file) << script;
        pid_t pid =
            Spawn({(dir_ / edition.folder / "txrem").string()}, {{"W16_DISPLAY", "headless"},
                                                                 {"W16_SCRIPT", file.string()},
                                                                 {"W16_SCREEN", kScreen},
                                                                 {"W16_SESSION", (dir_ / "headless-session").string()},
                                                                 {"NWNET_BINDERY", (dir_ / "bindery.txt").string()}});
        return WaitExit(pid, kPatience);
    }

    // Its whole screen after the same start-up.
    std::optional<Picture> HeadlessScreen(const Edition& edition) {
        const fs::path shot = dir_ / "headless.png";
        EXPECT_EQ(RunHeadless(edition, "wait 1\nscreenshot " + shot.string() + "\n"), 3)
            << "the script ends while the program runs";
        return ReadPng(shot);
    }

    // The screen position of the middle of line n of the list, as the
    // headless run lays it out: lines as high as the header row.
    Offset HeadlessLineCentre(const Edition& edition, int n) {
        const fs::path dump = dir_ / "headless.json";
        EXPECT_EQ(RunHeadless(edition, "wait 1\ndump " + dump.string() + "\n"), 3);
        const nlohmann::json state = nlohmann::json::parse(ReadFile(dump));
        int listX = 0, listY = 0, row = 0;
        for (const auto& child : state["windows"][0]["children"]) {
            if (child["class"] == "listbox")
                listX = child["rect"][0], listY = child["rect"][1];
            else
                row = child["rect"][3];
        }
        EXPECT_GT(row, 0) << "no header in " << state.dump();
        return Offset{listX + 40, listY + row * n + row / 2};
    }

    std::string SamePicture(const Picture& a, const Picture& b) {
        if (a.width != b.width || a.height != b.height) return "sizes differ";
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                if (a.at(x, y) != b.at(x, y)) return "pixel " + std::to_string(x) + "," + std::to_string(y);
        return "";
    }
};

TEST_F(VirtualDesktop, OneXWindowShowsTheHeadlessScreenMagnified) {
    Install(kCorvale);
    WriteSettings(kCorvale, "[GENERAL]\nbAudible=0\n");
    pid_t pid = StartVirtual(kCorvale);
    const std::string window = WaitIdleWindow(kCorvale, kScale);
    ASSERT_FALSE(window.empty());
    const Geometry g = GeometryOf(window);
    EXPECT_EQ(g.width, 512 * kScale);
    EXPECT_EQ(g.height, 384 * kScale);
    EXPECT_EQ(OtherWindows(pid, window), std::vector<std::string>{}) << "one host window for the whole screen";

    const std::optional<Picture> headless = HeadlessScreen(kCorvale), shown = ReadPng(dir_ / "present.png");
    ASSERT_TRUE(headless && shown);
    EXPECT_EQ(SamePicture(*headless, *shown), "") << "the virtual desktop and the headless screen";

    // A popup menu is drawn inside it, not in a window of its own.
    Keys(window, {"alt+c"});
    EXPECT_TRUE(Eventually([&] {
        const std::optional<Picture> now = ReadPng(dir_ / "present.png");
        return now && !SamePicture(*now, *shown).empty();
    })) << "the Configure menu never showed";
    EXPECT_EQ(OtherWindows(pid, window), std::vector<std::string>{});
    std::string difference;
    EXPECT_TRUE(Eventually([&] { return (difference = Difference(window, kScale)).empty(); })) << difference;
    Keys(window, {"Escape", "Escape"});

    EXPECT_EQ(CloseByKeys(pid, window), 0) << "Alt+F4 reaches the main window";
    Forget(pid);
}

// As on the host desktop: a refresh that changes nothing sends the X server
// nothing, and a new station's line is sent.
TEST_F(VirtualDesktop, AnUnchangedRefreshSendsNothingToTheDisplay) {
    Install(kCorvale);
    WriteSettings(kCorvale, "[GENERAL]\nUpdateInterval=1\nUpdateState=1\nbAudible=0\n");
    pid_t pid = StartVirtual(kCorvale);
    const std::string window = WaitIdleWindow(kCorvale, kScale);
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(Eventually([&] { return Difference(window, kScale).empty(); })) << Difference(window, kScale);
    std::this_thread::sleep_for(1500ms);  // the first timed refresh
    fs::remove(dir_ / "present.png");
    std::this_thread::sleep_for(3500ms);
    EXPECT_FALSE(fs::exists(dir_ / "present.png")) << "an unchanged refresh was presented";

    std::ofstream(dir_ / "bindery.txt", std::ios::app) << "XXBRAVO     0458  00001A2D0000B0B0B0B04000\n";
    EXPECT_TRUE(Eventually([&] { return fs::exists(dir_ / "present.png"); })) << "the new station was not presented";
    std::string difference;
    EXPECT_TRUE(Eventually([&] { return (difference = Difference(window, kScale)).empty(); })) << difference;
    EXPECT_EQ(CloseByKeys(pid, window), 0);
    Forget(pid);
}

TEST_F(VirtualDesktop, MouseAndKeysGoToTheWindowUnderThePoint) {
    Install(kCorvale);
    WriteSettings(kCorvale, "[GENERAL]\nbAudible=0\n");
    // Lines sort as Alpha, Mike, Zulu; the screen's pixels are kScale host pixels.
    const Offset zulu = HeadlessLineCentre(kCorvale, 2), mike = HeadlessLineCentre(kCorvale, 1);
    StartVirtual(kCorvale);
    const std::string window = WaitIdleWindow(kCorvale, kScale);
    ASSERT_FALSE(window.empty());
    Click(window, zulu.x * kScale, zulu.y * kScale, 2);
    ASSERT_TRUE(ViewerLogHas(1));
    EXPECT_EQ(ViewerLog()[0], ViewerArgument(kZulu, "1D"));
    // The viewer says Zulu has no remote-view address; its box goes first.
    const std::string box = WaitWindow("Remote View");
    ASSERT_FALSE(box.empty());
    Keys(box, {"Return"});

    Click(window, mike.x * kScale, mike.y * kScale);
    Keys(window, {"Return"});
    ASSERT_TRUE(ViewerLogHas(2));
    EXPECT_EQ(ViewerLog()[1], ViewerArgument(kMike, "1D"));
}

TEST_F(VirtualDesktop, ASecondStartRaisesTheFirstsWindow) {
    Install(kCorvale);
    Install(kSpindar);
    StartVirtual(kCorvale);
    const std::string corvale = WaitIdleWindow(kCorvale, kScale);
    Start(kSpindar);
    const std::string spindar = WaitWindow(kSpindar.title);
    auto above = [&](const std::string& a, const std::string& b) {
        const std::vector<std::string> order = Stacking();
        const auto ia = std::find(order.begin(), order.end(), a), ib = std::find(order.begin(), order.end(), b);
        return ia != order.end() && ib != order.end() && ia < ib;
    };
    ASSERT_TRUE(Eventually([&] { return above(spindar, corvale); })) << "the later window maps on top";

    pid_t second = StartVirtual(kCorvale);
    EXPECT_EQ(WaitExit(second, kPatience), 0) << "the second start ends";
    Forget(second);
    EXPECT_TRUE(Eventually([&] { return above(corvale, spindar); })) << "the first start's window came up";
}

// What win16's own frame does inside the virtual desktop: the caption drags
// the window, the system menu opens from the keyboard and closes the program,
// the minimise button makes an icon that a double click restores.
class VirtualFrame : public VirtualDesktop {
protected:
    void SetUp() override {
        VirtualDesktop::SetUp();
        if (IsSkipped()) return;
        Install(kCorvale);
        WriteSettings(kCorvale, "[GENERAL]\nbAudible=0\n");
        pid_ = StartVirtual(kCorvale);
        window_ = WaitIdleWindow(kCorvale, kScale);
        ASSERT_FALSE(window_.empty());
        const std::optional<Picture> now = Screen();
        ASSERT_TRUE(now);
        caption_ = now->at(240, 10);
        desktop_ = now->at(500, 370);
        ASSERT_NE(caption_, desktop_);
    }

    std::optional<Picture> Screen() { return ReadPng(dir_ / "present.png"); }

    // Eventually the screen shows `colour` at (x, y), in screen pixels.
    bool Shows(int x, int y, uint32_t colour) {
        return Eventually([&] {
            const std::optional<Picture> p = Screen();
            return p && p->at(x, y) == colour;
        });
    }

    void Drag(int fromX, int fromY, int toX, int toY) {
        auto tool = [&](std::vector<std::string> args) { ASSERT_EQ(RunTool(args, XEnv()).status, 0); };
        tool({"xdotool", "mousemove", "--window", window_, "--sync", std::to_string(fromX * kScale),
              std::to_string(fromY * kScale)});
        tool({"xdotool", "mousedown", "1"});
        for (int step = 1; step <= 4; ++step)
            tool({"xdotool", "mousemove", "--window", window_, "--sync",
                  std::to_string((fromX + (toX - fromX) * step / 4) * kScale),
                  std::to_string((fromY + (toY - fromY) * step / 4) * kScale)});
        tool({"xdotool", "mouseup", "1"});
    }

    pid_t pid_ = -1;
    std::string window_;
    uint32_t caption_ = 0, desktop_ = 0;
};

TEST_F(VirtualFrame, DraggingTheCaptionMovesTheWindow) {
    Drag(240, 10, 260, 110);
    EXPECT_TRUE(Shows(250, 110, caption_)) << "the caption is 100 pixels lower";
    EXPECT_TRUE(Shows(240, 10, desktop_)) << "the desktop shows where it was";
    std::string difference;
    EXPECT_TRUE(Eventually([&] { return (difference = Difference(window_, kScale)).empty(); })) << difference;
}

TEST_F(VirtualFrame, AltSpaceOpensTheSystemMenuAndCloseEndsTheProgram) {
    const std::optional<Picture> before = Screen();
    Keys(window_, {"alt+space"});
    EXPECT_TRUE(Eventually([&] {
        const std::optional<Picture> now = Screen();
        return now && now->at(10, 30) != before->at(10, 30);
    })) << "no system menu below its box";
    Keys(window_, {"c"});
    ASSERT_EQ(WaitExit(pid_, kPatience), 0);
    Forget(pid_);
    const std::string ini = Settings(kCorvale);
    EXPECT_NE(ini.find("UpdateInterval="), std::string::npos) << "the settings were written: " << ini;
}

// F1 opens help in the bottom right corner, active: its caption takes the
// active colour from the main window's. S opens Search over it (on this small
// screen the dialog covers the help window's caption, so it is seen by the
// pixels it changes), and Escape gives the help window back as it was.
TEST_F(VirtualFrame, F1OpensTheHelpWindowActiveAndSOpensItsSearch) {
    Keys(window_, {"F1"});
    // The help window is 400 x 300 in the corner of the 512 x 384 screen.
    const int helpCaptionX = 512 - 200, helpCaptionY = 384 - 300 + 10;
    ASSERT_TRUE(Shows(helpCaptionX, helpCaptionY, caption_)) << "no active help window in the corner";
    EXPECT_TRUE(Eventually([&] {
        const std::optional<Picture> p = Screen();
        return p && p->at(240, 10) != caption_;
    })) << "the main window kept the activation";
    const std::optional<Picture> help = Screen();
    ASSERT_TRUE(help);
    auto changedFromHelp = [&] {
        const std::optional<Picture> now = Screen();
        if (!now || now->pixels.size() != help->pixels.size()) return -1;
        int changed = 0;
        for (size_t i = 0; i < now->pixels.size(); ++i) changed += now->pixels[i] != help->pixels[i];
        return changed;
    };
    // Pressed again when nothing opened, as a person would whose key was lost.
    auto searchShown = [&] { return Eventually([&] { return changedFromHelp() > 20000; }); };
    Keys(window_, {"s"});
    bool searched = searchShown();
    if (!searched) {
        Keys(window_, {"s"});
        searched = searchShown();
    }
    EXPECT_TRUE(searched) << "S opened no Search dialog over the help window";
    Keys(window_, {"Escape"});
    EXPECT_TRUE(Eventually([&] { return changedFromHelp() == 0; }))
        << "the help window is not back, active, as before Search: " << changedFromHelp() << " pixels differ";
}

// The Task List opens in the middle of the screen, active, on a double click
// on the desktop and on Ctrl+Esc; Escape gives the main window back. Its
// picture is the headless display's of the same screen.
TEST_F(VirtualFrame, ADoubleClickOnTheDesktopAndCtrlEscOpenTheTaskList) {
    // The same double click headless first, at the same place of the screen:
    // where the list lies, and the picture.
    const fs::path shot = dir_ / "headless.png", dump = dir_ / "headless.json";
    ASSERT_EQ(RunHeadless(kCorvale, "wait 1\ndump " + dump.string() + "\n"), 3);
    const nlohmann::json before = nlohmann::json::parse(ReadFile(dump));
    const int clientX = before["windows"][0]["client"][0], clientY = before["windows"][0]["client"][1];
    ASSERT_EQ(RunHeadless(kCorvale, "wait 1\ndblclick " + std::to_string(500 - clientX) + " " +
                                        std::to_string(370 - clientY) + "\ndump " + dump.string() + "\nscreenshot " +
                                        shot.string() + "\n"),
              3);
    const nlohmann::json list = nlohmann::json::parse(ReadFile(dump))["windows"][0];
    ASSERT_EQ(list["text"], "Task List");
    const std::vector<int> r = list["rect"].get<std::vector<int>>();
    EXPECT_EQ(r[0], (512 - r[2]) / 2) << "in the middle";
    EXPECT_EQ(r[1], (384 - r[3]) / 2) << "in the middle";
    const int listCaptionX = r[0] + 40, listCaptionY = r[1] + 12;  // its caption's left part
    const std::optional<Picture> headless = ReadPng(shot);
    ASSERT_TRUE(headless);

    Click(window_, 500 * kScale, 370 * kScale, 2);
    ASSERT_TRUE(Shows(listCaptionX, listCaptionY, caption_)) << "no active Task List in the middle";
    EXPECT_TRUE(Eventually([&] {
        const std::optional<Picture> p = Screen();
        return p && p->at(240, 10) != caption_;
    })) << "the main window kept the activation";
    std::string difference;
    EXPECT_TRUE(Eventually([&] {
        const std::optional<Picture> now = Screen();
        return now && (difference = SamePicture(*headless, *now)).empty();
    })) << "the virtual desktop and the headless screen: "
        << difference;

    Keys(window_, {"Escape"});
    ASSERT_TRUE(Shows(240, 10, caption_)) << "Escape gave the main window back";
    Keys(window_, {"ctrl+Escape"});
    EXPECT_TRUE(Shows(listCaptionX, listCaptionY, caption_)) << "Ctrl+Esc opened no Task List";
    Keys(window_, {"Escape"});
    EXPECT_TRUE(Shows(240, 10, caption_));
}

TEST_F(VirtualFrame, TheMinimisedMainWindowIsAnIconThatADoubleClickRestores) {
    // The minimise button (18 wide) is the first thing right of the caption bar.
    const std::optional<Picture> shown = Screen();
    ASSERT_TRUE(shown);
    int barEnd = shown->width - 1;
    while (barEnd > 0 && shown->at(barEnd, 10) != caption_) --barEnd;
    ASSERT_GT(barEnd, 240);
    Click(window_, (barEnd + 10) * kScale, 12 * kScale);
    ASSERT_TRUE(Shows(240, 10, desktop_)) << "the window is still there";
    // The icon: the first thing not desktop at the bottom of the screen.
    int iconX = -1, iconY = -1;
    const std::optional<Picture> screen = Screen();
    ASSERT_TRUE(screen);
    for (int y = screen->height - 80; y < screen->height && iconX < 0; ++y)
        for (int x = 0; x < 100 && iconX < 0; ++x)
            if (screen->at(x, y) != desktop_) iconX = x + 4, iconY = y + 4;
    ASSERT_GE(iconX, 0) << "no icon at the bottom left";
    Click(window_, iconX * kScale, iconY * kScale, 2);
    EXPECT_TRUE(Shows(240, 10, caption_)) << "the window came back";
}

}  // namespace
