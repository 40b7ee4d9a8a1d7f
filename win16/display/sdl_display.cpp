// The desktop display: every top-level window is an SDL window. The host draws
// caption and frame; the window's surface (menu bar, client area, scroll bars,
// or the whole of a captionless popup) is copied into the host window, each
// pixel magnified to a square of W16_SCALE host pixels.
#include <SDL.h>
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "display/display.h"
#include "display/sdl_host_hints.h"
#include "display/sdl_input_locale.h"
#include "display/sdl_keys.h"
#include "display/sdl_virtual.h"

namespace w16::display {
namespace {

int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

int Width(const RECT& r) { return r.right - r.left; }

// Rows of a present are compared with what the host shows, and most of
// them (a whole window after GetDC, say) have not changed: the blocks below
// are compared whole, which vectorises, where a loop stopping at the first
// difference would not.
constexpr int kCompareBlock = 16;

// Four pixels at a time, in whatever vector registers the target has: left
// to itself the compiler unrolls a 16-pixel loop into scalar steps.
using FourPixels = uint32_t __attribute__((vector_size(16)));

bool BlockDiffers(const Uint32* host, const uint32_t* src) {
    const FourPixels opaque = {0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u};
    FourPixels diff = {0, 0, 0, 0};
    for (int k = 0; k < kCompareBlock; k += 4) {
        FourPixels shown, drawn;
        std::memcpy(&shown, host + k, sizeof shown);
        std::memcpy(&drawn, src + k, sizeof drawn);
        diff |= shown ^ (drawn | opaque);
    }
    return (diff[0] | diff[1] | diff[2] | diff[3]) != 0;
}

// The first of `width` pixels that differs from the host's, or `width`.
int FirstDifferent(const Uint32* host, const uint32_t* src, int width) {
    int x = 0;
    while (x + kCompareBlock <= width && !BlockDiffers(host + x, src + x)) x += kCompareBlock;
    while (x < width && host[x] == (src[x] | 0xFF000000u)) ++x;
    return x;
}

// One past the last pixel that differs, where pixel `from` does.
int EndOfDifferent(const Uint32* host, const uint32_t* src, int from, int width) {
    int end = width;
    while (end - kCompareBlock > from && !BlockDiffers(host + end - kCompareBlock, src + end - kCompareBlock))
        end -= kCompareBlock;
    while (host[end - 1] == (src[end - 1] | 0xFF000000u)) --end;
    return end;
}
int Height(const RECT& r) { return r.bottom - r.top; }

class SdlDisplay;

// Where a window stands on the host, in host pixels (client area of the host
// window), and what the host was last told of it. Kept in the window's host
// slot; the SDL window goes with it, or with the display if that goes first.
struct HostWindow final : HostSlot {
    HostWindow(SdlDisplay& made, HWND of) : display(&made), hwnd(of) {}
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;
    ~HostWindow() override;
    // The display goes first: the host window with it, the slot stays empty.
    void Orphan() {
        if (window) SDL_DestroyWindow(window);
        window = nullptr;
        display = nullptr;
    }

    SdlDisplay* display;  // null once that display is gone
    HWND hwnd;
    SDL_Window* window = nullptr;
    WindowState state;  // as the window core last described it
    int x = 0, y = 0, w = 0, h = 0;
    bool shown = false;
    bool iconic = false;
    bool popup = false;  // captionless: a menu or another popup, never cut off by its owner
    HWND tiedTo = 0;     // the window the host keeps it above (its owner, or the active window)
    bool modal = false;  // tied to a window the program disabled
    // The host's picture may no longer be what was copied into its surface
    // (exposed, or a new surface): the next copy sends all of it.
    bool stale = true;
    SDL_Surface* copiedInto = nullptr;
};

// Where the program's screen lies on the host, and how much it is magnified.
struct HostScreen {
    SIZE size{};
    POINT origin{};  // host pixel of the screen's top-left corner
    int scale = 1;
};

// WM_CLASS's instance part from a window class name: "CorvaleRemote" becomes
// "corvale-remote", the form desktop entries and launchers are named in.
std::string InstanceName(const std::string& className) {
    std::string out;
    for (size_t i = 0; i < className.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(className[i]);
        if (std::isupper(c) && i > 0 && std::islower(static_cast<unsigned char>(className[i - 1]))) out += '-';
        out += std::isalnum(c) ? static_cast<char>(std::tolower(c)) : '-';
    }
    return out;
}

int ScaleSetting(const SIZE* fixedScreen) {
    if (const char* setting = std::getenv("W16_SCALE"); setting && *setting) {
        if ((setting[0] == '1' || setting[0] == '2' || setting[0] == '3') && setting[1] == 0) return setting[0] - '0';
        std::fprintf(stderr, "win16: W16_SCALE=%s is not 1, 2 or 3; choosing from the display's density\n", setting);
    }
    // A VGA pixel was about 1/96 inch; keep that size on a dense display, as
    // long as the whole screen still fits the host's desktop.
    float dpi = 0;
    int scale = 1;
    if (SDL_GetDisplayDPI(0, &dpi, nullptr, nullptr) == 0 && dpi > 0) scale = dpi >= 216 ? 3 : dpi >= 144 ? 2 : 1;
    SDL_Rect usable;
    if (fixedScreen && SDL_GetDisplayUsableBounds(0, &usable) == 0)
        while (scale > 1 && (fixedScreen->cx * scale > usable.w || fixedScreen->cy * scale > usable.h)) --scale;
    return scale;
}

// The host's usable desktop (without panels) divided by the scale, unless
// W16_SCREEN fixes the size: then windows still start at the usable corner.
HostScreen ChooseScreen() {
    HostScreen screen;
    SDL_Rect usable{0, 0, 640, 480};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
    screen.origin = POINT{usable.x, usable.y};
    if (const char* fixed = std::getenv("W16_SCREEN"); fixed && *fixed) {
        screen.size = ScreenSizeSetting();
        screen.scale = ScaleSetting(&screen.size);
    } else {
        screen.scale = ScaleSetting(nullptr);
        screen.size = SIZE{std::max(64, usable.w / screen.scale), std::max(64, usable.h / screen.scale)};
    }
    return screen;
}

class SdlDisplay final : public Display {
public:
    SdlDisplay(Uint32 wakeEvent, HostScreen screen)
        : wakeEvent_(wakeEvent), screen_(screen.size), origin_(screen.origin), scale_(screen.scale) {
        if (const char* png = std::getenv("W16_PRESENT_PNG"); png && *png) presentPng_ = png;
        SDL_StartTextInput();
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);  // presses the popup's pointer grab brings
    }

