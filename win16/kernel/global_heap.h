// The global heap as a whole, beyond the calls of the API.
#pragma once

namespace w16::kernel {

// Every block freed and handles handed out from the first again, as a new
// process starts (tests, between one test and the next).
void FreeAllGlobalMemory();

}  // namespace w16::kernel
