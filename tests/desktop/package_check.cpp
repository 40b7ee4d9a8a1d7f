// The Debian package's files, unpacked into TXR_PACKAGE_ROOT (scripts/check-package
// does this), started as a user's desktop starts them: each edition from the
// command of its desktop entry, under an X server, with none of the client's
// variables set but the bindery's place (installed, the configuration names
// /usr/share/tarvexremote/bindery.txt; unpacked, it lies under the root). The
// sample network must be listed at once (Enter on the first line starts the
// viewer for its station) and the settings must go into the user's own
// configuration folder, with nothing written under the unpacked files.
#include "desktop_fixture.h"

#include <fcntl.h>

namespace {

class UnpackedPackage : public Desktop {
protected:
    void SetUp() override {
        const char* root = std::getenv("TXR_PACKAGE_ROOT");
        if (!root || !*root) GTEST_SKIP() << "TXR_PACKAGE_ROOT names no unpacked package";
        root_ = root;
        for (const char* name : {"NWNET_BINDERY", "NWNET_CONFIG", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}) unsetenv(name);
        Desktop::SetUp();
    }

    // The Exec line of the edition's desktop entry, inside the unpacked root.
    fs::path EntryCommand(const Edition& edition) {
        const fs::path entry = root_ / "usr/share/applications" / (std::string(edition.folder) + "-remote.desktop");
        for (const auto& line : Lines(ReadFile(entry)))
            if (line.rfind("Exec=/", 0) == 0) return root_ / line.substr(6);
        ADD_FAILURE() << entry << " has no Exec line with a full path";
        return {};
    }

    fs::path root_;
};

TEST_F(UnpackedPackage, EachEditionStartsFromItsEntryListsTheSampleNetworkAndKeepsTheUsersSettings) {
    const fs::path home = dir_ / "home";
    for (const Edition& edition : {kCorvale, kSpindar}) {
        SCOPED_TRACE(edition.folder);
        const fs::path command = EntryCommand(edition);
        ASSERT_FALSE(command.empty());
        const fs::path output = dir_ / (std::string(edition.folder) + ".out");
        const int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        const pid_t pid = Spawn({command.string()},
                                {{"DISPLAY", display_},
                                 {"HOME", home.string()},
                                 {"W16_SESSION", (dir_ / "session").string()},
                                 {"NWNET_BINDERY", (root_ / "usr/share/tarvexremote/bindery.txt").string()}},
                                fd, -1, true);
        close(fd);
        ASSERT_GT(pid, 0);
        programs_.push_back(pid);
        const std::string window = WaitWindow(edition.title);
        ASSERT_FALSE(window.empty()) << "no window titled " << edition.title << ":\n" << ReadFile(output);

        // The first line of the sorted sample network is selected at start.
        Keys(window, {"Return"});
        const std::string started = "viewer: network 00001A2C node 0000E8AA0103 audible indicator on";
        EXPECT_TRUE(Eventually([&] { return ReadFile(output).find(started) != std::string::npos; }, 5s))
            << ReadFile(output);

        EXPECT_EQ(CloseByKeys(pid, window), 0);
        Forget(pid);
        const fs::path own = home / ".config/tarvexremote" / edition.folder;
        EXPECT_NE(ReadFile(own / "txr.ini").find("UpdateInterval=60"), std::string::npos) << "no settings in " << own;
        EXPECT_FALSE(fs::exists(home / ".local/share/tarvexremote"));
        for (const auto& entry : fs::recursive_directory_iterator(root_))
            EXPECT_NE(entry.path().filename(), "txr.ini") << "written under the unpacked files: " << entry.path();
    }
}

// Without a display, and not asked to run headless, a start says so in one
// line and ends with status 1 within a second, before it counts as the
// running instance.
TEST_F(UnpackedPackage, WithoutADisplayAStartSaysSoAndEndsAtOnce) {
    for (const Edition& edition : {kCorvale, kSpindar}) {
        SCOPED_TRACE(edition.folder);
        const auto start = std::chrono::steady_clock::now();
        const Output out = RunTool(
            {"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "W16_DISPLAY", EntryCommand(edition).string()},
            {{"HOME", (dir_ / "home").string()}, {"W16_SESSION", (dir_ / "session").string()}}, 5s, true);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
        EXPECT_EQ(out.status, 1) << out.text;
        EXPECT_EQ(std::count(out.text.begin(), out.text.end(), '\n'), 1) << out.text;
        EXPECT_NE(out.text.find("W16_DISPLAY=headless"), std::string::npos) << out.text;
    }
}

}  // namespace