    ~SdlDisplay() override {
        for (HostWindow* host : hosts_) host->Orphan();
        for (auto& [name, cursor] : cursors_)
            if (cursor) SDL_FreeCursor(cursor);
        if (icon_) SDL_FreeSurface(icon_);
        // No SDL_Quit: this runs as the process exits, and unloading the X
        // and D-Bus libraries SDL opened would only hide what they keep.
    }

    const char* Name() const override { return "sdl"; }
    SIZE ScreenSize() const override { return screen_; }
    bool HostFrames() const override { return true; }

    void WindowCreated(HWND hwnd, const WindowState& state) override {
        const DWORD style = state.style;
        auto made = std::make_unique<HostWindow>(*this, hwnd);
        HostWindow& host = *made;
        host.popup = !state.caption;
        Uint32 flags = SDL_WINDOW_HIDDEN;
        if (host.popup)
            flags |= SDL_WINDOW_BORDERLESS | SDL_WINDOW_POPUP_MENU | SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_SKIP_TASKBAR;
        else if (style & WS_THICKFRAME)
            flags |= SDL_WINDOW_RESIZABLE;
        const HostPlace place = Place(state);
        host.x = place.x;
        host.y = place.y;
        host.w = place.w;
        host.h = place.h;
        host.window = SDL_CreateWindow(state.title.c_str(), host.x, host.y, host.w, host.h, flags);
        if (!host.window) {
            std::fprintf(stderr, "win16: cannot open a host window for \"%s\": %s\n", state.title.c_str(),
                         SDL_GetError());
            return;
        }
        host.state = state;
        const SDL_Point minimum = flags & SDL_WINDOW_RESIZABLE ? SDL_Point{120 * scale_, 40 * scale_} : SDL_Point{};
        bool hinted = false;
        if (!host.popup) {
            sdl::HostHints hints = HintsFor(state);  // learns the program's icon first
            // On X the minimum and the icon go with the other hints, in one
            // flush: SDL would fetch the size hints again and then wait on the
            // server four times more.
            hints.minimum = minimum;
            hints.icon = Icon();
            hinted = sdl::SetHostHints(host.window, hints);
        }
        if (!hinted) {
            SDL_Surface* icon = Icon();
            if (icon) SDL_SetWindowIcon(host.window, icon);
            if (minimum.x > 0) SDL_SetWindowMinimumSize(host.window, minimum.x, minimum.y);
        }
        // In handle order, the order the loops over every host window take.
        hosts_.insert(std::upper_bound(hosts_.begin(), hosts_.end(), hwnd,
                                       [](HWND h, const HostWindow* other) { return h < other->hwnd; }),
                      &host);
        if (!SetHostSlot(hwnd, std::move(made))) return;  // not a window: the slot went, and with it the host window
        WindowChanged(hwnd, state);
    }

    void WindowChanged(HWND hwnd, const WindowState& state) override {
        HostWindow* found = Host(hwnd);
        if (!found) return;
        HostWindow& host = *found;
        if (state.title != host.state.title) SDL_SetWindowTitle(host.window, state.title.c_str());
        if (state.enabled != host.state.enabled) FollowModality(hwnd, !state.enabled);
        host.state = state;
        const HostPlace wanted = Place(state);
        if (wanted.x != host.x || wanted.y != host.y) {
            host.x = wanted.x;
            host.y = wanted.y;
            SDL_SetWindowPosition(host.window, host.x, host.y);
        }
        if ((wanted.w != host.w || wanted.h != host.h) && !state.iconic) {
            host.w = wanted.w;
            host.h = wanted.h;
            SDL_SetWindowSize(host.window, host.w, host.h);
        }
        if (state.visible != host.shown) {
            host.shown = state.visible;
            if (host.shown) {
                if (!host.popup) Tie(hwnd, host);
                SDL_ShowWindow(host.window);
                if (active_ == hwnd) Focus(host);
                if (host.popup && sdl::GrabPointer(host.window)) {
                    grabbed_ = hwnd;
                    dropButtons_ = 0;
                    NoteRestingPointer();
                }
            } else {
                SDL_HideWindow(host.window);
                refocus_ = true;
                if (grabbed_ == hwnd) PassGrab(hwnd);
            }
        }
        if (state.iconic != host.iconic && host.shown) {
            host.iconic = state.iconic;
            if (host.iconic)
                SDL_MinimizeWindow(host.window);
            else
                SDL_RestoreWindow(host.window);
        }
    }

