// W16_TRACE: one line per platform event on stderr, by channel, like a message spy.
#pragma once

#include <atomic>
#include <cstdarg>
#include <cstdint>

namespace w16::trace {

enum class Channel : unsigned {
    Message = 1u << 0,
    Timer = 1u << 1,
    Menu = 1u << 2,
    Listbox = 1u << 3,
    Dialog = 1u << 4,
    Kernel = 1u << 5,
    Profile = 1u << 6,
    Exec = 1u << 7,
};

namespace detail {
// The channels, with kMaskRead set once W16_TRACE is read. Every message
// sent tests it twice, so the test is inline and the variable constant-
// initialized, without the guard of a function's static.
inline constexpr uint64_t kMaskRead = uint64_t{1} << 32;
inline constinit std::atomic<uint64_t> mask{0};
unsigned ReadMask();
}  // namespace detail

// Channels switched on by W16_TRACE (read once, on first use).
inline unsigned EnabledMask() {
    const uint64_t mask = detail::mask.load(std::memory_order_relaxed);
    return mask & detail::kMaskRead ? static_cast<unsigned>(mask) : detail::ReadMask();
}

inline bool On(Channel channel) { return (EnabledMask() & static_cast<unsigned>(channel)) != 0; }

// printf-style; prefixes the channel name and ends the line.
void Write(Channel channel, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Re-reads W16_TRACE (tests change it).
void Reload();

}  // namespace w16::trace

// Costs one test of a cached mask when the channel is off.
#define W16_TRACE(channel, ...)                                               \
    do {                                                                      \
        if (::w16::trace::On(::w16::trace::Channel::channel))                 \
            ::w16::trace::Write(::w16::trace::Channel::channel, __VA_ARGS__); \
    } while (0)
