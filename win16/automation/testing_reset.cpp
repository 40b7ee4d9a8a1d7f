// The platform as a new process finds it, for the next test of a program.
#include "w16/testing.h"

#include "display/display.h"
#include "gdi/gdi_internal.h"
#include "kernel/clock.h"
#include "kernel/fault_point.h"
#include "kernel/global_heap.h"
#include "kernel/records.h"
#include "user/user_internal.h"

namespace w16::testing {

void ResetPlatform() {
    user::EndOfTask();
    // After the windows: their DCs and fonts are objects too.
    user::ForgetIcons();
    gdi::ResetObjects();
    gdi::ResetFonts();
    kernel::SetVirtualTime(false);
    kernel::ResetClock();
    kernel::DisarmAll();
    kernel::FreeAllGlobalMemory();
    records::Clear();
    display::Select(display::CreateHeadless());
}

}  // namespace w16::testing
