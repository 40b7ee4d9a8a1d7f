// A real slapd for one test: its configuration, database and log in a folder
// of its own, listening on a free loopback port, the shipped bindery schema
// loaded; stopped, paused, killed and restarted as a test needs.
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

#include "temp_folder.h"

namespace nwnettest {

struct SlapdOptions {
    bool dds = true;               // dynamic objects (the dds overlay), expired within a second or two
    bool provider = true;          // the syncprov overlay: the contextCSN readers watch, and consumers replicate from
    std::string consumerOf;        // ldap://... of a provider to replicate from (syncrepl refreshAndPersist)
    std::string providerPassword;  // the provider's AdminPassword(), for a consumer
    bool tls = false;              // StartTLS with a certificate for 127.0.0.1 from a CA of the test's own
    int sizeLimit = 0;             // entries a plain search may return (0: any); paged searches are not limited
};

// Runs `argv` (a full path first) to its end, its output appended to `log`;
// its exit status, or -1.
int RunProgram(const std::vector<std::string>& argv, const std::string& log);

class Slapd {
public:
    static constexpr const char* kSuffix = "dc=nw,dc=test";
    static constexpr const char* kAdmin = "cn=admin,dc=nw,dc=test";

    explicit Slapd(SlapdOptions options = {});
    ~Slapd();
    Slapd(const Slapd&) = delete;
    Slapd& operator=(const Slapd&) = delete;

    // Starts the server (again, on the same port and database); false with
    // its log in `error` when it does not come up.
    bool Start(std::string& error);
    void Kill();    // SIGKILL, and reaped
    void Pause();   // SIGSTOP: the port still accepts, nothing answers
    void Resume();  // SIGCONT

    std::string Uri() const { return "ldap://127.0.0.1:" + std::to_string(port_) + "/"; }
    const std::string& AdminPassword() const { return password_; }
    // A file holding the administrator's password, readable by its owner alone.
    const std::string& AdminPasswordFile() const { return passwordFile_; }
    const txrtest::TempFolder& Folder() const { return folder_; }
    // The test CA's certificate, with `tls`.
    std::string CaFile() const { return folder_.File("ca.crt"); }

    // Administration as the rootdn, through libldap: "" on success, else why.
    std::string AddObject(const std::string& name, int type, const std::string& hexAddress = "",
                          const std::string& rfb = "");
    std::string AddLdif(const std::string& dn, const std::vector<std::pair<std::string, std::string>>& values);
    std::string Delete(const std::string& dn);

    // A net.cfg in the folder that reads this server; extra lines appended.
    std::string WriteConfig(const std::string& extra = "") const;

private:
    void WriteSlapdConf();
    bool MakeCertificates();

    SlapdOptions options_;
    txrtest::TempFolder folder_;
    int port_ = 0;
    pid_t pid_ = -1;
    std::string password_, passwordFile_;
};

}  // namespace nwnettest
