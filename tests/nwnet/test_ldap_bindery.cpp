// The bindery in a real slapd: what the program's two calls read from it,
// what stations write to it, and what a server that stops, dies or refuses
// the reader leaves the program with. The library reads its configuration
// once per process, and CTest runs each case in a process of its own.
#include <nwnetapi.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ldap_charset.h"
#include "ldap_escape.h"
#include "slapd_fixture.h"
#include "station_directory.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

struct Listed {
    std::string name;
    uint16_t type;
    bool operator==(const Listed&) const = default;
};

std::vector<Listed> Scan() {
    std::vector<Listed> out;
    int32_t id = -1;
    char name[64];
    uint16_t type = 0;
    uint8_t props, flag, security;
    while (ScanBinderyObject("*", OT_WILD, &id, name, &type, &props, &flag, &security) == NW_SUCCESSFUL)
        out.push_back({name, type});
    return out;
}

std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const Listed& l : Scan()) names.push_back(l.name);
    return names;
}

bool Lists(const std::string& name) {
    for (const auto& n : Names())
        if (n == name) return true;
    return false;
}

// Scans until `done` holds or `limit` passes; whether it held.
bool Within(std::chrono::milliseconds limit, const std::function<bool()>& done) {
    const auto until = Clock::now() + limit;
    while (Clock::now() < until) {
        if (done()) return true;
        std::this_thread::sleep_for(50ms);
    }
    return done();
}

// The test's stderr, which the library's messages go to, caught in a file.
class CaughtStderr {
public:
    explicit CaughtStderr(const std::string& file) : file_(file) {
        std::fflush(stderr);
        saved_ = dup(2);
        const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 2);
        close(fd);
    }
    ~CaughtStderr() {
        std::fflush(stderr);
        dup2(saved_, 2);
        close(saved_);
    }
    std::string Text() const {
        std::fflush(stderr);
        std::ifstream in(file_);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    size_t Count(const std::string& what) const {
        const std::string text = Text();
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }

private:
    std::string file_;
    int saved_ = -1;
};

class LdapBindery : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"NWNET_BINDERY", "NWNET_CONFIG"}) unsetenv(name);
        std::string error;
        ASSERT_TRUE(server_.Start(error)) << error;
    }
    // The library reads the server as a desk does, bound as the administrator.
    void UseServer(const std::string& extra = "") { setenv("NWNET_CONFIG", server_.WriteConfig(extra).c_str(), 1); }
    std::string AdminBinding() const {
        return std::string("bind dn = ") + nwnettest::Slapd::kAdmin +
               "\nbind password file = " + server_.AdminPasswordFile() + "\n";
    }
    nwnet::DirectoryConfig Directory() const {
        nwnet::DirectoryConfig config;
        config.uri = server_.Uri();
        config.base = nwnettest::Slapd::kSuffix;
        config.bindDn = nwnettest::Slapd::kAdmin;
        config.bindPasswordFile = server_.AdminPasswordFile();
        return config;
    }

    nwnettest::Slapd server_;
};

