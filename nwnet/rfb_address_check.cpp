// The check of an RFB_ADDRESS value (HOST:PORT), shared by the bindery
// file's parser and the directory server's reader, which live in two
// libraries: each links its own copy.
#include <string_view>

#include "bindery_file.h"
#include "line_scan.h"

namespace nwnet {
namespace {

bool IsHostNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_';
}

}  // namespace

const char* RfbAddressProblem(std::string_view value) {
    if (value.size() > kAddressBytes - 1) return "value longer than 127 characters";
    const size_t colon = value.rfind(':');
    if (colon == std::string_view::npos) return "value is not HOST:PORT";
    const std::string_view host = value.substr(0, colon), port = value.substr(colon + 1);
    if (host.empty()) return "value has no host";
    if (host.front() == '[') {
        // An IPv6 address: hexadecimal groups, colons, and a dotted IPv4 tail.
        if (host.size() < 4 || host.back() != ']') return "IPv6 host is not in brackets";
        for (char c : host.substr(1, host.size() - 2))
            if (line_scan::HexDigit(c) > 15 && c != ':' && c != '.')
                return "IPv6 host holds a character that is not hexadecimal";
        if (host.substr(1, host.size() - 2).find(':') == std::string_view::npos) return "IPv6 host has no colon";
    } else {
        for (char c : host)
            if (!IsHostNameCharacter(c)) return "host holds a character no host name has";
        if (host.front() == '-' || host.front() == '.') return "host begins with '-' or '.'";
    }
    if (port.empty() || port.size() > 5) return "port is not a number from 1 to 65535";
    unsigned number = 0;
    for (char c : port) {
        if (c < '0' || c > '9') return "port is not a number from 1 to 65535";
        number = number * 10 + static_cast<unsigned>(c - '0');
    }
    if (number == 0 || number > 65535) return "port is not a number from 1 to 65535";
    return nullptr;
}

}  // namespace nwnet
