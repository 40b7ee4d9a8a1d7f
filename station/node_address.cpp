// Finding the primary interface and reading its hardware address from sysfs.
#include "node_address.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace station {
namespace {

constexpr unsigned kRouteUp = 0x1;
constexpr int kLoopbackType = 772;  // ARPHRD_LOOPBACK in /sys/class/net/IF/type

std::string FirstLine(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

// "aa:bb:cc:dd:ee:ff"; an all-zero address is none.
std::optional<std::array<uint8_t, 6>> ParseMac(const std::string& text) {
    std::array<unsigned, 6> parts{};
    char end = 0;
    if (text.size() != 17 || std::sscanf(text.c_str(), "%2x:%2x:%2x:%2x:%2x:%2x%c", &parts[0], &parts[1], &parts[2],
                                         &parts[3], &parts[4], &parts[5], &end) != 6)
        return std::nullopt;
    std::array<uint8_t, 6> bytes{};
    std::transform(parts.begin(), parts.end(), bytes.begin(), [](unsigned p) { return static_cast<uint8_t>(p); });
    if (std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0; })) return std::nullopt;
    return bytes;
}

// The interface of the default route with the lowest metric, or empty.
std::string DefaultRouteInterface(const std::string& root) {
    std::ifstream in(root + "/proc/net/route");
    std::string line, best;
    long bestMetric = 0;
    std::getline(in, line);  // the heading
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string name, destination, gateway, mask;
        unsigned flags = 0;
        long refCount = 0, use = 0, metric = 0;
        if (!(fields >> name >> destination >> gateway >> std::hex >> flags >> std::dec >> refCount >> use >> metric >>
              mask))
            continue;
        if (destination != "00000000" || mask != "00000000" || !(flags & kRouteUp)) continue;
        if (best.empty() || metric < bestMetric) {
            best = name;
            bestMetric = metric;
        }
    }
    return best;
}

}  // namespace

std::optional<NodeAddress> FindNodeAddress(const std::string& interfaceName, std::string& error,
                                           const std::string& root) {
    const fs::path interfaces = root + "/sys/class/net";
    auto addressOf = [&](const std::string& name) { return ParseMac(FirstLine(interfaces / name / "address")); };
    if (!interfaceName.empty()) {
        if (auto bytes = addressOf(interfaceName)) return NodeAddress{*bytes, interfaceName};
        error = "the interface " + interfaceName + " has no hardware address (" +
                (interfaces / interfaceName).string() + "/address)";
        return std::nullopt;
    }
    if (const std::string routed = DefaultRouteInterface(root); !routed.empty())
        if (auto bytes = addressOf(routed)) return NodeAddress{*bytes, routed};
    std::vector<std::string> names;
    std::error_code failed;
    for (const auto& entry : fs::directory_iterator(interfaces, failed))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    for (const auto& name : names) {
        if (name == "lo" || FirstLine(interfaces / name / "type") == std::to_string(kLoopbackType)) continue;
        if (auto bytes = addressOf(name)) return NodeAddress{*bytes, name};
    }
    error = "no network interface with a hardware address (looked in " + interfaces.string() +
            "); name one with --interface";
    return std::nullopt;
}

}  // namespace station
