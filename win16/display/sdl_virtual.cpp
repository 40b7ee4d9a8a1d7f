// W16_DESKTOP=virtual: one host window shows the platform's whole screen,
// composed as the headless display composes it (frames, menus and dialogs
// inside it), magnified W16_SCALE times. Host input goes to the platform by
// screen position; the platform decides which window it is for.
#include "display/sdl_virtual.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "display/window_core.h"
#include "display/sdl_keys.h"

namespace w16::display {
namespace {

int VirtualScale(SIZE screen) {
    if (const char* setting = std::getenv("W16_SCALE"); setting && *setting) {
        if (setting[1] == 0 && setting[0] >= '1' && setting[0] <= '3') return setting[0] - '0';
        std::fprintf(stderr, "win16: W16_SCALE=%s is not 1, 2 or 3; using 1\n", setting);
    }
    // Without a setting, as large as fits the host's desktop.
    SDL_Rect usable;
    int scale = 1;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0)
        while (scale < 3 && screen.cx * (scale + 1) <= usable.w && screen.cy * (scale + 1) <= usable.h) ++scale;
    return scale;
}

// Closes the window at the end; SDL itself stays up, as the host display
// leaves it, for the libraries it opened.
struct HostWindowHandle {
    SDL_Window* window = nullptr;
    HostWindowHandle() = default;
    HostWindowHandle(const HostWindowHandle&) = delete;
    HostWindowHandle& operator=(const HostWindowHandle&) = delete;
    ~HostWindowHandle() {
        if (window) SDL_DestroyWindow(window);
    }
};

class VirtualDesktop final : public Display {
public:
    VirtualDesktop(Uint32 wakeEvent, SIZE screen)
        : wakeEvent_(wakeEvent), screen_(screen), scale_(VirtualScale(screen)) {
        if (const char* png = std::getenv("W16_PRESENT_PNG"); png && *png) presentPng_ = png;
        SDL_StartTextInput();
    }

    ~VirtualDesktop() override {
        for (auto& [name, cursor] : cursors_)
            if (cursor) SDL_FreeCursor(cursor);
    }

    bool Open() {
        host_.window = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, screen_.cx * scale_,
                                        screen_.cy * scale_, SDL_WINDOW_HIDDEN);
        if (!host_.window) std::fprintf(stderr, "win16: cannot open the virtual desktop: %s\n", SDL_GetError());
        return host_.window != nullptr;
    }

    const char* Name() const override { return "sdl"; }
    SIZE ScreenSize() const override { return screen_; }

    void WindowCreated(HWND hwnd, const WindowState& state) override {
        // The program's main window: the first one with a caption and no owner.
        if (!main_ && (state.style & WS_CAPTION) == WS_CAPTION && !state.owner) main_ = hwnd;
        WindowChanged(hwnd, state);
    }

    void WindowChanged(HWND hwnd, const WindowState& state) override {
        if (hwnd == main_) {
            SDL_SetWindowTitle(host_.window, state.title.c_str());
            // Shown with the main window, so that the first picture has it.
            if (state.visible && !shown_) {
                shown_ = true;
                SDL_ShowWindow(host_.window);
            }
        }
        dirty_ = true;
    }

    void WindowDestroyed(HWND) override { dirty_ = true; }
    void Present(HWND, const gdi::Surface&, const RECT&) override { dirty_ = true; }

    void Activated(HWND) override {}  // the one host window has the keyboard throughout
    void Raise(HWND) override {
        dirty_ = true;
        if (shown_) {
            SDL_RaiseWindow(host_.window);
            SDL_SetWindowInputFocus(host_.window);
        }
    }

    void SetCursor(const std::string& name) override {
        if (name == "none") {
            SDL_ShowCursor(SDL_DISABLE);
            return;
        }
        SDL_Cursor*& cursor = cursors_[name];
        if (!cursor)
            cursor = SDL_CreateSystemCursor(name == "wait"    ? SDL_SYSTEM_CURSOR_WAIT
                                            : name == "ibeam" ? SDL_SYSTEM_CURSOR_IBEAM
                                                              : SDL_SYSTEM_CURSOR_ARROW);
        if (cursor) SDL_SetCursor(cursor);
        SDL_ShowCursor(SDL_ENABLE);
    }

    bool WaitEvent(long timeoutMs, Event* event) override {
        *event = Event{};
        // The window core is idle here: its windows are as they will be shown.
        if (dirty_) Show();
        const Uint32 start = SDL_GetTicks();
        for (;;) {
            SDL_Event e;
            int got;
            if (timeoutMs < 0) {
                got = SDL_WaitEvent(&e);
            } else {
                const long left = timeoutMs - static_cast<long>(SDL_GetTicks() - start);
                got = SDL_WaitEventTimeout(&e, left > 0 ? static_cast<int>(left) : 0);
            }
            if (!got) return false;
            if (e.type == wakeEvent_) return false;
            if (Translate(e, event)) return true;
            if (dirty_) return false;
            if (timeoutMs >= 0 && static_cast<long>(SDL_GetTicks() - start) >= timeoutMs) return false;
        }
    }

