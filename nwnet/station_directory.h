// What txr-station asks of the bindery that the client's configuration
// names: to announce a station, keep the announcement fresh and withdraw it.
// The text bindery and the directory server each answer it; the program's
// own calls (nwnetapi.h) never go through here.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "config.h"

namespace nwnet {

// One bindery object as a station announces it.
struct StationEntry {
    std::string name;  // the object name: a two-character prefix and the station's name
    uint16_t type = 0x0458;
    std::vector<uint8_t> netAddress;  // segment 1 of NET_ADDRESS: network 4, node 6, socket 2 bytes
    std::string rfbAddress;           // RFB_ADDRESS, HOST:PORT; empty for none
};

class StationDirectory {
public:
    virtual ~StationDirectory() = default;
    // Adds the entry, or replaces the object of its name and type. `ttl` is
    // how long a directory that expires entries keeps it unrefreshed.
    virtual bool Announce(const StationEntry& entry, std::chrono::seconds ttl, std::string& error) = 0;
    // Keeps the announcement alive; announces it again where it is gone.
    virtual bool Refresh(const StationEntry& entry, std::chrono::seconds ttl, std::string& error) = 0;
    // Removes the object of the entry's name and type; one that is not
    // there is no error.
    virtual bool Withdraw(const StationEntry& entry, std::string& error) = 0;
    // Where the announcements go, for messages (a file's path, a server's URI).
    virtual std::string Where() const = 0;
};

// The text bindery at `path`: each change is one atomic replace under a
// lock, leaving every other line as it was.
std::unique_ptr<StationDirectory> OpenFileStationDirectory(const std::string& path, std::string& error);

// The directory server of `config`.
std::unique_ptr<StationDirectory> OpenLdapStationDirectory(const DirectoryConfig& config, std::string& error);

// The bindery this process is configured for: NWNET_BINDERY, else the
// configuration's directory server, else its bindery file. Null and, in
// `error`, why, when there is none.
std::unique_ptr<StationDirectory> OpenStationDirectory(std::string& error);

}  // namespace nwnet
