// Where the viewer's configuration and password files live: the user's
// folder, and the site's under the install's configuration folder.
#pragma once

#include <filesystem>

namespace viewer {

// $XDG_CONFIG_HOME/tarvexremote, else ~/.config/tarvexremote; empty when
// neither variable says where home is.
std::filesystem::path UserConfigFolder();

// SYSCONFDIR/tarvexremote of the install this viewer runs from, found from
// the viewer's own place so a moved or unpacked tree finds its own; empty
// for a viewer that is not installed (the build tree's).
std::filesystem::path SiteConfigFolder();

}  // namespace viewer
