// Which bindery a station announces itself in, chosen as the reading side
// chooses it.
#include "station_directory.h"

#include <cstdlib>
#include <sstream>

namespace nwnet {

std::unique_ptr<StationDirectory> OpenStationDirectory(std::string& error) {
    if (const char* file = std::getenv("NWNET_BINDERY"); file && *file) return OpenFileStationDirectory(file, error);
    std::ostringstream warnings;
    std::string why;
    const std::optional<Config> config = FindConfig(warnings, why);
    if (!config) {
        error = why;
        return nullptr;
    }
    if (config->directory) return OpenLdapStationDirectory(*config->directory, error);
    if (!config->bindery.empty()) return OpenFileStationDirectory(config->bindery, error);
    error = config->file + " names neither a bindery nor a directory server";
    if (!warnings.str().empty()) error += "\n" + warnings.str();
    return nullptr;
}

}  // namespace nwnet
