// String functions of the platform, on its ANSI character set: the Latin-1
// letters À..Þ and à..þ (but × and ÷) have cases as A..Z and a..z do.
#include <cstdint>
#include <cstring>

#include <windows.h>

namespace {

unsigned char ToUpper(unsigned char c) {
    if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 0x20);
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 0x20);
    return c;
}

unsigned char ToLower(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 0x20);
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 0x20);
    return c;
}

// A "string" whose high bits are zero is one character in its low byte,
// and the converted character comes back the same way.
template <unsigned char (*Convert)(unsigned char)>
LPSTR ConvertInPlace(LPSTR text) {
    auto bits = reinterpret_cast<uintptr_t>(text);
    if ((bits >> 16) == 0)
        return reinterpret_cast<LPSTR>(static_cast<uintptr_t>(Convert(static_cast<unsigned char>(bits))));
    for (char* at = text; *at; ++at) *at = static_cast<char>(Convert(static_cast<unsigned char>(*at)));
    return text;
}

template <unsigned char (*Fold)(unsigned char)>
int Compare(LPCSTR a, LPCSTR b) {
    const auto* x = reinterpret_cast<const unsigned char*>(a ? a : "");
    const auto* y = reinterpret_cast<const unsigned char*>(b ? b : "");
    while (*x && Fold(*x) == Fold(*y)) ++x, ++y;
    int diff = Fold(*x) - Fold(*y);
    return diff < 0 ? -1 : diff > 0 ? 1 : 0;
}

unsigned char Same(unsigned char c) { return c; }

}  // namespace

LPSTR WINAPI AnsiUpper(LPSTR text) { return ConvertInPlace<ToUpper>(text); }
LPSTR WINAPI AnsiLower(LPSTR text) { return ConvertInPlace<ToLower>(text); }

int WINAPI lstrcmp(LPCSTR a, LPCSTR b) { return Compare<Same>(a, b); }
int WINAPI lstrcmpi(LPCSTR a, LPCSTR b) { return Compare<ToLower>(a, b); }

LPSTR WINAPI lstrcpy(LPSTR dst, LPCSTR src) {
    if (!dst) return nullptr;
    std::strcpy(dst, src ? src : "");
    return dst;
}

LPSTR WINAPI lstrcat(LPSTR dst, LPCSTR src) {
    if (!dst) return nullptr;
    std::strcat(dst, src ? src : "");
    return dst;
}

int WINAPI lstrlen(LPCSTR text) { return text ? static_cast<int>(std::strlen(text)) : 0; }
