#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <vector>

#include "kernel/kernel_internal.h"
#include "w16/testing.h"

using w16::kernel::LiveGlobalBlocks;
using w16::testing::FailNth;
using w16::testing::Fault;

namespace {

constexpr UINT kTableFlags = GMEM_MOVEABLE | GMEM_ZEROINIT;

bool AllBytesAre(const void* p, size_t n, unsigned char value) {
    const auto* bytes = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i)
        if (bytes[i] != value) return false;
    return true;
}

}  // namespace

TEST(GlobalMemory, AllocGivesDistinctHandlesOfTheExactSize) {
    HGLOBAL a = GlobalAlloc(kTableFlags, 192);
    HGLOBAL b = GlobalAlloc(GMEM_FIXED, 7);
    ASSERT_NE(a, 0);
    ASSERT_NE(b, 0);
    EXPECT_NE(a, b);
    EXPECT_EQ(GlobalSize(a), 192u);
    EXPECT_EQ(GlobalSize(b), 7u);
    void* p = GlobalLock(a);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(AllBytesAre(p, 192, 0));
    GlobalUnlock(a);
    EXPECT_EQ(LiveGlobalBlocks(), 2);
    EXPECT_EQ(GlobalFree(a), 0);
    EXPECT_EQ(GlobalFree(b), 0);
    EXPECT_EQ(LiveGlobalBlocks(), 0);
}

// The table grows 192 -> 384 bytes; the records stored stay, the new ones are
// zero, and the block is somewhere else afterwards.
TEST(GlobalMemory, GrowingAMovableBlockMovesItKeepsItsBytesAndZeroesTheNewOnes) {
    HGLOBAL h = GlobalAlloc(kTableFlags, 192);
    auto* before = static_cast<unsigned char*>(GlobalLock(h));
    ASSERT_NE(before, nullptr);
    std::memset(before, 0xAB, 192);
    GlobalUnlock(h);

    ASSERT_EQ(GlobalReAlloc(h, 384, kTableFlags), h);
    EXPECT_EQ(GlobalSize(h), 384u);
    auto* after = static_cast<unsigned char*>(GlobalLock(h));
    ASSERT_NE(after, nullptr);
    EXPECT_NE(after, before);
    EXPECT_TRUE(AllBytesAre(after, 192, 0xAB));
    EXPECT_TRUE(AllBytesAre(after + 192, 192, 0));
    GlobalUnlock(h);

    // Shrinking moves it too, and keeps the front of the block.
    ASSERT_EQ(GlobalReAlloc(h, 10, kTableFlags), h);
    EXPECT_EQ(GlobalSize(h), 10u);
    void* shrunk = GlobalLock(h);
    EXPECT_NE(shrunk, after);
    EXPECT_TRUE(AllBytesAre(shrunk, 10, 0xAB));
    GlobalUnlock(h);
    GlobalFree(h);
}

// Without GMEM_ZEROINIT the new bytes are not zero, so code that forgets the
// flag does not get zeroes by luck.
TEST(GlobalMemory, OnlyZeroInitGivesZeroBytes) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 64);
    EXPECT_FALSE(AllBytesAre(GlobalLock(h), 64, 0));
    GlobalUnlock(h);
    ASSERT_EQ(GlobalReAlloc(h, 128, GMEM_MOVEABLE), h);
    auto* p = static_cast<unsigned char*>(GlobalLock(h));
    EXPECT_FALSE(AllBytesAre(p + 64, 64, 0));
    GlobalUnlock(h);
    GlobalFree(h);
}

#if defined(__SANITIZE_ADDRESS__)
TEST(GlobalMemoryDeathTest, APointerKeptAcrossAGrowthIsCaught) {
    HGLOBAL h = GlobalAlloc(kTableFlags, 192);
    volatile unsigned char* stale = static_cast<unsigned char*>(GlobalLock(h));
    GlobalUnlock(h);
    ASSERT_EQ(GlobalReAlloc(h, 384, kTableFlags), h);
    EXPECT_DEATH(stale[0] = 1, "heap-use-after-free");
}
#endif

TEST(GlobalMemory, LockCountsAreKept) {
    HGLOBAL h = GlobalAlloc(kTableFlags, 24);
    EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 0);
    void* first = GlobalLock(h);
    void* second = GlobalLock(h);
    EXPECT_EQ(first, second);
    EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 2);
    EXPECT_TRUE(GlobalUnlock(h));   // still locked once
    EXPECT_FALSE(GlobalUnlock(h));  // now unlocked
    EXPECT_FALSE(GlobalUnlock(h));  // more unlocks than locks change nothing
    EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 0);

    // A locked block is not freed under its user.
    GlobalLock(h);
    EXPECT_EQ(GlobalFree(h), h);
    EXPECT_EQ(GlobalSize(h), 24u);
    GlobalUnlock(h);
    EXPECT_EQ(GlobalFree(h), 0);
    EXPECT_EQ(LiveGlobalBlocks(), 0);
}

