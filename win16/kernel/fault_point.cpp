#include "kernel/fault_point.h"

#include <algorithm>
#include <array>

namespace w16::kernel {

bool FaultPoint::Fails() {
    const int call = calls_.fetch_add(1) + 1;
    const int armed = armedAt_.load();
    if (armed == 0 || call != armed) return false;
    firedAt_.store(call);
    return true;
}

void FaultPoint::Arm(int n) {
    armedAt_.store(0);  // no call fires against a half-made arming
    calls_.store(0);
    firedAt_.store(0);
    armedAt_.store(std::max(n, 0));
}

testing::FaultReport FaultPoint::Report() const {
    testing::FaultReport report;
    report.calls = calls_.load();
    const int firedAt = firedAt_.load();
    report.fired = firedAt != 0;
    if (report.fired) report.where = std::string(call_) + " call " + std::to_string(firedAt);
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
