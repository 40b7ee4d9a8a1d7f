// Station announcements in a directory server.
#include "station_directory.h"

namespace nwnet {

// Not written yet: the directory server's writer.
std::unique_ptr<StationDirectory> OpenLdapStationDirectory(const DirectoryConfig& config, std::string& error) {
    error = config.uri + ": announcing in a directory server is not built yet";
    return nullptr;
}

}  // namespace nwnet
