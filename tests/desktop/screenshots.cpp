// The README's pictures, made on the headless display: the Corvale edition on
// the sample bindery, driven in-process, and at each moment the whole screen
// (popup menus, dialogs and message boxes over their owner). Each edition
// also makes the software centre's screenshot, appstream-<edition>.png.
//
//   txr_screenshots BINDERY OUTPUT_FOLDER
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "w16/testing.h"

namespace {

namespace fs = std::filesystem;

// The whole screen as the headless display draws it.
bool WriteScreen(const fs::path& path) { return w16::testing::Screen().WritePng(path.string()); }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s BINDERY OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    const fs::path out = argv[2];
    fs::create_directories(out);
    setenv("NWNET_BINDERY", fs::absolute(argv[1]).c_str(), 1);
    // A folder of its own for the settings file, so the pictures show the
    // defaults whatever a previous run saved.
    const fs::path home = fs::temp_directory_path() / ("txr-screenshots-" + std::to_string(getpid()));
    fs::create_directories(home);

    bool ok = true;
    auto shoot = [&](w16::testing::Task& task, const char* name) {
        bool written = false;
        task.Call([&] { written = WriteScreen(out / name); });
        std::printf("%s %s\n", written ? "wrote" : "could not write", (out / name).c_str());
        ok = ok && written;
    };
    {
        w16::testing::TaskOptions options;
        options.programPath = (home / "txrem").string();
        w16::testing::Task task(WinMain, options);
        task.Start();
        task.Wait(1);
        shoot(task, "appstream-" TXR_EDITION_FOLDER ".png");
#if TXR_README_PICTURES
        shoot(task, "main-window.png");
        task.Menu({"&Configure"});
        shoot(task, "configure-menu.png");
        task.Key("ESCAPE");
        task.Key("ESCAPE");
        task.Menu({"&Configure", "&UpdateInterval..."});
        shoot(task, "update-interval.png");
        // An interval of 0 is refused with a message box.
        task.Key("BACK");
        task.Key("BACK");
        task.Type("0");
        task.Key("RETURN");
        shoot(task, "message-box.png");
#endif
    }
    fs::remove_all(home);
    return ok ? 0 : 1;
}
