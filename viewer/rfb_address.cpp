// Splitting an RFB_ADDRESS into host and port.
#include "rfb_address.h"

namespace viewer {

std::optional<RfbAddress> ParseRfbAddress(const std::string& text) {
    RfbAddress address;
    std::string::size_type colon;
    if (!text.empty() && text[0] == '[') {
        const auto close = text.find(']');
        if (close == std::string::npos || close + 1 >= text.size() || text[close + 1] != ':') return std::nullopt;
        address.host = text.substr(1, close - 1);
        address.ipv6 = true;
        colon = close + 1;
    } else {
        colon = text.rfind(':');
        if (colon == std::string::npos) return std::nullopt;
        address.host = text.substr(0, colon);
        if (address.host.find(':') != std::string::npos) return std::nullopt;
    }
    address.port = text.substr(colon + 1);
    if (address.host.empty() || address.port.empty() || address.port.size() > 5) return std::nullopt;
    for (char c : address.host)
        if (static_cast<unsigned char>(c) <= ' ' || c == '%' || c == '[' || c == ']') return std::nullopt;
    unsigned long port = 0;
    for (char c : address.port) {
        if (c < '0' || c > '9') return std::nullopt;
        port = port * 10 + static_cast<unsigned long>(c - '0');
    }
    if (port < 1 || port > 65535) return std::nullopt;
    return address;
}

}  // namespace viewer
