// PNG pictures: the whole screen as the platform draws it, or one top-level
// window by its title (its surface alone).
#include <windows.h>

#include <optional>
#include <string>

#include "display/window_core.h"
#include "gdi/gdi_internal.h"
#include "user/user_internal.h"
#include "automation/actions.h"

namespace w16::automation {
namespace {

// The topmost shown window of this task with exactly that title.
HWND WindowTitled(const std::string& title) {
    for (HWND h = GetTopWindow(0); h; h = GetWindow(h, GW_HWNDNEXT)) {
        char text[256] = {};
        GetWindowText(h, text, sizeof text);
        if (IsWindowVisible(h) && title == text) return h;
    }
    return 0;
}

void WritePicture(const gdi::Surface& picture, const std::string& path) {
    if (!gdi::WritePng(picture, path)) throw ActionError("cannot write the screenshot to " + path);
}

class ScreenshotAction : public Action {
public:
    ScreenshotAction(std::string path, std::optional<std::string> title)
        : path_(std::move(path)), title_(std::move(title)) {}
    bool Step() override {
        if (!title_) {
            gdi::Surface screen;
            display::DrawScreen(screen);
            WritePicture(screen, path_);
            return true;
        }
        HWND window = WindowTitled(*title_);
        const gdi::Surface* surface = window ? user::SurfaceOf(window) : nullptr;
        if (!window) throw ActionError("there is no shown window titled \"" + *title_ + "\" to take a screenshot of");
        if (!surface || surface->width <= 0 || surface->height <= 0)
            throw ActionError("the window \"" + *title_ + "\" shows nothing to take a screenshot of");
        WritePicture(*surface, path_);
        return true;
    }

private:
    std::string path_;
    std::optional<std::string> title_;
};

}  // namespace

std::unique_ptr<Action> ScreenshotTo(const std::string& path) {
    if (path.empty()) throw ActionError("screenshot takes a file name");
    return std::make_unique<ScreenshotAction>(path, std::nullopt);
}

std::unique_ptr<Action> ScreenshotOf(const std::string& path, const std::string& title) {
    if (path.empty()) throw ActionError("screenshot takes a file name");
    return std::make_unique<ScreenshotAction>(path, title);
}

}  // namespace w16::automation
