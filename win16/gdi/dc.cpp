// Device contexts: creation, attributes, SaveDC/RestoreDC, device caps.
#include "gdi/handles.h"

namespace w16::gdi {
namespace {

struct ScreenMetrics {
    SIZE size{640, 480};
};

ScreenMetrics& Screen() {
    static ScreenMetrics screen;
    return screen;
}

detail::DcAttributes DefaultAttributes() {
    detail::DcAttributes a;
    a.brush = GetStockObject(WHITE_BRUSH);
    a.pen = GetStockObject(BLACK_PEN);
    a.font = GetStockObject(SYSTEM_FONT);
    return a;
}

}  // namespace

HDC CreateDeviceContext(Surface* surface, POINT origin, const Region& clip) {
    detail::DeviceContext context;
    context.surface = surface;
    context.origin = origin;
    context.clip = clip;
    context.attributes = DefaultAttributes();
    return detail::Add(std::move(context));
}

void ReleaseDeviceContext(HDC dc) {
    if (IsDeviceContext(dc)) detail::Remove(dc);
}

bool IsDeviceContext(HDC dc) { return detail::Find<detail::DeviceContext>(dc) != nullptr; }

bool DrewOn(HDC dc) {
    const auto* context = detail::Find<detail::DeviceContext>(dc);
    return context && context->drawn;
}

void SetScreenSize(SIZE size) { Screen().size = size; }

}  // namespace w16::gdi

using namespace w16::gdi;

HDC WINAPI CreateCompatibleDC(HDC) {
    // There are no bitmaps to select, so a memory context draws nothing.
    return CreateDeviceContext(nullptr, POINT{0, 0}, Region());
}

BOOL WINAPI DeleteDC(HDC dc) {
    if (!IsDeviceContext(dc)) return FALSE;
    ReleaseDeviceContext(dc);
    return TRUE;
}

int WINAPI SaveDC(HDC dc) {
    auto* context = detail::Find<detail::DeviceContext>(dc);
    if (!context) return 0;
    context->saved.push_back(context->attributes);
    return static_cast<int>(context->saved.size());
}

BOOL WINAPI RestoreDC(HDC dc, int saved) {
    auto* context = detail::Find<detail::DeviceContext>(dc);
    if (!context) return FALSE;
    const int depth = static_cast<int>(context->saved.size());
    const int level = saved < 0 ? depth + 1 + saved : saved;  // -1: the latest
    if (level < 1 || level > depth) return FALSE;
    context->attributes = context->saved[level - 1];
    context->saved.resize(level - 1);
    return TRUE;
}

int WINAPI GetDeviceCaps(HDC, int index) {
    switch (index) {
    case HORZRES: return Screen().size.cx;
    case VERTRES: return Screen().size.cy;
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    default: return 0;
    }
}

int WINAPI SetBkMode(HDC dc, int mode) {
    auto* context = detail::Find<detail::DeviceContext>(dc);
    if (!context || (mode != OPAQUE && mode != TRANSPARENT)) return 0;
    const int previous = context->attributes.bkMode;
    context->attributes.bkMode = mode;
    return previous;
}

int WINAPI GetBkMode(HDC dc) {
    auto* context = detail::Find<detail::DeviceContext>(dc);
    return context ? context->attributes.bkMode : 0;
}

COLORREF WINAPI SetBkColor(HDC dc, COLORREF color) {
    auto* context = detail::Find<detail::DeviceContext>(dc);
    if (!context) return 0x80000000;
    const COLORREF previous = context->attributes.bkColor;
    context->attributes.bkColor = color & 0x00FFFFFF;
    return previous;
}

COLORREF WINAPI GetBkColor(HDC dc) {
    auto* context = detail::Find<detail::DeviceContext>(dc);
    return context ? context->attributes.bkColor : 0x80000000;
}

COLORREF WINAPI SetTextColor(HDC dc, COLORREF color) {
    auto* context = detail::Find<detail::DeviceContext>(dc);
    if (!context) return 0x80000000;
    const COLORREF previous = context->attributes.textColor;
    context->attributes.textColor = color & 0x00FFFFFF;
    return previous;
}

COLORREF WINAPI GetTextColor(HDC dc) {
    auto* context = detail::Find<detail::DeviceContext>(dc);
    return context ? context->attributes.textColor : 0x80000000;
}
