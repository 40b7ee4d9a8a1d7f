// A station's RFB_ADDRESS: HOST:PORT, with an IPv6 address in brackets.
#pragma once

#include <optional>
#include <string>

namespace viewer {

struct RfbAddress {
    std::string host;  // without brackets
    std::string port;  // decimal, 1..65535
    bool ipv6 = false;

    // The host as a client writes it: an IPv6 address in brackets.
    std::string HostForClient() const { return ipv6 ? "[" + host + "]" : host; }
};

std::optional<RfbAddress> ParseRfbAddress(const std::string& text);

}  // namespace viewer