TEST_F(LdapBindery, ObjectsAndTheirPropertiesReadThroughTheProgramsCalls) {
    ASSERT_EQ(server_.AddObject("ABFRONTDESK", 0x0458, "00001A2B0000C04E129F4000", "10.0.0.7:5900"), "");
    ASSERT_EQ(server_.AddObject("XXPRINTER", 0x0003, "00001A2B00001B000001"), "");
    ASSERT_EQ(server_.AddObject("ABNOADDRESS", 0x0458), "");
    ASSERT_EQ(server_.AddObject("ABODDHEX", 0x0458, "ABC"), "");                 // not whole bytes: skipped
    ASSERT_EQ(server_.AddObject("ABBADRFB", 0x0458, "00000001", "nohost"), "");  // stands, without RFB_ADDRESS
    ASSERT_EQ(server_.AddObject("ABHUGETYPE", 70000, "00000001"), "");
    ASSERT_EQ(server_.AddObject("AB\xC3\x84RZTIN", 0x0458, "00000002"), "");  // UTF-8 in, Windows-1252 out
    ASSERT_EQ(server_.AddObject("AB\xE2\x9C\x93", 0x0458, "00000003"), "");   // no Windows-1252 form
    CaughtStderr said(server_.Folder().File("stderr"));
    UseServer();

    const std::vector<Listed> expected = {{"ABFRONTDESK", 0x0458},
                                          {"XXPRINTER", 0x0003},
                                          {"ABNOADDRESS", 0x0458},
                                          {"ABBADRFB", 0x0458},
                                          {"AB\xC4RZTIN", 0x0458}};
    EXPECT_EQ(Scan(), expected);
    int32_t id = -1;
    char name[64];
    uint16_t type;
    uint8_t props, flag, security;
    ASSERT_EQ(ScanBinderyObject("AB*", 0x0458, &id, name, &type, &props, &flag, &security), NW_SUCCESSFUL);
    EXPECT_STREQ(name, "ABFRONTDESK");

    uint8_t value[128], more = 1, flags = 1;
    ASSERT_EQ(ReadPropertyValue("abfrontdesk", 0x0458, "NET_ADDRESS", 1, value, &more, &flags), NW_SUCCESSFUL);
    const uint8_t address[] = {0x00, 0x00, 0x1A, 0x2B, 0x00, 0x00, 0xC0, 0x4E, 0x12, 0x9F, 0x40, 0x00};
    EXPECT_EQ(std::vector<uint8_t>(value, value + 12), std::vector<uint8_t>(address, address + 12));
    EXPECT_EQ(value[12], 0);
    ASSERT_EQ(ReadPropertyValue("ABFRONTDESK", 0x0458, "RFB_ADDRESS", 1, value, &more, &flags), NW_SUCCESSFUL);
    EXPECT_STREQ(reinterpret_cast<char*>(value), "10.0.0.7:5900");
    EXPECT_EQ(ReadPropertyValue("ABNOADDRESS", 0x0458, "NET_ADDRESS", 1, value, &more, &flags), NW_NO_SUCH_PROPERTY);
    EXPECT_EQ(ReadPropertyValue("ABBADRFB", 0x0458, "RFB_ADDRESS", 1, value, &more, &flags), NW_NO_SUCH_PROPERTY);

    // Later polls find the same bad entries: still one warning each.
    std::this_thread::sleep_for(2500ms);
    EXPECT_EQ(Scan(), expected);
    EXPECT_EQ(said.Count("cn=ABODDHEX,dc=nw,dc=test: nwNetAddress is not an even number"), 1u) << said.Text();
    EXPECT_EQ(said.Count("cn=ABBADRFB,dc=nw,dc=test: nwRfbAddress"), 1u) << said.Text();
    EXPECT_EQ(said.Count("cn=ABHUGETYPE,dc=nw,dc=test: nwObjectType is not a number"), 1u) << said.Text();
    EXPECT_EQ(said.Count("cn holds a character Windows-1252 lacks"), 1u) << said.Text();
}

TEST_F(LdapBindery, StationsAnnouncedRefreshedAndWithdrawnAsDynamicObjects) {
    UseServer(AdminBinding());
    std::string error;
    auto directory = nwnet::OpenLdapStationDirectory(Directory(), error);
    ASSERT_TRUE(directory) << error;
    // Names with what LDAP filters and DNs give meaning to.
    const std::vector<std::string> names = {"ABDESK", "AB*(x)\\", "AB,cn=admin", "AB+x=y;\"<>", "#AB ", "AB\xE9"};
    std::vector<nwnet::StationEntry> entries;
    for (const std::string& name : names) {
        nwnet::StationEntry entry;
        entry.name = name;
        entry.netAddress = {0, 0, 0x1A, 0x2B, 0, 0, 0xC0, 0x4E, 0x12, 0x9F, 0x40, 0x00};
        entry.rfbAddress = "127.0.0.1:5901";
        entries.push_back(entry);
        ASSERT_TRUE(directory->Announce(entry, 3s, error)) << name << ": " << error;
    }
    // A name the bindery can hold is listed exactly; the others (a blank, a
    // leading '#') are in the directory but no bindery object.
    const std::vector<std::string> listed = {"ABDESK", "AB*(x)\\", "AB,cn=admin", "AB+x=y;\"<>", "AB\xE9"};
    ASSERT_TRUE(Within(5s, [&] { return Names() == listed; })) << ::testing::PrintToString(Names());
    uint8_t value[128];
    ASSERT_EQ(ReadPropertyValue("AB*(x)\\", 0x0458, "RFB_ADDRESS", 1, value, nullptr, nullptr), NW_SUCCESSFUL);
    EXPECT_STREQ(reinterpret_cast<char*>(value), "127.0.0.1:5901");

    // Refreshed, the three-second entries outlive two of their times to live.
    const auto until = Clock::now() + 6s;
    while (Clock::now() < until) {
        for (const auto& entry : entries) ASSERT_TRUE(directory->Refresh(entry, 3s, error)) << error;
        std::this_thread::sleep_for(500ms);
    }
    EXPECT_EQ(Names(), listed);

    // Withdrawn: gone at the next poll; withdrawn again: no error.
    ASSERT_TRUE(directory->Withdraw(entries[1], error)) << error;
    ASSERT_TRUE(directory->Withdraw(entries[1], error)) << error;
    EXPECT_TRUE(Within(4s, [&] { return !Lists("AB*(x)\\"); }));
    EXPECT_TRUE(Lists("AB,cn=admin"));

    // A station that stops refreshing (its machine died) leaves by itself.
    EXPECT_TRUE(Within(8s, [&] { return Names().empty(); })) << ::testing::PrintToString(Names());
    // Refreshing an expired station announces it again.
    ASSERT_TRUE(directory->Refresh(entries[0], 60s, error)) << error;
    EXPECT_TRUE(Within(4s, [&] { return Lists("ABDESK"); }));
}

