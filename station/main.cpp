// txr-station: announces this workstation in the bindery the client's
// configuration names, with the VNC server the desks reach it through.
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "announcement.h"
#include "node_address.h"
#include "options.h"
#include "signals.h"
#include "station_directory.h"
#include "vnc_server.h"

namespace {

// The exit statuses: 0 done, 1 a failure while running, 2 a usage or
// configuration error.
constexpr int kFailed = 1;
constexpr int kBadUsage = 2;
// x11vnc takes a second or two to open its display and port.
constexpr std::chrono::seconds kVncStartLimit{20};
// NetWare's socket of the remote-control agent, the last two bytes of NET_ADDRESS.
constexpr uint16_t kAgentSocket = 0x4000;

int Fail(int status, const std::string& message) {
    std::cerr << "txr-station: " << message << "\n";
    return status;
}

std::string HostName() {
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) != 0) return "localhost";
    return host;
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    const std::optional<station::Options> options =
        station::ReadOptions(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::cerr << "txr-station: " << error << " (txr-station --help gives the usage)\n";
        return kBadUsage;
    }
    if (options->help) {
        std::cout << station::Usage();
        return 0;
    }
    if (options->version) {
        std::cout << "txr-station " << TXR_STATION_VERSION << "\n";
        return 0;
    }

    nwnet::StationEntry entry;
    std::string note;
    entry.name = station::ObjectName(*options, error, note);
    if (entry.name.empty()) return Fail(kBadUsage, error);
    if (!note.empty()) std::cerr << "txr-station: " << note << "\n";
    const std::optional<station::NodeAddress> node = station::FindNodeAddress(options->interfaceName, error);
    if (!node) return Fail(kFailed, error);
    for (int shift = 24; shift >= 0; shift -= 8)
        entry.netAddress.push_back(static_cast<uint8_t>(*options->network >> shift));
    entry.netAddress.insert(entry.netAddress.end(), node->bytes.begin(), node->bytes.end());
    entry.netAddress.push_back(kAgentSocket >> 8);
    entry.netAddress.push_back(kAgentSocket & 0xFF);

    // Blocked before any child is started, so that none of them is left
    // behind by a signal that comes early.
    const station::Signals signals;
    if (!signals.valid()) return Fail(kFailed, "cannot watch for signals");

    const std::unique_ptr<nwnet::StationDirectory> directory = nwnet::OpenStationDirectory(error);
    if (!directory) return Fail(kFailed, "no bindery to announce in: " + error);

    std::unique_ptr<station::VncServer> server;
    if (!options->rfb.empty()) {
        entry.rfbAddress = options->rfb;
    } else {
        station::VncSettings vnc;
        vnc.program = options->vncServer;
        vnc.port = options->rfbPort;
        vnc.passwordFile = options->passwordFile;
        vnc.listenHost = options->rfbHost;
        vnc.display = options->display;
        if (vnc.display.empty())
            if (const char* display = std::getenv("DISPLAY")) vnc.display = display;
        if (vnc.display.empty())
            return Fail(kBadUsage,
                        "no display for the VNC server: DISPLAY is not set; give --display, or --rfb "
                        "HOST:PORT for a VNC server already running");
        if (const std::string why = station::PasswordFileProblem(vnc.passwordFile); !why.empty())
            return Fail(kBadUsage, "the VNC password file is refused: " + why);
        if (station::PortAnswers(vnc.listenHost, vnc.port))
            return Fail(kFailed, "port " + std::to_string(vnc.port) +
                                     " is taken already; name a running VNC server with --rfb HOST:PORT, or give "
                                     "another --rfb-port");
        server = station::VncServer::Start(vnc, error);
        if (!server) return Fail(kFailed, error);
        if (!server->WaitUntilListening(kVncStartLimit, signals, error)) return Fail(kFailed, error);
        const std::string host = options->rfbHost.empty() ? HostName() : options->rfbHost;
        entry.rfbAddress = host + ":" + std::to_string(vnc.port);
        if (const char* why = station::HostPortProblem(entry.rfbAddress))
            return Fail(kBadUsage, "the host's name does not make a remote-view address (" + std::string(why) +
                                       "); give --rfb-host");
        std::cerr << "txr-station: " << vnc.program << " serves " << vnc.display << " on port " << vnc.port << "\n";
    }
    return station::KeepAnnounced(*directory, entry, options->refresh, signals, server.get());
}
