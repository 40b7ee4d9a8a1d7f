// W16_DESKTOP=virtual under Xvfb: one X window is the whole platform screen,
// pixel for pixel what the headless display draws, and the mouse and the
// keyboard reach the program through it.
#include "desktop_fixture.h"

namespace {

class VirtualDesktop : public Desktop {
protected:
    // Magnified, the screen just fills the X server's 1024x768.
    static constexpr int kScale = 2;
    static constexpr const char* kScreen = "512x384";

    pid_t StartVirtual(const Edition& edition) {
        return Start(edition, {{"W16_DESKTOP", "virtual"}, {"W16_SCALE", std::to_string(kScale)}, {"W16_SCREEN", kScreen}});
    }

    // The same edition on the headless display after the same start-up:
    // its screenshot of the whole screen.
    std::optional<Picture> HeadlessScreen(const Edition& edition) {
        const fs::path script = dir_ / "headless.txt", shot = dir_ / "headless.png";
        std::ofstream(script) << "wait 1\nscreenshot " << shot.string() << "\n";
        pid_t pid = Spawn({(dir_ / edition.folder / "txrem").string()},
                          {{"W16_DISPLAY", "headless"},
                           {"W16_SCRIPT", script.string()},
                           {"W16_SCREEN", kScreen},
                           {"W16_SESSION", (dir_ / "headless-session").string()},
                           {"NWNET_BINDERY", (dir_ / "bindery.txt").string()}});
        EXPECT_EQ(WaitExit(pid, kPatience), 3) << "the script ends while the program runs";
        return ReadPng(shot);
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

TEST_F(VirtualDesktop, MouseAndKeysGoToTheWindowUnderThePoint) {
    Install(kCorvale);
    WriteSettings(kCorvale, "[GENERAL]\nbAudible=0\n");
    StartVirtual(kCorvale);
    const std::string window = WaitIdleWindow(kCorvale, kScale);
    ASSERT_FALSE(window.empty());
    // Lines sort as Alpha, Mike, Zulu; the screen's pixels are kScale host pixels.
    Click(window, 40 * kScale, LineCentre(2) * kScale, 2);
    ASSERT_TRUE(ViewerLogHas(1));
    EXPECT_EQ(ViewerLog()[0], ViewerArgument(kZulu, "1D"));

    Click(window, 40 * kScale, LineCentre(1) * kScale);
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

}  // namespace
