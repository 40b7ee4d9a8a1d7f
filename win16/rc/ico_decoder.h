// Decodes Windows .ico files: the directory, then a BMP image (1, 4, 8, 24
// or 32 bits per pixel) with its AND mask.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model.h"

namespace w16rc {

// Picks the 32x32 image (the deepest one when there are several; the one
// nearest to 32x32 when there is none) and returns it as ARGB pixels.
// Throws Error naming the file for anything it cannot read.
Icon DecodeIcon(const std::vector<uint8_t>& bytes, const std::string& fileName);

}  // namespace w16rc
