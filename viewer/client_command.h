// The VNC client's command, from the settings' templates.
#pragma once

#include <string>
#include <vector>

#include "rfb_address.h"
#include "viewer_config.h"

namespace viewer {

struct SessionRequest {
    std::string station;
    RfbAddress address;
    std::string passwordFile;  // empty: none
    bool audible = false;
};

// client, password arguments (with a password file), audible or silent
// arguments, arguments; each placeholder is replaced inside its word, so
// a value never adds or splits words.
std::vector<std::string> ClientCommand(const Settings& settings, const SessionRequest& request);

}  // namespace viewer
