// Where a scan's snapshot of the bindery comes from: the text file, or the
// library's copy of a directory server's objects. Internal to NWNETAPI.
#pragma once

#include <iosfwd>
#include <memory>

#include "bindery_file.h"
#include "config.h"

namespace nwnet {

class BinderyBackend {
public:
    virtual ~BinderyBackend() = default;
    // The snapshot a scan that starts now reads. `last` is what the previous
    // scan read, given back for its storage, or, when `lastIsMine` (this
    // backend made it), to be handed back as it is when nothing changed.
    virtual Bindery Snapshot(Bindery last, bool lastIsMine, std::ostream& messages) = 0;
};

// The bindery file that `source` names at each scan.
std::unique_ptr<BinderyBackend> OpenFileBackend(BinderySource& source);

// The directory server of `config`, through a copy kept current in the
// background.
std::unique_ptr<BinderyBackend> OpenDirectoryBackend(const DirectoryConfig& config);

}  // namespace nwnet
