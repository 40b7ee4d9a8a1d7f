// The signals that end a desk's session (SIGTERM, SIGHUP, SIGINT, SIGQUIT),
// caught while this object lives and turned into a readable pipe: the
// viewer then ends its client and its box, and says nothing.
#pragma once

#include "unique_fd.h"

namespace viewer {

class EndSignals {
public:
    EndSignals();
    ~EndSignals();
    EndSignals(const EndSignals&) = delete;
    EndSignals& operator=(const EndSignals&) = delete;

    // Readable once one of the signals came.
    int fd() const { return read_.get(); }
    // The first signal that came, or 0.
    int Received() const;

private:
    UniqueFd read_, write_;
};

}  // namespace viewer