    // The window core lets go of the slot next, and the host window with it.
    void WindowDestroyed(HWND hwnd) override {
        HostWindow* host = Host(hwnd);
        if (!host) return;
        if (grabbed_ == hwnd) PassGrab(hwnd);
        if (host->shown) refocus_ = true;
        Forget(*host);
    }

    void Present(HWND hwnd, const gdi::Surface& surface, const RECT& dirty) override {
        HostWindow* host = Host(hwnd);
        const bool sent = host && Copy(*host, surface, dirty);
        // Only what reached the host: a test counts presents by this file.
        if (!presentPng_.empty() && (sent || !host)) WriteSnapshot(surface);
    }

    void Activated(HWND hwnd) override { active_ = hwnd; }

    void Raise(HWND hwnd) override {
        HostWindow* host = Host(hwnd);
        if (!host || !host->shown) return;
        // A popup is mapped on top of the others already.
        if (host->popup) return;
        SDL_RaiseWindow(host->window);
        Focus(*host);
    }

    // A host window leaves the loops; its slot's going destroys the SDL window.
    void Forget(HostWindow& host) {
        std::erase(hosts_, &host);
        host.display = nullptr;
    }

    void SetCursor(const std::string& name) override {
        if (name == "none") {
            SDL_ShowCursor(SDL_DISABLE);
            return;
        }
        if (SDL_Cursor* cursor = SystemCursor(name)) SDL_SetCursor(cursor);
        SDL_ShowCursor(SDL_ENABLE);
    }

    bool WaitEvent(long timeoutMs, Event* event) override {
        *event = Event{};
        if (refocus_) {
            // The window core has settled which window is active by now.
            refocus_ = false;
            FocusActive();
        }
        const Uint32 start = SDL_GetTicks();
        for (;;) {
            if (Deactivated(event)) return true;
            long wait = -1;
            if (timeoutMs >= 0) wait = std::max(0L, timeoutMs - static_cast<long>(SDL_GetTicks() - start));
            if (focusCheck_) {
                const long untilCheck =
                    std::max(0L, static_cast<long>(static_cast<Sint32>(focusCheck_ - SDL_GetTicks())));
                wait = wait < 0 ? untilCheck : std::min(wait, untilCheck);
            }
            SDL_Event e;
            const int got = wait < 0 ? SDL_WaitEvent(&e) : SDL_WaitEventTimeout(&e, static_cast<int>(wait));
            if (got) {
                switch (Translate(e, event)) {
                case Outcome::Event: return true;
                case Outcome::Handled: return false;  // the window core's state changed: look again
                case Outcome::Ignored: break;
                }
            }
            if (timeoutMs >= 0 && static_cast<long>(SDL_GetTicks() - start) >= timeoutMs) return Deactivated(event);
        }
    }

    void Wake() override {
        SDL_Event e{};
        e.type = wakeEvent_;
        SDL_PushEvent(&e);
    }

private:
    enum class Outcome { Event, Handled, Ignored };

    struct HostPlace {
        int x, y, w, h;
    };

    // The host window this display made for `hwnd` (null: none).
    HostWindow* Host(HWND hwnd) const {
        auto* host = dynamic_cast<HostWindow*>(HostSlotOf(hwnd));
        return host && host->display == this ? host : nullptr;
    }

    // Made when first shown: loading a cursor reads the host's cursor theme
    // from disk, which would otherwise hold up the first window.
    SDL_Cursor* SystemCursor(const std::string& name) {
        if (auto it = cursors_.find(name); it != cursors_.end()) return it->second;
        SDL_SystemCursor id;
        if (name == "arrow")
            id = SDL_SYSTEM_CURSOR_ARROW;
        else if (name == "wait")
            id = SDL_SYSTEM_CURSOR_WAIT;
        else if (name == "ibeam")
            id = SDL_SYSTEM_CURSOR_IBEAM;
        else
            return nullptr;  // the host keeps the cursor it shows
        return cursors_[name] = SDL_CreateSystemCursor(id);
    }

    // No larger than the screen, as the window's surface is.
    HostPlace Place(const WindowState& state) const {
        return HostPlace{origin_.x + state.surfaceRect.left * scale_, origin_.y + state.surfaceRect.top * scale_,
                         std::clamp(Width(state.surfaceRect), 1, std::max(1, static_cast<int>(screen_.cx))) * scale_,
                         std::clamp(Height(state.surfaceRect), 1, std::max(1, static_cast<int>(screen_.cy))) * scale_};
    }

