// Finding the station the argument names, through the client library.
#pragma once

#include <optional>
#include <string>

namespace viewer {

struct Station {
    std::string name;        // the bindery object's
    std::string shown;       // as the desk lists it: without the first two characters, at most 13
    std::string rfbAddress;  // empty: the station has no RFB_ADDRESS
};

// The remote station (type 0x0458) whose NET_ADDRESS begins with the
// network number and node address given in hexadecimal, or nullopt. Of
// several such objects, one with a remote-view address is preferred.
std::optional<Station> FindStation(const std::string& networkHex, const std::string& nodeHex);

}  // namespace viewer
