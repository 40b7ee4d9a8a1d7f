#include "display/display_loss.h"

namespace w16::display {
namespace {

LossHandler& Handler() {
    static LossHandler handler = nullptr;
    return handler;
}

}  // namespace

void SetLossHandler(LossHandler handler) { Handler() = handler; }

void DisplayLost() {
    // Once: whatever the handler does may meet the loss again.
    LossHandler handler = Handler();
    Handler() = nullptr;
    if (handler) handler();
}

}  // namespace w16::display
