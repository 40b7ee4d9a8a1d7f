// Connects, secures and binds a session to the configured directory server.
#include "ldap_session.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace nwnet::ldap {
namespace {

// The system's CA store on Debian; libldap's own default would depend on
// ldap.conf.
constexpr const char* kSystemCaFile = "/etc/ssl/certs/ca-certificates.crt";

// Holds the password for as long as the bind needs it, and wipes it after.
struct Secret {
    std::string text;
    ~Secret() { explicit_bzero(text.data(), text.size()); }
};

bool SetTimeouts(LDAP* ld, std::string& error) {
    timeval timeout{static_cast<time_t>(kNetworkTimeout.count()), 0};
    if (ldap_set_option(ld, LDAP_OPT_NETWORK_TIMEOUT, &timeout) != LDAP_OPT_SUCCESS ||
        ldap_set_option(ld, LDAP_OPT_TIMEOUT, &timeout) != LDAP_OPT_SUCCESS) {
        error = "cannot set the network timeout";
        return false;
    }
    // A server that accepted the connection and then stopped reading or
    // answering: the socket's own timeout ends the wait.
    int idle = static_cast<int>(kNetworkTimeout.count());
    ldap_set_option(ld, LDAP_OPT_X_KEEPALIVE_IDLE, &idle);
    return true;
}

bool SetTls(LDAP* ld, std::string& error) {
    int demand = LDAP_OPT_X_TLS_DEMAND;
    if (ldap_set_option(ld, LDAP_OPT_X_TLS_REQUIRE_CERT, &demand) != LDAP_OPT_SUCCESS) {
        error = "cannot require a verified certificate";
        return false;
    }
    // LDAPTLS_CACERT names another CA file (a site's own CA); otherwise the
    // system's store.
    const char* named = std::getenv("LDAPTLS_CACERT");
    const char* caFile = named && *named ? named : kSystemCaFile;
    if (ldap_set_option(ld, LDAP_OPT_X_TLS_CACERTFILE, caFile) != LDAP_OPT_SUCCESS) {
        error = std::string("cannot use the CA file ") + caFile;
        return false;
    }
    int fresh = 0;
    if (ldap_set_option(ld, LDAP_OPT_X_TLS_NEWCTX, &fresh) != LDAP_OPT_SUCCESS) {
        error = "cannot set up TLS";
        return false;
    }
    return true;
}

}  // namespace

PipeGuard::PipeGuard() {
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, &saved_);
    wasBlocked_ = sigismember(&saved_, SIGPIPE) == 1;
}

PipeGuard::~PipeGuard() {
    if (wasBlocked_) return;
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    const timespec now{0, 0};
    while (sigtimedwait(&pipe, nullptr, &now) == SIGPIPE) {}
    pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
}

std::string ResultText(LDAP* ld, int code) {
    std::string text = ldap_err2string(code);
    char* diagnostic = nullptr;
    if (ld && ldap_get_option(ld, LDAP_OPT_DIAGNOSTIC_MESSAGE, &diagnostic) == LDAP_OPT_SUCCESS && diagnostic) {
        if (*diagnostic) text += std::string(": ") + diagnostic;
        ldap_memfree(diagnostic);
    }
    return text;
}

bool ReadBindPassword(const std::string& file, std::string& password, std::string& error) {
    const int fd = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        error = file + ": cannot be read (" + std::strerror(errno) + ")";
        return false;
    }
    struct Closer {
        int fd;
        ~Closer() { close(fd); }
    } closer{fd};
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = file + ": not a regular file";
        return false;
    }
    if (st.st_uid != geteuid()) {
        error = file + ": refused, the password file belongs to another user";
        return false;
    }
    if (st.st_mode & (S_IRWXG | S_IRWXO)) {
        error = file + ": refused, others may read the password file (chmod 600 it)";
        return false;
    }
    char chunk[512];
    Secret text;
    for (;;) {
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = file + ": cannot be read (" + std::strerror(errno) + ")";
            explicit_bzero(chunk, sizeof chunk);
            return false;
        }
        if (n == 0) break;
        text.text.append(chunk, static_cast<size_t>(n));
        if (text.text.size() > 4096) {
            error = file + ": too large for a password file";
            explicit_bzero(chunk, sizeof chunk);
            return false;
        }
    }
    explicit_bzero(chunk, sizeof chunk);
    // The first line; its line end is not part of the password.
    const size_t end = text.text.find_first_of("\r\n");
    password.assign(text.text, 0, end);
    return true;
}

Session OpenSession(const DirectoryConfig& config, std::string& error) {
    LDAP* raw = nullptr;
    const int made = ldap_initialize(&raw, config.uri.c_str());
    if (made != LDAP_SUCCESS || !raw) {
        error = config.uri + ": " + ldap_err2string(made);
        return nullptr;
    }
    Session session(raw);
    int version = LDAP_VERSION3;
    ldap_set_option(raw, LDAP_OPT_PROTOCOL_VERSION, &version);
    ldap_set_option(raw, LDAP_OPT_REFERRALS, LDAP_OPT_OFF);
    ldap_set_option(raw, LDAP_OPT_RESTART, LDAP_OPT_ON);
    const bool ldaps = config.uri.size() >= 8 && strncasecmp(config.uri.c_str(), "ldaps://", 8) == 0;
    if (!SetTimeouts(raw, error) || ((ldaps || config.startTls) && !SetTls(raw, error))) {
        error = config.uri + ": " + error;
        return nullptr;
    }
    if (config.startTls && !ldaps) {
        const int tls = ldap_start_tls_s(raw, nullptr, nullptr);
        if (tls != LDAP_SUCCESS) {
            error = config.uri + ": StartTLS failed (" + ResultText(raw, tls) + ")";
            return nullptr;
        }
    }
    Secret password;
    if (!config.bindPasswordFile.empty() && !ReadBindPassword(config.bindPasswordFile, password.text, error))
        return nullptr;
    berval credentials{password.text.size(), password.text.data()};
    const char* who = config.bindDn.empty() ? nullptr : config.bindDn.c_str();
    const int bound = ldap_sasl_bind_s(raw, who, LDAP_SASL_SIMPLE, &credentials, nullptr, nullptr, nullptr);
    if (bound != LDAP_SUCCESS) {
        error = config.uri + ": cannot bind" + (who ? std::string(" as ") + who : std::string()) + " (" +
                ResultText(raw, bound) + ")";
        return nullptr;
    }
    return session;
}

}  // namespace nwnet::ldap
