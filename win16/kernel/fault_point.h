// One injectable call of the platform. A test arms it through w16/testing.h;
// the call asks Fails() each time it runs and fails as the platform would
// when the answer is yes.
#pragma once

#include <array>
#include <atomic>
#include <string>

namespace w16::kernel {

// Each injectable call of the platform has one fault point.
enum class Fault {
    GlobalAlloc,     // a null handle
    GlobalReAlloc,   // a null handle, the block unchanged
    GlobalLock,      // a null address
    SetTimer,        // 0, no timer
    ListBoxStore,    // LB_ADDSTRING / LB_INSERTSTRING find no room: LB_ERRSPACE
    DialogCreation,  // DialogBox gives -1, CreateDialog 0
};
inline constexpr std::array<Fault, 6> kAllFaults = {Fault::GlobalAlloc, Fault::GlobalReAlloc, Fault::GlobalLock,
                                                    Fault::SetTimer,    Fault::ListBoxStore,  Fault::DialogCreation};

struct FaultReport {
    int calls = 0;       // calls since the point was last armed
    bool fired = false;  // one of them failed
    std::string where;   // "GlobalLock call 3" when it fired
};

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
    FaultReport Report() const;

private:
    // Asked on every list box insert and allocation, so without a lock; a
    // test arms a point before the calls it counts.
    const char* call_;
    std::atomic<int> armedAt_ = 0;
    std::atomic<int> calls_ = 0;
    std::atomic<int> firedAt_ = 0;
};

// The point of one injectable call.
FaultPoint& PointOf(Fault fault);
// Every point disarmed, its counts at 0.
void DisarmAll();

}  // namespace w16::kernel
