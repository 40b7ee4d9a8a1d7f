// Writes an edition's program icon (the "tarvexIcon" resource compiled into
// it) for the desktop's icon theme: a PNG with its transparency at each size
// the theme asks for, and a scalable SVG of the same pixels.
//   txr_icon_<edition> THEME_FOLDER NAME
// makes THEME_FOLDER/<N>x<N>/apps/NAME.png and THEME_FOLDER/scalable/apps/NAME.svg.
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "w16/resources.h"

namespace fs = std::filesystem;

namespace {

constexpr int kSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

struct Rgba {
    double r = 0, g = 0, b = 0, a = 0;
};

Rgba At(const w16::res::IconImage& icon, int x, int y) {
    const uint32_t p = icon.pixels[static_cast<size_t>(y) * icon.width + x];
    return {double((p >> 16) & 0xFF), double((p >> 8) & 0xFF), double(p & 0xFF), double(p >> 24)};
}

// Each target pixel is the area-weighted mean of the source pixels it
// covers (colours weighted by their opacity), so a whole multiple of the
// icon's size keeps its pixels sharp and a smaller size loses no thin line.
std::vector<unsigned char> Scaled(const w16::res::IconImage& icon, int size) {
    std::vector<unsigned char> out;
    out.reserve(static_cast<size_t>(size) * size * 4);
    const double sx = double(icon.width) / size, sy = double(icon.height) / size;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double x0 = x * sx, x1 = (x + 1) * sx, y0 = y * sy, y1 = (y + 1) * sy;
            Rgba sum;
            double area = 0;
            for (int v = int(y0); v < icon.height && v < y1; ++v) {
                const double h = std::min<double>(v + 1, y1) - std::max<double>(v, y0);
                for (int u = int(x0); u < icon.width && u < x1; ++u) {
                    const double w = (std::min<double>(u + 1, x1) - std::max<double>(u, x0)) * h;
                    const Rgba p = At(icon, u, v);
                    sum.r += p.r * p.a * w;
                    sum.g += p.g * p.a * w;
                    sum.b += p.b * p.a * w;
                    sum.a += p.a * w;
                    area += w;
                }
            }
            const double alpha = area > 0 ? sum.a / area : 0;
            auto channel = [&](double c) { return static_cast<unsigned char>(sum.a > 0 ? c / sum.a + 0.5 : 0); };
            out.push_back(channel(sum.r));
            out.push_back(channel(sum.g));
            out.push_back(channel(sum.b));
            out.push_back(static_cast<unsigned char>(alpha + 0.5));
        }
    }
    return out;
}

bool WritePng(const fs::path& file, const std::vector<unsigned char>& rgba, int size, std::string* why) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(size);
    image.height = static_cast<png_uint_32>(size);
    image.format = PNG_FORMAT_RGBA;
    if (png_image_write_to_file(&image, file.c_str(), 0, rgba.data(), 0, nullptr)) return true;
    *why = image.message;
    return false;
}

// One square per run of equal pixels in a row; crisp edges keep the
// Windows 3.1 pixels at any size.
std::string Svg(const w16::res::IconImage& icon) {
    std::string svg =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" +
        std::to_string(icon.width) + "\" height=\"" + std::to_string(icon.height) + "\" viewBox=\"0 0 " +
        std::to_string(icon.width) + " " + std::to_string(icon.height) + "\" shape-rendering=\"crispEdges\">\n";
    for (int y = 0; y < icon.height; ++y) {
        for (int x = 0; x < icon.width;) {
            const uint32_t p = icon.pixels[static_cast<size_t>(y) * icon.width + x];
            int run = 1;
            while (x + run < icon.width && icon.pixels[static_cast<size_t>(y) * icon.width + x + run] == p) ++run;
            if (p >> 24) {
                char colour[8];
                std::snprintf(colour, sizeof colour, "#%06X", p & 0xFFFFFF);
                svg += "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"" +
                       std::to_string(run) + "\" height=\"1\" fill=\"" + colour + "\"";
                if ((p >> 24) != 0xFF)
                    svg += " fill-opacity=\"" + std::to_string((p >> 24) / 255.0).substr(0, 5) + "\"";
                svg += "/>\n";
            }
            x += run;
        }
    }
    return svg + "</svg>\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s THEME_FOLDER NAME\n", argv[0]);
        return 2;
    }
    const w16::res::IconImage* icon = w16::res::FindIcon("tarvexIcon");
    if (!icon || icon->width <= 0 || icon->height <= 0 ||
        icon->pixels.size() != static_cast<size_t>(icon->width) * icon->height) {
        std::fprintf(stderr, "%s: the program has no icon \"tarvexIcon\"\n", argv[0]);
        return 1;
    }
    const fs::path theme = argv[1];
    const std::string name = argv[2];
    std::error_code error;
    for (int size : kSizes) {
        const fs::path folder = theme / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
        fs::create_directories(folder, error);
        std::string why;
        if (!WritePng(folder / (name + ".png"), Scaled(*icon, size), size, &why)) {
            std::fprintf(stderr, "%s: cannot write %s: %s\n", argv[0], (folder / (name + ".png")).c_str(), why.c_str());
            return 1;
        }
    }
    const fs::path folder = theme / "scalable" / "apps";
    fs::create_directories(folder, error);
    std::ofstream(folder / (name + ".svg")) << Svg(*icon);
    if (!fs::exists(folder / (name + ".svg"), error)) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], (folder / (name + ".svg")).c_str());
        return 1;
    }
    return 0;
}
