#include "ico_decoder.h"

#include <cstdlib>

#include "diagnostics.h"

namespace w16rc {
namespace {

class Reader {
public:
    Reader(const std::vector<uint8_t>& bytes, const std::string& file) : bytes_(bytes), file_(file) {}

    void Need(size_t offset, size_t length, const char* what) const {
        if (offset > bytes_.size() || length > bytes_.size() - offset)
            throw Error(file_ + ": " + what + " lies beyond the end of the file (damaged icon?)");
    }
    uint8_t U8(size_t at) const {
        Need(at, 1, "icon data");
        return bytes_[at];
    }
    uint16_t U16(size_t at) const {
        Need(at, 2, "icon data");
        return static_cast<uint16_t>(bytes_[at] | bytes_[at + 1] << 8);
    }
    uint32_t U32(size_t at) const {
        Need(at, 4, "icon data");
        return static_cast<uint32_t>(bytes_[at]) | static_cast<uint32_t>(bytes_[at + 1]) << 8 |
               static_cast<uint32_t>(bytes_[at + 2]) << 16 | static_cast<uint32_t>(bytes_[at + 3]) << 24;
    }
    [[noreturn]] void Fail(const std::string& why) const { throw Error(file_ + ": " + why); }

private:
    const std::vector<uint8_t>& bytes_;
    const std::string& file_;
};

struct Entry {
    int width, height;
    size_t offset, size;
};

constexpr size_t kDirectoryHeader = 6, kDirectoryEntry = 16, kInfoHeader = 40;

Icon DecodeImage(const Reader& r, const Entry& e) {
    r.Need(e.offset, kInfoHeader, "the image header");
    const uint32_t headerSize = r.U32(e.offset);
    if (r.U32(e.offset) == 0x474E5089) r.Fail("PNG-compressed icon images are not supported; save the icon as BMP");
    if (headerSize < kInfoHeader) r.Fail("image header of unknown form (size " + std::to_string(headerSize) + ")");
    const int32_t width = static_cast<int32_t>(r.U32(e.offset + 4));
    const int32_t doubledHeight = static_cast<int32_t>(r.U32(e.offset + 8));
    const uint16_t bitCount = r.U16(e.offset + 14);
    const uint32_t compression = r.U32(e.offset + 16);
    uint32_t colorsUsed = r.U32(e.offset + 32);
    if (width <= 0 || width > 256 || doubledHeight <= 0 || doubledHeight > 512 || doubledHeight % 2)
        r.Fail("image size " + std::to_string(width) + "x" + std::to_string(doubledHeight / 2) + " is not valid");
    if (compression != 0) r.Fail("compressed icon images are not supported");
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32)
        r.Fail(std::to_string(bitCount) + "-bit icon images are not supported");
    const int height = doubledHeight / 2;

    size_t at = e.offset + headerSize;
    std::vector<uint32_t> palette;
    if (bitCount <= 8) {
        const uint32_t maxColors = 1u << bitCount;
        if (colorsUsed == 0 || colorsUsed > maxColors) colorsUsed = maxColors;
        r.Need(at, colorsUsed * 4, "the palette");
        for (uint32_t i = 0; i < colorsUsed; ++i, at += 4)
            palette.push_back(static_cast<uint32_t>(r.U8(at + 2)) << 16 | static_cast<uint32_t>(r.U8(at + 1)) << 8 |
                              r.U8(at));
    }
    const size_t colorStride = ((static_cast<size_t>(width) * bitCount + 31) / 32) * 4;
    const size_t maskStride = ((static_cast<size_t>(width) + 31) / 32) * 4;
    const size_t colorAt = at, maskAt = at + colorStride * height;
    r.Need(colorAt, colorStride * height, "the image's pixels");
    // Some writers leave the mask out of 32-bit images; their alpha is enough.
    const bool hasMask = bitCount != 32 || maskAt + maskStride * height <= e.offset + e.size;
    if (hasMask) r.Need(maskAt, maskStride * height, "the image's mask");

    Icon icon;
    icon.width = width;
    icon.height = height;
    icon.pixels.resize(static_cast<size_t>(width) * height);
    bool anyAlpha = false;
    for (int y = 0; y < height; ++y) {
        const size_t row = colorAt + colorStride * (height - 1 - y);  // rows are stored bottom-up
        for (int x = 0; x < width; ++x) {
            uint32_t argb = 0;
            if (bitCount <= 8) {
                const size_t bit = static_cast<size_t>(x) * bitCount;
                const unsigned index = (r.U8(row + bit / 8) >> (8 - bitCount - bit % 8)) & ((1u << bitCount) - 1);
                if (index >= palette.size())
                    r.Fail("pixel uses colour " + std::to_string(index) + " beyond the palette");
                argb = 0xFF000000u | palette[index];
            } else if (bitCount == 24) {
                const size_t p = row + static_cast<size_t>(x) * 3;
                argb = 0xFF000000u | static_cast<uint32_t>(r.U8(p + 2)) << 16 |
                       static_cast<uint32_t>(r.U8(p + 1)) << 8 | r.U8(p);
            } else {
                argb = r.U32(row + static_cast<size_t>(x) * 4);
                anyAlpha = anyAlpha || (argb >> 24) != 0;
            }
            icon.pixels[static_cast<size_t>(y) * width + x] = argb;
        }
    }
    if (bitCount == 32 && !anyAlpha)
        for (uint32_t& p : icon.pixels) p |= 0xFF000000u;  // an old-style 32-bit image: opacity comes from the mask
    if (hasMask && !(bitCount == 32 && anyAlpha)) {
        for (int y = 0; y < height; ++y) {
            const size_t row = maskAt + maskStride * (height - 1 - y);
            for (int x = 0; x < width; ++x)
                if ((r.U8(row + x / 8) >> (7 - x % 8)) & 1)
                    icon.pixels[static_cast<size_t>(y) * width + x] &= 0x00FFFFFFu;
        }
    }
    return icon;
}

}  // namespace

Icon DecodeIcon(const std::vector<uint8_t>& bytes, const std::string& fileName) {
    const Reader r(bytes, fileName);
    r.Need(0, kDirectoryHeader, "the icon directory");
    if (r.U16(0) != 0 || r.U16(2) != 1) r.Fail("not an icon file (.ico)");
    const uint16_t count = r.U16(4);
    if (count == 0) r.Fail("the icon file holds no image");
    r.Need(kDirectoryHeader, count * kDirectoryEntry, "the icon directory");

    const Entry* best = nullptr;
    int bestDistance = 0, bestDepth = 0;
    std::vector<Entry> entries;
    entries.reserve(count);
    for (uint16_t i = 0; i < count; ++i) {
        const size_t at = kDirectoryHeader + i * kDirectoryEntry;
        Entry e{r.U8(at) ? r.U8(at) : 256, r.U8(at + 1) ? r.U8(at + 1) : 256, r.U32(at + 12), r.U32(at + 8)};
        r.Need(e.offset, e.size, "an image");
        entries.push_back(e);
    }
    for (const Entry& e : entries) {
        // The directory's depth may be 0; the image header knows it.
        const int depth = r.U32(e.offset) == 0x474E5089 ? 32 : r.U16(e.offset + 14);
        const int distance = std::abs(e.width - 32) + std::abs(e.height - 32);
        if (!best || distance < bestDistance || (distance == bestDistance && depth > bestDepth)) {
            best = &e;
            bestDistance = distance;
            bestDepth = depth;
        }
    }
    return DecodeImage(r, *best);
}

}  // namespace w16rc
