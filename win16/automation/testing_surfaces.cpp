// Pixels and fonts for tests: read-only views of the surfaces the platform
// draws into, canvases of a test's own, and the choice of the system font.
#include "w16/testing.h"

#include <algorithm>

#include "display/window_core.h"
#include "gdi/gdi_internal.h"
#include "user/user_internal.h"

namespace w16::testing {

int SurfaceView::width() const { return surface_ ? surface_->width : 0; }
int SurfaceView::height() const { return surface_ ? surface_->height : 0; }
uint32_t SurfaceView::at(int x, int y) const { return surface_->at(x, y); }

int SurfaceView::Count(RECT area, uint32_t pixel) const {
    int n = 0;
    for (int y = std::max(0, area.top); y < std::min(height(), area.bottom); ++y)
        for (int x = std::max(0, area.left); x < std::min(width(), area.right); ++x) n += at(x, y) == pixel;
    return n;
}

bool SurfaceView::WritePng(const std::string& path) const { return surface_ && gdi::WritePng(*surface_, path); }

SurfaceView SurfaceOf(HWND topLevel) {
    const gdi::Surface* surface = user::SurfaceOf(topLevel);
    if (!surface) return {};
    // The window owns its surface; the view only looks.
    return SurfaceView(std::shared_ptr<const gdi::Surface>(std::shared_ptr<const gdi::Surface>(), surface));
}

SurfaceView Screen() {
    auto screen = std::make_shared<gdi::Surface>();
    display::DrawScreen(*screen);
    return SurfaceView(std::move(screen));
}

Canvas::Canvas(int width, int height, uint32_t fill) : surface_(std::make_shared<gdi::Surface>()), view_(surface_) {
    surface_->resize(width, height);
    std::fill(surface_->pixels.begin(), surface_->pixels.end(), fill);
    dc_ = gdi::CreateDeviceContext(surface_.get(), POINT{0, 0}, gdi::Region(RECT{0, 0, width, height}));
}

Canvas::~Canvas() { gdi::ReleaseDeviceContext(dc_); }

void SelectSystemFont(TestFont font) {
    switch (font) {
    case TestFont::System: gdi::SelectSystemFont(gdi::FontKind::System); break;
    case TestFont::Fixed8: gdi::SelectSystemFont(gdi::FontKind::TestFixed8); break;
    case TestFont::Fixed7: gdi::SelectSystemFont(gdi::FontKind::TestFixed7); break;
    }
}

}  // namespace w16::testing
