// LoadIcon: the program's icons from its resources, and simple pictures of
// the system icons.
#include <array>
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
constexpr uint32_t kBlack = kOpaque, kWhite = kOpaque | 0xFFFFFF, kRed = kOpaque | 0xFF0000,
                   kYellow = kOpaque | 0xFFFF00, kBlue = kOpaque | 0x0000FF, kGreen = kOpaque | 0x008000,
                   kNavy = kOpaque | 0x000080;

// 5x7 letters for the signs on the icons, one string per row.
using Letter = std::array<const char*, 7>;
constexpr Letter kBang = {"..#..", "..#..", "..#..", "..#..", "..#..", ".....", "..#.."};
constexpr Letter kInfo = {"..#..", ".....", ".##..", "..#..", "..#..", "..#..", ".###."};
constexpr Letter kAsk = {".###.", "#...#", "....#", "...#.", "..#..", ".....", "..#.."};
constexpr Letter kS = {".###.", "#...#", "#....", ".###.", "....#", "#...#", ".###."};
constexpr Letter kT = {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."};
constexpr Letter kO = {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."};
constexpr Letter kP = {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."};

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
    // A regular octagon about the middle with inner radius `radius`.
    void octagon(double radius, uint32_t c) {
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const double dx = std::abs(x + 0.5 - 16), dy = std::abs(y + 0.5 - 16);
                if (dx <= radius && dy <= radius && dx + dy <= radius * std::sqrt(2.0)) set(x, y, c);
            }
    }
    void letter(const Letter& l, int left, int top, int scale, uint32_t c) {
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 5; ++col)
                if (l[static_cast<size_t>(row)][col] == '#')
                    box(left + col * scale, top + row * scale, left + (col + 1) * scale, top + (row + 1) * scale, c);
    }
    // A black-rimmed disc with one large letter on it.
    void sign(uint32_t fill, const Letter& l, uint32_t ink) {
        disc(16, 16, 15, kBlack);
        disc(16, 16, 14, fill);
        letter(l, 9, 6, 3, ink);
    }
};

// The Windows 3.1 system icons as documented: the hand is the red stop sign
// with "STOP" on it; the others are a sign on a disc.
std::vector<uint32_t> SystemPicture(WORD id) {
    Canvas c;
    switch (id) {
    case 32513:  // IDI_HAND
        c.octagon(15.5, kBlack);
        c.octagon(14.5, kWhite);
        c.octagon(13, kRed);
        for (int i = 0; const Letter* l : {&kS, &kT, &kO, &kP}) c.letter(*l, 4 + 6 * i++, 13, 1, kWhite);
        break;
    case 32514: c.sign(kWhite, kAsk, kGreen); break;    // IDI_QUESTION
    case 32515: c.sign(kYellow, kBang, kBlack); break;  // IDI_EXCLAMATION
    case 32516: c.sign(kWhite, kInfo, kBlue); break;    // IDI_ASTERISK
    default:                                            // IDI_APPLICATION: a window with a title bar
        c.box(2, 4, 30, 28, kBlack);
        c.box(3, 5, 29, 27, kWhite);
        c.box(3, 5, 29, 10, kNavy);
        break;
    }
    return c.px;
}

std::string Key(HINSTANCE inst, LPCSTR name) {
    if (IS_INTRESOURCE(name))
        return (inst ? "#" : "system#") + std::to_string(LOWORD(reinterpret_cast<uintptr_t>(name)));
    std::string key = name;
    for (char& ch : key) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return key;
}

}  // namespace

void w16::user::ForgetIcons() { Cache().byName.clear(); }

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
