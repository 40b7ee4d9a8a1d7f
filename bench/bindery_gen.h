// Bindery files for the benchmarks: N stations that both editions list,
// plus unreadable stations and objects of other types in the sample
// bindery's proportions (13 stations : 1 station without an address : 4
// other objects), stations whose names begin with S (which only Spindar
// lists: 1 in 13) and lines whose address has a bad digit (skipped with a
// warning: 1 in 26), so that a floor must apply every rule the program does.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace txrbench {

// Stations named S..., of a file of `stations`.
inline int SNamedStations(int stations) { return (stations + 6) / 13; }

inline std::string BinderyText(int stations) {
    std::string text = "# generated: " + std::to_string(stations) + " stations\n";
    uint32_t seed = 0x9E3779B9u ^ static_cast<uint32_t>(stations);
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    const int unreadable = (stations + 6) / 13;
    const int others = (stations * 4 + 6) / 13;
    const int sNamed = SNamedStations(stations);
    const int badDigits = (stations + 12) / 26;
    char line[128];
    int u = 0, o = 0, s = 0, b = 0;
    for (int i = 0; i < stations; ++i) {
        // Names in random order, so the sorted insert does real work; the
        // "AB" prefix keeps every station listed in both editions.
        const uint32_t r = next();
        std::snprintf(line, sizeof line, "AB%c%c%c-WS%05d 0458 %08X%04X%08X4000\n", 'A' + r % 26, 'A' + (r / 26) % 26,
                      'A' + (r / 676) % 26, i, 0x1A2B + (i % 3), next() & 0xFFFF, static_cast<unsigned>(next()));
        text += line;
        // Interleave the other objects the way a real bindery mixes them.
        if (u < unreadable && (i + 1) * unreadable / stations > u) {
            std::snprintf(line, sizeof line, "EFOFFLINE%05d 0458\n", u++);
            text += line;
        }
        while (o < others && (i + 1) * others / stations > o) {
            std::snprintf(line, sizeof line, "PRINTER%05d 0003 00001A2B00001B%06X8060\n", o, o);
            text += line;
            ++o;
        }
        if (s < sNamed && (i + 1) * sNamed / stations > s) {
            std::snprintf(line, sizeof line, "SX%c%c-SALES%05d 0458 00001A2C%012X4000\n", 'A' + s % 26,
                          'A' + (s / 26) % 26, s, static_cast<unsigned>(next()));
            text += line;
            ++s;
        }
        if (b < badDigits && (i + 1) * badDigits / stations > b) {
            // A letter past F, at a different place of the address each time.
            std::snprintf(line, sizeof line, "ABBADDIGIT%05d 0458 00001A2B0000C04E129F4000\n", b);
            const size_t at = std::strlen(line) - 25 + static_cast<size_t>(b) % 24;
            line[at] = 'G' + static_cast<char>(b % 20);
            text += line;
            ++b;
        }
    }
    return text;
}

inline bool WriteBindery(const std::string& path, int stations) {
    std::ofstream out(path, std::ios::binary);
    out << BinderyText(stations);
    return static_cast<bool>(out);
}

}  // namespace txrbench
