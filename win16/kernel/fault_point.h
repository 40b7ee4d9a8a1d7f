// One injectable call of the platform. A test arms it through w16/testing.h;
// the call asks Fails() each time it runs and fails as the platform would
// when the answer is yes.
#pragma once

#include <mutex>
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
    mutable std::mutex mutex_;
    const char* call_;
    int armedAt_ = 0;
    int calls_ = 0;
    int firedAt_ = 0;
};

// The point of one injectable call.
FaultPoint& PointOf(testing::Fault fault);

}  // namespace w16::kernel
