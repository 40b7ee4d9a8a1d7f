// Announce, refresh on a timer, withdraw: the station's one loop.
#include "announcement.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "options.h"
#include "signals.h"
#include "vnc_server.h"

namespace station {
namespace {

std::string Describe(const nwnet::StationEntry& entry) {
    std::string hex;
    for (size_t i = 0; i < entry.netAddress.size() && i < 10; ++i) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02X", entry.netAddress[i]);
        hex += digits;
        if (i == 3) hex += ' ';
    }
    return entry.name + " (" + hex + (entry.rfbAddress.empty() ? "" : ", remote view at " + entry.rfbAddress) + ")";
}

}  // namespace

int KeepAnnounced(nwnet::StationDirectory& directory, const nwnet::StationEntry& entry, std::chrono::seconds refresh,
                  const Signals& signals, VncServer* server) {
    const std::chrono::seconds ttl = refresh * kTtlRefreshes;
    std::string error;
    if (!directory.Announce(entry, ttl, error)) {
        std::cerr << "txr-station: cannot announce " << entry.name << " in " << directory.Where() << ": " << error
                  << "\n";
        return 1;
    }
    std::cerr << "txr-station: announced " << Describe(entry) << " in " << directory.Where() << "\n";

    int status = 0;
    bool refreshFailing = false;
    auto next = std::chrono::steady_clock::now() + refresh;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(next - std::chrono::steady_clock::now());
        const int signal = signals.Wait(std::max(left, std::chrono::milliseconds(0)));
        if (Signals::Stops(signal)) {
            std::cerr << "txr-station: " << strsignal(signal) << "; withdrawing " << entry.name << "\n";
            break;
        }
        std::string how;
        if (server && signal == SIGCHLD && server->Ended(how)) {
            std::cerr << "txr-station: the VNC server " << how << "; withdrawing " << entry.name << "\n";
            status = 1;
            break;
        }
        if (std::chrono::steady_clock::now() < next) continue;
        next = std::chrono::steady_clock::now() + refresh;
        if (!directory.Refresh(entry, ttl, error)) {
            // Said once, until it works again; the next refresh tries anew.
            if (!refreshFailing)
                std::cerr << "txr-station: cannot refresh " << entry.name << " in " << directory.Where() << ": "
                          << error << "; trying again every " << refresh.count() << " s\n";
            refreshFailing = true;
        } else if (refreshFailing) {
            std::cerr << "txr-station: " << entry.name << " refreshed in " << directory.Where() << " again\n";
            refreshFailing = false;
        }
    }
    if (!directory.Withdraw(entry, error)) {
        std::cerr << "txr-station: cannot withdraw " << entry.name << " from " << directory.Where() << ": " << error
                  << "\n";
        return 1;
    }
    std::cerr << "txr-station: withdrew " << entry.name << " from " << directory.Where() << "\n";
    return status;
}

}  // namespace station
