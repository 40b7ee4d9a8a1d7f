// Pointers carried in a 32-bit lParam: each address gets a value of its own,
// found again on the way back, until 65536 newer addresses have taken its slot.
#include <gtest/gtest.h>
#include <windows.h>

#include <thread>
#include <vector>

namespace {

constexpr size_t kSlots = 65536;

TEST(LParamPointer, AnAddressComesBackAndSmallNumbersAreNoAddresses) {
    int a = 0, b = 0;
    const LPARAM la = LParamFromPointer(&a), lb = LParamFromPointer(&b);
    EXPECT_NE(la, lb);
    EXPECT_EQ(LParamFromPointer(&a), la);  // the same address, the same value
    EXPECT_EQ(PointerFromLParam(la), &a);
    EXPECT_EQ(PointerFromLParam(lb), &b);
    EXPECT_EQ(LParamFromPointer(nullptr), 0);
    for (LPARAM small : {LPARAM{0}, LPARAM{5}, LPARAM{0xFFFF}, MAKELONG(3, 7), LPARAM{0x10000000}})
        EXPECT_EQ(PointerFromLParam(small), nullptr) << small;
}

// A thread that passes one buffer again and again keeps its value while the
// value is live; once other threads' addresses have taken its slot, the old
// value finds nothing and the buffer gets a new one that does.
TEST(LParamPointer, AValueTakenOverByAnotherThreadIsNotAnsweredAgain) {
    char mine = 0;
    const LPARAM before = LParamFromPointer(&mine);
    ASSERT_EQ(PointerFromLParam(before), &mine);

    std::vector<char> others(kSlots + 1);
    std::thread([&] {
        for (char& c : others) ASSERT_EQ(PointerFromLParam(LParamFromPointer(&c)), &c);
    }).join();

    EXPECT_EQ(PointerFromLParam(before), nullptr);
    const LPARAM after = LParamFromPointer(&mine);
    EXPECT_NE(after, before);
    EXPECT_EQ(PointerFromLParam(after), &mine);
}

// Threads passing more addresses between them than there are slots, so
// that slots are taken over while others read them: a value answers its own
// address or, once taken over, nothing, never another thread's address.
TEST(LParamPointer, ThreadsAtOnceNeverGetAnotherAddress) {
    constexpr int kThreads = 4, kEach = 20000, kRounds = 3 * kEach;
    std::vector<std::vector<char>> buffers(kThreads, std::vector<char>(kEach));
    std::vector<int> wrong(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int r = 0; r < kRounds; ++r) {
                char* p = &buffers[t][r % kEach];
                void* back = PointerFromLParam(LParamFromPointer(p));
                if (back != p && back != nullptr) ++wrong[t];
            }
        });
    }
    for (auto& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(wrong[t], 0) << "thread " << t;
}

}  // namespace