    void Focus(HostWindow& host) {
        // Without a window manager nobody else hands the keyboard over.
        if (host.shown && !host.popup) SDL_SetWindowInputFocus(host.window);
    }

    // When a window with the keyboard goes (a dialog, a popup menu the host
    // gave it to), the keyboard goes back to the active window, not to nobody.
    void FocusActive() {
        if (HostWindow* host = Host(active_)) Focus(*host);
    }

    // The program's class: the first window class with an icon that a
    // window is made of (a program's main window has one; its dialogs share
    // it). Its name gives every host window of the process its WM_CLASS, its
    // icon the host's icon, so the platform never needs the program's names.
    void LearnProgramClass(const WindowState& state) {
        if (!programClass_.empty() || state.className.empty() || !state.classIcon) return;
        programClass_ = state.className;
        programIcon_ = state.classIcon;
    }

    sdl::HostHints HintsFor(const WindowState& state) {
        LearnProgramClass(state);
        const DWORD style = state.style;
        sdl::HostHints hints;
        hints.className = programClass_.empty() ? state.className : programClass_;
        hints.instanceName = InstanceName(hints.className);
        // A captioned popup is a dialog or a message box; the frame offers
        // what its styles give it, as the Windows frame would.
        hints.dialog = (style & WS_POPUP) != 0;
        hints.closable = (style & WS_SYSMENU) != 0;
        hints.minimizable = (style & WS_MINIMIZEBOX) != 0;
        hints.maximizable = (style & WS_MAXIMIZEBOX) != 0;
        hints.resizable = (style & WS_THICKFRAME) != 0;
        return hints;
    }

    SDL_Surface* Icon() {
        if (icon_ || !programIcon_) return icon_;
        int width = 0, height = 0;
        const std::vector<uint32_t>* pixels = gdi::IconPixels(programIcon_);
        if (!pixels || !gdi::IconSize(programIcon_, &width, &height)) return nullptr;
        iconPixels_ = *pixels;
        icon_ = SDL_CreateRGBSurfaceWithFormatFrom(iconPixels_.data(), width, height, 32, width * 4,
                                                   SDL_PIXELFORMAT_ARGB8888);
        return icon_;
    }

    // Before the map: the host keeps the window above its owner, or, for a
    // box without one, above the window that was active when it opened; it
    // is modal while the program keeps that window disabled.
    void Tie(HWND hwnd, HostWindow& host) {
        HWND tie = host.state.owner;
        if (!tie && (host.state.style & WS_POPUP) && active_ != hwnd) tie = active_;
        const HostWindow* tiedHost = Host(tie);
        const HWND tiedTo = tiedHost && !tiedHost->popup ? tie : 0;
        const bool modal = tiedTo && !tiedHost->state.enabled;
        // Untied and not modal before, the window has neither property (its
        // host hints saw to that); asking the server for its state anyway
        // would make the first show of every window wait.
        if (tiedTo || host.tiedTo) sdl::SetTransientFor(host.window, tiedTo ? tiedHost->window : nullptr);
        if (modal || host.modal) sdl::SetModal(host.window, modal, false);
        host.tiedTo = tiedTo;
        host.modal = modal;
    }

    // A window is modal for the host while the program keeps the window it
    // is tied to disabled.
    void FollowModality(HWND tiedTo, bool modal) {
        for (HostWindow* host : hosts_) {
            if (host->tiedTo != tiedTo || host->modal == modal) continue;
            host->modal = modal;
            sdl::SetModal(host->window, modal, host->shown);
        }
    }

    // The popup holding the pointer grab goes: another popup still open
    // takes it over, or the pointer is free again.
    void PassGrab(HWND going) {
        grabbed_ = 0;
        for (HostWindow* host : hosts_)
            if (host->hwnd != going && host->popup && host->shown && sdl::GrabPointer(host->window)) {
                grabbed_ = host->hwnd;
                NoteRestingPointer();
                return;
            }
        restingPointer_.reset();
        if (HostWindow* host = Host(going)) sdl::UngrabPointer(host->window);
    }

    // A grab makes the server report the pointer crossing into the popup,
    // which SDL passes on as moves, though the pointer has not moved. Taken
    // for moves, they put the menu on the bar item under a resting pointer,
    // away from the one the keyboard chose.
    void NoteRestingPointer() {
        const HostWindow* host = Host(grabbed_);
        restingPointer_ = host ? sdl::PointerNow(host->window) : std::nullopt;
    }

    // A press outside every window of the program: it goes in at its place
    // on the screen (where the menu code sees nothing of its own and ends),
    // and SDL's own report of it, placed inside the popup, is dropped.
    Outcome OutsideButton(const SDL_SysWMEvent& e, Event* event) {
        const HostWindow* host = Host(grabbed_);
        sdl::OutsideButton button;
        if (!host || !sdl::ButtonOutside(e.msg, host->window, &button)) return Outcome::Ignored;
        ++dropButtons_;
        if (!button.press) return Outcome::Ignored;
        event->kind = Event::Kind::Mouse;
        event->hwnd = grabbed_;
        event->message = ButtonMessage(button.button == 1   ? SDL_BUTTON_LEFT
                                       : button.button == 2 ? SDL_BUTTON_MIDDLE
                                                            : SDL_BUTTON_RIGHT,
                                       true);
        event->point = POINT{FloorDiv(button.x - origin_.x, scale_), FloorDiv(button.y - origin_.y, scale_)};
        return Outcome::Event;
    }

