// The viewer's argument: its fields and their check.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace viewer {

inline constexpr std::size_t kArgumentLength = 78;

struct Argument {
    std::string network;  // 8 hex digits
    std::string node;     // 12 hex digits
    unsigned flags = 0;
    bool audible = false;  // flag bit 0x40
};

// The decoded argument, or nullopt with `problem` saying what is wrong.
std::optional<Argument> Decode(std::string_view argument, std::string& problem);

}  // namespace viewer
