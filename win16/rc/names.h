// The Windows names a resource script may use without including anything:
// window, dialog and control styles and the virtual keys, with the values the
// platform gives them.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace w16rc {

std::optional<int64_t> KnownName(std::string_view name);

}  // namespace w16rc
