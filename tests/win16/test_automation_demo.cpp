// The demo program run as a process of its own under W16_SCRIPT: its dump,
// its screenshot and the exit statuses of the script driver.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "temp_folder.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

const char* const kDemo = TXR_BUILD_DIR "/tests/demo/demo";

struct Outcome {
    int status = -1;  // exit status, or -1 when it did not exit normally
    std::string errors;
};

class DemoRun : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(dir_.empty()); }

    // Runs the demo in dir_ (its current directory) with `script` as W16_SCRIPT.
    Outcome RunScript(const std::string& script, const char* scriptName = "script.txt") {
        if (scriptName) std::ofstream(dir_ / scriptName) << script;
        fs::path errors = dir_ / "stderr.txt";
        pid_t pid = fork();
        if (pid == 0) {
            if (chdir(dir_.c_str()) != 0) _exit(126);
            int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (fd < 0) _exit(126);
            dup2(fd, 2);
            setenv("W16_SCRIPT", scriptName ? scriptName : "no-such-script.txt", 1);
            setenv("W16_DISPLAY", "headless", 1);
            // A session of its own: runs in parallel must not see each other as previous instances.
            setenv("W16_SESSION", (dir_ / "session").c_str(), 1);
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            execl(kDemo, "demo", static_cast<char*>(nullptr));
            _exit(127);
        }
        Outcome run;
        int status = 0;
        if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.status = WEXITSTATUS(status);
        std::ifstream in(errors);
        std::stringstream text;
        text << in.rdbuf();
        run.errors = text.str();
        return run;
    }

    json ReadJson(const char* name) {
        std::ifstream in(dir_ / name);
        json j;
        in >> j;
        return j;
    }

    txrtest::TempFolder folder_{"w16-demo"};
    const fs::path dir_ = folder_.path();
};

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

bool ReadPng(const fs::path& path, Image* image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
    png.format = PNG_FORMAT_RGB;
    image->width = static_cast<int>(png.width);
    image->height = static_cast<int>(png.height);
    image->rgb.resize(PNG_IMAGE_SIZE(png));
    bool ok = png_image_finish_read(&png, nullptr, image->rgb.data(), 0, nullptr) != 0;
    png_image_free(&png);
    return ok;
}

}  // namespace

TEST_F(DemoRun, ScriptDrivesMenuAndTimerIntoDumpAndScreenshot) {
    Outcome run = RunScript(
        "# three ticks, then ten more from the menu bar\n"
        "wait 3\n"
        "menu \"&Count!\"\n"
        "menu &File &Reset\n"  // greyed: nothing happens, the menu is closed again
        "dump state.json\n"
        "screenshot shot.png\n"
        "screenshot window.png \"Demo - count 13\"\n"
        "menu &File E&xit\n");
    ASSERT_EQ(run.status, 0) << run.errors;

    json dump = ReadJson("state.json");
    EXPECT_EQ(dump["time"], 3);
    EXPECT_EQ(dump["cursor"], "arrow");
    // Topmost first: the main window, and no popup menu left open.
    ASSERT_GE(dump["windows"].size(), 1u);
    const json& main = dump["windows"][0];
    for (size_t i = 1; i < dump["windows"].size(); ++i) EXPECT_EQ(dump["windows"][i]["visible"], false) << dump.dump(2);
    EXPECT_EQ(main["class"], "W16Demo");
    EXPECT_EQ(main["text"], "Demo - count 13");
    EXPECT_EQ(main["visible"], true);
    EXPECT_EQ(main["iconic"], false);
    EXPECT_EQ(main["rect"].size(), 4u);
    json expectedMenu = json::parse(R"([
      {"text": "&File", "id": null, "checked": false, "grayed": false, "disabled": false, "items": [
        {"text": "&Reset", "id": 102, "checked": false, "grayed": true, "disabled": false},
        {"text": "", "id": 0, "checked": false, "grayed": false, "disabled": false, "separator": true},
        {"text": "E&xit", "id": 101, "checked": false, "grayed": false, "disabled": false}]},
      {"text": "&Count!", "id": 103, "checked": false, "grayed": false, "disabled": false}])");
    EXPECT_EQ(main["menu"], expectedMenu) << main["menu"].dump(2);
    EXPECT_EQ(dump["messageboxes"], json::array());
    EXPECT_EQ(dump["exec"], json::array());

    // The box painted at client (10,40)-(110,90) in RGB(0,128,255): on the
    // whole screen where the dump puts the client area, and in the picture of
    // the window alone (frame and all) as far into it as the client area is.
    ASSERT_EQ(main["client"].size(), 4u);
    const int clientX = main["client"][0], clientY = main["client"][1];
    const int windowX = main["rect"][0], windowY = main["rect"][1], windowW = main["rect"][2],
              windowH = main["rect"][3];
    struct Shot {
        const char* file;
        int left, top, width, height;
    } shots[] = {{"shot.png", clientX + 10, clientY + 40, 640, 480},
                 {"window.png", clientX - windowX + 10, clientY - windowY + 40, windowW, windowH}};
    for (const Shot& shot : shots) {
        Image image;
        ASSERT_TRUE(ReadPng(dir_ / shot.file, &image)) << shot.file;
        int count = 0, left = image.width, top = image.height, right = -1, bottom = -1;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                const uint8_t* p = &image.rgb[(static_cast<size_t>(y) * image.width + x) * 3];
                if (p[0] != 0 || p[1] != 128 || p[2] != 255) continue;
                ++count;
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
        EXPECT_EQ(count, 100 * 50) << shot.file;
        EXPECT_EQ(right - left + 1, 100) << shot.file;
        EXPECT_EQ(bottom - top + 1, 50) << shot.file;
        EXPECT_EQ(left, shot.left) << shot.file;
        EXPECT_EQ(top, shot.top) << shot.file;
        EXPECT_EQ(image.width, shot.width) << shot.file;
        EXPECT_EQ(image.height, shot.height) << shot.file;
    }
}