TEST_F(LdapBindery, AScanNeverWaitsForAStoppedOrKilledServer) {
    for (int k = 0; k < 50; ++k)
        ASSERT_EQ(
            server_.AddObject("ABSTATION" + std::to_string(k), 0x0458, "0000000100000000000" + std::to_string(k % 10)),
            "");
    CaughtStderr said(server_.Folder().File("stderr"));
    UseServer();
    ASSERT_EQ(Names().size(), 50u);

    // Scans at the program's pace while the server is stopped, then killed:
    // each returns the last copy, far quicker than any network timeout.
    auto scansStayQuick = [&](std::chrono::milliseconds during) {
        Clock::duration slowest{};
        const auto until = Clock::now() + during;
        while (Clock::now() < until) {
            const auto start = Clock::now();
            const size_t count = Scan().size();
            slowest = std::max(slowest, Clock::now() - start);
            if (count != 50) return testing::AssertionFailure() << count << " objects listed";
            std::this_thread::sleep_for(100ms);
        }
        if (slowest > 250ms)
            return testing::AssertionFailure()
                   << "a scan took " << std::chrono::duration_cast<std::chrono::milliseconds>(slowest).count() << " ms";
        return testing::AssertionSuccess();
    };
    server_.Pause();
    EXPECT_TRUE(scansStayQuick(5s));  // beyond the copy's network timeout
    server_.Resume();
    server_.Kill();
    EXPECT_TRUE(scansStayQuick(3s));
    EXPECT_EQ(said.Count("serving the last copy of the bindery (50 objects)"), 1u) << said.Text();

    // Back, with one station more: the copy catches up, and says so.
    std::string error;
    ASSERT_TRUE(server_.Start(error)) << error;
    ASSERT_EQ(server_.AddObject("ABNEWCOMER", 0x0458, "00000001"), "");
    EXPECT_TRUE(Within(3s, [&] { return Lists("ABNEWCOMER"); }));
    EXPECT_EQ(Names().size(), 51u);
    EXPECT_EQ(said.Count("answers again"), 1u) << said.Text();
}

// A station whose server dies is told so (no SIGPIPE ends it) and carries on
// when the server is back.
TEST_F(LdapBindery, AStationOutlivesItsServer) {
    std::string error;
    auto directory = nwnet::OpenLdapStationDirectory(Directory(), error);
    ASSERT_TRUE(directory) << error;
    nwnet::StationEntry entry;
    entry.name = "ABSURVIVOR";
    entry.netAddress = {0, 0, 0, 1};
    ASSERT_TRUE(directory->Announce(entry, 60s, error)) << error;
    server_.Kill();
    EXPECT_FALSE(directory->Refresh(entry, 60s, error));
    EXPECT_NE(error.find(server_.Uri()), std::string::npos) << error;
    EXPECT_FALSE(directory->Refresh(entry, 60s, error));
    ASSERT_TRUE(server_.Start(error)) << error;
    EXPECT_TRUE(directory->Refresh(entry, 60s, error)) << error;
    ASSERT_TRUE(directory->Withdraw(entry, error)) << error;
    UseServer();
    EXPECT_TRUE(Names().empty());
}

