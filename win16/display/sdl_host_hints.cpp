// Window manager hints through Xlib, on the X window SDL made.
#include "display/sdl_host_hints.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <vector>

namespace w16::display::sdl {
namespace {

struct XWindow {
    ::Display* display = nullptr;
    ::Window window = 0;
    explicit operator bool() const { return display && window; }
};

XWindow XWindowOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return {};
    return {info.info.x11.display, info.info.x11.window};
}

Atom Intern(::Display* display, const char* name) { return XInternAtom(display, name, False); }

// The Motif hints' layout: which fields count, then the frame's functions
// and decorations as bit sets. Most window managers read them.
constexpr long kMwmHintsFunctions = 1L << 0, kMwmHintsDecorations = 1L << 1;
constexpr long kMwmFuncResize = 1L << 1, kMwmFuncMove = 1L << 2, kMwmFuncMinimize = 1L << 3, kMwmFuncMaximize = 1L << 4,
               kMwmFuncClose = 1L << 5;
constexpr long kMwmDecorBorder = 1L << 1, kMwmDecorResizeH = 1L << 2, kMwmDecorTitle = 1L << 3, kMwmDecorMenu = 1L << 4,
               kMwmDecorMinimize = 1L << 5, kMwmDecorMaximize = 1L << 6;
constexpr long kNetWmStateRemove = 0, kNetWmStateAdd = 1;

}  // namespace

bool SetHostHints(SDL_Window* window, const HostHints& hints) {
    const XWindow x = XWindowOf(window);
    if (!x) return false;
    // The client goes where it is placed and the frame around it, so the
    // program's idea of where its window is stays true.
    XSizeHints* size = XAllocSizeHints();
    long supplied = 0;
    if (!size) {
        if (hints.minimum.x > 0) SDL_SetWindowMinimumSize(window, hints.minimum.x, hints.minimum.y);
    } else {
        XGetWMNormalHints(x.display, x.window, size, &supplied);
        size->flags |= PWinGravity;
        size->win_gravity = StaticGravity;
        if (hints.minimum.x > 0 && hints.minimum.y > 0) {
            size->flags |= PMinSize;
            size->min_width = hints.minimum.x;
            size->min_height = hints.minimum.y;
        }
        XSetWMNormalHints(x.display, x.window, size);
        XFree(size);
    }

    XClassHint classHint;
    std::string instance = hints.instanceName, cls = hints.className;
    classHint.res_name = instance.data();
    classHint.res_class = cls.data();
    XSetClassHint(x.display, x.window, &classHint);

    const Atom type = Intern(x.display, hints.dialog ? "_NET_WM_WINDOW_TYPE_DIALOG" : "_NET_WM_WINDOW_TYPE_NORMAL");
    XChangeProperty(x.display, x.window, Intern(x.display, "_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&type), 1);

    long functions = kMwmFuncMove, decorations = kMwmDecorBorder | kMwmDecorTitle | kMwmDecorMenu;
    if (hints.closable) functions |= kMwmFuncClose;
    if (hints.resizable) functions |= kMwmFuncResize, decorations |= kMwmDecorResizeH;
    if (hints.minimizable) functions |= kMwmFuncMinimize, decorations |= kMwmDecorMinimize;
    if (hints.maximizable) functions |= kMwmFuncMaximize, decorations |= kMwmDecorMaximize;
    const long motif[5] = {kMwmHintsFunctions | kMwmHintsDecorations, functions, decorations, 0, 0};
    const Atom motifAtom = Intern(x.display, "_MOTIF_WM_HINTS");
    XChangeProperty(x.display, x.window, motifAtom, motifAtom, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(motif), 5);
    // SDL makes a window transient for the root window on some servers; a
    // window is tied to its owner, if at all, when it is shown.
    XDeleteProperty(x.display, x.window, XA_WM_TRANSIENT_FOR);

    if (const SDL_Surface* icon = hints.icon; icon && icon->format->format == SDL_PIXELFORMAT_ARGB8888) {
        // Width, height, then the pixels as _NET_WM_ICON wants them: ARGB in
        // CARDINALs, which Xlib takes as longs.
        std::vector<unsigned long> property{static_cast<unsigned long>(icon->w), static_cast<unsigned long>(icon->h)};
        property.reserve(2 + static_cast<size_t>(icon->w) * icon->h);
        for (int y = 0; y < icon->h; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const unsigned char*>(icon->pixels) +
                                                                static_cast<size_t>(y) * icon->pitch);
            property.insert(property.end(), row, row + icon->w);
        }
        XChangeProperty(x.display, x.window, Intern(x.display, "_NET_WM_ICON"), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(property.data()), static_cast<int>(property.size()));
    }
    XFlush(x.display);
    return true;
}

void SetTransientFor(SDL_Window* window, SDL_Window* owner) {
    const XWindow x = XWindowOf(window), o = XWindowOf(owner);
    if (!x) return;
    if (o)
        XSetTransientForHint(x.display, x.window, o.window);
    else
        XDeleteProperty(x.display, x.window, XA_WM_TRANSIENT_FOR);
    XFlush(x.display);
}

void SetModal(SDL_Window* window, bool modal, bool shown) {
    const XWindow x = XWindowOf(window);
    if (!x) return;
    const Atom state = Intern(x.display, "_NET_WM_STATE"), modalAtom = Intern(x.display, "_NET_WM_STATE_MODAL");
    if (shown) {
        // A mapped window's state is the window manager's: ask it.
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = x.window;
        e.xclient.message_type = state;
        e.xclient.format = 32;
        e.xclient.data.l[0] = modal ? kNetWmStateAdd : kNetWmStateRemove;
        e.xclient.data.l[1] = static_cast<long>(modalAtom);
        e.xclient.data.l[3] = 1;  // a normal application
        XSendEvent(x.display, DefaultRootWindow(x.display), False, SubstructureRedirectMask | SubstructureNotifyMask,
                   &e);
    } else {
        // Before the map the property is the client's own to set.
        std::vector<Atom> atoms;
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(x.display, x.window, state, 0, 64, False, XA_ATOM, &type, &format, &count, &after,
                               &data) == Success &&
            data) {
            const Atom* have = reinterpret_cast<const Atom*>(data);
            for (unsigned long i = 0; i < count; ++i)
                if (have[i] != modalAtom) atoms.push_back(have[i]);
            XFree(data);
        }
        if (modal) atoms.push_back(modalAtom);
        XChangeProperty(x.display, x.window, state, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(atoms.data()), static_cast<int>(atoms.size()));
    }
    XFlush(x.display);
}

