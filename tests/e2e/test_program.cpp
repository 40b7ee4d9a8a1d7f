// Both built editions run whole under a script on the sample bindery: the
// dump, the viewer log and the settings file they leave.
#include "e2e_support.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

class Edition : public ::testing::TestWithParam<std::string> {
protected:
    // A copy of the edition's folder, so its txr.ini is the test's own.
    void SetUp() override {
        for (const char* file : {"txrem", "viewer.exe", "txr.hlp"})
            fs::copy_file(std::string(TXR_BUILD_DIR) + "/" + GetParam() + "/" + file, folder_.File(file));
    }
    int Run(const std::string& script) {
        pid_t pid = txrtest::Spawn(
            folder_.File("txrem"),
            txrtest::EnvironmentWith({{"W16_DISPLAY", "headless"},
                                      {"W16_SCRIPT", folder_.Write("script.txt", script)},
                                      {"W16_SESSION", folder_.File("session")},
                                      {"W16_WINDIR", folder_.File("windows")},
                                      {"LD_LIBRARY_PATH", std::string(TXR_BUILD_DIR) + "/lib"},
                                      {"NWNET_BINDERY", std::string(TXR_SOURCE_DIR) + "/examples/bindery.txt"},
                                      {"VIEWER_LOG", folder_.File("viewer.log")}}));
        return pid < 0 ? -1 : e2e::WaitFor(pid);
    }
    json Dump(const std::string& name) { return json::parse(folder_.Read(name)); }
    static json List(const json& dump) {
        for (const auto& w : dump["windows"])
            for (const auto& c : w["children"])
                if (c["id"] == 4000) return c;
        return json();
    }
    // The viewer runs on its own: wait for its line.
    std::string ViewerLog(size_t lines) {
        for (int i = 0; i < 500; ++i) {
            std::string log = folder_.Read("viewer.log");
            if (std::count(log.begin(), log.end(), '\n') >= (long)lines) return log;
            usleep(20000);
        }
        return folder_.Read("viewer.log");
    }
    bool Corvale() const { return GetParam() == "corvale"; }
    e2e::TempFolder folder_;
};

TEST_P(Edition, ListsTheSampleStationsAndStartsTheViewerForTheChosenOne) {
    std::string dumps = folder_.path();
    int status = Run("dump " + dumps +
                     "/start.json\n"
                     "dblclick-item 4000 3\n"
                     "wait 1\n"
                     "key DOWN\n"
                     "key RETURN\n"
                     "wait 1\n"
                     "menu &Configure &AudibleIndicator\n"
                     "dump " +
                     dumps +
                     "/end.json\n"
                     "menu &File E&xit\n");
    ASSERT_EQ(status, 0);

    json start = Dump("start.json");
    std::vector<std::string> names;
    json list = List(start);
    for (const auto& item : list["items"]) {
        std::string text = item["text"];
        names.push_back(text.substr(0, text.find('\t')));
    }
    std::vector<std::string> expected = {"ACCOUNTS1", "ACCOUNTS2", "BACKOFFICE", "FRONTDESK",
                                         "HELPDESK",  "LABBENCH",  "PAYROLL",    "RECEPTION"};
    if (!Corvale()) expected.push_back("SALES-EAST");
    for (const char* rest : {"sales-west", "TRAINING1", "TRAINING2", "WAREHOUSE-SCA"}) expected.push_back(rest);
    EXPECT_EQ(names, expected);
    EXPECT_EQ(start["windows"][0]["text"], Corvale() ? "Corvale Remote Support" : "Spindar Remote Support");

    // Line 3 is FRONTDESK, the line below it HELPDESK. The two viewers run
    // side by side, so their log lines may come in either order; the order of
    // the launches is the program's, in the dump.
    const std::string frontdesk = "000300001A2B0000C04E129F8138000003A101024512084512045414084E3108531F085D001000";
    const std::string helpdesk = "000300001A2C00AA00112A3B8138000003A101024512084512045414084E3108531F085D001000";
    std::vector<std::string> logged;
    std::istringstream log(ViewerLog(2));
    for (std::string line; std::getline(log, line);) logged.push_back(line);
    std::sort(logged.begin(), logged.end());
    EXPECT_EQ(logged, (std::vector<std::string>{frontdesk, helpdesk}));
    json end = Dump("end.json");
    ASSERT_EQ(end["exec"].size(), 2u);
    EXPECT_EQ(end["exec"][0]["cmdline"], "viewer.exe " + frontdesk);
    EXPECT_EQ(end["exec"][1]["cmdline"], "viewer.exe " + helpdesk);

    std::string ini = folder_.Read("txr.ini");
    EXPECT_NE(ini.find("bAudible=0"), std::string::npos) << ini;
    EXPECT_NE(ini.find("UpdateInterval=60"), std::string::npos) << ini;
    EXPECT_NE(ini.find("UpdateState=1"), std::string::npos) << ini;
}

