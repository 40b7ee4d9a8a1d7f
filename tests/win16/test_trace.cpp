#include <gtest/gtest.h>

#include <cstdlib>

#include "kernel/trace.h"

using w16::trace::Channel;

namespace {

unsigned MaskFor(const char* value) {
    if (value)
        setenv("W16_TRACE", value, 1);
    else
        unsetenv("W16_TRACE");
    w16::trace::Reload();
    return w16::trace::EnabledMask();
}

constexpr unsigned Bit(Channel c) { return static_cast<unsigned>(c); }

}  // namespace

TEST(Trace, ChannelsFromTheVariable) {
    struct Case {
        const char* value;
        unsigned mask;
    } cases[] = {
        {nullptr, 0},
        {"", 0},
        {"message", Bit(Channel::Message)},
        {"timer,menu", Bit(Channel::Timer) | Bit(Channel::Menu)},
        {"listbox,nonsense,exec", Bit(Channel::Listbox) | Bit(Channel::Exec)},
        {"all", ~0u},
        {"Message", 0},  // channel names are lower case
    };
    for (const auto& c : cases) EXPECT_EQ(MaskFor(c.value), c.mask) << (c.value ? c.value : "(unset)");
}

TEST(Trace, WritesOneLineNamingTheChannel) {
    MaskFor("profile");
    testing::internal::CaptureStderr();
    W16_TRACE(Profile, "read %s", "txr.ini");
    W16_TRACE(Dialog, "not shown");
    std::string out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "w16 profile: read txr.ini\n");
}