bool GrabPointer(SDL_Window* popup) {
    const XWindow x = XWindowOf(popup);
    if (!x) return false;
    const unsigned mask = ButtonPressMask | ButtonReleaseMask;
    const bool grabbed = XGrabPointer(x.display, x.window, True, mask, GrabModeAsync, GrabModeAsync, None, None,
                                      CurrentTime) == GrabSuccess;
    XFlush(x.display);
    return grabbed;
}

void UngrabPointer(SDL_Window* popup) {
    const XWindow x = XWindowOf(popup);
    if (!x) return;
    XUngrabPointer(x.display, CurrentTime);
    XFlush(x.display);
}

std::optional<SDL_Point> PointerNow(SDL_Window* window) {
    const XWindow x = XWindowOf(window);
    if (!x) return std::nullopt;
    ::Window root = 0, child = 0;
    int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
    unsigned buttons = 0;
    if (!XQueryPointer(x.display, x.window, &root, &child, &rootX, &rootY, &windowX, &windowY, &buttons))
        return std::nullopt;
    return SDL_Point{rootX, rootY};
}

bool ButtonOutside(const SDL_SysWMmsg* message, SDL_Window* popup, OutsideButton* out) {
    const XWindow x = XWindowOf(popup);
    if (!x || !message || message->subsystem != SDL_SYSWM_X11) return false;
    const XEvent& e = message->msg.x11.event;
    if ((e.type != ButtonPress && e.type != ButtonRelease) || e.xbutton.window != x.window) return false;
    if (e.xbutton.button < Button1 || e.xbutton.button > Button3) return false;
    int width = 0, height = 0;
    SDL_GetWindowSize(popup, &width, &height);
    if (e.xbutton.x >= 0 && e.xbutton.y >= 0 && e.xbutton.x < width && e.xbutton.y < height) return false;
    out->press = e.type == ButtonPress;
    out->button = static_cast<int>(e.xbutton.button);
    out->x = e.xbutton.x_root;
    out->y = e.xbutton.y_root;
    return true;
}

}  // namespace w16::display::sdl
