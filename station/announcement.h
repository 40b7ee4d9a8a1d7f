// The station's announcement for as long as it runs.
#pragma once

#include <chrono>

#include "station_directory.h"

namespace station {

class Signals;
class VncServer;

// Announces `entry`, refreshes it every `refresh` (the directory keeps it
// kTtlRefreshes times as long) until a stopping signal comes or `server`
// (when given) ends, then withdraws it. The exit status: 0 when it was
// withdrawn after a signal, 1 when anything failed.
int KeepAnnounced(nwnet::StationDirectory& directory, const nwnet::StationEntry& entry, std::chrono::seconds refresh,
                  const Signals& signals, VncServer* server);

}  // namespace station
