// Windows-1252 is ISO 8859-1 but for 0x80-0x9F, which hold the characters
// of this table (0 where the code page defines none).
#include "ldap_charset.h"

#include <cstdint>

namespace nwnet::ldap {
namespace {

constexpr char32_t k80To9F[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                  0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char32_t FromByte(unsigned char c) {
    if (c < 0x80 || c > 0x9F) return c;
    return k80To9F[c - 0x80] ? k80To9F[c - 0x80] : c;
}

bool ToByte(char32_t u, unsigned char& c) {
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
        c = static_cast<unsigned char>(u);
        return true;
    }
    for (int k = 0; k < 32; ++k) {
        const char32_t mapped = k80To9F[k] ? k80To9F[k] : 0x80 + static_cast<char32_t>(k);
        if (mapped == u) {
            c = static_cast<unsigned char>(0x80 + k);
            return true;
        }
    }
    return false;
}

void AppendUtf8(std::string& out, char32_t u) {
    if (u < 0x80) {
        out += static_cast<char>(u);
    } else if (u < 0x800) {
        out += static_cast<char>(0xC0 | (u >> 6));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (u >> 12));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    }
}

}  // namespace

bool Utf8ToWindows1252(std::string_view utf8, std::string& out) {
    out.clear();
    for (size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        size_t length = lead < 0x80             ? 1
                        : (lead & 0xE0) == 0xC0 ? 2
                        : (lead & 0xF0) == 0xE0 ? 3
                        : (lead & 0xF8) == 0xF0 ? 4
                                                : 0;
        if (length == 0 || i + length > utf8.size()) return false;
        char32_t u = length == 1 ? lead : lead & (0x7F >> length);
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            u = (u << 6) | (next & 0x3F);
        }
        // Overlong forms are not UTF-8.
        static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
        if (u < kLeast[length]) return false;
        unsigned char c;
        if (!ToByte(u, c)) return false;
        out += static_cast<char>(c);
        i += length;
    }
    return true;
}

std::string Windows1252ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) AppendUtf8(out, FromByte(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace nwnet::ldap
