// GDI's own handle table: device contexts, brushes, pens, fonts and icons
// share one 16-bit number space so that a handle names one kind of object.
#pragma once

#include "gdi/gdi_internal.h"

#include <optional>
#include <variant>

namespace w16::gdi::detail {

struct Brush {
    COLORREF color = 0;
    bool hollow = false;
};

struct Pen {
    int style = PS_SOLID;
    int width = 1;
    COLORREF color = 0;
};

// Every font handle draws with the system font currently selected, but the
// icon title font's.
struct Font {
    bool iconTitle = false;
};

struct Icon {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> argb;  // 0xAARRGGBB, row 0 at the top
};

// What SaveDC keeps and RestoreDC puts back.
struct DcAttributes {
    int bkMode = OPAQUE;
    COLORREF bkColor = RGB(255, 255, 255);
    COLORREF textColor = RGB(0, 0, 0);
    HBRUSH brush = 0;
    HPEN pen = 0;
    HFONT font = 0;
    POINT position{0, 0};
};

struct DeviceContext {
    Surface* surface = nullptr;  // null: a context that draws nothing
    POINT origin{0, 0};
    Region clip;
    DcAttributes attributes;
    std::vector<DcAttributes> saved;
    // A drawing call was made on it: its release has something to show.
    bool drawn = false;
};

using Object = std::variant<Brush, Pen, Font, Icon, DeviceContext>;

// A new handle for `object`; 0 when all handles are in use.
HANDLE Add(Object object);
// The object of `handle`, or null when it is not one of GDI's or not of type T.
Object* FindObject(HANDLE handle);
template <class T>
T* Find(HANDLE handle) {
    Object* object = FindObject(handle);
    return object ? std::get_if<T>(object) : nullptr;
}
bool Remove(HANDLE handle);
bool IsStock(HANDLE handle);

// The brush a drawing call uses: a brush handle, or COLOR_x + 1 as the class
// background convention allows. Null when it names no brush.
std::optional<Brush> ResolveBrush(HBRUSH brush);

}  // namespace w16::gdi::detail
