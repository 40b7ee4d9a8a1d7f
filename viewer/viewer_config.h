// The viewer's settings: which VNC client it starts and how.
//
// KEY = VALUE lines in viewer.cfg, `#` starts a comment. The site's file is
// read first, then the user's, then the file named by TXR_VIEWER_CONFIG; a
// key set in a later file replaces the earlier value.
#pragma once

#include <string>
#include <vector>

namespace viewer {

struct Settings {
    // The VNC client's program, looked up on PATH unless it has a slash.
    std::string client = "xtigervncviewer";
    // The client's words, each split at blanks; %host%, %port%, %station%
    // and %passwordfile% are replaced inside a word, never splitting it.
    // The client's command is: client, password arguments (with a
    // password file), audible or silent arguments (the flags' audible
    // indicator), arguments.
    std::vector<std::string> arguments = {"%host%::%port%"};
    std::vector<std::string> passwordArguments = {"-passwd", "%passwordfile%"};
    std::vector<std::string> audibleArguments;
    std::vector<std::string> silentArguments;
    // Texts that, in a line the client writes on stderr, mean the session
    // failed (TigerVNC's own words by default); the client is then ended
    // and the line reported.
    std::vector<std::string> failures = {
        "Authentication failure",     "unable to connect",      "End of stream",           "Connection reset",
        "No matching security types", "connection was dropped", "Server closed connection"};
    // The text of the client's line that says the connection is up. Seen
    // within `connectSeconds`, the session goes on; else the client is
    // ended and the station said not to answer. Empty: no deadline.
    std::string connectedText = "Connected to host";
    // The password file; empty: the user's vncpasswd, else the site's.
    std::string passwordFile;
    int connectSeconds = 10;
};

// The settings from the configuration files. A line that cannot be read is
// skipped with a warning naming file and line in `warnings`; a file named
// by TXR_VIEWER_CONFIG that cannot be read is an error: false, with `why`.
bool LoadSettings(Settings& settings, std::vector<std::string>& warnings, std::string& why);

// Reads one file into `settings`; false with `why` when it cannot be read.
bool ReadSettingsFile(const std::string& path, Settings& settings, std::vector<std::string>& warnings,
                      std::string& why);

}  // namespace viewer
