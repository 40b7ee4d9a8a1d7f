#include "kernel/fault_point.h"

#include <algorithm>
#include <array>

namespace w16::kernel {

bool FaultPoint::Fails() {
    std::lock_guard guard(mutex_);
    ++calls_;
    if (armedAt_ == 0 || calls_ != armedAt_) return false;
    firedAt_ = calls_;
    return true;
}

void FaultPoint::Arm(int n) {
    std::lock_guard guard(mutex_);
    armedAt_ = std::max(n, 0);
    calls_ = 0;
    firedAt_ = 0;
}

testing::FaultReport FaultPoint::Report() const {
    std::lock_guard guard(mutex_);
    testing::FaultReport report;
    report.calls = calls_;
    report.fired = firedAt_ != 0;
    if (report.fired) report.where = std::string(call_) + " call " + std::to_string(firedAt_);
    return report;
}

FaultPoint& PointOf(testing::Fault fault) {
    // One per injectable call, for the life of the process, as the calls are.
    static std::array<FaultPoint, 6> points{FaultPoint("GlobalAlloc"),  FaultPoint("GlobalReAlloc"),
                                           FaultPoint("GlobalLock"),   FaultPoint("SetTimer"),
                                           FaultPoint("LB_ADDSTRING/LB_INSERTSTRING"),
                                           FaultPoint("DialogBox/CreateDialog")};
    return points[static_cast<size_t>(fault)];
}

}  // namespace w16::kernel

namespace w16::testing {

void FailNth(Fault fault, int n) { kernel::PointOf(fault).Arm(n); }

FaultReport Report(Fault fault) { return kernel::PointOf(fault).Report(); }

void ResetFaults() {
    for (Fault fault : kAllFaults) FailNth(fault, 0);
}

}  // namespace w16::testing
