// Typing on the real desktop: what xdotool types into the Update Interval
// dialog reaches the program as Windows characters, digits and Latin-1 alike.
#include <fcntl.h>

#include "desktop_fixture.h"

namespace {

TEST_F(Desktop, TypedLatinCharactersReachTheDialogAsTheirWindowsCodes) {
    Install(kCorvale);
    const fs::path trace = dir_ / "trace.txt";
    const int traceFd = open(trace.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(traceFd, 0);
    // W16_TRACE=message logs every message the program takes, WM_CHAR (0102) with its code.
    const pid_t pid = Spawn({(dir_ / kCorvale.folder / "txrem").string()},
                            {{"DISPLAY", display_},
                             {"W16_DISPLAY", "sdl"},
                             {"W16_SCALE", "1"},
                             {"W16_SESSION", (dir_ / "session").string()},
                             {"NWNET_BINDERY", (dir_ / "bindery.txt").string()},
                             {"W16_TRACE", "message"}},
                            traceFd, -1, true);
    close(traceFd);
    ASSERT_GT(pid, 0);
    programs_.push_back(pid);
    const std::string window = WaitWindow(kCorvale.title);
    ASSERT_FALSE(window.empty());
    MenuKeys(pid, window, {"alt+c"}, {"u"});
    const std::string dialog = WaitWindow("Set Update Interval");
    ASSERT_FALSE(dialog.empty()) << "the Update Interval dialog did not open";

    struct Case {
        const char* typed;  // UTF-8, as xdotool takes it
        const char* code;   // the Windows (Latin-1) code of the character
    } cases[] = {{"\xC3\xA9", "00e9"}, {"\xC3\x9F", "00df"}, {"\xC3\xBC", "00fc"}, {"\xC2\xA3", "00a3"},
                 {"\xC3\xB1", "00f1"}, {"\xC2\xA9", "00a9"}, {"7", "0037"}};
    ASSERT_EQ(RunTool({"xdotool", "windowfocus", "--sync", dialog}, XEnv()).status, 0);
    for (const Case& c : cases)
        ASSERT_EQ(RunTool({"xdotool", "type", "--delay", "100", c.typed}, XEnv()).status, 0) << c.code;
    // The typed text is no number: replaced by one that is, and saved.
    Keys(dialog, {"ctrl+a", "BackSpace", "BackSpace", "BackSpace", "BackSpace", "BackSpace", "BackSpace", "BackSpace",
                  "BackSpace", "BackSpace", "2", "5", "Return"});
    EXPECT_TRUE(Eventually([&] {
        return RunTool({"xdotool", "search", "--onlyvisible", "--name", "^Set Update Interval$"}, XEnv()).text.empty();
    }));
    MenuKeys(pid, window, {"alt+f"}, {"x"});
    ASSERT_EQ(WaitExit(pid, kPatience), 0);
    Forget(pid);
    const std::string log = ReadFile(trace);
    for (const Case& c : cases)
        EXPECT_NE(log.find(std::string("msg=0102 wp=") + c.code), std::string::npos) << "no WM_CHAR " << c.code;
    EXPECT_NE(Settings(kCorvale).find("UpdateInterval=25"), std::string::npos) << Settings(kCorvale);
}

}  // namespace
