// Screenshots: a surface written as PNG reads back pixel for pixel.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "w16/testing.h"
#include "gdi/gdi_internal.h"
#include "temp_folder.h"

using namespace w16::gdi;
namespace fs = std::filesystem;

namespace {

// Reads a PNG with libpng's own reader, as 8-bit RGB.
bool ReadRgb(const std::string& file, int* w, int* h, std::vector<uint32_t>* pixels) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> data(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, data.data(), 0, nullptr)) return false;
    *w = static_cast<int>(image.width);
    *h = static_cast<int>(image.height);
    pixels->clear();
    for (size_t i = 0; i + 2 < data.size(); i += 3)
        pixels->push_back((uint32_t{data[i]} << 16) | (uint32_t{data[i + 1]} << 8) | data[i + 2]);
    return true;
}

}  // namespace

TEST(GdiPng, RoundTrip) {
    Surface s;
    s.resize(37, 11);  // an odd width, so rows do not line up on words
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
            s.pixels[y * s.width + x] = (static_cast<uint32_t>(x * 7) << 16) | (static_cast<uint32_t>(y * 23) << 8) |
                                        static_cast<uint32_t>((x * y) & 0xFF);
    const txrtest::TempFolder folder("gdi-png");
    const fs::path dir = folder.path();
    const std::string file = (dir / "shot.png").string();
    ASSERT_TRUE(WritePng(s, file));

    int w = 0, h = 0;
    std::vector<uint32_t> back;
    ASSERT_TRUE(ReadRgb(file, &w, &h, &back));
    EXPECT_EQ(w, 37);
    EXPECT_EQ(h, 11);
    EXPECT_EQ(back, std::vector<uint32_t>(s.pixels.begin(), s.pixels.end()));
    EXPECT_FALSE(fs::exists(file + ".part"));
}

TEST(GdiPng, FailuresAreReportedAndLeaveNoFile) {
    Surface s;
    s.resize(2, 2);
    const txrtest::TempFolder folder("gdi-png");
    const fs::path dir = folder.path();
    EXPECT_FALSE(WritePng(s, (dir / "missing" / "shot.png").string())) << "no such folder";
    Surface none;
    const std::string empty = (dir / "empty.png").string();
    EXPECT_FALSE(WritePng(none, empty)) << "a surface without pixels";
    EXPECT_TRUE(fs::is_empty(dir));
}
