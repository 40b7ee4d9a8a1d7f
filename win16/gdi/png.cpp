// Screenshots: a surface as an 8-bit RGB PNG, made in memory and then put in
// place through a private temporary file.
#include "gdi/gdi_internal.h"

#include <png.h>

#include "kernel/safe_file.h"

namespace w16::gdi {
namespace {

struct PngWriter {
    png_structp png = nullptr;
    png_infop info = nullptr;
    // Runs on every way out of the scope, including when just one of the two structures was
    // created.
    ~PngWriter() { png_destroy_write_struct(&png, info ? &info : nullptr); }
};

void Append(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

// libpng's default flush would treat the io pointer as a FILE*, but here it is a std::string, so
// an empty function takes its place.
void NoFlush(png_structp) {}

}  // namespace

bool WritePng(const Surface& surface, const std::string& path) {
    if (surface.width <= 0 || surface.height <= 0) return false;
    std::vector<png_byte> rows(static_cast<size_t>(surface.width) * surface.height * 3);
    for (int y = 0; y < surface.height; ++y)
        for (int x = 0; x < surface.width; ++x) {
            const uint32_t p = surface.at(x, y);
            png_byte* out = &rows[(static_cast<size_t>(y) * surface.width + x) * 3];
            // The casts keep the low byte: 0x00112233 is stored as 11, 22, 33 in hex.
            out[0] = static_cast<png_byte>(p >> 16);
            out[1] = static_cast<png_byte>(p >> 8);
            out[2] = static_cast<png_byte>(p);
        }
    std::vector<png_bytep> rowPointers(surface.height);
    // libpng gets pointers to the rows, not copies, so rows and rowPointers must live until
    // png_write_png returns.
    for (int y = 0; y < surface.height; ++y) rowPointers[y] = &rows[static_cast<size_t>(y) * surface.width * 3];

    std::string encoded;
    {
        PngWriter writer;
        writer.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        if (writer.png) writer.info = png_create_info_struct(writer.png);
        // With no error handler given, libpng reports an error by jumping back to this setjmp with
        // a non-zero value. The function then returns false before ReplaceFile is reached, so a
        // failed encoding leaves the file at path alone.
        if (!writer.png || !writer.info || setjmp(png_jmpbuf(writer.png)) != 0) return false;
        png_set_write_fn(writer.png, &encoded, Append, NoFlush);
        png_set_IHDR(writer.png, writer.info, surface.width, surface.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_set_rows(writer.png, writer.info, rowPointers.data());
        png_write_png(writer.png, writer.info, PNG_TRANSFORM_IDENTITY, nullptr);
    }
    return kernel::ReplaceFile(path, encoded);
}

}  // namespace w16::gdi