TEST_F(DemoRun, ScriptThatEndsEarlyEndsTheProgramWithStatus3) {
    Outcome run = RunScript("wait 2\ndump state.json\n");
    EXPECT_EQ(run.status, 3);
    EXPECT_NE(run.errors.find("script.txt: the script ended"), std::string::npos) << run.errors;
    EXPECT_EQ(ReadJson("state.json")["windows"][0]["text"], "Demo - count 2");

    // Also when the last line leaves a modal loop (the open menu) waiting for input.
    run = RunScript("menu &File\n");
    EXPECT_EQ(run.status, 3);
    EXPECT_NE(run.errors.find("script.txt: the script ended"), std::string::npos) << run.errors;
}

TEST_F(DemoRun, ImpossibleOrUnreadableLinesStopWithStatus2NamingTheLine) {
    struct Case {
        const char* script;
        const char* message;
    } cases[] = {
        {"dump before.json\n\n# a comment\nfrobnicate 1\ndump after.json\n",
         "script.txt:4: unknown command: frobnicate"},
        {"wait 1\nmenu &File &Nothing\ndump after.json\n", "script.txt:2: no such menu item: \"&File\" > \"&Nothing\""},
        {"menu \"&Count!\" More\ndump after.json\n", "script.txt:1: not a popup menu"},
        {"dblclick-item 4000 0\ndump after.json\n", "script.txt:1: no control with id 4000"},
        {"dump no-such-folder/x.json\ndump after.json\n", "script.txt:1: cannot write the dump"},
    };
    for (const auto& c : cases) {
        fs::remove(dir_ / "after.json");
        Outcome run = RunScript(c.script);
        EXPECT_EQ(run.status, 2) << c.script;
        EXPECT_NE(run.errors.find(c.message), std::string::npos) << c.script << "\n" << run.errors;
        EXPECT_FALSE(fs::exists(dir_ / "after.json")) << c.script;
    }
    EXPECT_TRUE(fs::exists(dir_ / "before.json"));  // lines before the bad one were carried out
}

TEST_F(DemoRun, MissingScriptFileStopsBeforeTheProgramStarts) {
    Outcome run = RunScript("", nullptr);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.errors.find("cannot read no-such-script.txt"), std::string::npos) << run.errors;
}
