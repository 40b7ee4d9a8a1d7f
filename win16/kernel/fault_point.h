// One injectable call of the platform. A test arms it through w16/testing.h;
// the call asks Fails() each time it runs and fails as the platform would
// when the answer is yes.
#pragma once

#include <atomic>
#include <string>

#include "w16/testing.h"

namespace w16::kernel {

class FaultPoint {
public:
    explicit FaultPoint(const char* call) : call_(call) {}
    FaultPoint(const FaultPoint&) = delete;
    FaultPoint& operator=(const FaultPoint&) = delete;

    // Counts this call; true when it is the one armed to fail.
    bool Fails();
    // The n-th call from now on fails (1 = the next; 0: none). The count of
    // calls and the record of firing start again either way.
    void Arm(int n);
    testing::FaultReport Report() const;

private:
    // Asked on every list box insert and allocation, so without a lock; a
    // test arms a point before the calls it counts.
    const char* call_;
    std::atomic<int> armedAt_ = 0;
    std::atomic<int> calls_ = 0;
    std::atomic<int> firedAt_ = 0;
};

// The point of one injectable call.
FaultPoint& PointOf(testing::Fault fault);

}  // namespace w16::kernel