    bool TiedTo(HWND hwnd, HWND ancestor) const {
        for (int depth = 0; hwnd && depth < 64; ++depth) {
            const HostWindow* host = Host(hwnd);
            if (!host) return false;
            hwnd = host->tiedTo;
            if (hwnd == ancestor) return true;
        }
        return false;
    }

    // A disabled window passes the host's attention on to the enabled window
    // tied to it (the open dialog or box), as Windows brings the active popup
    // forward. False when there is none.
    bool RaiseActivePopup(HWND disabled) {
        for (HostWindow* host : hosts_)
            if (host->shown && !host->popup && host->hwnd != disabled && host->state.enabled &&
                TiedTo(host->hwnd, disabled)) {
                SDL_RaiseWindow(host->window);
                Focus(*host);
                return true;
            }
        return false;
    }

    // Copies the dirty part of the surface into the host window, magnified,
    // and sends the host only the rows and columns whose pixels changed: a
    // program repaints much that looks as it did (a list reset and refilled
    // with the same lines). False when nothing was sent.
    bool Copy(HostWindow& host, const gdi::Surface& surface, const RECT& dirty) {
        SDL_Surface* target = SDL_GetWindowSurface(host.window);
        if (!target || surface.width <= 0 || surface.height <= 0) return false;
        if (target != host.copiedInto) host.stale = true;
        host.copiedInto = target;
        RECT r{std::max<LONG>(0, dirty.left), std::max<LONG>(0, dirty.top), std::min<LONG>(surface.width, dirty.right),
               std::min<LONG>(surface.height, dirty.bottom)};
        if (host.stale) r = RECT{0, 0, surface.width, surface.height};
        // The host window may be smaller than the surface for a moment (a
        // resize not yet taken over): copy what fits.
        r.right = std::min<LONG>(r.right, target->w / scale_);
        r.bottom = std::min<LONG>(r.bottom, target->h / scale_);
        if (r.left >= r.right || r.top >= r.bottom) return false;
        const Uint32 format = target->format->format;
        if (format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888) {
            // Surface pixels are 0x00RRGGBB: the host's own layout.
            if (SDL_MUSTLOCK(target)) SDL_LockSurface(target);
            const auto hostRow = [target, &r, this](int y) {
                return reinterpret_cast<Uint32*>(static_cast<Uint8*>(target->pixels) + y * target->pitch) +
                       r.left * scale_;
            };
            const int width = Width(r);
            const bool everything = host.stale;
            RECT changed{r.right, r.bottom, r.left, r.top};
            for (int y = r.top; y < r.bottom; ++y) {
                const uint32_t* src = &surface.pixels[static_cast<size_t>(y) * surface.width + r.left];
                Uint32* first = hostRow(y * scale_);
                // The host row holds what was last sent: the first and last
                // pixel that differ bound what this row sends.
                int from = 0, to = width;
                if (!everything) {
                    if (scale_ == 1) {
                        from = FirstDifferent(first, src, width);
                        if (from == width) continue;
                        to = EndOfDifferent(first, src, from, width);
                    } else {
                        while (from < width && first[from * scale_] == (src[from] | 0xFF000000u)) ++from;
                        if (from == width) continue;
                        while (first[(to - 1) * scale_] == (src[to - 1] | 0xFF000000u)) --to;
                    }
                }
                changed.left = std::min<LONG>(changed.left, r.left + from);
                changed.right = std::max<LONG>(changed.right, r.left + to);
                changed.top = std::min<LONG>(changed.top, y);
                changed.bottom = y + 1;
                // Each row is made once and copied to the rows its magnification
                // repeats, so the loops stay plain enough to vectorise.
                if (scale_ == 1) {
                    for (int x = from; x < to; ++x) first[x] = src[x] | 0xFF000000u;
                } else {
                    for (int x = from; x < to; ++x) std::fill_n(first + x * scale_, scale_, src[x] | 0xFF000000u);
                }
                for (int k = 1; k < scale_; ++k)
                    std::memcpy(hostRow(y * scale_ + k) + from * scale_, first + from * scale_,
                                static_cast<size_t>(to - from) * scale_ * sizeof(Uint32));
            }
            if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
            if (changed.left >= changed.right) return false;
            r = changed;
        } else {
            SDL_Surface* source =
                SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(surface.pixels.data()), surface.width,
                                                   surface.height, 32, surface.width * 4, SDL_PIXELFORMAT_RGB888);
            if (!source) return false;
            SDL_Rect in{static_cast<int>(r.left), static_cast<int>(r.top), Width(r), Height(r)};
            SDL_Rect to{static_cast<int>(r.left) * scale_, static_cast<int>(r.top) * scale_, Width(r) * scale_,
                        Height(r) * scale_};
            SDL_BlitScaled(source, &in, target, &to);
            SDL_FreeSurface(source);
        }
        const SDL_Rect out{static_cast<int>(r.left) * scale_, static_cast<int>(r.top) * scale_, Width(r) * scale_,
                           Height(r) * scale_};
        SDL_UpdateWindowSurfaceRects(host.window, &out, 1);
        host.stale = false;
        return true;
    }

