// The node address: the machine's real default-route interface, and the
// fallbacks on a small fixture of /proc and /sys.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "node_address.h"
#include "station_fixture.h"

namespace stationtest {
namespace {

std::string Hex(const std::array<uint8_t, 6>& bytes) {
    std::string hex;
    for (const uint8_t b : bytes) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02X", b);
        hex += digits;
    }
    return hex;
}

TEST(NodeAddress, OfTheDefaultRoutesInterface) {
    const std::string expected = DefaultRouteMac();
    if (expected.empty()) GTEST_SKIP() << "this machine has no default route";
    std::string error;
    const auto found = station::FindNodeAddress("", error);
    ASSERT_TRUE(found) << error;
    EXPECT_EQ(Hex(found->bytes), expected);
    const auto named = station::FindNodeAddress(found->interfaceName, error);
    ASSERT_TRUE(named) << error;
    EXPECT_EQ(named->bytes, found->bytes);
}

class Fixture {
public:
    void Route(const std::string& rows) {
        std::filesystem::create_directories(folder.File("proc/net"));
        folder.Write("proc/net/route",
                     "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n" + rows);
    }
    void Interface(const std::string& name, const std::string& address, const std::string& type = "1") {
        std::filesystem::create_directories(folder.File("sys/class/net/" + name));
        folder.Write("sys/class/net/" + name + "/address", address + "\n");
        folder.Write("sys/class/net/" + name + "/type", type + "\n");
    }
    txrtest::TempFolder folder{"node-address"};
};

TEST(NodeAddress, WhichInterfaceAnswers) {
    struct Case {
        const char* what;
        std::string route;
        std::string expected;  // interface, or "" for none
    };
    const std::string down = "wlan0\t00000000\t010200C0\t0002\t0\t0\t0\t00000000\t0\t0\t0\n";
    const std::string two =
        "eth1\t00000000\t010200C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"
        "wlan0\t00000000\t010200C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
        "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n";
    const std::string zeroMac = "dummy0\t00000000\t00000000\t0001\t0\t0\t0\t00000000\t0\t0\t0\n";
    const std::vector<Case> cases = {
        {"the default route of the lowest metric", two, "wlan0"},
        {"a route that is down is none: the first interface by name", down, "eth0"},
        {"a default route's interface without an address: the first that has one", zeroMac, "eth0"},
        {"no route table at all", "", "eth0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture fixture;
        if (!c.route.empty()) fixture.Route(c.route);
        fixture.Interface("lo", "01:02:03:04:05:06", "772");
        fixture.Interface("dummy0", "00:00:00:00:00:00");
        fixture.Interface("eth0", "02:fc:00:00:00:01");
        fixture.Interface("eth1", "02:fc:00:00:00:02");
        fixture.Interface("wlan0", "a2:65:34:40:25:ec");
        std::string error;
        const auto found = station::FindNodeAddress("", error, fixture.folder.path());
        ASSERT_TRUE(found) << error;
        EXPECT_EQ(found->interfaceName, c.expected);
    }

    Fixture onlyLoopback;
    onlyLoopback.Interface("lo", "00:00:00:00:00:00", "772");
    onlyLoopback.Interface("virt0", "not-an-address");
    std::string error;
    EXPECT_FALSE(station::FindNodeAddress("", error, onlyLoopback.folder.path()));
    EXPECT_NE(error.find("--interface"), std::string::npos) << error;
}

}  // namespace
}  // namespace stationtest
