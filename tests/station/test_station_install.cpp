// The installed txr-station: in bin/ with its manual page and user unit, and
// with nothing set it finds the install's own configuration (net.cfg and the
// site's station.cfg) from where it lies. Only its own part is installed, so
// that installs of the whole tree by other tests at the same time are not
// disturbed.
#include <signal.h>
#include <sys/stat.h>

#include <filesystem>

#include "station_fixture.h"

namespace stationtest {
namespace {

TEST(StationInstall, FindsTheInstallsConfigurationFromBin) {
    txrtest::TempFolder folder("station-install");
    const std::string prefix = folder.File("prefix");
    {
        Process install({"cmake", "--install", TXR_BUILD_DIR, "--prefix", prefix, "--component", "station"}, {},
                        folder.File("install.log"));
        ASSERT_EQ(install.Wait(std::chrono::seconds(120)), 0) << install.Stderr();
    }
    const std::string program = prefix + "/bin/txr-station";
    struct stat st {};
    ASSERT_EQ(stat(program.c_str(), &st), 0);
    EXPECT_TRUE(st.st_mode & S_IXUSR);
    EXPECT_TRUE(std::filesystem::exists(prefix + "/share/man/man1/txr-station.1.gz"));
    // Not /usr: the unit lies where XDG_DATA_DIRS leads systemd.
    const std::string unit = ReadFile(prefix + "/share/systemd/user/txr-station.service");
    EXPECT_NE(unit.find("ExecStart=" + program + "\n"), std::string::npos) << unit;

    // The install's net.cfg, and the site's station settings beside it.
    std::filesystem::create_directories(prefix + "/etc/nwnet");
    folder.Write("prefix/etc/nwnet/net.cfg", "bindery = ../../share/bindery.txt\n");
    std::filesystem::create_directories(prefix + "/share");
    folder.Write("prefix/share/bindery.txt", "ABFRONTDESK 0458 00001A2B0000C04E129F4000\n");
    std::filesystem::create_directories(prefix + "/etc/tarvexremote");
    folder.Write("prefix/etc/tarvexremote/station.cfg", "network = 0000CAFE\nrfb = 127.0.0.1:5909\nrefresh = 1\n");
    const std::string home = folder.File("home");
    std::filesystem::create_directories(home);
    Process station({program, "--name", "installed"},
                    {{"NWNET_BINDERY", ""}, {"NWNET_CONFIG", ""}, {"HOME", home}, {"XDG_CONFIG_HOME", ""}},
                    folder.File("station.log"));
    const std::string bindery = prefix + "/share/bindery.txt";
    ASSERT_TRUE(Eventually([&] { return Stations(bindery).contains("TXINSTALLED"); })) << station.Stderr();
    EXPECT_EQ(Stations(bindery).at("TXINSTALLED").address.substr(0, 8), "0000CAFE");
    kill(station.pid(), SIGTERM);
    EXPECT_EQ(station.Wait(), 0) << station.Stderr();
    EXPECT_FALSE(Stations(bindery).contains("TXINSTALLED"));
}

}  // namespace
}  // namespace stationtest
