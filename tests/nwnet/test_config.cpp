// Which bindery the client reads: NWNET_BINDERY, else the configuration file
// found through NWNET_CONFIG or the user's XDG folder; and what it says on
// stderr when there is none. The configuration is read once per process, so
// each case uses the library in a child process of its own.
#include <nwnetapi.h>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<std::string> ScanNames() {
    std::vector<std::string> names;
    int32_t id = -1;
    char name[90];
    uint16_t type;
    uint8_t props, flag, security;
    while (ScanBinderyObject("*", OT_WILD, &id, name, &type, &props, &flag, &security) == 0 && names.size() < 100)
        names.push_back(name);
    return names;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

struct ChildResult {
    bool passed = false;
    std::string said;  // its stderr
};

// Runs `check` in a process of its own, since the configuration is read
// once per process.
ChildResult InChild(const std::function<bool()>& check) {
    ChildResult result;
    int fds[2];
    if (pipe(fds) != 0) return result;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        dup2(fds[1], 2);
        _exit(check() ? 0 : 1);
    }
    close(fds[1]);
    char buffer[512];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) result.said.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    result.passed = pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return result;
}

class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/nwnet-config-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        for (const char* name : {"NWNET_BINDERY", "NWNET_CONFIG", "XDG_CONFIG_HOME"}) unsetenv(name);
        setenv("HOME", (dir_ / "home").c_str(), 1);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path Write(const fs::path& relative, const std::string& text) {
        const fs::path path = dir_ / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // A one-station bindery whose station is called `name`.
    fs::path Bindery(const fs::path& relative, const std::string& name) {
        return Write(relative, name + " 0458 00001A2B0000C04E129F4000\n");
    }

    fs::path dir_;
};

TEST_F(ConfigTest, TheFirstConfigurationFoundNamesTheBindery) {
    Bindery("named.txt", "NAMED");
    Bindery("xdg.txt", "XDG");
    Bindery("home.txt", "HOME");
    Bindery("variable.txt", "VARIABLE");
    Write("named.cfg", "bindery = " + (dir_ / "named.txt").string() + "\n");
    Write("xdg/nwnet/net.cfg", "bindery = " + (dir_ / "xdg.txt").string() + "\n");
    Write("home/.config/nwnet/net.cfg", "bindery = " + (dir_ / "home.txt").string() + "\n");

    struct Case {
        const char* config;   // NWNET_CONFIG, relative to the folder
        const char* xdg;      // XDG_CONFIG_HOME
        const char* bindery;  // NWNET_BINDERY
        const char* expected;
    };
    const std::vector<Case> cases = {
        {nullptr, nullptr, nullptr, "HOME"},               // ~/.config without XDG_CONFIG_HOME
        {nullptr, "xdg", nullptr, "XDG"},                  // XDG_CONFIG_HOME replaces ~/.config
        {nullptr, "nowhere", nullptr, nullptr},            // ... even when it holds no net.cfg
        {"named.cfg", "xdg", nullptr, "NAMED"},            // NWNET_CONFIG before both
        {"named.cfg", "xdg", "variable.txt", "VARIABLE"},  // NWNET_BINDERY before any configuration
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.config ? c.config : "-") + " " + (c.xdg ? c.xdg : "-") + " " +
                     (c.bindery ? c.bindery : "-"));
        const ChildResult child = InChild([&] {
            if (c.config) setenv("NWNET_CONFIG", (dir_ / c.config).c_str(), 1);
            if (c.xdg) setenv("XDG_CONFIG_HOME", (dir_ / c.xdg).c_str(), 1);
            if (c.bindery) setenv("NWNET_BINDERY", (dir_ / c.bindery).c_str(), 1);
            return ScanNames() == (c.expected ? std::vector<std::string>{c.expected} : std::vector<std::string>{});
        });
        EXPECT_TRUE(child.passed) << child.said;
    }
}

TEST_F(ConfigTest, ARelativeBinderyIsFoundBesideTheConfiguration) {
    Bindery("etc/data/stations.txt", "BESIDE");
    Bindery("stations.txt", "CURRENTDIR");
    const fs::path config = Write("etc/net.cfg", "bindery = data/stations.txt\n");
    const ChildResult child = InChild([&] {
        setenv("NWNET_CONFIG", config.c_str(), 1);
        return chdir(dir_.c_str()) == 0 &&  // not where the relative name is looked up
               ScanNames() == std::vector<std::string>{"BESIDE"};
    });
    EXPECT_TRUE(child.passed) << child.said;
}

