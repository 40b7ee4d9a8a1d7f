// The station's node address: the hardware address of its primary network
// interface, as a NetWare workstation's node address was its card's.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace station {

struct NodeAddress {
    std::array<uint8_t, 6> bytes{};
    std::string interfaceName;
};

// The address of `interfaceName`, or when it is empty of the interface of the
// default route (/proc/net/route), else of the first interface (by name)
// that is not a loopback and has one. `root` is put before /proc and /sys.
// nullopt and, in `error`, why when there is none.
std::optional<NodeAddress> FindNodeAddress(const std::string& interfaceName, std::string& error,
                                           const std::string& root = "");

}  // namespace station