    void Wake() override {
        SDL_Event e{};
        e.type = wakeEvent_;
        SDL_PushEvent(&e);
    }

private:
    void Show() {
        dirty_ = false;
        DrawScreen(screen_picture_);
        SDL_Surface* target = SDL_GetWindowSurface(host_.window);
        if (target != copiedInto_) stale_ = true;
        copiedInto_ = target;
        // Only the band of rows that differ from what was last sent goes to
        // the host: a refresh that changed no line sends nothing.
        RECT changed{0, 0, screen_picture_.width, screen_picture_.height};
        if (!stale_ && sent_.width == screen_picture_.width && sent_.height == screen_picture_.height) {
            const size_t width = static_cast<size_t>(screen_picture_.width);
            int top = 0, bottom = screen_picture_.height;
            const auto same = [&](int y) {
                return std::memcmp(&sent_.pixels[y * width], &screen_picture_.pixels[y * width], width * 4) == 0;
            };
            while (top < bottom && same(top)) ++top;
            if (top == bottom) return;
            while (same(bottom - 1)) --bottom;
            changed.top = top;
            changed.bottom = bottom;
        }
        if (target) {
            Copy(target);
            const SDL_Rect out{0, static_cast<int>(changed.top) * scale_, screen_picture_.width * scale_,
                               static_cast<int>(changed.bottom - changed.top) * scale_};
            SDL_UpdateWindowSurfaceRects(host_.window, &out, 1);
            stale_ = false;
        }
        sent_.width = screen_picture_.width;
        sent_.height = screen_picture_.height;
        sent_.pixels.assign(screen_picture_.pixels.begin(), screen_picture_.pixels.end());
        if (!presentPng_.empty()) {
            const std::string partial = presentPng_ + ".part";
            if (gdi::WritePng(screen_picture_, partial)) std::rename(partial.c_str(), presentPng_.c_str());
        }
    }

    // The screen magnified into the host window's pixels.
    void Copy(SDL_Surface* target) {
        gdi::Surface& screen = screen_picture_;
        SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(screen.pixels.data(), screen.width, screen.height, 32,
                                                                 screen.width * 4, SDL_PIXELFORMAT_RGB888);
        if (!source) return;
        SDL_Rect to{0, 0, screen.width * scale_, screen.height * scale_};
        if (scale_ == 1)
            SDL_BlitSurface(source, nullptr, target, &to);
        else
            SDL_BlitScaled(source, nullptr, target, &to);
        SDL_FreeSurface(source);
    }

    POINT ScreenPoint(int x, int y) const { return POINT{x / scale_, y / scale_}; }

    bool Translate(const SDL_Event& e, Event* event) {
        switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: return TranslateKey(e.key, event);
        case SDL_MOUSEMOTION: return Mouse(WM_MOUSEMOVE, e.motion.x, e.motion.y, event);
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            switch (e.button.button) {
            case SDL_BUTTON_LEFT: return Mouse(down ? WM_LBUTTONDOWN : WM_LBUTTONUP, e.button.x, e.button.y, event);
            case SDL_BUTTON_RIGHT: return Mouse(down ? WM_RBUTTONDOWN : WM_RBUTTONUP, e.button.x, e.button.y, event);
            case SDL_BUTTON_MIDDLE: return Mouse(down ? WM_MBUTTONDOWN : WM_MBUTTONUP, e.button.x, e.button.y, event);
            default: return false;
            }
        }
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED) dirty_ = stale_ = true;
            if (e.window.event == SDL_WINDOWEVENT_CLOSE && main_) {
                // The host's close is the main window's Close.
                event->kind = Event::Kind::Close;
                event->hwnd = main_;
                return true;
            }
            return false;
        default: return false;
        }
    }

    bool Mouse(UINT message, int x, int y, Event* event) {
        event->kind = Event::Kind::Mouse;
        event->message = message;
        event->point = ScreenPoint(x, y);
        return true;
    }

    bool TranslateKey(const SDL_KeyboardEvent& key, Event* event) {
        const UINT vk = sdl::VirtualKeyOf(key.keysym.sym);
        if (!vk) return false;
        event->kind = Event::Kind::Key;
        event->vk = vk;
        event->down = key.state == SDL_PRESSED;
        if (!event->down) return true;
        // The host queues the text a key typed right behind its key-down.
        SDL_Event next;
        if (SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 && next.type == SDL_TEXTINPUT) {
            SDL_PeepEvents(&next, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT);
            event->character = sdl::CharacterOfText(next.text.text);
        }
        if (!event->character) event->character = sdl::FallbackCharacter(key.keysym.sym, key.keysym.mod);
        return true;
    }

    Uint32 wakeEvent_;
    SIZE screen_;
    int scale_;
    HostWindowHandle host_;
    gdi::Surface screen_picture_;
    gdi::Surface sent_;                  // the picture the host was last sent
    SDL_Surface* copiedInto_ = nullptr;  // the host surface it went into
    bool stale_ = true;                  // the host lost it: send all again
    HWND main_ = 0;
    bool shown_ = false;
    bool dirty_ = true;
    std::map<std::string, SDL_Cursor*> cursors_;
    std::string presentPng_;
};

}  // namespace

bool VirtualDesktopWanted() {
    const char* setting = std::getenv("W16_DESKTOP");
    if (!setting || !*setting || std::strcmp(setting, "host") == 0) return false;
    if (std::strcmp(setting, "virtual") == 0) return true;
    std::fprintf(stderr, "win16: W16_DESKTOP=%s is not host or virtual; using host\n", setting);
    return false;
}

std::unique_ptr<Display> CreateSdlVirtual(Uint32 wakeEvent, SIZE screen) {
    auto desktop = std::make_unique<VirtualDesktop>(wakeEvent, screen);
    if (!desktop->Open()) return nullptr;
    return desktop;
}

}  // namespace w16::display
