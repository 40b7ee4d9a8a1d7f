// A scan of the remote stations, as the program does it, matched by address.
#include "station_lookup.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "nwnetapi.h"

namespace viewer {
namespace {

constexpr uint16_t kRemoteStation = 0x0458;

// network (4 bytes) then node (6 bytes), from 20 hexadecimal digits.
std::array<uint8_t, 10> AddressBytes(const std::string& hex) {
    std::array<uint8_t, 10> bytes{};
    for (std::size_t i = 0; i < bytes.size() && 2 * i + 1 < hex.size(); ++i)
        bytes[i] = static_cast<uint8_t>(std::stoul(hex.substr(2 * i, 2), nullptr, 16));
    return bytes;
}

std::string RemoteViewAddress(const char* name) {
    uint8_t value[NW_SEGMENT_SIZE] = {};
    uint8_t more = 0, flags = 0;
    if (ReadPropertyValue(name, kRemoteStation, "RFB_ADDRESS", 1, value, &more, &flags) != NW_SUCCESSFUL) return {};
    return std::string(reinterpret_cast<const char*>(value),
                       strnlen(reinterpret_cast<const char*>(value), sizeof value));
}

}  // namespace

std::optional<Station> FindStation(const std::string& networkHex, const std::string& nodeHex) {
    const auto wanted = AddressBytes(networkHex + nodeHex);
    std::optional<Station> found;
    int32_t id = -1;
    char name[NW_MAX_OBJECT_NAME + 1];
    uint16_t type = 0;
    uint8_t hasProperties = 0, flag = 0, security = 0;
    while (ScanBinderyObject("*", kRemoteStation, &id, name, &type, &hasProperties, &flag, &security) ==
           NW_SUCCESSFUL) {
        name[NW_MAX_OBJECT_NAME] = 0;
        uint8_t address[NW_SEGMENT_SIZE] = {};
        uint8_t more = 0, flags = 0;
        if (ReadPropertyValue(name, kRemoteStation, "NET_ADDRESS", 1, address, &more, &flags) != NW_SUCCESSFUL)
            continue;
        if (std::memcmp(address, wanted.data(), wanted.size()) != 0) continue;
        const std::string full(name);
        Station station{full, full.size() > 2 ? full.substr(2, 13) : full, RemoteViewAddress(name)};
        if (!station.rfbAddress.empty()) return station;
        if (!found) found = station;
    }
    return found;
}

}  // namespace viewer