    // W16_PRESENT_PNG: the picture just presented, as a file a test can set
    // beside the X server's own screenshot. Written beside, then renamed, so a
    // reader never sees half a file.
    void WriteSnapshot(const gdi::Surface& surface) {
        const std::string partial = presentPng_ + ".part";
        if (gdi::WritePng(surface, partial)) std::rename(partial.c_str(), presentPng_.c_str());
    }

    bool IsPopup(Uint32 id) const {
        const HostWindow* host = HostOfId(id);
        return host && host->popup;
    }

    // Events name host windows by SDL's id; a window has few others beside it.
    HostWindow* HostOfId(Uint32 id) const {
        for (HostWindow* host : hosts_)
            if (SDL_GetWindowID(host->window) == id) return host;
        return nullptr;
    }

    HWND WindowOf(Uint32 id) const {
        const HostWindow* host = HostOfId(id);
        return host ? host->hwnd : 0;
    }

    // A point in a host window (its client area) on the program's screen.
    POINT ScreenPoint(const HostWindow& host, int x, int y) const {
        return POINT{host.state.surfaceRect.left + FloorDiv(x, scale_),
                     host.state.surfaceRect.top + FloorDiv(y, scale_)};
    }

    static UINT ButtonMessage(Uint8 button, bool down) {
        switch (button) {
        case SDL_BUTTON_LEFT: return down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
        case SDL_BUTTON_RIGHT: return down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
        case SDL_BUTTON_MIDDLE: return down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
        default: return 0;
        }
    }

