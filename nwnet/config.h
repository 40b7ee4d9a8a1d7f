// The client's own configuration file (net.cfg), which names the bindery.
// Internal to the NWNETAPI library.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nwnet {

// Where a directory server keeps the bindery (`directory = ldap://...`).
struct DirectoryConfig {
    std::string uri;               // ldap://HOST:PORT or ldaps://HOST:PORT
    std::string base;              // the DN under which the bindery's entries lie
    std::string bindDn;            // empty: an anonymous bind
    std::string bindPasswordFile;  // relative names resolved against the configuration file
    bool startTls = false;
    long line = 0;  // of the `directory` setting
};

struct Config {
    std::string file;     // the configuration file read
    std::string bindery;  // empty when the file names none; relative names resolved against `file`
    long binderyLine = 0;
    std::optional<DirectoryConfig> directory;  // set when the file names a directory server
};

// Reads configuration text: `KEY = VALUE` a line, keys without regard to
// case, `#` at the start of a line or after a blank begins a comment. An
// unknown key or a malformed line is one warning on `warnings` naming
// `fileName` and the line; the rest is used.
Config ParseConfig(std::string_view text, const std::string& fileName, std::ostream& warnings);

// The configuration the process uses: the first of ConfigCandidates() that
// exists, parsed, with what was wrong said on `warnings`; nullopt and, in
// `why`, the reason when there is none or it cannot be read.
std::optional<Config> FindConfig(std::ostream& warnings, std::string& why);

// The files looked at, in order: NWNET_CONFIG alone when it is set, else
// $XDG_CONFIG_HOME/nwnet/net.cfg (or ~/.config/...), then the install's
// SYSCONFDIR/nwnet/net.cfg when the library runs from an install.
std::vector<std::string> ConfigCandidates();

// Where the bindery comes from for one process: NWNET_BINDERY at each scan,
// else the configuration, read once. What is missing or unreadable is said
// once per process on `messages`, naming the file looked for.
class BinderySource {
public:
    // The directory server a scan that starts now reads, when the
    // configuration names one and NWNET_BINDERY does not override it.
    const DirectoryConfig* Directory(std::ostream& messages);
    // The bindery file for a scan that starts now; empty when there is none.
    // Valid until the next call.
    const std::string& Path(std::ostream& messages);
    // The file Path() gave could not be read.
    void Unreadable(const std::string& path, const std::string& reason, std::ostream& messages);

private:
    void ReadConfig(std::ostream& messages);

    bool configRead_ = false;
    std::string path_;  // Path()'s answer, its room kept from one scan to the next
    std::optional<Config> config_;
    std::string noBindery_;  // why the configuration gives none
    bool toldNoBindery_ = false;
    std::vector<std::string> toldUnreadable_;
};

}  // namespace nwnet
