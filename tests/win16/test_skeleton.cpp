/*
 * Checks that the kernel trace channel reports off by default.
 */
#include <gtest/gtest.h>
#include "../../win16/kernel/trace.h"
TEST(Skeleton, TraceOffByDefault) { EXPECT_FALSE(w16::trace::On(w16::trace::Channel::Kernel)); }
