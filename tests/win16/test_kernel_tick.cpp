#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <thread>

#include "w16/testing.h"
#include "user/user_internal.h"

TEST(TickCount, FollowsTheTasksClock) {
    DWORD before = GetTickCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    DWORD after = GetTickCount();
    EXPECT_GE(after - before, 30u) << "real time runs";

    // Under virtual time it stands still until the queue lets time pass.
    w16::kernel::SetVirtualTime(true);
    DWORD frozen = GetTickCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(GetTickCount(), frozen);
    EXPECT_EQ(GetCurrentTime(), frozen);
    EXPECT_EQ(frozen, w16::kernel::Now());
}
