// txr-station as a workstation runs it, against the text bindery: announce,
// refresh, withdraw at every way of ending, ten at once, and its errors.
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>

#include "station_fixture.h"

namespace stationtest {
namespace {

using namespace std::chrono_literals;

std::vector<std::string> Args(const std::string& name, std::vector<std::string> more = {}) {
    std::vector<std::string> args = {
        kStation, "--network", "00001A2B", "--name", name, "--refresh", "1", "--rfb", "ws-" + name + ".example:5900"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

TEST_F(StationTest, AnnouncesKeepsItFreshAndWithdrawsAtEveryWayOfEnding) {
    const std::string mac = DefaultRouteMac();
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        Process station(Args("ws1"), Env(), Log("ws1"));
        ASSERT_TRUE(Eventually([&] { return Stations(bindery_).contains("TXWS1"); })) << station.Stderr();
        const Listed listed = Stations(bindery_).at("TXWS1");
        EXPECT_EQ(listed.rfb, "ws-ws1.example:5900");
        EXPECT_EQ(listed.address.substr(0, 8), "00001A2B");
        EXPECT_EQ(listed.address.substr(20), "4000");
        if (!mac.empty()) {
            EXPECT_EQ(listed.address.substr(8, 12), mac);
        }

        // Someone takes the line out: the next refresh puts it back.
        folder_.Write("bindery.txt", site_);
        EXPECT_TRUE(Eventually([&] { return Stations(bindery_).contains("TXWS1"); }, 5s)) << station.Stderr();

        ASSERT_EQ(kill(station.pid(), signal), 0);
        EXPECT_EQ(station.Wait(), 0) << station.Stderr();
        EXPECT_EQ(folder_.Read("bindery.txt"), site_);
        EXPECT_NE(station.Stderr().find("withdrew TXWS1 from " + bindery_), std::string::npos) << station.Stderr();
    }
}

TEST_F(StationTest, TenStationsAtOnce) {
    std::vector<std::unique_ptr<Process>> stations;
    for (int i = 0; i < 10; ++i) {
        const std::string name = "ws" + std::to_string(i);
        stations.push_back(std::make_unique<Process>(Args(name), Env(), Log(name)));
    }
    auto listed = [&] { return Stations(bindery_).size(); };
    ASSERT_TRUE(Eventually([&] { return listed() == 11; })) << listed();
    // Let a few refreshes of all ten cross each other.
    std::this_thread::sleep_for(2500ms);
    EXPECT_EQ(listed(), 11u);
    for (int i = 0; i < 10; i += 2) kill(stations[i]->pid(), SIGTERM);
    for (int i = 0; i < 10; i += 2) EXPECT_EQ(stations[i]->Wait(), 0) << stations[i]->Stderr();
    std::map<std::string, Listed> left = Stations(bindery_);
    ASSERT_EQ(left.size(), 6u);
    for (int i = 1; i < 10; i += 2) {
        ASSERT_TRUE(left.contains("TXWS" + std::to_string(i)));
        EXPECT_EQ(left.at("TXWS" + std::to_string(i)).rfb, "ws-ws" + std::to_string(i) + ".example:5900");
    }
    for (int i = 1; i < 10; i += 2) kill(stations[i]->pid(), SIGTERM);
    for (int i = 1; i < 10; i += 2) EXPECT_EQ(stations[i]->Wait(), 0) << stations[i]->Stderr();
    EXPECT_EQ(folder_.Read("bindery.txt"), site_);
}

TEST_F(StationTest, ConfigurationFileUnderOptions) {
    std::filesystem::create_directories(folder_.File("config/tarvexremote"));
    folder_.Write("config/tarvexremote/station.cfg",
                  "# this workstation\nNetwork = 0000BEEF\nprefix = ab   # the site's\nrfb = 127.0.0.1:5901\n");
    Process station({kStation, "--name", "desk7", "--refresh=1"}, Env(), Log("desk7"));
    ASSERT_TRUE(Eventually([&] { return Stations(bindery_).contains("ABDESK7"); })) << station.Stderr();
    const Listed listed = Stations(bindery_).at("ABDESK7");
    EXPECT_EQ(listed.address.substr(0, 8), "0000BEEF");
    EXPECT_EQ(listed.rfb, "127.0.0.1:5901");
    kill(station.pid(), SIGTERM);
    EXPECT_EQ(station.Wait(), 0) << station.Stderr();
}

TEST_F(StationTest, TheHostsNameByDefault) {
    char host[256] = {};
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    std::string name = std::string(host).substr(0, std::string(host).find('.'));
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    name = "TX" + name.substr(0, 13);
    Process station({kStation, "--network", "00000001", "--rfb", "h:1"}, Env(), Log("host"));
    ASSERT_TRUE(Eventually([&] { return Stations(bindery_).contains(name); })) << station.Stderr();
    kill(station.pid(), SIGTERM);
    EXPECT_EQ(station.Wait(), 0) << station.Stderr();
}

// A host's name longer than the desk shows, in a UTS namespace of the
// station's own (where the machine allows one).
TEST_F(StationTest, ALongHostNameIsCutAndSaidSo) {
    {
        Process probe({"unshare", "--uts", "true"}, {}, Log("probe"));
        if (probe.Wait() != 0) GTEST_SKIP() << "no UTS namespace here: " << probe.Stderr();
    }
    Process station({"unshare", "--uts", "sh", "-c", "hostname workstation-number-01.example.net && exec \"$0\" \"$@\"",
                     kStation, "--network", "00000001", "--rfb", "h:1"},
                    Env(), Log("long"));
    ASSERT_TRUE(Eventually([&] { return Stations(bindery_).contains("TXWORKSTATION-N"); })) << station.Stderr();
    EXPECT_NE(station.Stderr().find("WORKSTATION-NUMBER-01 is cut to the desk's 13 characters, WORKSTATION-N"),
              std::string::npos)
        << station.Stderr();
    kill(station.pid(), SIGTERM);
    EXPECT_EQ(station.Wait(), 0) << station.Stderr();
}

struct Refusal {
    const char* what;
    std::vector<std::string> args;
    std::map<std::string, std::string> env;
    int status;
    const char* message;
};

TEST_F(StationTest, EveryFailureIsAClearMessageAndAnExitStatus) {
    std::filesystem::create_directories(folder_.File("bad/tarvexremote"));
    folder_.Write("bad/tarvexremote/station.cfg", "network = 00000001\nnetwrok = 2\n");
    const std::string openPasswords = folder_.Write("open-vncpasswd", "12345678");
    chmod(openPasswords.c_str(), 0644);
    const std::string passwords = folder_.Write("vncpasswd", "12345678");
    chmod(passwords.c_str(), 0600);
    // Something listens on the port the station would take.
    const int busy = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(busy, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(busy, 1), 0);
    getsockname(busy, reinterpret_cast<sockaddr*>(&address), &length);
    const std::string busyPort = std::to_string(ntohs(address.sin_port));
    const std::string s = kStation;

    const std::vector<Refusal> refusals = {
        {"no network number", {s, "--rfb", "h:1"}, {}, 2, "no network number"},
        {"a malformed network number", {s, "--network", "1A2B", "--rfb", "h:1"}, {}, 2, "8 hexadecimal digits"},
        {"an unknown option", {s, "--netwrok", "00000001"}, {}, 2, "unknown option --netwrok"},
        {"an option without its value", {s, "--network"}, {}, 2, "--network needs a value"},
        {"a prefix of three", {s, "--network", "00000001", "--prefix", "ABC", "--rfb", "h:1"}, {}, 2, "two characters"},
        {"a name too long for the desk",
         {s, "--network", "00000001", "--name", "FOURTEENCHARSX", "--rfb", "h:1"},
         {},
         2,
         "13 characters"},
        {"a remote-view address without a port", {s, "--network", "00000001", "--rfb", "host"}, {}, 2, "HOST:PORT"},
        {"a host that would read as an option",
         {s, "--network", "00000001", "--rfb-host", "-nopw"},
         {},
         2,
         "begins with -"},
        {"a mistyped setting, by file and line",
         {s},
         {{"XDG_CONFIG_HOME", folder_.File("bad")}},
         2,
         "station.cfg:2: unknown setting \"netwrok\""},
        {"a named configuration that is not there",
         {s, "--config", folder_.File("none.cfg")},
         {},
         2,
         "none.cfg: cannot be read"},
        {"no display for the server",
         {s, "--network", "00000001", "--password-file", passwords},
         {{"DISPLAY", ""}},
         2,
         "DISPLAY is not set"},
        {"a password file others can read",
         {s, "--network", "00000001", "--password-file", openPasswords, "--display", ":99"},
         {},
         2,
         "chmod 600"},
        {"no password file", {s, "--network", "00000001", "--display", ":99"}, {}, 2, "vncpasswd: No such file"},
        {"a port that is taken",
         {s, "--network", "00000001", "--password-file", passwords, "--display", ":99", "--rfb-port", busyPort},
         {},
         1,
         "is taken already"},
        {"a VNC server that is not installed",
         {s, "--network", "00000001", "--password-file", passwords, "--display", ":99", "--rfb-port",
          std::to_string(FreePort()), "--vnc-server", "no-such-vnc-server"},
         {},
         1,
         "cannot start the VNC server no-such-vnc-server"},
        {"an interface that is not there",
         {s, "--network", "00000001", "--interface", "nosuch0", "--rfb", "h:1"},
         {},
         1,
         "nosuch0 has no hardware address"},
        {"a bindery in a folder that is not there",
         {s, "--network", "00000001", "--rfb", "h:1"},
         {{"NWNET_BINDERY", folder_.File("gone/bindery.txt")}},
         1,
         "no bindery to announce in"},
    };
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.what);
        std::map<std::string, std::string> env = Env();
        for (const auto& [name, value] : refusal.env) env[name] = value;
        Process station(refusal.args, env, Log("refused"));
        EXPECT_EQ(station.Wait(), refusal.status) << station.Stderr();
        EXPECT_NE(station.Stderr().find(refusal.message), std::string::npos) << station.Stderr();
        EXPECT_TRUE(station.Stderr().starts_with("txr-station: ")) << station.Stderr();
    }
    close(busy);
    EXPECT_EQ(folder_.Read("bindery.txt"), site_) << "a refused station wrote the bindery";
}

}  // namespace
}  // namespace stationtest
