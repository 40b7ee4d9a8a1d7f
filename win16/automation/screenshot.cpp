// A PNG of what the platform drew for the active top-level window: its menu
// bar and client area (the frame and caption are the host's).
#include <windows.h>

#include "gdi/gdi_internal.h"
#include "user/user_internal.h"
#include "automation/actions.h"

namespace w16::automation {
namespace {

class ScreenshotAction : public Action {
public:
    explicit ScreenshotAction(std::string path) : path_(std::move(path)) {}
    bool Step() override {
        HWND active = GetActiveWindow();
        if (!active || !IsWindow(active)) throw ActionError("there is no active window to take a screenshot of");
        HWND top = user::TopLevelOf(active);
        const gdi::Surface* surface = user::SurfaceOf(top);
        if (!surface || surface->width <= 0 || surface->height <= 0)
            throw ActionError("the active window has nothing drawn to take a screenshot of");
        if (!gdi::WritePng(*surface, path_)) throw ActionError("cannot write the screenshot to " + path_);
        return true;
    }

private:
    std::string path_;
};

}  // namespace

std::unique_ptr<Action> ScreenshotTo(const std::string& path) {
    if (path.empty()) throw ActionError("screenshot takes a file name");
    return std::make_unique<ScreenshotAction>(path);
}

}  // namespace w16::automation
