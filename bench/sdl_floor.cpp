// The floor of the desktop start-up: the least an SDL2 program with the
// program's hints does to show one painted window, then waits for its end.
// With TXR_SDL_FLOOR=repaint it is also the floor of an UpdateNow! that changes no line:
// a window of the program's size that answers each Return by repainting one
// menu-bar item, what the program must send when its menu closes.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "display/sdl_input_locale.h"

int main() {
    const char* mode = std::getenv("TXR_SDL_FLOOR");
    const bool repaint = mode && std::strcmp(mode, "repaint") == 0;
    const char* x = std::getenv("DISPLAY");
    SDL_SetHint(SDL_HINT_VIDEODRIVER, x && *x ? "x11" : "wayland");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    bool started;
    {
        const w16::display::sdl::LatinInputMethodLocale latin;  // as the program opens its input method
        started = SDL_Init(SDL_INIT_VIDEO) == 0;
    }
    if (!started) {
        std::fprintf(stderr, "sdl_floor: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window =
        SDL_CreateWindow("floor", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, repaint ? 760 : 400,
                         repaint ? 549 : 300, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (!window) return 1;
    SDL_StartTextInput();
    SDL_ShowWindow(window);
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0xC0, 0xC0, 0xC0));
    SDL_UpdateWindowSurface(window);
    bool lit = false;
    for (SDL_Event event; SDL_WaitEvent(&event);) {
        if (event.type == SDL_QUIT) break;
        if (repaint && event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_RETURN) {
            const SDL_Rect item{90, 0, 80, 18};
            lit = !lit;
            surface = SDL_GetWindowSurface(window);
            SDL_FillRect(surface, &item,
                         lit ? SDL_MapRGB(surface->format, 0, 0, 0x80) : SDL_MapRGB(surface->format, 0xC0, 0xC0, 0xC0));
            SDL_UpdateWindowSurfaceRects(window, &item, 1);
        }
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED) {
            surface = SDL_GetWindowSurface(window);
            SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0xC0, 0xC0, 0xC0));
            SDL_UpdateWindowSurface(window);
        }
    }
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
