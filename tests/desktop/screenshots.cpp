// The README's pictures, made on the headless display: the Corvale edition on
// the sample bindery, driven in-process, and at each moment every shown
// top-level window (popup menus, dialogs and message boxes too) laid over the
// desktop colour as a screen would show them. The host's captions and frames
// are not part of the pictures: win16 does not draw them.
//
//   txr_screenshots BINDERY OUTPUT_FOLDER
#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "w16/testing.h"
#include "gdi/gdi_internal.h"
#include "user/user_internal.h"


namespace {

namespace fs = std::filesystem;

struct Placed {
    const w16::gdi::Surface* surface;
    POINT origin;   // screen position of the surface's top-left pixel
};

BOOL CALLBACK Collect(HWND hwnd, LPARAM lParam) {
    auto* windows = static_cast<std::vector<Placed>*>(PointerFromLParam(lParam));
    const w16::gdi::Surface* surface = w16::user::SurfaceOf(hwnd);
    if (!IsWindowVisible(hwnd) || IsIconic(hwnd) || !surface || surface->width <= 0) return TRUE;
    RECT r;
    GetWindowRect(hwnd, &r);
    // A captioned window's surface lies inside the host's frame, which is as
    // wide at the bottom as at the sides.
    const int frame = (r.right - r.left - surface->width) / 2;
    windows->push_back({surface, POINT{r.left + frame, r.bottom - frame - surface->height}});
    return TRUE;
}

// What the screen shows of the program now, cropped to its windows.
bool WriteScreen(const fs::path& path) {
    std::vector<Placed> windows;   // topmost first
    EnumWindows(Collect, LParamFromPointer(&windows));
    if (windows.empty()) return false;
    RECT box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (const Placed& w : windows) {
        box.left = std::min<LONG>(box.left, w.origin.x);
        box.top = std::min<LONG>(box.top, w.origin.y);
        box.right = std::max<LONG>(box.right, w.origin.x + w.surface->width);
        box.bottom = std::max<LONG>(box.bottom, w.origin.y + w.surface->height);
    }
    w16::gdi::Surface screen;
    screen.resize(box.right - box.left, box.bottom - box.top);
    std::fill(screen.pixels.begin(), screen.pixels.end(), w16::gdi::PixelOf(GetSysColor(COLOR_BACKGROUND)));
    for (auto w = windows.rbegin(); w != windows.rend(); ++w)
        for (int y = 0; y < w->surface->height; ++y)
            for (int x = 0; x < w->surface->width; ++x)
                screen.pixels[static_cast<size_t>(w->origin.y - box.top + y) * screen.width + (w->origin.x - box.left + x)] =
                    w->surface->at(x, y);
    return w16::gdi::WritePng(screen, path.string());
}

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
    }
    fs::remove_all(home);
    return ok ? 0 : 1;
}
