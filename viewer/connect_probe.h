// Whether a station's VNC server takes a connection, within a deadline, so
// that a station that does not answer is said to be so instead of leaving
// the client waiting.
#pragma once

#include <chrono>
#include <string>

#include "rfb_address.h"

namespace viewer {

enum class ProbeResult { Accepted, Refused, NoAnswer, UnknownHost, Unreachable };

// Connects and closes at once; `detail` says what the system said.
ProbeResult ProbeServer(const RfbAddress& address, std::chrono::milliseconds deadline, std::string& detail);

}  // namespace viewer
