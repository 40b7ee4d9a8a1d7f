// The lock of the client library's state. Every bindery call takes it, two
// a listed station, and it is almost never contended: a lock word and a
// futex cost a few instructions where std::mutex costs a call into the
// thread library each way. The three states are the classic futex mutex's:
// free, taken, and taken with threads asleep on it.
#pragma once

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>

namespace nwnet {

class FutexLock {
public:
    FutexLock() = default;
    FutexLock(const FutexLock&) = delete;
    FutexLock& operator=(const FutexLock&) = delete;

    void lock() {
        int seen = kFree;
        if (word_.compare_exchange_strong(seen, kTaken, std::memory_order_acquire)) return;
        // Taken: say there is a sleeper, and sleep until it is free.
        if (seen != kSleepers) seen = word_.exchange(kSleepers, std::memory_order_acquire);
        while (seen != kFree) {
            Futex(FUTEX_WAIT_PRIVATE, kSleepers);
            seen = word_.exchange(kSleepers, std::memory_order_acquire);
        }
    }
    bool try_lock() {
        int seen = kFree;
        return word_.compare_exchange_strong(seen, kTaken, std::memory_order_acquire);
    }
    void unlock() {
        if (word_.exchange(kFree, std::memory_order_release) == kSleepers) Futex(FUTEX_WAKE_PRIVATE, 1);
    }

private:
    static constexpr int kFree = 0, kTaken = 1, kSleepers = 2;
    static_assert(sizeof(std::atomic<int>) == sizeof(int) && std::atomic<int>::is_always_lock_free);

    void Futex(int op, int value) {
        syscall(SYS_futex, reinterpret_cast<int*>(&word_), op, value, nullptr, nullptr, 0);
    }

    std::atomic<int> word_{kFree};
};

}  // namespace nwnet
