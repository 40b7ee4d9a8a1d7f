// What tests reach the platform through: the in-process task driver, input as
// the hardware would deliver it, virtual time, what the platform did for the
// program (records), faults to inject into its calls, the pixels it drew, the
// fonts with fixed metrics and a fresh platform between tests. The clock,
// input, records and faults live in headers of their own, which this one
// gathers (tests have the platform's source folder on their include path).
// Nothing in a program includes this; in the platform only the automation
// code that implements it does.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "kernel/clock.h"
#include "kernel/fault_point.h"
#include "kernel/records.h"
#include "user/idle_input.h"

namespace w16::automation {
class Action;
}
namespace w16::gdi {
struct Surface;
}

// ---- The task driver ----
// Runs a task's WinMain on the headless display under virtual time, in
// lock-step with the test. The task runs on a thread of its own, but only one
// of the two threads runs at a time: the test waits while the task works, the
// task waits (at its idle point) while the test looks. So tests may read the
// program's globals between steps.
namespace w16::testing {

using WinMainFn = int (*)(HINSTANCE, HINSTANCE, LPSTR, int);

struct TaskOptions {
    std::string programPath;  // host path of the program file (its folder holds txr.ini); empty: a temp folder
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
    void Key(const std::string& keyName);  // "RETURN", "ALT+F4", "CTRL+X", "a"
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
    int ExitCode() const;  // valid once Finished()

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// ---- Faults ----
// Each injectable call of the platform has one fault point (kernel/fault_point.h).
using kernel::Fault;
using kernel::FaultReport;
using kernel::kAllFaults;

// The n-th call from now on (1 = the next) fails as the platform fails; 0
// switches it off. Either way the point counts its calls from now on.
void FailNth(Fault fault, int n);
void ResetFaults();
FaultReport Report(Fault fault);

}  // namespace w16::testing

// ---- Pixels and fonts ----
namespace w16::testing {

// A surface pixel, 0x00RRGGBB, for a COLORREF (0x00BBGGRR).
constexpr uint32_t PixelOf(COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }

// Reads a surface's pixels (row 0 at the top). A view of a window's surface
// is live: it shows what the window holds at the time of each read, for as
// long as the window exists. An empty view has no pixels.
class SurfaceView {
public:
    SurfaceView() = default;
    explicit SurfaceView(std::shared_ptr<const gdi::Surface> surface) : surface_(std::move(surface)) {}
    explicit operator bool() const { return surface_ != nullptr; }
    int width() const;
    int height() const;
    uint32_t at(int x, int y) const;
    // The pixels of `area` (clipped to the surface) that are `pixel`.
    int Count(RECT area, uint32_t pixel) const;
    // PNG; false when the file cannot be written or the view is empty.
    bool WritePng(const std::string& path) const;

private:
    std::shared_ptr<const gdi::Surface> surface_;
};

// The surface of a top-level window: the whole window, menu bar and client
// area (the frame and caption are the host's). Empty when it has none.
SurfaceView SurfaceOf(HWND topLevel);
// The screen as the displays show it, composed now: the shown top-level
// windows in z-order over the desktop.
SurfaceView Screen();

// Pixels of the test's own, with a device context drawing into them.
class Canvas {
public:
    Canvas(int width, int height, uint32_t fill);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    HDC dc() const { return dc_; }
    const SurfaceView& pixels() const { return view_; }

private:
    std::shared_ptr<gdi::Surface> surface_;
    SurfaceView view_;
    HDC dc_ = 0;
};

// The font every device context and GetDialogBaseUnits use from now on
// (select it before the task starts). The fixed ones make text measure the
// same everywhere: every glyph 8 (or 7) pixels wide, tmMaxCharWidth 16,
// height 16, the dialog base width the glyph's. W16_FONT=test8|test7|system
// selects one for a whole process.
enum class TestFont {
    System,  // the font the platform uses outside tests
    Fixed8,
    Fixed7,
};
void SelectSystemFont(TestFont font);

}  // namespace w16::testing

// ---- Between tests ----
namespace w16::testing {

// What a new process starts with, for the next test of the same program:
// the windows left destroyed, every table of the platform empty (classes,
// menus, accelerators, timers, the queue, input, GDI objects, global
// memory, records),
// the clock real and at 0, no fault armed, the headless display and the
// font W16_FONT names. The test programs' main runs it after every test.
void ResetPlatform();

}  // namespace w16::testing

// ---- Time, idle and input ----
// The clock is the kernel's (kernel/clock.h: Now, SetVirtualTime, WaitVirtual,
// AdvanceClock); the idle hook and injected input are the window core's
// (user/idle_input.h: SetIdleHook, InjectKey, InjectMouse, KeyDown).

// ---- Records: what the platform did on the program's behalf, in order ----
// w16::records::MessageBoxes(), HelpRequests(), Execs() and Clear()
// (kernel/records.h).
