// The directory server's settings in net.cfg, as the reading and the
// announcing side both take them.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "config.h"

namespace {

TEST(DirectoryConfig, SettingsAreReadAndBadOnesWarned) {
    struct Case {
        const char* text;
        bool directory;       // a directory server is configured
        const char* warning;  // the first warning, or ""
        int warnings = 1;
    } cases[] = {
        {"directory = ldap://127.0.0.1:3890\nbase = ou=bindery,dc=example,dc=net\n", true, ""},
        {"Directory = LDAPS://ldap.example.net\nBase = o=nw\nbind dn = cn=desk,o=nw\n"
         "bind password file = secret\nstarttls = yes\n",
         true, ""},
        {"directory = http://ldap.example.net\nbase = o=nw\n", false,
         ":1: directory is not an ldap:// or ldaps:// address", 2},
        {"directory = ldap://a\n", false, "needs both `directory` and `base`"},
        {"directory = ldap://a\nbase = o=nw\nbase = o=other\n", true, ":3: base set again"},
        {"directory = ldap://a\nbase = o=nw\nstarttls = maybe\n", true, ":3: starttls is neither yes nor no"},
    };
    for (const Case& c : cases) {
        std::ostringstream warnings;
        const nwnet::Config config = nwnet::ParseConfig(c.text, "/etc/nwnet/net.cfg", warnings);
        EXPECT_EQ(config.directory.has_value(), c.directory) << c.text;
        const std::string said = warnings.str();
        if (*c.warning) {
            EXPECT_NE(said.find(c.warning), std::string::npos) << c.text << "\n" << said;
            EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), c.warnings) << said;
        } else {
            EXPECT_EQ(said, "") << c.text;
        }
    }
    std::ostringstream warnings;
    const nwnet::Config config = nwnet::ParseConfig(cases[1].text, "/etc/nwnet/net.cfg", warnings);
    ASSERT_TRUE(config.directory);
    EXPECT_EQ(config.directory->uri, "LDAPS://ldap.example.net");
    EXPECT_EQ(config.directory->base, "o=nw");
    EXPECT_EQ(config.directory->bindDn, "cn=desk,o=nw");
    EXPECT_EQ(config.directory->bindPasswordFile, "/etc/nwnet/secret");
    EXPECT_TRUE(config.directory->startTls);
    EXPECT_EQ(config.directory->line, 1);
}

}  // namespace
