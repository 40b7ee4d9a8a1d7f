// The automation script parser: any line gives an action, nothing (blank or
// comment), or an ActionError; never a crash or another exception.
#include <cstdint>
#include <string>

#include "automation/actions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string line(reinterpret_cast<const char*>(data), size);
    try {
        (void)w16::automation::ParseLine(line);
    } catch (const w16::automation::ActionError&) {}
    return 0;
}
