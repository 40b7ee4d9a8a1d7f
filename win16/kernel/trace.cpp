#include "kernel/trace.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace w16::trace {
namespace {

struct NamedChannel {
    const char* name;
    Channel channel;
};

constexpr NamedChannel kChannels[] = {
    {"message", Channel::Message}, {"timer", Channel::Timer},   {"menu", Channel::Menu},
    {"listbox", Channel::Listbox}, {"dialog", Channel::Dialog}, {"kernel", Channel::Kernel},
    {"profile", Channel::Profile}, {"exec", Channel::Exec},
};

unsigned Parse(const char* setting) {
    if (setting == nullptr) return 0;
    unsigned mask = 0;
    std::string_view rest(setting);
    while (!rest.empty()) {
        size_t comma = rest.find(',');
        std::string_view word = rest.substr(0, comma);
        rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
        if (word == "all") mask = ~0u;
        for (const auto& c : kChannels)
            if (word == c.name) mask |= static_cast<unsigned>(c.channel);
    }
    return mask;
}

const char* NameOf(Channel channel) {
    for (const auto& c : kChannels)
        if (c.channel == channel) return c.name;
    return "?";
}

}  // namespace

namespace detail {
unsigned ReadMask() {
    const unsigned mask = Parse(std::getenv("W16_TRACE"));
    detail::mask.store(mask | kMaskRead, std::memory_order_relaxed);
    return mask;
}
}  // namespace detail

void Reload() { detail::ReadMask(); }

void Write(Channel channel, const char* format, ...) {
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    std::fprintf(stderr, "w16 %s: %s\n", NameOf(channel), line);
}

}  // namespace w16::trace