    Outcome Translate(const SDL_Event& e, Event* event) {
        if (e.type == wakeEvent_) return Outcome::Handled;
        switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: return TranslateKey(e.key, event);
        case SDL_TEXTINPUT: return TypedAlone(e.text, event);
        case SDL_MOUSEMOTION: return Mouse(e.motion.windowID, e.motion.x, e.motion.y, WM_MOUSEMOVE, event);
        case SDL_SYSWMEVENT: return OutsideButton(e.syswm, event);
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (dropButtons_ > 0 && WindowOf(e.button.windowID) == grabbed_) {
                --dropButtons_;
                return Outcome::Ignored;
            }
            const UINT message = ButtonMessage(e.button.button, e.type == SDL_MOUSEBUTTONDOWN);
            if (!message) return Outcome::Ignored;
            // Double clicks are the window core's to recognise, so each
            // press goes in as a press.
            return Mouse(e.button.windowID, e.button.x, e.button.y, message, event);
        }
        case SDL_MOUSEWHEEL: return Wheel(e.wheel, event);
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                focusCheck_ = 0;
                if (IsPopup(e.window.windowID)) popupFocused_ = e.window.timestamp;
            }
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && WindowOf(e.window.windowID))
                focusCheck_ = std::max<Uint32>(1, SDL_GetTicks() + kFocusSettles);
            return TranslateWindow(e.window, event);
        default: return Outcome::Ignored;
        }
    }

    Outcome Mouse(Uint32 id, int x, int y, UINT message, Event* event) {
        const HostWindow* host = HostOfId(id);
        if (!host) return Outcome::Ignored;
        if (message == WM_MOUSEMOVE && restingPointer_) {
            // The reports the grab makes (SDL's own at the popup's corner, then
            // the crossing) come while the pointer still rests where it was.
            const std::optional<SDL_Point> now = sdl::PointerNow(host->window);
            if (now && now->x == restingPointer_->x && now->y == restingPointer_->y) return Outcome::Ignored;
            restingPointer_.reset();
        }
        lastMouseWindow_ = id;
        lastMouse_ = POINT{x, y};
        event->kind = Event::Kind::Mouse;
        event->hwnd = host->hwnd;
        event->message = message;
        event->point = ScreenPoint(*host, x, y);
        return Outcome::Event;
    }

    Outcome Wheel(const SDL_MouseWheelEvent& wheel, Event* event) {
        const HostWindow* host = HostOfId(wheel.windowID);
        if (!host || (wheel.x == 0 && wheel.y == 0)) return Outcome::Ignored;
        const int flip = wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
        event->kind = Event::Kind::Wheel;
        event->hwnd = host->hwnd;
        // Where the pointer last moved in that window: the wheel event's own
        // position is not filled in by every host.
        int x = lastMouse_.x, y = lastMouse_.y;
        if (lastMouseWindow_ != wheel.windowID) SDL_GetMouseState(&x, &y);
        event->point = ScreenPoint(*host, x, y);
        event->wheelX = wheel.x * flip;
        event->wheelY = wheel.y * flip;
        return Outcome::Event;
    }

    // The keyboard left a window of the program and, once the host settled,
    // went to none of them: another program (or the bare desktop) has it.
    bool Deactivated(Event* event) {
        if (!focusCheck_ || !SDL_TICKS_PASSED(SDL_GetTicks(), focusCheck_)) return false;
        focusCheck_ = 0;
        if (SDL_GetKeyboardFocus()) return false;
        event->kind = Event::Kind::Deactivate;
        event->hwnd = active_;
        return true;
    }

    static bool IsModifier(UINT vk) { return vk == VK_MENU || vk == VK_CONTROL || vk == VK_SHIFT; }

    // Without a window manager SDL gives the keyboard to each window it
    // shows, popup menus included, and then brings its key state in line with
    // the X server's: a modifier of the chord that opened the menu comes again
    // as pressed, in the same instant as the focus. Alt pressed and released
    // works the menu, so that press is held back until the key proves pressed
    // (SDL reports a real press that follows as a repeat); without one, its
    // release is dropped too.
    bool EchoOfFocus(const SDL_KeyboardEvent& key, bool down) {
        if (!down) return echoes_.erase(key.keysym.sym) > 0;
        if (key.repeat) {
            echoes_.erase(key.keysym.sym);
            return false;
        }
        if (key.timestamp - popupFocused_ > 2) return false;
        echoes_.insert(key.keysym.sym);
        return true;
    }

    Outcome TranslateKey(const SDL_KeyboardEvent& key, Event* event) {
        const UINT vk = sdl::VirtualKeyOf(key.keysym.sym);
        if (!vk) return Outcome::Ignored;
        event->kind = Event::Kind::Key;
        event->hwnd = WindowOf(key.windowID);
        event->vk = vk;
        event->down = key.state == SDL_PRESSED;
        if (IsModifier(vk) && EchoOfFocus(key, event->down)) return Outcome::Ignored;
        if (!event->down) return Outcome::Event;
        // The host queues the text a key typed right behind its key-down.
        SDL_Event next;
        if (SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 && next.type == SDL_TEXTINPUT) {
            SDL_PeepEvents(&next, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT);
            event->character = sdl::CharacterOfText(next.text.text);
        }
        if (!event->character) event->character = sdl::FallbackCharacter(key.keysym.sym, key.keysym.mod);
        return Outcome::Event;
    }

    // Text with no key-down before it: a keysym no key of the keyboard map
    // holds (xdotool maps one for a single press; SDL reports no key then).
    Outcome TypedAlone(const SDL_TextInputEvent& text, Event* event) {
        event->character = sdl::CharacterOfText(text.text);
        if (!event->character) return Outcome::Ignored;
        event->kind = Event::Kind::Key;
        event->hwnd = WindowOf(text.windowID);
        event->vk = 0;
        event->down = true;
        return Outcome::Event;
    }

    Outcome TranslateWindow(const SDL_WindowEvent& we, Event* event) {
        HostWindow* found = HostOfId(we.windowID);
        if (!found) return Outcome::Ignored;
        HostWindow& host = *found;
        const HWND hwnd = host.hwnd;
        event->hwnd = hwnd;
        switch (we.event) {
        case SDL_WINDOWEVENT_CLOSE:
            // A disabled window cannot be closed; its dialog comes forward.
            if (!host.state.enabled) {
                RaiseActivePopup(hwnd);
                return Outcome::Ignored;
            }
            event->kind = Event::Kind::Close;
            return Outcome::Event;
        case SDL_WINDOWEVENT_EXPOSED:
            host.stale = true;
            event->kind = Event::Kind::Expose;
            return Outcome::Event;
        case SDL_WINDOWEVENT_MINIMIZED:
            if (host.iconic) return Outcome::Ignored;
            // Windows offers no minimise to a dialog, nor any input to a
            // disabled window: the host's (a window manager that iconifies
            // a modal dialog with its owner) is undone.
            if (!(host.state.style & WS_MINIMIZEBOX) || !host.state.enabled) {
                SDL_RestoreWindow(host.window);
                return Outcome::Ignored;
            }
            host.iconic = true;
            event->kind = Event::Kind::Minimize;
            return Outcome::Event;
        case SDL_WINDOWEVENT_RESTORED:
            if (!host.iconic) return Outcome::Ignored;
            host.iconic = false;
            event->kind = Event::Kind::Restore;
            return Outcome::Event;
        case SDL_WINDOWEVENT_MOVED: return HostMoved(hwnd, host, we.data1, we.data2, event);
        case SDL_WINDOWEVENT_SIZE_CHANGED: return HostResized(hwnd, host, we.data1, we.data2, event);
        case SDL_WINDOWEVENT_FOCUS_GAINED: return HostFocused(hwnd, host, event);
        default: return Outcome::Ignored;
        }
    }

    // The host (a window manager) moved the window: the window core takes the
    // new place over, so menus and dialogs open where the window really is.
    Outcome HostMoved(HWND hwnd, HostWindow& host, int x, int y, Event* event) {
        if ((x == host.x && y == host.y) || host.iconic || host.popup) return Outcome::Ignored;
        host.x = x;
        host.y = y;
        const WindowState& s = host.state;
        const int dx = FloorDiv(x - origin_.x, scale_) - s.surfaceRect.left,
                  dy = FloorDiv(y - origin_.y, scale_) - s.surfaceRect.top;
        if (dx == 0 && dy == 0) return Outcome::Ignored;
        event->kind = Event::Kind::Placed;
        event->hwnd = hwnd;
        event->rect = RECT{s.rect.left + dx, s.rect.top + dy, s.rect.right + dx, s.rect.bottom + dy};
        return Outcome::Event;
    }

    // The user resized the host window: the window core sizes the window as
    // MoveWindow does, so the program gets WM_SIZE with the new client size.
    Outcome HostResized(HWND hwnd, HostWindow& host, int w, int h, Event* event) {
        if ((w == host.w && h == host.h) || host.iconic) return Outcome::Ignored;
        host.w = w;
        host.h = h;
        const WindowState& s = host.state;
        const int frameW = Width(s.rect) - Width(s.surfaceRect), frameH = Height(s.rect) - Height(s.surfaceRect);
        event->kind = Event::Kind::Placed;
        event->hwnd = hwnd;
        event->rect = RECT{s.rect.left, s.rect.top, s.rect.left + std::max(1, w / scale_) + frameW,
                           s.rect.top + std::max(1, h / scale_) + frameH};
        return Outcome::Event;
    }

    Outcome HostFocused(HWND hwnd, HostWindow& host, Event* event) {
        if (host.popup || !host.state.visible) return Outcome::Ignored;
        if (!host.state.enabled) {
            // The owner of an open dialog: the dialog comes up instead.
            RaiseActivePopup(hwnd);
            return Outcome::Ignored;
        }
        if (active_ == hwnd) return Outcome::Ignored;
        event->kind = Event::Kind::Activate;
        event->hwnd = hwnd;
        return Outcome::Event;
    }

    // How long the host may take to hand the keyboard from one window of
    // the program to the next before it counts as gone elsewhere.
    static constexpr Uint32 kFocusSettles = 150;

    Uint32 wakeEvent_;
    HWND active_ = 0;  // the window core's active window, as Activated says
    SIZE screen_;
    POINT origin_;
    int scale_;
    std::vector<HostWindow*> hosts_;  // the host windows of the slots, in handle order
    std::map<std::string, SDL_Cursor*> cursors_;
    std::vector<uint32_t> iconPixels_;
    SDL_Surface* icon_ = nullptr;
    std::string programClass_;
    HICON programIcon_ = 0;
    HWND grabbed_ = 0;                         // the popup that holds the pointer grab
    int dropButtons_ = 0;                      // SDL button events of presses outside, not passed on
    std::optional<SDL_Point> restingPointer_;  // where the pointer was when the grab began (root pixels)
    Uint32 lastMouseWindow_ = 0;               // where the pointer last moved, in that window's pixels
    POINT lastMouse_{};
    Uint32 focusCheck_ = 0;  // SDL ticks when to see where the keyboard went; 0: no check
    bool refocus_ = false;
    Uint32 popupFocused_ = 0;       // SDL ticks when a popup last took the keyboard
    std::set<SDL_Keycode> echoes_;  // modifier presses not passed on, until released
    std::string presentPng_;
};

