// LoadIcon: the program's icons from its resources, and simple pictures of
// the system icons.
#include <cctype>
#include <cmath>
#include <map>
#include <string>

#include "w16/resources.h"
#include "user/user_internal.h"

namespace {

constexpr int kSize = 32;

struct IconCache {
    std::map<std::string, HICON> byName;
};

IconCache& Cache() {
    static IconCache cache;
    return cache;
}

constexpr uint32_t kOpaque = 0xFF000000;
constexpr uint32_t kBlack = kOpaque, kWhite = kOpaque | 0xFFFFFF, kRed = kOpaque | 0xFF0000, kYellow = kOpaque | 0xFFFF00,
                   kBlue = kOpaque | 0x0000FF, kNavy = kOpaque | 0x000080;

struct Canvas {
    std::vector<uint32_t> px = std::vector<uint32_t>(kSize * kSize, 0);
    void set(int x, int y, uint32_t c) {
        if (x >= 0 && y >= 0 && x < kSize && y < kSize) px[static_cast<size_t>(y * kSize + x)] = c;
    }
    void box(int l, int t, int r, int b, uint32_t c) {
        for (int y = t; y < b; ++y)
            for (int x = l; x < r; ++x) set(x, y, c);
    }
    void disc(double cx, double cy, double radius, uint32_t c) {
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) <= radius) set(x, y, c);
    }
};

std::vector<uint32_t> SystemPicture(WORD id) {
    Canvas c;
    switch (id) {
    case 32513:   // IDI_HAND: a red disc with a white cross
        c.disc(16, 16, 15, kBlack);
        c.disc(16, 16, 14, kRed);
        for (int i = 9; i < 23; ++i) {
            c.box(i, i, i + 2, i + 2, kWhite);
            c.box(31 - i - 1, i, 31 - i + 1, i + 2, kWhite);
        }
        break;
    case 32514:   // IDI_QUESTION: a white bubble with a question mark
    case 32516:   // IDI_ASTERISK: a blue disc with an "i"
        if (id == 32514) {
            c.disc(16, 15, 14, kBlack);
            c.disc(16, 15, 13, kWhite);
            c.box(12, 8, 20, 10, kBlack);
            c.box(18, 10, 20, 15, kBlack);
            c.box(15, 14, 18, 16, kBlack);
            c.box(15, 16, 17, 19, kBlack);
            c.box(15, 21, 17, 23, kBlack);
        } else {
            c.disc(16, 16, 15, kBlack);
            c.disc(16, 16, 14, kBlue);
            c.box(15, 8, 18, 11, kWhite);
            c.box(15, 13, 18, 24, kWhite);
        }
        break;
    case 32515:   // IDI_EXCLAMATION: a yellow triangle with a bar and a dot
        for (int y = 2; y < 30; ++y) {
            const int half = (y - 2) / 2 + 1;
            c.box(16 - half, y, 16 + half, y + 1, kBlack);
            if (half > 1) c.box(16 - half + 1, y, 16 + half - 1, y + 1, kYellow);
        }
        c.box(15, 10, 17, 22, kBlack);
        c.box(15, 24, 17, 26, kBlack);
        break;
    default:      // IDI_APPLICATION: a window with a title bar
        c.box(2, 4, 30, 28, kBlack);
        c.box(3, 5, 29, 27, kWhite);
        c.box(3, 5, 29, 10, kNavy);
        break;
    }
    return c.px;
}

std::string Key(HINSTANCE inst, LPCSTR name) {
    if (IS_INTRESOURCE(name)) return (inst ? "#" : "system#") + std::to_string(LOWORD(reinterpret_cast<uintptr_t>(name)));
    std::string key = name;
    for (char& ch : key) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return key;
}

}  // namespace

HICON WINAPI LoadIcon(HINSTANCE inst, LPCSTR name) {
    if (!name) return 0;
    const std::string key = Key(inst, name);
    IconCache& cache = Cache();
    if (auto it = cache.byName.find(key); it != cache.byName.end()) return it->second;
    HICON icon = 0;
    if (!inst) {
        if (!IS_INTRESOURCE(name)) return 0;
        const WORD id = LOWORD(reinterpret_cast<uintptr_t>(name));
        if (id < 32512 || id > 32516) return 0;
        icon = w16::gdi::CreateIconFromImage(kSize, kSize, SystemPicture(id));
    } else {
        const w16::res::IconImage* image = w16::res::FindIcon(IS_INTRESOURCE(name) ? key : std::string(name));
        if (!image) return 0;
        icon = w16::gdi::CreateIconFromImage(image->width, image->height, image->pixels);
    }
    if (icon) cache.byName.emplace(key, icon);
    return icon;
}
