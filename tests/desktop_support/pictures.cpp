#include "pictures.h"

#include <png.h>

namespace txrdesktop {

std::optional<Picture> ReadPng(const std::filesystem::path& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
    image.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    Picture p{static_cast<int>(image.width), static_cast<int>(image.height), {}};
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) p.pixels.push_back((rgb[i] << 16) | (rgb[i + 1] << 8) | rgb[i + 2]);
    return p;
}

std::optional<Picture> ParseXwd(const std::string& data) {
    auto field = [&](size_t i) -> uint32_t {
        const auto* b = reinterpret_cast<const unsigned char*>(data.data()) + i * 4;
        return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
    };
    if (data.size() < 100) return std::nullopt;
    const uint32_t headerSize = field(0), format = field(2), width = field(4), height = field(5), byteOrder = field(7),
                   bitsPerPixel = field(11), bytesPerLine = field(12), redMask = field(14), greenMask = field(15),
                   blueMask = field(16), colours = field(19);
    if (format != 2 || (bitsPerPixel != 32 && bitsPerPixel != 24)) return std::nullopt;
    const size_t start = headerSize + static_cast<size_t>(colours) * 12;
    if (data.size() < start + static_cast<size_t>(bytesPerLine) * height) return std::nullopt;
    auto channel = [](uint32_t value, uint32_t mask) {
        if (!mask) return 0u;
        int shift = 0;
        while (!((mask >> shift) & 1)) ++shift;
        return (value & mask) >> shift;
    };
    Picture p{static_cast<int>(width), static_cast<int>(height), {}};
    const size_t bytes = bitsPerPixel / 8;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const auto* b = reinterpret_cast<const unsigned char*>(data.data()) + start + y * bytesPerLine + x * bytes;
            uint32_t v = 0;
            for (size_t k = 0; k < bytes; ++k) v |= uint32_t(b[byteOrder == 0 ? k : bytes - 1 - k]) << (8 * k);
            p.pixels.push_back((channel(v, redMask) << 16) | (channel(v, greenMask) << 8) | channel(v, blueMask));
        }
    return p;
}

}  // namespace txrdesktop
