// A workstation in a real directory server: txr-station announces it in a
// slapd of the test's own, a desk reading the same server lists it, and it
// leaves the list when the station ends, and when it dies (its entry is a
// dynamic object that expires unrefreshed).
#include <signal.h>

#include <thread>

#include <map>
#include <string>

#include "slapd_fixture.h"
#include "station_fixture.h"

namespace stationtest {
namespace {

using namespace std::chrono_literals;

TEST(StationDirectory, AStationIsListedWhileItRunsAndLeavesWhenItEndsOrDies) {
    nwnettest::Slapd server;
    std::string error;
    ASSERT_TRUE(server.Start(error)) << error;
    const std::string config = server.WriteConfig(std::string("bind dn = ") + nwnettest::Slapd::kAdmin +
                                                  "\nbind password file = " + server.AdminPasswordFile() + "\n");
    unsetenv("NWNET_BINDERY");
    setenv("NWNET_CONFIG", config.c_str(), 1);
    const std::map<std::string, std::string> env = {{"NWNET_BINDERY", ""},
                                                    {"NWNET_CONFIG", config},
                                                    {"HOME", server.Folder().path()},
                                                    {"XDG_CONFIG_HOME", server.Folder().File("config")}};
    auto args = [](const std::string& name) {
        return std::vector<std::string>{kStation, "--network",           "00001A2B", "--name", name, "--refresh", "1",
                                        "--rfb",  name + ".example:5900"};
    };

    Process ending(args("ending"), env, server.Folder().File("ending.log"));
    Process dying(args("dying"), env, server.Folder().File("dying.log"));
    ASSERT_TRUE(Eventually([] {
        const auto listed = DeskStations();
        return listed.contains("TXENDING") && listed.contains("TXDYING");
    })) << ending.Stderr()
        << dying.Stderr();
    EXPECT_EQ(DeskStations().at("TXENDING").rfb, "ending.example:5900");

    // Past several refreshes, both stay.
    std::this_thread::sleep_for(3500ms);
    EXPECT_EQ(DeskStations().size(), 2u) << ending.Stderr() << dying.Stderr();

    ASSERT_EQ(kill(ending.pid(), SIGTERM), 0);
    EXPECT_EQ(ending.Wait(), 0) << ending.Stderr();
    EXPECT_TRUE(Eventually([] { return !DeskStations().contains("TXENDING"); })) << ending.Stderr();

    // A machine that dies withdraws nothing: its entry expires by itself.
    ASSERT_EQ(kill(dying.pid(), SIGKILL), 0);
    dying.Wait();
    EXPECT_TRUE(DeskStations().contains("TXDYING")) << "gone before its time to live ran out";
    EXPECT_TRUE(Eventually([] { return !DeskStations().contains("TXDYING"); }, 30s));
}

}  // namespace
}  // namespace stationtest