TEST_F(LdapBindery, BadCredentialsAreSaidOnceAndNeverShown) {
    ASSERT_EQ(server_.AddObject("ABSECRET", 0x0458, "00000001"), "");
    const std::string wrong = server_.Folder().Write("wrong.password", "not-the-password-4711\n");
    chmod(wrong.c_str(), 0600);
    CaughtStderr said(server_.Folder().File("stderr"));
    UseServer(std::string("bind dn = ") + nwnettest::Slapd::kAdmin + "\nbind password file = " + wrong + "\n");
    EXPECT_TRUE(Names().empty());
    std::this_thread::sleep_for(2500ms);  // more attempts, no more messages
    EXPECT_TRUE(Names().empty());
    EXPECT_EQ(said.Count("cannot bind as cn=admin,dc=nw,dc=test (Invalid credentials"), 1u) << said.Text();
    EXPECT_EQ(said.Count("not-the-password"), 0u);
    EXPECT_EQ(said.Count(server_.AdminPassword()), 0u);
}

TEST_F(LdapBindery, APasswordFileOthersMayReadIsRefused) {
    ASSERT_EQ(server_.AddObject("ABSECRET", 0x0458, "00000001"), "");
    chmod(server_.AdminPasswordFile().c_str(), 0640);
    CaughtStderr said(server_.Folder().File("stderr"));
    UseServer(AdminBinding());
    EXPECT_TRUE(Names().empty());
    EXPECT_EQ(said.Count("refused, others may read the password file"), 1u) << said.Text();
    std::string error;
    EXPECT_FALSE(nwnet::OpenLdapStationDirectory(Directory(), error));
    EXPECT_NE(error.find("refused, others may read"), std::string::npos) << error;
    EXPECT_EQ(error.find(server_.AdminPassword()), std::string::npos);
}

// StartTLS verifies the server's certificate: against the system's CA
// store, which does not know the test's CA, it is refused; against that CA
// (LDAPTLS_CACERT) it is read.
TEST(LdapTls, TheServersCertificateIsVerified) {
    nwnettest::Slapd server(
        {.dds = false, .provider = false, .consumerOf = "", .providerPassword = "", .tls = true, .sizeLimit = 0});
    std::string error;
    ASSERT_TRUE(server.Start(error)) << error;
    ASSERT_EQ(server.AddObject("ABSECURE", 0x0458, "00000001"), "");
    nwnet::DirectoryConfig config;
    config.uri = server.Uri();
    config.base = nwnettest::Slapd::kSuffix;
    config.bindDn = nwnettest::Slapd::kAdmin;
    config.bindPasswordFile = server.AdminPasswordFile();
    config.startTls = true;
    unsetenv("LDAPTLS_CACERT");
    EXPECT_FALSE(nwnet::OpenLdapStationDirectory(config, error));
    EXPECT_NE(error.find("StartTLS failed"), std::string::npos) << error;

    setenv("LDAPTLS_CACERT", server.CaFile().c_str(), 1);
    EXPECT_TRUE(nwnet::OpenLdapStationDirectory(config, error)) << error;
    unsetenv("NWNET_BINDERY");
    setenv("NWNET_CONFIG", server.WriteConfig("starttls = yes\n").c_str(), 1);
    EXPECT_TRUE(Within(4s, [&] { return Lists("ABSECURE"); }));
}

