// Bindery files for the benchmarks: N listable stations, plus unreadable
// stations and objects of other types in the sample bindery's proportions
// (13 stations : 1 station without an address : 4 other objects).
#pragma once

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

namespace txrbench {

inline std::string BinderyText(int stations) {
    std::string text = "# generated: " + std::to_string(stations) + " stations\n";
    uint32_t seed = 0x9E3779B9u ^ static_cast<uint32_t>(stations);
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    const int unreadable = (stations + 6) / 13;
    const int others = (stations * 4 + 6) / 13;
    char line[128];
    int u = 0, o = 0;
    for (int i = 0; i < stations; ++i) {
        // Names in random order, so the sorted insert does real work; the
        // "AB" prefix keeps every station listed in both editions.
        const uint32_t r = next();
        std::snprintf(line, sizeof line, "AB%c%c%c-WS%05d 0458 %08X%04X%08X4000\n", 'A' + r % 26,
                      'A' + (r / 26) % 26, 'A' + (r / 676) % 26, i, 0x1A2B + (i % 3), next() & 0xFFFF,
                      static_cast<unsigned>(next()));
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
    }
    return text;
}

inline bool WriteBindery(const std::string& path, int stations) {
    std::ofstream out(path, std::ios::binary);
    out << BinderyText(stations);
    return static_cast<bool>(out);
}

}  // namespace txrbench
