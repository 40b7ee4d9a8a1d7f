// Runs Debian's /usr/sbin/slapd in the foreground as a child of the test.
#include "slapd_fixture.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ldap.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace nwnettest {
namespace {

int FreePort() {
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    close(s);
    return port;
}

bool Answers(const std::string& uri) {
    LDAP* ld = nullptr;
    if (ldap_initialize(&ld, uri.c_str()) != LDAP_SUCCESS) return false;
    int version = LDAP_VERSION3;
    ldap_set_option(ld, LDAP_OPT_PROTOCOL_VERSION, &version);
    berval none{0, nullptr};
    const int code = ldap_sasl_bind_s(ld, nullptr, LDAP_SASL_SIMPLE, &none, nullptr, nullptr, nullptr);
    ldap_unbind_ext_s(ld, nullptr, nullptr);
    return code == LDAP_SUCCESS;
}

std::string RandomPassword() {
    unsigned char bytes[12];
    if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) return "fallback-password";
    std::string out;
    char pair[3];
    for (unsigned char b : bytes) {
        std::snprintf(pair, sizeof pair, "%02x", b);
        out += pair;
    }
    return out;
}

}  // namespace

int RunProgram(const std::vector<std::string>& argv, const std::string& log) {
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
        }
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

Slapd::Slapd(SlapdOptions options) : options_(std::move(options)), folder_("nwnet-slapd") {
    password_ = RandomPassword();
    passwordFile_ = folder_.Write("admin.password", password_ + "\n");
    chmod(passwordFile_.c_str(), 0600);
    std::filesystem::create_directories(folder_.File("db"));
    if (options_.tls) MakeCertificates();
    WriteSlapdConf();
    // The suffix's own entry, written before the server first starts;
    // a consumer receives it from its provider.
    if (options_.consumerOf.empty()) {
        folder_.Write("base.ldif",
                      "dn: dc=nw,dc=test\nobjectClass: dcObject\nobjectClass: organization\ndc: nw\no: nw\n");
        RunProgram({"/usr/sbin/slapadd", "-f", folder_.File("slapd.conf"), "-l", folder_.File("base.ldif")},
                   folder_.File("slapd.log"));
    }
}

Slapd::~Slapd() { Kill(); }

// A CA and a server certificate for 127.0.0.1 that it signed, valid a day.
bool Slapd::MakeCertificates() {
    const std::string log = folder_.File("openssl.log");
    folder_.Write("server.ext", "subjectAltName = IP:127.0.0.1\n");
    return RunProgram({"/usr/bin/openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
                       "/CN=nwnet test CA", "-keyout", folder_.File("ca.key"), "-out", folder_.File("ca.crt")},
                      log) == 0 &&
           RunProgram({"/usr/bin/openssl", "req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=127.0.0.1", "-keyout",
                       folder_.File("server.key"), "-out", folder_.File("server.csr")},
                      log) == 0 &&
           RunProgram({"/usr/bin/openssl", "x509", "-req", "-in", folder_.File("server.csr"), "-CA",
                       folder_.File("ca.crt"), "-CAkey", folder_.File("ca.key"), "-CAcreateserial", "-days", "1",
                       "-extfile", folder_.File("server.ext"), "-out", folder_.File("server.crt")},
                      log) == 0;
}

void Slapd::WriteSlapdConf() {
    std::string conf =
        "include /etc/ldap/schema/core.schema\n"
        "include " TXR_SOURCE_DIR
        "/nwnet/ldap/nwnet.schema\n"
        "pidfile " +
        folder_.File("slapd.pid") +
        "\n"
        "modulepath /usr/lib/ldap\nmoduleload back_mdb\n";
    if (options_.dds) conf += "moduleload dds\n";
    if (options_.provider) conf += "moduleload syncprov\n";
    // Readers page through thousands of stations; a site sets this per reader.
    if (options_.sizeLimit > 0)
        conf += "sizelimit " + std::to_string(options_.sizeLimit) + "\n";
    else
        conf += "sizelimit unlimited\n";
    if (options_.tls)
        conf += "TLSCACertificateFile " + CaFile() + "\nTLSCertificateFile " + folder_.File("server.crt") +
                "\nTLSCertificateKeyFile " + folder_.File("server.key") + "\n";
    conf += "database mdb\nsuffix \"dc=nw,dc=test\"\nrootdn \"cn=admin,dc=nw,dc=test\"\n";
    conf += "rootpw " + password_ + "\n";
    conf += "directory " + folder_.File("db") + "\nmaxsize 268435456\n";
    conf += "index objectClass eq\nindex entryCSN,entryUUID eq\n";
    if (options_.sizeLimit > 0) conf += "limits * size.pr=unlimited size.prtotal=unlimited\n";
    if (!options_.consumerOf.empty())
        conf += "syncrepl rid=001 provider=" + options_.consumerOf +
                " type=refreshAndPersist retry=\"1 +\" searchbase=\"dc=nw,dc=test\" bindmethod=simple"
                " binddn=\"cn=admin,dc=nw,dc=test\" credentials=" +
                options_.providerPassword + "\n";
    if (options_.provider) conf += "overlay syncprov\nsyncprov-checkpoint 100 1\n";
    // A consumer holds the provider's dynamic objects without expiring them
    // itself: the provider's deletes reach it.
    if (options_.dds && !options_.consumerOf.empty())
        conf += "overlay dds\ndds-state FALSE\n";
    else if (options_.dds)
        conf += "overlay dds\ndds-min-ttl 1\ndds-default-ttl 60\ndds-interval 1\n";
    folder_.Write("slapd.conf", conf);
    chmod(folder_.File("slapd.conf").c_str(), 0600);
}