TEST_P(Edition, AScriptThatEndsWhileTheProgramRunsEndsItWithStatus3) {
    EXPECT_EQ(Run("wait 2\n"), 3);
    // the settings are written as the task's windows are destroyed
    EXPECT_NE(folder_.Read("txr.ini").find("[GENERAL]"), std::string::npos);
}

TEST_P(Edition, DialogPathsUnderAScript) {
    std::string dumps = folder_.path();
    int status =
        Run("menu &Help &About...\n"
            "dump " +
            dumps +
            "/about.json\n"
            "key ESCAPE\n"
            "menu &Configure &UpdateInterval...\n"
            "key END BACK BACK\n"
            "type 0\n"
            "key RETURN\n"
            "dump " +
            dumps +
            "/zero.json\n"
            "key RETURN\n"
            "key BACK\n"
            "type 45\n"
            "key RETURN\n"
            "menu &Configure &UpdateInterval...\n"
            "type 99\n"
            "close\n"
            "menu &Configure &AutoUpdate\n"
            "dump " +
            dumps +
            "/end.json\n"
            "menu &File E&xit\n");
    ASSERT_EQ(status, 0);

    json about = Dump("about.json");
    std::string caption = Corvale() ? "Corvale Remote Support About" : "Spindar Remote Support About";
    EXPECT_EQ(about["windows"][0]["text"], caption) << "the About box is the active, topmost window";

    json zero = Dump("zero.json");
    ASSERT_EQ(zero["messageboxes"].size(), 1u);
    EXPECT_EQ(zero["messageboxes"][0]["text"], "Update Interval can not be zero");

    json end = Dump("end.json");
    EXPECT_EQ(end["windows"].size(), 1u) << "no dialog is left open";
    bool grayed = false;
    for (const auto& popup : end["windows"][0]["menu"])
        for (const auto& item : popup.value("items", json::array()))
            if (item["id"] == 4007) grayed = item["grayed"];
    EXPECT_TRUE(grayed) << "AutoUpdate off greys UpdateInterval...";

    std::string ini = folder_.Read("txr.ini");
    EXPECT_NE(ini.find("UpdateInterval=45"), std::string::npos) << ini;
    EXPECT_NE(ini.find("UpdateState=0"), std::string::npos) << ini;
}

// The menu keys of Windows 3.1: Alt+Space opens the system menu on its first
// item, and Left and Right go round it and the bar (system menu, File ... Help,
// system menu); Right on an item without a sub-menu drops the next one open.
TEST_P(Edition, TheMenuKeysGoRoundTheSystemMenuAndTheBar) {
    const std::string d = folder_.path() + "/";
    ASSERT_EQ(Run("key ALT+SPACE\ndump " + d +
                  "1.json\n"
                  "key RIGHT\ndump " +
                  d +
                  "2.json\n"
                  "key LEFT LEFT\ndump " +
                  d +
                  "3.json\n"
                  "key RIGHT\ndump " +
                  d +
                  "4.json\n"
                  "key ESCAPE\ndump " +
                  d +
                  "5.json\n"
                  "key RIGHT DOWN RETURN\n"),  // File, Exit
              0);
    const json system = {{"bar", "system"}, {"popups", {{{"selected", 0}, {"text", "&Restore"}}}}};
    EXPECT_EQ(Dump("1.json")["menutracking"], system);
    EXPECT_EQ(Dump("2.json")["menutracking"], (json{{"bar", 0}, {"popups", {{{"selected", 0}, {"text", "E&xit"}}}}}));
    EXPECT_EQ(Dump("3.json")["menutracking"],
              (json{{"bar", 4}, {"popups", {{{"selected", 0}, {"text", "Help on &Topic...\tF1"}}}}}));
    EXPECT_EQ(Dump("4.json")["menutracking"], system);
    EXPECT_EQ(Dump("5.json")["menutracking"], (json{{"bar", "system"}, {"popups", json::array()}}));
}

