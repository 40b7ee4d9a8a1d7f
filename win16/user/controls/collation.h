// The order in which a sorted list box keeps its lines, on the platform's
// ANSI character set (Windows-1252): case is ignored, accented letters sort
// with their base letters, ligatures and ß as their two letters.
#pragma once

#include <cstdint>
#include <string_view>

namespace w16::controls {

// Below 0, 0 or above 0. 0 only for texts that are the same but for case.
int CollateCompare(std::string_view a, std::string_view b);

// The text's first three first-level keys, packed so that a smaller prefix
// always means a text that sorts first; equal prefixes settle nothing.
uint32_t CollatePrefix(std::string_view text);

// The text begins with the prefix, character for character but for case.
bool CollateStartsWith(std::string_view text, std::string_view prefix);

}  // namespace w16::controls
