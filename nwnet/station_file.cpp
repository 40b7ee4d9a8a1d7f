// The text bindery as a directory that stations write to.
#include "station_directory.h"

namespace nwnet {

// Not written yet: the station command's writer of the text bindery.
std::unique_ptr<StationDirectory> OpenFileStationDirectory(const std::string& path, std::string& error) {
    error = path + ": writing the text bindery is not built yet";
    return nullptr;
}

}  // namespace nwnet