TEST(GlobalMemory, NullFreedAndUnknownHandlesFail) {
    HGLOBAL freed = GlobalAlloc(kTableFlags, 8);
    ASSERT_EQ(GlobalFree(freed), 0);
    HGLOBAL next = GlobalAlloc(kTableFlags, 8);
    EXPECT_NE(next, freed) << "a freed handle given out again at once hides stale uses";

    for (HGLOBAL bad : {HGLOBAL(0), freed, HGLOBAL(0x7777)}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(GlobalLock(bad), nullptr);
        EXPECT_FALSE(GlobalUnlock(bad));
        EXPECT_EQ(GlobalSize(bad), 0u);
        EXPECT_EQ(GlobalFlags(bad), 0);
        EXPECT_EQ(GlobalReAlloc(bad, 64, kTableFlags), 0);
        EXPECT_EQ(GlobalFree(bad), bad) << "failure returns the handle";
    }
    GlobalFree(next);
    EXPECT_EQ(LiveGlobalBlocks(), 0);
}

TEST(GlobalMemory, SizeZeroDiscardsAMovableBlock) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DISCARDABLE, 32);
    ASSERT_EQ(GlobalReAlloc(h, 0, GMEM_MOVEABLE), h);
    EXPECT_EQ(GlobalLock(h), nullptr);
    EXPECT_TRUE(GlobalFlags(h) & GMEM_DISCARDED);
    // Reallocating brings it back.
    ASSERT_EQ(GlobalReAlloc(h, 16, kTableFlags), h);
    EXPECT_TRUE(AllBytesAre(GlobalLock(h), 16, 0));
    GlobalUnlock(h);
    EXPECT_FALSE(GlobalFlags(h) & GMEM_DISCARDED);
    GlobalFree(h);
}

TEST(GlobalMemory, ARequestBeyondTheLargestBlockFails) {
    EXPECT_EQ(GlobalAlloc(kTableFlags, 0xFFFFFFFFu), 0);
    HGLOBAL h = GlobalAlloc(kTableFlags, 8);
    EXPECT_EQ(GlobalReAlloc(h, 0x7FFFFFFFu, kTableFlags), 0);
    EXPECT_EQ(GlobalSize(h), 8u);
    GlobalFree(h);
    EXPECT_EQ(LiveGlobalBlocks(), 0);
}

// The n-th call of the kind asked for fails, the calls before and after it
// and the other kinds do not.
TEST(MemoryFaults, TheNthCallFailsAsThePlatformFails) {
    struct Case {
        Fault call;
        int n;
    } cases[] = {{Fault::GlobalAlloc, 1},   {Fault::GlobalAlloc, 3}, {Fault::GlobalReAlloc, 1},
                 {Fault::GlobalReAlloc, 2}, {Fault::GlobalLock, 1},  {Fault::GlobalLock, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "call " << static_cast<int>(c.call) << " n " << c.n);
        HGLOBAL h = GlobalAlloc(kTableFlags, 24);
        ASSERT_NE(h, 0);
        FailNth(c.call, c.n);
        std::vector<bool> failed;
        for (int i = 1; i <= 5; ++i) {
            switch (c.call) {
            case Fault::GlobalAlloc: {
                HGLOBAL other = GlobalAlloc(kTableFlags, 24);
                failed.push_back(other == 0);
                GlobalFree(other);
                // The other kinds still work meanwhile.
                EXPECT_NE(GlobalLock(h), nullptr);
                GlobalUnlock(h);
                break;
            }
            case Fault::GlobalReAlloc: failed.push_back(GlobalReAlloc(h, 24 * (i + 1), kTableFlags) == 0); break;
            case Fault::GlobalLock:
                failed.push_back(GlobalLock(h) == nullptr);
                GlobalUnlock(h);
                break;
            default: break;
            }
        }
        for (int i = 1; i <= 5; ++i) EXPECT_EQ(failed[i - 1], i == c.n) << "call " << i;
        const w16::testing::FaultReport report = w16::testing::Report(c.call);
        EXPECT_EQ(report.calls, 5);
        EXPECT_TRUE(report.fired);
        const char* names[] = {"GlobalAlloc", "GlobalReAlloc", "GlobalLock"};
        EXPECT_EQ(report.where, std::string(names[static_cast<int>(c.call)]) + " call " + std::to_string(c.n));
        EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 0) << "a failed lock counts no lock";
        GlobalFree(h);
        EXPECT_EQ(LiveGlobalBlocks(), 0);
    }
}

TEST(MemoryFaults, AFailedReAllocLeavesTheOldBlockWhole) {
    HGLOBAL h = GlobalAlloc(kTableFlags, 192);
    auto* p = static_cast<unsigned char*>(GlobalLock(h));
    std::memset(p, 0x5A, 192);
    GlobalUnlock(h);
    FailNth(Fault::GlobalReAlloc, 1);
    EXPECT_EQ(GlobalReAlloc(h, 384, kTableFlags), 0);
    EXPECT_EQ(GlobalSize(h), 192u);
    auto* again = static_cast<unsigned char*>(GlobalLock(h));
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(AllBytesAre(again, 192, 0x5A));
    GlobalUnlock(h);
    EXPECT_EQ(GlobalFree(h), 0);
}

TEST(MemoryFaults, ZeroSwitchesTheFaultOff) {
    FailNth(Fault::GlobalAlloc, 2);
    FailNth(Fault::GlobalAlloc, 0);
    HGLOBAL a = GlobalAlloc(kTableFlags, 8);
    HGLOBAL b = GlobalAlloc(kTableFlags, 8);
    EXPECT_NE(a, 0);
    EXPECT_NE(b, 0);
    GlobalFree(a);
    GlobalFree(b);
}
