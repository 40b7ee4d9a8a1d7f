// What the SDL display tells the window manager about a window beyond what
// SDL says itself. Xlib's headers clash with windows.h, so this header names
// neither; on a host other than X11 the calls do nothing.
#pragma once

#include <SDL.h>

#include <string>

namespace w16::display::sdl {

// What a window's Windows styles mean to a window manager.
struct HostHints {
    std::string instanceName;     // WM_CLASS, both parts
    std::string className;
    bool dialog = false;          // _NET_WM_WINDOW_TYPE_DIALOG rather than NORMAL
    bool closable = true;         // the functions the frame may offer
    bool minimizable = true;
    bool maximizable = true;
    bool resizable = true;
};

// Before the window is first shown: the window manager reads them at map.
void SetHostHints(SDL_Window* window, const HostHints& hints);
// WM_TRANSIENT_FOR `owner` (null: none) and _NET_WM_STATE_MODAL; `shown`
// says whether the window is mapped (the state then goes by a client message).
void SetTransientFor(SDL_Window* window, SDL_Window* owner);
void SetModal(SDL_Window* window, bool modal, bool shown);

}  // namespace w16::display::sdl
