// What the SDL display tells the window manager about a window beyond what
// SDL says itself. Xlib's headers clash with windows.h, so this header names
// neither; on a host other than X11 the calls do nothing.
#pragma once

#include <SDL.h>

#include <optional>
#include <string>

namespace w16::display::sdl {

// What a window's Windows styles mean to a window manager.
struct HostHints {
    std::string instanceName;  // WM_CLASS, both parts
    std::string className;
    bool dialog = false;   // _NET_WM_WINDOW_TYPE_DIALOG rather than NORMAL
    bool closable = true;  // the functions the frame may offer
    bool minimizable = true;
    bool maximizable = true;
    bool resizable = true;
    SDL_Point minimum{};                // the least size the frame may be given, 0 by 0: none
    const SDL_Surface* icon = nullptr;  // ARGB8888
};

// Before the window is first shown: the window manager reads them at map.
// False off X11, where nothing is set: the minimum size and the icon are
// then SDL's to set.
bool SetHostHints(SDL_Window* window, const HostHints& hints);
// WM_TRANSIENT_FOR `owner` (null: none) and _NET_WM_STATE_MODAL; `shown`
// says whether the window is mapped (the state then goes by a client message).
void SetTransientFor(SDL_Window* window, SDL_Window* owner);
void SetModal(SDL_Window* window, bool modal, bool shown);

// While a popup menu is open the pointer is grabbed to it, as X menus do, so
// that a press outside every window of the program reaches the program: over
// its own windows the pointer works as before.
bool GrabPointer(SDL_Window* popup);
void UngrabPointer(SDL_Window* popup);
// Where the pointer is now, in host pixels of the screen, as the server says
// (SDL's global state is a cache that only some hosts keep current).
std::optional<SDL_Point> PointerNow(SDL_Window* window);
// A button press or release (buttons 1 to 3) the grab brought to `popup` from
// outside every window of the program; its place in host pixels of the screen.
struct OutsideButton {
    bool press = false;
    int button = 0;  // 1 left, 2 middle, 3 right
    int x = 0, y = 0;
};
bool ButtonOutside(const SDL_SysWMmsg* message, SDL_Window* popup, OutsideButton* out);

}  // namespace w16::display::sdl
