// Arming the platform's fault points from a test.
#include "kernel/fault_point.h"
#include "w16/testing.h"

namespace w16::testing {

void FailNth(Fault fault, int n) { kernel::PointOf(fault).Arm(n); }

FaultReport Report(Fault fault) { return kernel::PointOf(fault).Report(); }

void ResetFaults() { kernel::DisarmAll(); }

}  // namespace w16::testing