TEST_F(ConfigTest, AByteOrderMarkBeforeTheFirstSettingIsSkipped) {
    Bindery("stations.txt", "MARKED");
    // Saved by an editor that marks UTF-8: the mark would otherwise make the
    // first key unknown, and the bindery with it.
    const fs::path config = Write("net.cfg",
                                  "\xEF\xBB\xBF"
                                  "bindery = stations.txt\n");
    const ChildResult child = InChild([&] {
        setenv("NWNET_CONFIG", config.c_str(), 1);
        return ScanNames() == std::vector<std::string>{"MARKED"};
    });
    EXPECT_TRUE(child.passed) << child.said;
    EXPECT_EQ(child.said, "");
}

TEST_F(ConfigTest, BadLinesAreOneWarningEachAndTheRestIsUsed) {
    Bindery("a#b.txt", "HASHNAME");
    const fs::path config = Write("net.cfg",
                                  "# the client's settings\n"
                                  "\n"
                                  "frame type = ETHERNET_802.2\n"
                                  "just some words\n"
                                  "= nothing\n"
                                  "bindery =\n"
                                  "  BINDERY = a#b.txt   # blank before '#': a comment\n"
                                  "bindery = other.txt\n");
    const ChildResult child = InChild([&] {
        setenv("NWNET_CONFIG", config.c_str(), 1);
        const std::vector<std::string> expected{"HASHNAME"};
        return ScanNames() == expected && ScanNames() == expected;
    });
    EXPECT_TRUE(child.passed) << "not the bindery of line 7";
    const std::string file = config.string();
    EXPECT_EQ(Lines(child.said), (std::vector<std::string>{
                                     "nwnet: " + file + ":3: unknown setting \"frame type\"; line ignored",
                                     "nwnet: " + file + ":4: not a setting (KEY = VALUE); line ignored",
                                     "nwnet: " + file + ":5: not a setting (KEY = VALUE); line ignored",
                                     "nwnet: " + file + ":6: bindery names no file; line ignored",
                                     "nwnet: " + file + ":8: bindery set again (first on line 7); line ignored",
                                 }));
}

TEST_F(ConfigTest, AConfiguredBinderyThatCannotBeReadIsSaidOncePerProcess) {
    const fs::path config = Write("net.cfg", "# one line\nbindery = stations.txt\n");
    const std::string bindery = (dir_ / "stations.txt").string();
    const ChildResult child = InChild([&] {
        setenv("NWNET_CONFIG", config.c_str(), 1);
        if (!ScanNames().empty()) return false;
        Bindery("stations.txt", "BACK");
        if (ScanNames() != std::vector<std::string>{"BACK"}) return false;
        fs::remove(bindery);
        return ScanNames().empty();  // gone again: already said
    });
    EXPECT_TRUE(child.passed);
    EXPECT_EQ(Lines(child.said),
              std::vector<std::string>{"nwnet: " + bindery +
                                       ": cannot be read (No such file or directory); the bindery is empty (named in " +
                                       config.string() + ":2)"});
}

TEST_F(ConfigTest, NoBinderyIsSaidOncePerProcessNamingWhatWasLookedFor) {
    const std::string home = (dir_ / "home/.config/nwnet/net.cfg").string();
    const std::string xdg = (dir_ / "xdg/nwnet/net.cfg").string();
    const std::string named = (dir_ / "missing.cfg").string();
    const fs::path empty = Write("empty.cfg", "# nothing here\n");
    struct Case {
        std::string config, xdg, expected;
    };
    const std::vector<Case> cases = {
        {"", "",
         "nwnet: no bindery: NWNET_BINDERY is not set and there is no configuration file (looked for " + home +
             "); the bindery is empty"},
        {"", (dir_ / "xdg").string(),
         "nwnet: no bindery: NWNET_BINDERY is not set and there is no configuration file (looked for " + xdg +
             "); the bindery is empty"},
        // A named file is the configuration, there or not: no other is tried.
        {named, "",
         "nwnet: no bindery: " + named + ": cannot be read (No such file or directory); the bindery is empty"},
        {empty.string(), "", "nwnet: no bindery: " + empty.string() + " names no bindery; the bindery is empty"},
    };
    Write("home/.config/nwnet/unrelated", "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        const ChildResult child = InChild([&] {
            if (!c.config.empty()) setenv("NWNET_CONFIG", c.config.c_str(), 1);
            if (!c.xdg.empty()) setenv("XDG_CONFIG_HOME", c.xdg.c_str(), 1);
            return ScanNames().empty() && ScanNames().empty();
        });
        EXPECT_TRUE(child.passed) << "the bindery was not empty";
        EXPECT_EQ(Lines(child.said), std::vector<std::string>{c.expected});
    }
}

}  // namespace
