// The handle table, the stock objects, brushes and pens.
#include "gdi/handles.h"

#include <unordered_map>

namespace w16::gdi {
namespace {

using detail::Object;

// Stock objects have fixed handles just above the COLOR_x + 1 brush values.
constexpr HANDLE kStockBase = 0x0040;
constexpr int kStockCount = SYSTEM_FIXED_FONT + 1;
// The icon title font lives as long as the stock objects, past their indexes.
constexpr HANDLE kIconTitleFont = kStockBase + kStockCount;
constexpr HANDLE kFirstDynamic = 0x0100;

struct HandleTable {
    std::unordered_map<HANDLE, Object> objects;
    HANDLE next = kFirstDynamic;

    HandleTable() {
        auto stock = [&](int index, Object object) { objects.emplace(kStockBase + index, std::move(object)); };
        stock(WHITE_BRUSH, detail::Brush{RGB(255, 255, 255), false});
        stock(LTGRAY_BRUSH, detail::Brush{RGB(192, 192, 192), false});
        stock(GRAY_BRUSH, detail::Brush{RGB(128, 128, 128), false});
        stock(DKGRAY_BRUSH, detail::Brush{RGB(64, 64, 64), false});
        stock(BLACK_BRUSH, detail::Brush{RGB(0, 0, 0), false});
        stock(NULL_BRUSH, detail::Brush{0, true});
        stock(WHITE_PEN, detail::Pen{PS_SOLID, 1, RGB(255, 255, 255)});
        stock(BLACK_PEN, detail::Pen{PS_SOLID, 1, RGB(0, 0, 0)});
        stock(NULL_PEN, detail::Pen{PS_NULL, 1, 0});
        for (int font :
             {OEM_FIXED_FONT, ANSI_FIXED_FONT, ANSI_VAR_FONT, SYSTEM_FONT, DEVICE_DEFAULT_FONT, SYSTEM_FIXED_FONT})
            stock(font, detail::Font{});
        objects.emplace(kIconTitleFont, detail::Font{true});
    }

    HANDLE add(Object object) {
        // Numbers are handed out in turn and reused only after wrapping round,
        // so a stale handle rarely names a new object.
        for (int tries = 0; tries < 0x10000 - kFirstDynamic; ++tries) {
            HANDLE h = next;
            next = next == 0xFFFF ? kFirstDynamic : static_cast<HANDLE>(next + 1);
            if (!objects.contains(h)) {
                objects.emplace(h, std::move(object));
                return h;
            }
        }
        return 0;
    }
};

HandleTable& Table() {
    static HandleTable table;
    return table;
}

}  // namespace

namespace detail {

HANDLE Add(Object object) { return Table().add(std::move(object)); }

Object* FindObject(HANDLE handle) {
    auto& objects = Table().objects;
    auto it = objects.find(handle);
    return it == objects.end() ? nullptr : &it->second;
}

bool IsStock(HANDLE handle) { return handle >= kStockBase && handle <= kIconTitleFont; }

bool Remove(HANDLE handle) {
    if (IsStock(handle)) return false;
    return Table().objects.erase(handle) > 0;
}

std::optional<Brush> ResolveBrush(HBRUSH brush) {
    // A class background of COLOR_x + 1 stands for that system colour.
    if (brush >= 1 && brush <= COLOR_BTNHIGHLIGHT + 1) return Brush{GetSysColor(brush - 1), false};
    if (const Brush* b = Find<Brush>(brush)) return *b;
    return std::nullopt;
}

}  // namespace detail

void ResetObjects() { Table() = HandleTable{}; }

HFONT IconTitleFont() { return kIconTitleFont; }

}  // namespace w16::gdi

using namespace w16::gdi;

HGDIOBJ WINAPI GetStockObject(int object) {
    if (object < 0 || object >= kStockCount || !detail::FindObject(kStockBase + object)) return 0;
    return static_cast<HGDIOBJ>(kStockBase + object);
}

HBRUSH WINAPI CreateSolidBrush(COLORREF color) { return detail::Add(detail::Brush{color & 0x00FFFFFF, false}); }

HPEN WINAPI CreatePen(int style, int width, COLORREF color) {
    if (style != PS_SOLID && style != PS_DASH && style != PS_DOT && style != PS_NULL) return 0;
    return detail::Add(detail::Pen{style, width < 1 ? 1 : width, color & 0x00FFFFFF});
}

BOOL WINAPI DeleteObject(HGDIOBJ object) {
    if (detail::IsStock(object)) return TRUE;  // harmless, as on the platform
    detail::Object* found = detail::FindObject(object);
    if (!found || std::holds_alternative<detail::DeviceContext>(*found)) return FALSE;
    detail::Remove(object);
    return TRUE;
}

HGDIOBJ WINAPI SelectObject(HDC dc, HGDIOBJ object) {
    auto* context = detail::Find<detail::DeviceContext>(dc);
    detail::Object* found = detail::FindObject(object);
    if (!context || !found) return 0;
    detail::DcAttributes& a = context->attributes;
    HGDIOBJ previous = 0;
    if (std::holds_alternative<detail::Brush>(*found)) {
        previous = a.brush;
        a.brush = object;
    } else if (std::holds_alternative<detail::Pen>(*found)) {
        previous = a.pen;
        a.pen = object;
    } else if (std::holds_alternative<detail::Font>(*found)) {
        previous = a.font;
        a.font = object;
    }
    return previous;
}
