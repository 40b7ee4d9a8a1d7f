// txr-station starting x11vnc for a real X display (Xvfb): announced only
// once the server answers, ended with the station, and the station ended
// with the server.
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/shm.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>

#include "station_fixture.h"

namespace stationtest {
namespace {

bool OnPath(const std::string& tool) {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "");
    std::string folder;
    while (std::getline(folders, folder, ':'))
        if (access((folder + "/" + tool).c_str(), X_OK) == 0) return true;
    return false;
}

// x11vnc keeps its frame buffers in System V shared memory and removes them
// as it exits; killed, it leaves them behind, and a machine that runs the
// suite often runs out of segments (shmget then fails with ENOSPC). The
// segments `pid` made and nothing holds go with the test.
void RemoveSharedMemoryOf(pid_t pid) {
    shm_info info{};
    const int highest = shmctl(0, SHM_INFO, reinterpret_cast<shmid_ds*>(&info));
    for (int index = 0; index <= highest; ++index) {
        shmid_ds segment{};
        const int id = shmctl(index, SHM_STAT, &segment);
        if (id >= 0 && segment.shm_cpid == pid && segment.shm_nattch == 0) shmctl(id, IPC_RMID, nullptr);
    }
}

// The first bytes a client reads from the server on 127.0.0.1:`port`.
std::string Greeting(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string greeting;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        pollfd watch{fd, POLLIN, 0};
        char bytes[12];
        while (greeting.size() < 12 && poll(&watch, 1, 5000) > 0) {
            const ssize_t n = read(fd, bytes, 12 - greeting.size());
            if (n <= 0) break;
            greeting.append(bytes, static_cast<size_t>(n));
        }
    }
    close(fd);
    return greeting;
}

class StationVncTest : public StationTest {
protected:
    void SetUp() override {
        for (const char* tool : {"Xvfb", "x11vnc", "vncpasswd"})
            if (!OnPath(tool)) GTEST_SKIP() << tool << " is not installed";
        // Xvfb picks a free display itself and says which on descriptor 3.
        const std::string displayFile = folder_.File("display");
        xvfb_ = std::make_unique<Process>(
            std::vector<std::string>{"sh", "-c", "exec Xvfb -displayfd 3 -nolisten tcp -screen 0 640x480x24 3>\"$0\"",
                                     displayFile},
            std::map<std::string, std::string>{}, Log("xvfb"));
        ASSERT_TRUE(Eventually([&] { return ReadFile(displayFile).find('\n') != std::string::npos; }))
            << xvfb_->Stderr();
        display_ = ":" + ReadFile(displayFile).substr(0, ReadFile(displayFile).find('\n'));
        // The password file as a user makes it.
        passwords_ = folder_.File("vncpasswd");
        Process make({"sh", "-c", "echo s3cret-pw | vncpasswd -f > \"$0\" && chmod 600 \"$0\"", passwords_}, {},
                     Log("vncpasswd"));
        ASSERT_EQ(make.Wait(), 0) << make.Stderr();
        port_ = FreePort();
        ASSERT_GT(port_, 0);
    }

    std::vector<std::string> Args() const {
        return {kStation,
                "--network",
                "00001A2B",
                "--name",
                "vnc1",
                "--refresh",
                "1",
                "--rfb-host",
                "127.0.0.1",
                "--rfb-port",
                std::to_string(port_),
                "--password-file",
                passwords_,
                "--display",
                display_};
    }

    std::unique_ptr<Process> xvfb_;
    std::string display_, passwords_;
    int port_ = 0;
};

TEST_F(StationVncTest, StartsTheServerAnnouncesItAndEndsIt) {
    Process station(Args(), Env(), Log("station"));
    ASSERT_TRUE(Eventually([&] { return Stations(bindery_).contains("TXVNC1"); }, std::chrono::seconds(30)))
        << station.Stderr();
    EXPECT_EQ(Stations(bindery_).at("TXVNC1").rfb, "127.0.0.1:" + std::to_string(port_));
    // Announced only once it answers: at once a real RFB greeting.
    EXPECT_TRUE(Greeting(port_).starts_with("RFB 003.00")) << Greeting(port_);
    const std::vector<pid_t> children = ChildrenOf(station.pid());
    ASSERT_EQ(children.size(), 1u);
    EXPECT_NE(ReadFile("/proc/" + std::to_string(children[0]) + "/cmdline").find("x11vnc"), std::string::npos);

    kill(station.pid(), SIGTERM);
    EXPECT_EQ(station.Wait(), 0) << station.Stderr();
    EXPECT_EQ(folder_.Read("bindery.txt"), site_);
    EXPECT_FALSE(std::filesystem::exists("/proc/" + std::to_string(children[0]))) << "x11vnc was left running";
    EXPECT_EQ(Greeting(port_), "");
}

TEST_F(StationVncTest, AServerThatEndsWithdrawsTheStation) {
    Process station(Args(), Env(), Log("station"));
    ASSERT_TRUE(Eventually([&] { return Stations(bindery_).contains("TXVNC1"); }, std::chrono::seconds(30)))
        << station.Stderr();
    const std::vector<pid_t> children = ChildrenOf(station.pid());
    ASSERT_EQ(children.size(), 1u);
    kill(children[0], SIGKILL);
    EXPECT_EQ(station.Wait(), 1) << station.Stderr();
    RemoveSharedMemoryOf(children[0]);
    EXPECT_NE(station.Stderr().find("x11vnc was killed"), std::string::npos) << station.Stderr();
    EXPECT_EQ(folder_.Read("bindery.txt"), site_);
}

TEST_F(StationVncTest, AServerThatCannotOpenTheDisplayIsNotAnnounced) {
    std::vector<std::string> args = Args();
    args.back() = ":7777";  // no X server there
    Process station(args, Env(), Log("station"));
    EXPECT_EQ(station.Wait(std::chrono::seconds(40)), 1) << station.Stderr();
    EXPECT_NE(station.Stderr().find("before it took connections"), std::string::npos) << station.Stderr();
    EXPECT_EQ(folder_.Read("bindery.txt"), site_);
}

}  // namespace
}  // namespace stationtest
