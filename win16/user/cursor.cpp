// Cursors: the system cursors by name; the current one is what the dump and
// the host show.
#include "display/display.h"
#include "user/user_internal.h"
#include "user/window_internal.h"

namespace w16::user::detail {
namespace {

// A system cursor's handle is its IDC_ number.
constexpr HCURSOR kArrow = 32512, kIBeam = 32513, kWait = 32514, kCross = 32515, kUpArrow = 32516, kSize = 32640,
                  kIcon = 32641;

struct CursorState {
    HCURSOR current = kArrow;
};

CursorState& State() {
    static CursorState state;
    return state;
}

}  // namespace

void ResetCursor() { State().current = kArrow; }

}  // namespace w16::user::detail

using namespace w16::user::detail;

HCURSOR WINAPI LoadCursor(HINSTANCE, LPCSTR name) {
    if (!IS_INTRESOURCE(name)) return 0;  // the program has no cursor resources
    switch (LOWORD(reinterpret_cast<uintptr_t>(name))) {
    case kArrow: return kArrow;
    case kIBeam: return kIBeam;
    case kWait: return kWait;
    case kCross: return kCross;
    case kUpArrow: return kUpArrow;
    case kSize: return kSize;
    case kIcon: return kIcon;
    default: return 0;
    }
}

HCURSOR WINAPI SetCursor(HCURSOR cursor) {
    CursorState& s = State();
    HCURSOR old = s.current;
    s.current = cursor;
    if (old != cursor) w16::display::Current().SetCursor(w16::user::CursorName());
    return old;
}

HCURSOR WINAPI GetCursor(void) { return State().current; }

namespace w16::user {

std::string CursorName() {
    switch (detail::State().current) {
    case 0: return "none";
    case detail::kArrow: return "arrow";
    case detail::kIBeam: return "ibeam";
    case detail::kWait: return "wait";
    case detail::kCross: return "cross";
    case detail::kUpArrow: return "uparrow";
    case detail::kSize: return "size";
    case detail::kIcon: return "icon";
    default: return "arrow";
    }
}

}  // namespace w16::user
