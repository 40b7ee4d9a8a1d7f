// System metrics of a VGA Windows 3.1 desktop (the screen size is the display's).
#include "display/display.h"
#include "kernel/trace.h"
#include "user/user_internal.h"

namespace {

SIZE Screen() { return w16::display::Current().ScreenSize(); }

}  // namespace

// The frame's layout asks for a dozen metrics each time: only the screen's
// sizes ask the display.
int WINAPI GetSystemMetrics(int index) {
    switch (index) {
    case SM_CXSCREEN: return Screen().cx;
    case SM_CYSCREEN: return Screen().cy;
    case SM_CXVSCROLL: return 17;
    case SM_CYHSCROLL: return 17;
    case SM_CYCAPTION: return 20;
    case SM_CXBORDER: return 1;
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME: return 4;
    case SM_CYDLGFRAME: return 4;
    case SM_CYVTHUMB: return 17;
    case SM_CXHTHUMB: return 17;
    case SM_CXICON: return 32;
    case SM_CYICON: return 32;
    case SM_CXCURSOR: return 32;
    case SM_CYCURSOR: return 32;
    case SM_CYMENU: return 18;
    case SM_CXFULLSCREEN: return Screen().cx;
    case SM_CYFULLSCREEN: return Screen().cy - 20;
    case SM_CYVSCROLL: return 17;
    case SM_CXHSCROLL: return 17;
    case SM_CXMIN: return 100;
    case SM_CYMIN: return 27;
    case SM_CXSIZE: return 18;
    case SM_CYSIZE: return 18;
    case SM_CXFRAME: return 4;
    case SM_CYFRAME: return 4;
    case SM_CXMINTRACK: return 100;
    case SM_CYMINTRACK: return 27;
    case SM_CXICONSPACING: return 75;
    case SM_CYICONSPACING: return 75;
    case SM_CXDOUBLECLK: return 4;
    case SM_CYDOUBLECLK: return 4;
    default: return 0;
    }
}

UINT WINAPI GetDoubleClickTime(void) { return 500; }

void WINAPI MessageBeep(UINT type) { W16_TRACE(Message, "beep %u", type); }
