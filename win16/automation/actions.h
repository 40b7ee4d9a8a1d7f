// The things a script line or a test can do to a running task, as a person at
// the keyboard and mouse would. Each runs on the task's thread from the idle
// hook. Some take more than one round (a menu choice opens a popup first):
// Step() returns false while the action still has work for the next idle round.
// Owned by the automation code; the script driver and the test driver share it.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace w16::automation {

// A command that cannot be carried out (no such menu item, no such control).
struct ActionError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Action {
public:
    virtual ~Action() = default;
    // Does the next part; true when the action is complete. Throws ActionError.
    virtual bool Step() = 0;
};

// Parses one script line ("key ALT+F4", "menu &File E&xit", "wait 5", ...).
// Blank and comment lines give null. Throws ActionError for a line it cannot read.
std::unique_ptr<Action> ParseLine(const std::string& line);

// The same actions for tests, without the script syntax.
std::unique_ptr<Action> Wait(double seconds);
std::unique_ptr<Action> Keys(const std::vector<std::string>& keyNames);  // "RETURN", "ALT+F4", "a"
std::unique_ptr<Action> Type(const std::string& text);
std::unique_ptr<Action> Click(int x, int y, bool doubleClick);  // client coordinates of the active window
std::unique_ptr<Action> Menu(const std::vector<std::string>& path);
std::unique_ptr<Action> DoubleClickItem(int controlId, int index);
std::unique_ptr<Action> Close();
std::unique_ptr<Action> SetEnv(const std::string& name, const std::string& value);
std::unique_ptr<Action> EndSession();
std::unique_ptr<Action> DumpTo(const std::string& path);
// The whole screen; the shown top-level window of that title alone.
std::unique_ptr<Action> ScreenshotTo(const std::string& path);
std::unique_ptr<Action> ScreenshotOf(const std::string& path, const std::string& title);

// The state of the task as the dump shows it (see the design's Automation section).
nlohmann::json DumpState();

// Installs the W16_SCRIPT driver for this task: reads the file, runs a line per
// idle round, ends the task with status 2 on a bad or impossible line (naming
// the line on stderr) and with 3 when the script ends while the program runs.
void InstallScript(const std::string& path);

}  // namespace w16::automation
