// What txr-station is told to do: its command line over its configuration
// file (station.cfg, KEY = VALUE a line).
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace station {

inline constexpr char kDefaultPrefix[] = "TX";
// The desk shows 13 characters of a station's name.
inline constexpr size_t kMaxStationName = 13;
inline constexpr int kDefaultRfbPort = 5900;
inline constexpr std::chrono::seconds kDefaultRefresh{60};
// A directory that expires entries keeps one this many refreshes long.
inline constexpr int kTtlRefreshes = 3;

struct Options {
    std::string configFile;  // the file read, empty for none
    std::string prefix = kDefaultPrefix;
    std::string name;                 // empty: the host's name
    std::optional<uint32_t> network;  // required
    std::string interfaceName;        // empty: the default route's
    std::string rfb;                  // HOST:PORT of a running VNC server; empty: start x11vnc
    std::string rfbHost;              // for a started server; empty: the host's name
    int rfbPort = kDefaultRfbPort;
    std::string passwordFile;  // empty: $XDG_CONFIG_HOME/tarvexremote/vncpasswd
    std::string display;       // empty: $DISPLAY
    std::string vncServer = "x11vnc";
    std::chrono::seconds refresh = kDefaultRefresh;
    bool help = false;
    bool version = false;
};

// Options from `args` (without the program's name) over the configuration
// file: --config FILE, else $XDG_CONFIG_HOME/tarvexremote/station.cfg when it
// exists, else the install's own. nullopt and, in `error`, what is wrong.
std::optional<Options> ReadOptions(const std::vector<std::string>& args, std::string& error);

// The configuration files looked at when --config is not given, in order.
std::vector<std::string> ConfigCandidates();

// Whether `value` is HOST:PORT (a host name, an IPv4 address or a bracketed
// IPv6 address; a port from 1 to 65535): null when it is, else why not.
const char* HostPortProblem(const std::string& value);

// The object name the station announces: the prefix and the station's name
// (the host's name up to its first dot, cut to the desk's 13 characters),
// upper case. Empty and, in `error`, why when it cannot be one; `note` says
// when the host's name was cut.
std::string ObjectName(const Options& options, std::string& error, std::string& note);

std::string Usage();

}  // namespace station
