// What the station's tests share: a folder with a bindery, the station's
// objects as the program's own calls read them, and the machine's node
// address read straight from the kernel.
#pragma once

#include <nwnetapi.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "station_process.h"
#include "temp_folder.h"

namespace stationtest {

struct Listed {
    std::string address;  // the first 12 bytes of NET_ADDRESS, in hex
    std::string rfb;      // RFB_ADDRESS, "" for none
    bool operator==(const Listed&) const = default;
};

// Every object of type 0458 in the bindery this process is configured for,
// read as a desk reads it.
inline std::map<std::string, Listed> DeskStations() {
    std::map<std::string, Listed> found;
    int32_t id = -1;
    char name[90];
    uint16_t type;
    uint8_t flags[3];
    while (ScanBinderyObject("*", 0x0458, &id, name, &type, &flags[0], &flags[1], &flags[2]) == 0) {
        Listed listed;
        uint8_t value[128], more, propertyFlags;
        if (ReadPropertyValue(name, 0x0458, "NET_ADDRESS", 1, value, &more, &propertyFlags) == 0)
            for (int i = 0; i < 12; ++i) {
                char hex[3];
                std::snprintf(hex, sizeof hex, "%02X", value[i]);
                listed.address += hex;
            }
        if (ReadPropertyValue(name, 0x0458, "RFB_ADDRESS", 1, value, &more, &propertyFlags) == 0)
            listed.rfb = reinterpret_cast<const char*>(value);
        found[name] = listed;
    }
    return found;
}

// The same of the bindery file at `path`.
inline std::map<std::string, Listed> Stations(const std::string& path) {
    setenv("NWNET_BINDERY", path.c_str(), 1);
    std::map<std::string, Listed> found = DeskStations();
    unsetenv("NWNET_BINDERY");
    return found;
}

// The hardware address of the default route's interface (of the lowest
// metric), as 12 hex digits in upper case; "" when the machine has none.
inline std::string DefaultRouteMac() {
    std::ifstream route("/proc/net/route");
    std::string line, name, destination, gateway, best;
    unsigned flags = 0;
    long refCount, use, metric, bestMetric = 0;
    std::getline(route, line);
    while (std::getline(route, line)) {
        std::istringstream fields(line);
        if (fields >> name >> destination >> gateway >> std::hex >> flags >> std::dec >> refCount >> use >> metric &&
            destination == "00000000" && (flags & 1) && (best.empty() || metric < bestMetric)) {
            best = name;
            bestMetric = metric;
        }
    }
    if (best.empty()) return {};
    std::string hex;
    for (const char c : ReadFile("/sys/class/net/" + best + "/address"))
        if (std::isxdigit(static_cast<unsigned char>(c))) hex += static_cast<char>(std::toupper(c));
    return hex;
}

class StationTest : public ::testing::Test {
protected:
    // Every station of a test reads only the test's folder.
    std::map<std::string, std::string> Env() const {
        return {{"NWNET_BINDERY", bindery_},
                {"NWNET_CONFIG", ""},
                {"XDG_CONFIG_HOME", folder_.File("config")},
                {"HOME", folder_.path()}};
    }
    std::string Log(const std::string& name) const { return folder_.File(name + ".log"); }

    txrtest::TempFolder folder_{"txr-station"};
    const std::string site_ = "# the site's own line\nABFRONTDESK       0458   00001A2B0000C04E129F4000\n";
    const std::string bindery_ = folder_.Write("bindery.txt", site_);
};

}  // namespace stationtest