HostWindow::~HostWindow() {
    if (display) display->Forget(*this);
    if (window) SDL_DestroyWindow(window);
}

}  // namespace

void IgnoreXErrors();  // sdl_xerrors.cpp: Xlib's headers clash with ours

std::unique_ptr<Display> OpenDesktop(std::string* error) {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const bool haveX = x && *x, haveWayland = wayland && *wayland;
    const std::string named = haveX         ? std::string("\"") + x + "\""
                              : haveWayland ? std::string("\"") + wayland + "\""
                                            : "";
    // Only the desktop the environment names is tried: probing the others
    // finds a display nobody sees, or prints their libraries' complaints.
    if (!haveX && !haveWayland && !std::getenv("SDL_VIDEODRIVER")) {
        *error = "no display to open: neither DISPLAY nor WAYLAND_DISPLAY is set (W16_DISPLAY=sdl)";
        return nullptr;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, haveX ? "x11" : "wayland");
    // The program runs its own signal handling and lets the screen saver be.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // Pictures are drawn in memory and copied; a texture framebuffer would
    // make SDL replace each X window with an OpenGL one at its first paint,
    // under a new id, after others (a window manager, xdotool) have seen it.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    const bool started = [] {
        const sdl::LatinInputMethodLocale latin;
        return SDL_Init(SDL_INIT_VIDEO) == 0;
    }();
    if (!started) {
        *error = "cannot open the display " + named + " (" + SDL_GetError() + ")";
        return nullptr;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) {
        *error =
            std::string("cannot open the display: SDL found no desktop (driver ") + (driver ? driver : "none") + ")";
        SDL_Quit();
        return nullptr;
    }
    if (std::strcmp(driver, "x11") == 0) IgnoreXErrors();
    const Uint32 wake = SDL_RegisterEvents(1);
    if (wake == static_cast<Uint32>(-1)) {
        *error = std::string("cannot open the display: ") + SDL_GetError();
        SDL_Quit();
        return nullptr;
    }
    if (VirtualDesktopWanted()) return CreateSdlVirtual(wake, ScreenSizeSetting());
    return std::make_unique<SdlDisplay>(wake, ChooseScreen());
}

}  // namespace w16::display
