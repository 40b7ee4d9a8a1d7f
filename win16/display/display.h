// What the window core needs of a host display: top-level windows that the
// host shows (or not), pictures of their surfaces, the cursor, and input.
// The headless display shows nothing; a desktop display (SDL) draws the
// caption and frame itself and turns host input into events.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "display/window_core.h"
#include "gdi/gdi_internal.h"

namespace w16::display {

// What the host knows of a top-level window.
struct WindowState {
    std::string title;
    RECT rect{};         // screen rectangle, host frame and caption included
    RECT surfaceRect{};  // screen rectangle of the surface win16 draws
    bool visible = false;
    bool iconic = false;
    bool caption = false;   // the host draws a caption and frame
    bool enabled = true;    // false while the program disables it (a dialog or box is open over it)
    DWORD style = 0;        // its window style (popup, frame, caption buttons)
    HWND owner = 0;         // the top-level window that owns it (0: none)
    std::string className;  // its class, and the class's icon (0: none)
    HICON classIcon = 0;
};

// Input and window events from the host.
struct Event {
    enum class Kind {
        None,
        Key,         // vk, down, character
        Mouse,       // message (WM_MOUSEMOVE, WM_LBUTTONDOWN, ...), screen point
        Close,       // the host's close button: SC_CLOSE
        Minimize,    // the host minimised the window
        Restore,     // the host restored it
        Expose,      // the host lost the picture: present it again
        Placed,      // the person moved or sized the host window: rect is its new screen rectangle
        Activate,    // the host gave the window the input focus
        Wheel,       // wheel notches over the window at a screen point: wheelX right, wheelY up
        Deactivate,  // another program of the host took the input focus
    };
    Kind kind = Kind::None;
    HWND hwnd = 0;
    UINT vk = 0;
    bool down = false;
    char character = 0;
    UINT message = 0;
    POINT point{};
    RECT rect{};  // Placed: host frame and caption included, as WindowState::rect
    int wheelX = 0, wheelY = 0;
};

class Display {
public:
    virtual ~Display() = default;
    virtual const char* Name() const = 0;
    virtual SIZE ScreenSize() const = 0;
    // The host draws caption and frame of top-level windows with a caption;
    // otherwise win16 draws every frame into the windows' surfaces.
    virtual bool HostFrames() const { return false; }
    virtual void WindowCreated(HWND hwnd, const WindowState& state) = 0;
    virtual void WindowChanged(HWND hwnd, const WindowState& state) = 0;
    virtual void WindowDestroyed(HWND hwnd) = 0;
    // The pixels of `dirty` (surface coordinates) changed.
    virtual void Present(HWND hwnd, const gdi::Surface& surface, const RECT& dirty) = 0;
    virtual void Raise(HWND hwnd) = 0;
    // The window core's active window is now `hwnd` (0: none).
    virtual void Activated(HWND hwnd) = 0;
    virtual void SetCursor(const std::string& name) = 0;
    // Waits up to timeoutMs (-1: no limit) for a host event or Wake(); false
    // when none came.
    virtual bool WaitEvent(long timeoutMs, Event* event) = 0;
    // Ends a WaitEvent early; may be called from any thread.
    virtual void Wake() = 0;
};

// The display of this process; headless until one is selected.
Display& Current();
void Select(std::unique_ptr<Display> display);
// W16_DISPLAY=sdl|headless; without it sdl when DISPLAY or WAYLAND_DISPLAY is
// set. Null, with one line saying why in `error`, when a desktop was asked
// for and cannot be opened, or none is there and headless was not asked for:
// a program that ran on unseen would hold its edition's single instance for
// nobody (display/choice.cpp).
std::unique_ptr<Display> FromEnvironment(std::string* error);
// The desktop display a program links: win16_sdl defines it, and
// win16_no_desktop for a program that is only ever run headless. A program
// that uses FromEnvironment and links neither does not link.
std::unique_ptr<Display> OpenDesktop(std::string* error);
std::unique_ptr<Display> CreateHeadless();
// W16_SCREEN=WxH, else VGA 640x480.
SIZE ScreenSizeSetting();

}  // namespace w16::display
