// Writes an edition's program icon (the "tarvexIcon" resource compiled into
// it) as a PNG with its transparency, for the desktop's icon theme.
#include <png.h>

#include <cstdio>
#include <vector>

#include "w16/resources.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
        return 2;
    }
    const w16::res::IconImage* icon = w16::res::FindIcon("tarvexIcon");
    if (!icon || icon->width <= 0 || icon->height <= 0) {
        std::fprintf(stderr, "%s: the program has no icon \"tarvexIcon\"\n", argv[0]);
        return 1;
    }
    std::vector<unsigned char> rgba;
    rgba.reserve(icon->pixels.size() * 4);
    for (uint32_t p : icon->pixels) {
        rgba.push_back(static_cast<unsigned char>(p >> 16));
        rgba.push_back(static_cast<unsigned char>(p >> 8));
        rgba.push_back(static_cast<unsigned char>(p));
        rgba.push_back(static_cast<unsigned char>(p >> 24));
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(icon->width);
    image.height = static_cast<png_uint_32>(icon->height);
    image.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&image, argv[1], 0, rgba.data(), 0, nullptr)) {
        std::fprintf(stderr, "%s: cannot write %s: %s\n", argv[0], argv[1], image.message);
        return 1;
    }
    return 0;
}
