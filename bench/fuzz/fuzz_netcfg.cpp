// The client's configuration file: any text. What it yields keeps the
// file's rules (a bindery path made absolute, a directory server with both
// its address and its base), and every warning names the file and a line.
#include <cstdint>
#include <sstream>
#include <string>

#include "config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::ostringstream warnings;
    const std::string file = "/etc/nwnet/net.cfg";
    const nwnet::Config config = nwnet::ParseConfig(text, file, warnings);
    if (!config.bindery.empty() && (config.bindery.front() != '/' || config.binderyLine <= 0)) __builtin_trap();
    if (config.directory) {
        const auto& directory = *config.directory;
        if (directory.uri.empty() || directory.base.empty() || directory.line <= 0) __builtin_trap();
        std::string scheme = directory.uri.substr(0, 8);
        for (char& c : scheme) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        if (scheme.rfind("ldap://", 0) != 0 && scheme.rfind("ldaps://", 0) != 0) __builtin_trap();
        if (!directory.bindPasswordFile.empty() && directory.bindPasswordFile.front() != '/') __builtin_trap();
    }
    std::istringstream said(warnings.str());
    for (std::string line; std::getline(said, line);)
        if (line.rfind("nwnet: " + file + ":", 0) != 0) __builtin_trap();
    return 0;
}
