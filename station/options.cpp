// The station's command line and configuration file.
#include "options.h"

#include <arpa/inet.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace fs = std::filesystem;

namespace station {
namespace {

constexpr size_t kMaxConfigBytes = 64 * 1024;

std::string Trim(const std::string& s) {
    const size_t from = s.find_first_not_of(" \t\r");
    if (from == std::string::npos) return {};
    return s.substr(from, s.find_last_not_of(" \t\r") - from + 1);
}

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

const char* Variable(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

std::string UserConfigFolder() {
    if (const char* xdg = Variable("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') return std::string(xdg) + "/tarvexremote";
    if (const char* home = Variable("HOME")) return std::string(home) + "/.config/tarvexremote";
    return {};
}

// The install's SYSCONFDIR/tarvexremote/station.cfg, found from where this
// program lies so that a moved tree finds its own; empty outside an install.
std::string InstalledConfigFile() {
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (error || program.parent_path().filename() != TXR_STATION_BINDIR) return {};
    return (program.parent_path().parent_path() / TXR_STATION_SYSCONFDIR_FROM_PREFIX / "tarvexremote" / "station.cfg")
        .lexically_normal()
        .string();
}

bool ParseNumber(const std::string& text, long low, long high, long& value) {
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) return false;
    errno = 0;
    char* end = nullptr;
    value = std::strtol(text.c_str(), &end, 10);
    return errno == 0 && *end == '\0' && value >= low && value <= high;
}

// One setting, from the command line or the file; why it is wrong, or empty.
std::string Apply(Options& options, const std::string& key, const std::string& value) {
    long number = 0;
    if (key == "prefix") {
        if (value.size() != 2) return "the prefix is not two characters";
        for (const char c : value)
            if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F || c == '#')
                return "the prefix holds a blank, a control character or #";
        options.prefix = Upper(value);
    } else if (key == "name") {
        if (value.empty()) return "the name is empty";
        if (value.size() > kMaxStationName) return "the name is longer than the desk's 13 characters";
        for (const char c : value)
            if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F)
                return "the name holds a blank or a control character";
        options.name = Upper(value);
    } else if (key == "network") {
        if (value.size() != 8 || value.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
            return "the network number is not 8 hexadecimal digits";
        options.network = static_cast<uint32_t>(std::strtoul(value.c_str(), nullptr, 16));
    } else if (key == "interface") {
        if (value.empty() || value.find('/') != std::string::npos || value == "." || value == "..")
            return "not an interface name";
        options.interfaceName = value;
    } else if (key == "rfb") {
        if (const char* why = HostPortProblem(value)) return std::string("rfb: ") + why;
        options.rfb = value;
    } else if (key == "rfb host") {
        if (const char* why = HostPortProblem(value + ":1")) return std::string("rfb host: ") + why;
        options.rfbHost = value;
    } else if (key == "rfb port") {
        if (!ParseNumber(value, 1, 65535, number)) return "the port is not a number from 1 to 65535";
        options.rfbPort = static_cast<int>(number);
    } else if (key == "password file") {
        if (value.empty()) return "no file named";
        options.passwordFile = value;
    } else if (key == "display") {
        if (value.empty() || value.front() == '-') return "not a display";
        options.display = value;
    } else if (key == "vnc server") {
        if (value.empty()) return "no program named";
        options.vncServer = value;
    } else if (key == "refresh") {
        if (!ParseNumber(value, 1, 86400, number)) return "the refresh is not a number of seconds from 1 to 86400";
        options.refresh = std::chrono::seconds(number);
    } else {
        return "unknown setting \"" + key + "\"";
    }
    return {};
}

// The command line's options and the settings they stand for.
const std::map<std::string, std::string>& OptionKeys() {
    static const std::map<std::string, std::string> keys = {
        {"--prefix", "prefix"},     {"--name", "name"},
        {"--network", "network"},   {"--interface", "interface"},
        {"--rfb", "rfb"},           {"--rfb-host", "rfb host"},
        {"--rfb-port", "rfb port"}, {"--password-file", "password file"},
        {"--display", "display"},   {"--vnc-server", "vnc server"},
        {"--refresh", "refresh"},
    };
    return keys;
}

bool ReadFile(const std::string& path, Options& options, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read (" + std::strerror(errno) + ")";
        return false;
    }
    std::string line;
    long lineNo = 0;
    size_t bytes = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        bytes += line.size() + 1;
        if (bytes > kMaxConfigBytes) {
            error = path + ": larger than 64 KiB, not a configuration file";
            return false;
        }
        const std::string text = Trim(line.substr(0, line.find('#')));
        if (text.empty()) continue;
        const size_t equals = text.find('=');
        if (equals == std::string::npos || Trim(text.substr(0, equals)).empty()) {
            error = path + ":" + std::to_string(lineNo) + ": not a setting (KEY = VALUE)";
            return false;
        }
        const std::string why = Apply(options, Lower(Trim(text.substr(0, equals))), Trim(text.substr(equals + 1)));
        if (!why.empty()) {
            error = path + ":" + std::to_string(lineNo) + ": " + why;
            return false;
        }
    }
    options.configFile = path;
    return true;
}

}  // namespace

