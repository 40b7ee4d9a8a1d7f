// Pictures for the desktop tests: the program's own (PNG) and the X
// server's (xwd), as 0xRRGGBB pixels.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace txrdesktop {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // 0xRRGGBB
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

std::optional<Picture> ReadPng(const std::filesystem::path& path);

// An X window dump (xwd): a header of big-endian 32-bit fields, the window
// name, the colour map, then the image rows in the server's byte order.
std::optional<Picture> ParseXwd(const std::string& data);

}  // namespace txrdesktop