// The Task List by its keys: Ctrl+Esc lists the main window; Tile, Cascade and
// Arrange Icons place it; Switch To restores it; End Task closes it, and the
// program ends as after File, Exit, its settings written.
TEST_P(Edition, TheTaskListArrangesSwitchesToAndEndsTheProgram) {
    const std::string d = folder_.path() + "/";
    ASSERT_EQ(Run("key CTRL+ESCAPE\ndump " + d + "1.json\nkey ALT+T\ndump " + d +
                  "2.json\n"
                  "key CTRL+ESCAPE\nkey ALT+C\ndump " +
                  d +
                  "3.json\n"
                  "key ALT+SPACE N\nkey CTRL+ESCAPE\nkey ALT+A\ndump " +
                  d +
                  "4.json\n"
                  "key CTRL+ESCAPE\nkey RETURN\ndump " +
                  d +
                  "5.json\n"
                  "key CTRL+ESCAPE\nkey ALT+E\n"),
              0);
    const json open = Dump("1.json");
    ASSERT_EQ(open["windows"].size(), 2u);
    const json list = open["windows"][0], main = open["windows"][1];
    EXPECT_EQ(list["text"], "Task List");
    EXPECT_EQ(open["active"], list["hwnd"]);
    EXPECT_EQ(main["text"], Corvale() ? "Corvale Remote Support" : "Spindar Remote Support");
    json lines;
    for (const auto& c : list["children"])
        if (c["class"] == "listbox") lines = c["items"];
    EXPECT_EQ(lines, (json{{{"text", main["text"]}, {"data", main["hwnd"]}}}));

    auto mainOf = [&](const char* name) {
        const json dump = Dump(name);
        EXPECT_EQ(dump["windows"].size(), 1u) << name << ": the list is gone";
        EXPECT_EQ(dump["active"], main["hwnd"]) << name;
        return dump["windows"][0];
    };
    EXPECT_EQ(mainOf("2.json")["rect"], (json{0, 0, 640, 480})) << "tiled alone: the whole screen";
    EXPECT_EQ(mainOf("3.json")["rect"], (json{0, 0, 502, 342})) << "cascaded alone";
    const json icon = mainOf("4.json");
    EXPECT_TRUE(icon["iconic"].get<bool>());
    EXPECT_EQ(icon["rect"][0], 0);
    EXPECT_EQ(icon["rect"][1].get<int>() + icon["rect"][3].get<int>(), 480) << "on the bottom";
    const json restored = mainOf("5.json");
    EXPECT_FALSE(restored["iconic"].get<bool>());
    EXPECT_EQ(restored["rect"], (json{0, 0, 502, 342}));
    EXPECT_NE(folder_.Read("txr.ini").find("UpdateInterval=60"), std::string::npos) << "ended by its own WM_CLOSE";
}

// Close from the system menu, by Alt+Space and C, and by a double click on the
// system-menu box: the program's own shutdown runs and writes its settings.
TEST_P(Edition, CloseFromTheSystemMenuEndsTheProgramWithItsSettingsWritten) {
    ASSERT_EQ(Run("key ALT+SPACE\nkey C\n"), 0);
    EXPECT_NE(folder_.Read("txr.ini").find("UpdateInterval=60"), std::string::npos);

    // Where the box is in client coordinates: the header lies at the client's origin.
    std::string dumps = folder_.path();
    ASSERT_EQ(Run("dump " + dumps + "/where.json\n"), 3);
    const json main = Dump("where.json")["windows"][0];
    json header;
    for (const auto& c : main["children"])
        if (c["class"] == "TXRHeader") header = c;
    ASSERT_FALSE(header.is_null());
    const int middle = 4 + 9;  // frame, then half the box
    const int x = main["rect"][0].get<int>() + middle - header["rect"][0].get<int>();
    const int y = main["rect"][1].get<int>() + middle - header["rect"][1].get<int>();
    ASSERT_LT(y, 0);
    fs::remove(folder_.File("txr.ini"));
    ASSERT_EQ(Run("dblclick " + std::to_string(x) + " " + std::to_string(y) + "\n"), 0);
    EXPECT_NE(folder_.Read("txr.ini").find("UpdateInterval=60"), std::string::npos);
}

// With no display and no W16_DISPLAY=headless the program never runs on
// unseen: one line says so and how to run it headless, and it ends with
// status 1 before it claims the edition's single instance. A script alone
// does not make it headless either.
TEST_P(Edition, WithoutADisplayItSaysSoAndEndsBeforeClaimingTheInstance) {
    const std::string errors = folder_.File("errors.txt");
    const int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    std::map<std::string, std::string> env = {
        {"W16_DISPLAY", ""},
        {"DISPLAY", ""},
        {"WAYLAND_DISPLAY", ""},
        {"W16_SCRIPT", folder_.Write("script.txt", "dump " + folder_.File("dump.json") + "\nmenu &File E&xit\n")},
        {"W16_SESSION", folder_.File("session")},
        {"W16_WINDIR", folder_.File("windows")},
        {"LD_LIBRARY_PATH", std::string(TXR_BUILD_DIR) + "/lib"},
        {"NWNET_BINDERY", std::string(TXR_SOURCE_DIR) + "/examples/bindery.txt"}};
    if (const char* lsan = std::getenv("LSAN_OPTIONS"))
        env["LSAN_OPTIONS"] = std::string(lsan) + ":print_suppressions=0";
    const pid_t pid = txrtest::Spawn(folder_.File("txrem"), txrtest::EnvironmentWith(env), fd);
    close(fd);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(e2e::WaitFor(pid), 1);
    EXPECT_EQ(
        folder_.Read("errors.txt"),
        "txrem: no display: neither DISPLAY nor WAYLAND_DISPLAY is set (W16_DISPLAY=headless runs without one)\n");
    EXPECT_FALSE(fs::exists(folder_.File("dump.json")));
    std::error_code ec;
    EXPECT_TRUE(fs::is_empty(folder_.File("session"), ec) || !fs::exists(folder_.File("session")))
        << "the start claimed its single instance";
}

INSTANTIATE_TEST_SUITE_P(Editions, Edition, ::testing::Values("corvale", "spindar"));

}  // namespace
