// In-process driver for GoogleTest: runs a task's WinMain on the headless
// display under virtual time, in lock-step with the test. The task runs on a
// thread of its own, but only one of the two threads runs at a time: the test
// waits while the task works, the task waits (at its idle point) while the test
// looks. So tests may read the program's globals between steps.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "automation/actions.h"

namespace w16::testing {

using WinMainFn = int (*)(HINSTANCE, HINSTANCE, LPSTR, int);

struct TaskOptions {
    std::string programPath;      // host path of the program file (its folder holds txr.ini); empty: a temp folder
    int cmdShow = SW_SHOWNORMAL;
    std::string cmdLine;
};

class Task {
public:
    explicit Task(WinMainFn winMain, TaskOptions options = {});
    ~Task();  // ends a task that still runs as Windows would (windows destroyed)
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;

    // Runs WinMain until it first waits for input (or returns).
    void Start();
    // Runs an action to its end, then until the task is idle again.
    void Do(std::unique_ptr<automation::Action> action);
    // Conveniences over Do().
    void Wait(double seconds);
    void Key(const std::string& keyName);          // "RETURN", "ALT+F4", "CTRL+X", "a"
    void Type(const std::string& text);
    void Click(int x, int y);
    void DoubleClick(int x, int y);
    void Menu(const std::vector<std::string>& path);
    void DoubleClickItem(int controlId, int index);
    void Close();
    void EndSession();
    // Runs `f` on the task's thread at the idle point (to call the API as the
    // program would, e.g. SendMessage), then until idle again.
    void Call(const std::function<void()>& f);

    nlohmann::json Dump();
    bool Finished() const;
    int ExitCode() const;   // valid once Finished()

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace w16::testing