std::vector<std::string> ConfigCandidates() {
    std::vector<std::string> candidates;
    if (const std::string folder = UserConfigFolder(); !folder.empty()) candidates.push_back(folder + "/station.cfg");
    if (std::string installed = InstalledConfigFile(); !installed.empty()) candidates.push_back(installed);
    return candidates;
}

const char* HostPortProblem(const std::string& value) {
    // What RFB_ADDRESS holds: the text and its NUL in one 128-byte segment.
    if (value.size() > 127) return "longer than 127 characters";
    const size_t colon = value.rfind(':');
    if (colon == std::string::npos) return "not HOST:PORT";
    const std::string host = value.substr(0, colon), port = value.substr(colon + 1);
    long number = 0;
    if (!ParseNumber(port, 1, 65535, number)) return "the port is not a number from 1 to 65535";
    if (host.empty()) return "no host";
    if (host.front() == '[') {
        in6_addr address{};
        if (host.back() != ']' || inet_pton(AF_INET6, host.substr(1, host.size() - 2).c_str(), &address) != 1)
            return "not a bracketed IPv6 address";
        return nullptr;
    }
    if (host.front() == '-' || host.front() == '.') return "the host begins with - or .";
    for (const char c : host)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '.' && c != '_')
            return "the host is neither a name nor an address";
    return nullptr;
}

std::optional<Options> ReadOptions(const std::vector<std::string>& args, std::string& error) {
    Options options;
    std::string configFile;
    std::vector<std::pair<std::string, std::string>> given;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string option = args[i], value;
        bool hasValue = false;
        if (const size_t equals = option.find('='); option.starts_with("--") && equals != std::string::npos) {
            value = option.substr(equals + 1);
            option.resize(equals);
            hasValue = true;
        }
        if (option == "--help" || option == "-h") {
            options.help = true;
            return options;
        }
        if (option == "--version") {
            options.version = true;
            return options;
        }
        const bool known = option == "--config" || OptionKeys().contains(option);
        if (!known) {
            error = "unknown option " + args[i];
            return std::nullopt;
        }
        if (!hasValue) {
            if (i + 1 == args.size()) {
                error = option + " needs a value";
                return std::nullopt;
            }
            value = args[++i];
        }
        if (option == "--config")
            configFile = value;
        else
            given.emplace_back(option, value);
    }
    if (!configFile.empty()) {
        if (!ReadFile(configFile, options, error)) return std::nullopt;
    } else {
        for (const auto& candidate : ConfigCandidates()) {
            std::error_code failed;
            if (!fs::exists(candidate, failed)) continue;
            if (!ReadFile(candidate, options, error)) return std::nullopt;
            break;
        }
    }
    for (const auto& [option, value] : given) {
        if (const std::string why = Apply(options, OptionKeys().at(option), value); !why.empty()) {
            error = option + ": " + why;
            return std::nullopt;
        }
    }
    if (!options.network) {
        error = "no network number: give --network XXXXXXXX or `network = XXXXXXXX` in " +
                (options.configFile.empty() ? std::string("station.cfg") : options.configFile);
        return std::nullopt;
    }
    if (options.passwordFile.empty() && options.rfb.empty()) {
        const std::string folder = UserConfigFolder();
        if (folder.empty()) {
            error = "no password file for the VNC server: HOME is not set; give --password-file";
            return std::nullopt;
        }
        options.passwordFile = folder + "/vncpasswd";
    }
    return options;
}

std::string ObjectName(const Options& options, std::string& error, std::string& note) {
    std::string name = options.name;
    if (name.empty()) {
        char host[256] = {};
        if (gethostname(host, sizeof host - 1) != 0 || !host[0]) {
            error = std::string("the host's name cannot be had (") + std::strerror(errno) + "); give --name";
            return {};
        }
        name = Upper(std::string(host).substr(0, std::string(host).find('.')));
        if (name.size() > kMaxStationName) {
            // Two hosts that differ only past the cut would take one object.
            note = "the host's name " + name + " is cut to the desk's 13 characters, " +
                   name.substr(0, kMaxStationName) + "; give --name where another station's would be cut alike";
            name.resize(kMaxStationName);
        }
        for (const char c : name)
            if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F) {
                error = "the host's name holds a blank or a control character; give --name";
                return {};
            }
    }
    return options.prefix + name;
}

std::string Usage() {
    return "usage: txr-station [--config FILE] --network XXXXXXXX [--prefix XX] [--name NAME]\n"
           "                   [--interface IF] [--refresh SECONDS]\n"
           "                   [--rfb HOST:PORT | [--rfb-host HOST] [--rfb-port PORT]\n"
           "                    [--password-file FILE] [--display DISPLAY] [--vnc-server PROGRAM]]\n"
           "Announces this workstation in the bindery until it is stopped (SIGTERM, SIGINT, SIGHUP).\n"
           "See txr-station(1).\n";
}

}  // namespace station
