// The client library's lock: exclusive under contention, and a holder that
// keeps it for a while leaves the others asleep, not lost.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "futex_lock.h"

TEST(FutexLock, EveryIncrementUnderContentionCountsAndSleepersAreWoken) {
    nwnet::FutexLock lock;
    long counter = 0;  // plain: only the lock keeps the threads apart
    constexpr int kThreads = 6, kRounds = 100000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRounds; ++i) {
                std::lock_guard guard(lock);
                ++counter;
                // Now and then a holder stays, so that the others must sleep.
                if (t == 0 && i % 20000 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(counter, long{kThreads} * kRounds);

    ASSERT_TRUE(lock.try_lock());
    EXPECT_FALSE(lock.try_lock());
    std::thread waiter([&] {
        std::lock_guard guard(lock);
        ++counter;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(counter, long{kThreads} * kRounds) << "the lock was taken twice";
    lock.unlock();
    waiter.join();
    EXPECT_EQ(counter, long{kThreads} * kRounds + 1);
}
