// Keyboard translation of the SDL display.
#pragma once

#include <SDL.h>
#include <windows.h>

namespace w16::display::sdl {

// The virtual key of a host key (US layout names); 0 for keys the platform
// has no code for.
UINT VirtualKeyOf(SDL_Keycode key);
// What TranslateMessage makes of a key-down the host typed no text for:
// Return, Escape, Tab, Backspace, Ctrl chords, and the printable keys as a
// US keyboard types them.
char FallbackCharacter(SDL_Keycode key, Uint16 mod);
// The one Latin-1 character of a host text input, or 0.
char CharacterOfText(const char* utf8);

}  // namespace w16::display::sdl
