// The host display can go away under a running task (the X server ends).
// The task's answer runs on its own thread, inside the display call that
// found the loss, and must not use the display; the process ends after it.
#pragma once

namespace w16::display {

using LossHandler = void (*)();
void SetLossHandler(LossHandler handler);
void DisplayLost();

}  // namespace w16::display