// The tests load the slapd.conf form; the cn=config form must say the same
// and load too.
TEST(LdapSchema, TheCnConfigFormLoadsIntoAConfigurationDatabase) {
    txrtest::TempFolder folder("nwnet-schema");
    const std::string config = folder.File("slapd.d");
    std::filesystem::create_directories(config);
    const std::string ldif = folder.Write("config.ldif",
                                          "dn: cn=config\nobjectClass: olcGlobal\ncn: config\n\n"
                                          "dn: cn=schema,cn=config\nobjectClass: olcSchemaConfig\ncn: schema\n\n"
                                          "include: file:///etc/ldap/schema/core.ldif\n"
                                          "include: file://" TXR_SOURCE_DIR "/nwnet/ldap/nwnet.ldif\n");
    const std::string log = folder.File("log");
    ASSERT_EQ(nwnettest::RunProgram({"/usr/sbin/slapadd", "-n", "0", "-F", config, "-l", ldif}, log), 0)
        << folder.Read("log");
    ASSERT_EQ(nwnettest::RunProgram({"/usr/sbin/slaptest", "-F", config}, log), 0) << folder.Read("log");
    std::string loaded = folder.Read("slapd.d/cn=config/cn=schema/cn={1}nwnet.ldif");
    // Unfolded: LDIF continues a long line on the next, after one blank.
    for (size_t at; (at = loaded.find("\n ")) != std::string::npos;) loaded.erase(at, 2);
    for (const char* name : {"'nwObjectType'", "'nwNetAddress'", "'nwRfbAddress'", "'nwBinderyObject'"})
        EXPECT_NE(loaded.find(name), std::string::npos) << name;
    // The same definitions as the slapd.conf form, OID for OID.
    std::ifstream in(TXR_SOURCE_DIR "/nwnet/ldap/nwnet.schema");
    const std::string schema{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    for (const char* oid :
         {"213402075220614623750945153180820031825.1.1 ", "213402075220614623750945153180820031825.1.2 ",
          "213402075220614623750945153180820031825.1.3 ", "213402075220614623750945153180820031825.2.1 "}) {
        const std::string spaced(oid), lined = std::string(oid, spaced.size() - 1) + "\n";
        EXPECT_NE(schema.find(lined), std::string::npos) << oid;
        EXPECT_NE(loaded.find(spaced), std::string::npos) << oid;
    }
}

TEST(LdapEscape, FilterAndDnValuesCannotChangeTheirMeaning) {
    struct Case {
        const char* value;
        const char* filter;
        const char* dn;
    } cases[] = {
        {"ABDESK", "ABDESK", "ABDESK"},
        {"*)(cn=*", "\\2a\\29\\28cn=\\2a", "*)(cn\\=*"},
        {"a\\b", "a\\5cb", "a\\\\b"},
        {"x,cn=admin+y", "x,cn=admin+y", "x\\,cn\\=admin\\+y"},
        {"#lead trail ", "#lead trail ", "\\#lead trail\\ "},
        {" \"<>;", " \"<>;", "\\ \\\"\\<\\>\\;"},
        {"é", "\\c3\\a9", "é"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(nwnet::ldap::FilterValue(c.value), c.filter) << c.value;
        EXPECT_EQ(nwnet::ldap::DnValue(c.value), c.dn) << c.value;
    }
    EXPECT_EQ(nwnet::ldap::FilterValue(std::string("a\0b", 3)), "a\\00b");
    EXPECT_EQ(nwnet::ldap::DnValue(std::string("a\0b", 3)), "a\\00b");
}

// A server whose size limit ends the synchronization before it is complete
// is polled instead, the walk paged past the limit and made again when
// syncprov's contextCSN moves.
TEST(LdapPolled, ASyncCutShortBecomesAPollThatFollowsTheChangeMark) {
    nwnettest::Slapd server(
        {.dds = true, .provider = true, .consumerOf = "", .providerPassword = "", .tls = false, .sizeLimit = 3});
    std::string error;
    ASSERT_TRUE(server.Start(error)) << error;
    for (int k = 0; k < 5; ++k) ASSERT_EQ(server.AddObject("ABLIMITED" + std::to_string(k), 0x0458, "00000001"), "");
    CaughtStderr said(server.Folder().File("stderr"));
    unsetenv("NWNET_BINDERY");
    setenv("NWNET_CONFIG", server.WriteConfig().c_str(), 1);
    EXPECT_TRUE(Within(4s, [&] { return Names().size() == 5; })) << ::testing::PrintToString(Names());
    ASSERT_EQ(server.AddObject("ABLATE", 0x0458, "00000001"), "");
    EXPECT_TRUE(Within(4s, [&] { return Lists("ABLATE"); }));
    ASSERT_EQ(server.Delete("cn=ABLIMITED0,dc=nw,dc=test"), "");
    EXPECT_TRUE(Within(4s, [&] { return !Lists("ABLIMITED0"); }));
    EXPECT_EQ(Names().size(), 5u);
    EXPECT_EQ(said.Count("Size limit exceeded); polling instead"), 1u) << said.Text();
}

// Without dds, and without syncprov's contextCSN: the reader walks the
// entries at every poll.
TEST(LdapCharset, NamesGoBetweenUtf8AndWindows1252) {
    struct Case {
        const char* utf8;
        const char* windows1252;  // null: none
    } cases[] = {
        {"ABDESK", "ABDESK"},
        {"\xC3\x84\xC3\xA9\xC3\xBF", "\xC4\xE9\xFF"},          // Latin-1's own
        {"\xE2\x82\xAC\xC5\xA0\xE2\x84\xA2", "\x80\x8A\x99"},  // the code page's 0x80-0x9F
        {"\xC2\x81", "\x81"},                                  // undefined there: kept as the C1 character
        {"\xE2\x9C\x93", nullptr},                             // no form in Windows-1252
        {"\xC3", nullptr},                                     // cut short
        {"\xC0\xAE", nullptr},                                 // overlong
        {"\xE9", nullptr},                                     // not UTF-8
    };
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(nwnet::ldap::Utf8ToWindows1252(c.utf8, out), c.windows1252 != nullptr) << c.utf8;
        if (!c.windows1252) continue;
        EXPECT_EQ(out, c.windows1252);
        EXPECT_EQ(nwnet::ldap::Windows1252ToUtf8(c.windows1252), c.utf8);
    }
}

TEST(LdapWithoutDds, StationsAreAddedAndDeletedPlainly) {
    nwnettest::Slapd server(
        {.dds = false, .provider = false, .consumerOf = "", .providerPassword = "", .tls = false, .sizeLimit = 0});
    std::string error;
    ASSERT_TRUE(server.Start(error)) << error;
    unsetenv("NWNET_BINDERY");
    setenv("NWNET_CONFIG", server.WriteConfig().c_str(), 1);
    nwnet::DirectoryConfig config;
    config.uri = server.Uri();
    config.base = nwnettest::Slapd::kSuffix;
    config.bindDn = nwnettest::Slapd::kAdmin;
    config.bindPasswordFile = server.AdminPasswordFile();
    auto directory = nwnet::OpenLdapStationDirectory(config, error);
    ASSERT_TRUE(directory) << error;
    nwnet::StationEntry entry;
    entry.name = "ABPLAIN";
    entry.netAddress = {0, 0, 0, 1};
    ASSERT_TRUE(directory->Announce(entry, 2s, error)) << error;
    EXPECT_TRUE(Within(4s, [&] { return Lists("ABPLAIN"); }));
    // No time to live: still there long after one would have run out.
    std::this_thread::sleep_for(3s);
    ASSERT_TRUE(directory->Refresh(entry, 2s, error)) << error;
    EXPECT_TRUE(Lists("ABPLAIN"));
    ASSERT_TRUE(directory->Withdraw(entry, error)) << error;
    EXPECT_TRUE(Within(4s, [&] { return !Lists("ABPLAIN"); }));
    // Refresh of a station someone removed adds it again.
    ASSERT_TRUE(directory->Refresh(entry, 2s, error)) << error;
    EXPECT_TRUE(Within(4s, [&] { return Lists("ABPLAIN"); }));
}

TEST(LdapReplication, AStationAnnouncedAtTheProviderIsListedFromTheConsumerWithinTwoSeconds) {
    nwnettest::Slapd provider(
        {.dds = true, .provider = true, .consumerOf = "", .providerPassword = "", .tls = false, .sizeLimit = 0});
    std::string error;
    ASSERT_TRUE(provider.Start(error)) << error;
    // The consumer keeps dynamic objects with dds switched off (dds-state FALSE),
    // and runs syncprov too, for the desks that read it.
    nwnettest::Slapd consumer({.dds = true,
                               .provider = true,
                               .consumerOf = provider.Uri(),
                               .providerPassword = provider.AdminPassword(),
                               .tls = false,
                               .sizeLimit = 0});
    ASSERT_TRUE(consumer.Start(error)) << error;
    unsetenv("NWNET_BINDERY");
    setenv("NWNET_CONFIG", consumer.WriteConfig().c_str(), 1);
    // Replication has begun once a first object reaches the consumer.
    ASSERT_EQ(provider.AddObject("ABFIRST", 0x0458, "00000001"), "");
    ASSERT_TRUE(Within(10s, [&] { return Lists("ABFIRST"); })) << consumer.Folder().Read("slapd.log");

    nwnet::DirectoryConfig config;
    config.uri = provider.Uri();
    config.base = nwnettest::Slapd::kSuffix;
    config.bindDn = nwnettest::Slapd::kAdmin;
    config.bindPasswordFile = provider.AdminPasswordFile();
    auto directory = nwnet::OpenLdapStationDirectory(config, error);
    ASSERT_TRUE(directory) << error;
    nwnet::StationEntry entry;
    entry.name = "ABREPLICA";
    entry.netAddress = {0, 0, 0, 2};
    const auto announced = Clock::now();
    ASSERT_TRUE(directory->Announce(entry, 60s, error)) << error;
    ASSERT_TRUE(Within(5s, [&] { return Lists("ABREPLICA"); }));
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - announced);
    std::printf("listed from the consumer %lld ms after the announcement\n", static_cast<long long>(took.count()));
    EXPECT_LT(took.count(), 2000);
    ASSERT_TRUE(directory->Withdraw(entry, error)) << error;
    EXPECT_TRUE(Within(3s, [&] { return !Lists("ABREPLICA"); }));
}

}  // namespace
