/*
 * Checks a fixed-width argument and splits it into network, node and flags. Decode tests the
 * length, then the digits, then the constant parts, and stops at the first mismatch with the
 * reason in problem. The length check must stay first, since the field offsets are only valid for
 * a full-length argument.
 */
#include "viewer_argument.h"

#include <string>

namespace viewer {
namespace {

constexpr std::string_view kPrefix = "0003";
constexpr std::string_view kOptions1 = "8138000003A101024512084512045414084E3108531F08";
constexpr std::string_view kOptions2 = "001000";

struct Field {
    std::size_t offset;
    std::size_t length;
};
// Fields follow the four-character prefix without gaps, each offset being the previous offset plus
// length; the last ends at 72 + 6 = 78, which is kArgumentLength.
constexpr Field kNetwork{4, 8};
constexpr Field kNode{12, 12};
constexpr Field kOptions1Field{24, 46};
constexpr Field kFlags{70, 2};
constexpr Field kOptions2Field{72, 6};

bool IsUpperHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

std::string_view Part(std::string_view s, Field f) { return s.substr(f.offset, f.length); }

}  // namespace

std::optional<Argument> Decode(std::string_view argument, std::string& problem) {
    if (argument.size() != kArgumentLength) {
        problem = "length " + std::to_string(argument.size()) + ", not " + std::to_string(kArgumentLength);
        return std::nullopt;
    }
    for (std::size_t i = 0; i < argument.size(); ++i) {
        if (!IsUpperHex(argument[i])) {
            problem = "character " + std::to_string(i) + " is not an upper-case hexadecimal digit";
            return std::nullopt;
        }
    }
    if (argument.substr(0, kPrefix.size()) != kPrefix) {
        problem = "does not begin with " + std::string(kPrefix);
        return std::nullopt;
    }
    if (Part(argument, kOptions1Field) != kOptions1) {
        problem = "first option text differs";
        return std::nullopt;
    }
    if (Part(argument, kOptions2Field) != kOptions2) {
        problem = "second option text differs";
        return std::nullopt;
    }
    Argument decoded;
    decoded.network = std::string(Part(argument, kNetwork));
    decoded.node = std::string(Part(argument, kNode));
    // Both characters have passed IsUpperHex, so stoul cannot throw here and the result is 0 to
    // 255. For example, 5D has bit 0x40 set and 1D does not.
    decoded.flags = static_cast<unsigned>(std::stoul(std::string(Part(argument, kFlags)), nullptr, 16));
    decoded.audible = (decoded.flags & 0x40) != 0;
    return decoded;
}

}  // namespace viewer
