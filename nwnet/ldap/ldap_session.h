// One connection to the directory server of net.cfg: TLS as configured and
// verified, every network wait bounded, bound with the configured identity.
#pragma once

#include <ldap.h>
#include <signal.h>

#include <chrono>
#include <memory>
#include <string>

#include "config.h"

namespace nwnet::ldap {

struct SessionCloser {
    void operator()(LDAP* ld) const { ldap_unbind_ext_s(ld, nullptr, nullptr); }
};
using Session = std::unique_ptr<LDAP, SessionCloser>;

// How long one connect, bind or operation may take before it counts as a
// server that does not answer.
inline constexpr std::chrono::seconds kNetworkTimeout{3};

// A bound session, or null and, in `error`, why (never anything of the
// password).
Session OpenSession(const DirectoryConfig& config, std::string& error);

// The bind password from `file`: refused unless it is a regular file that
// the user owns and nobody else may read or write. Null and, in `error`, why.
bool ReadBindPassword(const std::string& file, std::string& password, std::string& error);

// While it lives, a write to a server that has gone fails in this thread
// instead of raising SIGPIPE, which would end the process (txr-station, say,
// before it could withdraw its station); a SIGPIPE that came meanwhile is
// taken, so none is left pending.
class PipeGuard {
public:
    PipeGuard();
    ~PipeGuard();
    PipeGuard(const PipeGuard&) = delete;
    PipeGuard& operator=(const PipeGuard&) = delete;

private:
    sigset_t saved_;
    bool wasBlocked_ = false;
};

// Text of an LDAP result code, with the server's diagnostic when it gave one.
std::string ResultText(LDAP* ld, int code);

}  // namespace nwnet::ldap