bool Slapd::Start(std::string& error) {
    if (pid_ > 0) return true;
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (port_ == 0 || attempt > 0) port_ = FreePort();
        const std::string uri = "ldap://127.0.0.1:" + std::to_string(port_) + "/";
        const std::string log = folder_.File("slapd.log");
        pid_ = fork();
        if (pid_ == 0) {
            const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            if (fd >= 0) {
                dup2(fd, 1);
                dup2(fd, 2);
            }
            // -d 0: in the foreground, so the test owns the process.
            execl("/usr/sbin/slapd", "slapd", "-d", "0", "-f", folder_.File("slapd.conf").c_str(), "-h", uri.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < until) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                break;
            }
            if (Answers(uri)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        Kill();
    }
    error = "slapd did not start:\n" + folder_.Read("slapd.log");
    return false;
}

void Slapd::Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGCONT);
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

void Slapd::Pause() {
    if (pid_ > 0) kill(pid_, SIGSTOP);
}

void Slapd::Resume() {
    if (pid_ > 0) kill(pid_, SIGCONT);
}

std::string Slapd::AddLdif(const std::string& dn, const std::vector<std::pair<std::string, std::string>>& values) {
    LDAP* ld = nullptr;
    if (ldap_initialize(&ld, Uri().c_str()) != LDAP_SUCCESS) return "ldap_initialize failed";
    int version = LDAP_VERSION3;
    ldap_set_option(ld, LDAP_OPT_PROTOCOL_VERSION, &version);
    berval secret{password_.size(), password_.data()};
    int code = ldap_sasl_bind_s(ld, kAdmin, LDAP_SASL_SIMPLE, &secret, nullptr, nullptr, nullptr);
    if (code == LDAP_SUCCESS) {
        // One LDAPMod per attribute, its values gathered in order.
        std::vector<std::string> names;
        std::vector<std::vector<char*>> lists;
        for (const auto& [name, value] : values) {
            size_t k = 0;
            while (k < names.size() && names[k] != name) ++k;
            if (k == names.size()) {
                names.push_back(name);
                lists.emplace_back();
            }
            lists[k].push_back(const_cast<char*>(value.c_str()));
        }
        std::vector<LDAPMod> mods(names.size());
        std::vector<LDAPMod*> pointers;
        for (size_t k = 0; k < names.size(); ++k) {
            lists[k].push_back(nullptr);
            mods[k].mod_op = LDAP_MOD_ADD;
            mods[k].mod_type = names[k].data();
            mods[k].mod_values = lists[k].data();
            pointers.push_back(&mods[k]);
        }
        pointers.push_back(nullptr);
        code = ldap_add_ext_s(ld, dn.c_str(), pointers.data(), nullptr, nullptr);
    }
    ldap_unbind_ext_s(ld, nullptr, nullptr);
    return code == LDAP_SUCCESS ? "" : dn + ": " + ldap_err2string(code);
}

std::string Slapd::AddObject(const std::string& name, int type, const std::string& hexAddress, const std::string& rfb) {
    std::vector<std::pair<std::string, std::string>> values = {
        {"objectClass", "nwBinderyObject"}, {"cn", name}, {"nwObjectType", std::to_string(type)}};
    if (!hexAddress.empty()) values.push_back({"nwNetAddress", hexAddress});
    if (!rfb.empty()) values.push_back({"nwRfbAddress", rfb});
    return AddLdif("cn=" + name + "," + kSuffix, values);
}

std::string Slapd::Delete(const std::string& dn) {
    LDAP* ld = nullptr;
    if (ldap_initialize(&ld, Uri().c_str()) != LDAP_SUCCESS) return "ldap_initialize failed";
    int version = LDAP_VERSION3;
    ldap_set_option(ld, LDAP_OPT_PROTOCOL_VERSION, &version);
    berval secret{password_.size(), password_.data()};
    int code = ldap_sasl_bind_s(ld, kAdmin, LDAP_SASL_SIMPLE, &secret, nullptr, nullptr, nullptr);
    if (code == LDAP_SUCCESS) code = ldap_delete_ext_s(ld, dn.c_str(), nullptr, nullptr);
    ldap_unbind_ext_s(ld, nullptr, nullptr);
    return code == LDAP_SUCCESS ? "" : dn + ": " + ldap_err2string(code);
}

std::string Slapd::WriteConfig(const std::string& extra) const {
    return folder_.Write("net.cfg", "directory = " + Uri() + "\nbase = " + kSuffix + "\n" + extra);
}

}  // namespace nwnettest
