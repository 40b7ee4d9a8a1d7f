// The fault points of the platform's injectable calls, one per call for the
// life of the process.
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

FaultReport FaultPoint::Report() const {
    FaultReport report;
    report.calls = calls_.load();
    const int firedAt = firedAt_.load();
    report.fired = firedAt != 0;
    if (report.fired) report.where = std::string(call_) + " call " + std::to_string(firedAt);
    return report;
}

FaultPoint& PointOf(Fault fault) {
    // One per injectable call, for the life of the process, as the calls are.
    static std::array<FaultPoint, 6> points{FaultPoint("GlobalAlloc"),
                                            FaultPoint("GlobalReAlloc"),
                                            FaultPoint("GlobalLock"),
                                            FaultPoint("SetTimer"),
                                            FaultPoint("LB_ADDSTRING/LB_INSERTSTRING"),
                                            FaultPoint("DialogBox/CreateDialog")};
    return points[static_cast<size_t>(fault)];
}

void DisarmAll() {
    for (Fault fault : kAllFaults) PointOf(fault).Arm(0);
}

}  // namespace w16::kernel
