// Screenshots: a surface as an 8-bit RGB PNG.
#include "gdi/gdi_internal.h"

#include <png.h>

#include <cstdio>
#include <memory>

namespace w16::gdi {
namespace {

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};

struct PngWriter {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngWriter() { png_destroy_write_struct(&png, info ? &info : nullptr); }
};

// False when libpng gives up: it jumps back to the setjmp here, in a frame
// that changes no local after it.
bool Encode(FILE* file, const Surface& surface, png_bytepp rows) {
    PngWriter writer;
    writer.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (writer.png) writer.info = png_create_info_struct(writer.png);
    if (!writer.png || !writer.info || setjmp(png_jmpbuf(writer.png)) != 0) return false;
    png_init_io(writer.png, file);
    png_set_IHDR(writer.png, writer.info, surface.width, surface.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_rows(writer.png, writer.info, rows);
    png_write_png(writer.png, writer.info, PNG_TRANSFORM_IDENTITY, nullptr);
    return true;
}

}  // namespace

bool WritePng(const Surface& surface, const std::string& path) {
    if (surface.width <= 0 || surface.height <= 0) return false;
    // Written beside and renamed, so a failed write leaves no half file.
    const std::string partial = path + ".part";
    std::unique_ptr<FILE, FileCloser> file(std::fopen(partial.c_str(), "wb"));
    if (!file) return false;

    std::vector<png_byte> rows(static_cast<size_t>(surface.width) * surface.height * 3);
    for (int y = 0; y < surface.height; ++y)
        for (int x = 0; x < surface.width; ++x) {
            const uint32_t p = surface.at(x, y);
            png_byte* out = &rows[(static_cast<size_t>(y) * surface.width + x) * 3];
            out[0] = static_cast<png_byte>(p >> 16);
            out[1] = static_cast<png_byte>(p >> 8);
            out[2] = static_cast<png_byte>(p);
        }
    std::vector<png_bytep> rowPointers(surface.height);
    for (int y = 0; y < surface.height; ++y) rowPointers[y] = &rows[static_cast<size_t>(y) * surface.width * 3];

    bool ok = Encode(file.get(), surface, rowPointers.data());
    ok = std::fclose(file.release()) == 0 && ok;
    if (ok && std::rename(partial.c_str(), path.c_str()) == 0) return true;
    std::remove(partial.c_str());
    return false;
}

}  // namespace w16::gdi
