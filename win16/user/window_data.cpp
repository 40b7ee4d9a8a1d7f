// What a window keeps for its program: the procedure (and its subclasses),
// the style, the id, the extra bytes and the text; and the call of a window
// procedure that SendMessage and DispatchMessage both end in.
#include <cstring>

#include "kernel/kernel_internal.h"
#include "kernel/trace.h"
#include "user/window_internal.h"

namespace w16::user::detail {
namespace {

LRESULT Invoke(const kernel::Procedure& proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (auto wndProc = std::get_if<WNDPROC>(&proc)) return (*wndProc)(hwnd, msg, wParam, lParam);
    return std::get<DLGPROC>(proc)(hwnd, msg, wParam, lParam);
}

// The window is already found: SendMessage looks it up once for both.
LRESULT CallProcedureOf(const Window& w, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (w.procInstance) {
        auto proc = kernel::ResolveProcInstance(w.procInstance);
        if (!proc) return DefWindowProc(hwnd, msg, wParam, lParam);  // the instance was freed
        return Invoke(*proc, hwnd, msg, wParam, lParam);
    }
    return w.proc ? w.proc(hwnd, msg, wParam, lParam) : DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

LRESULT CallProcedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* w = Find(hwnd);
    if (!w) return 0;
    return CallProcedureOf(*w, hwnd, msg, wParam, lParam);
}

}  // namespace w16::user::detail

using namespace w16::user::detail;

LRESULT WINAPI SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (hwnd == 0xFFFF) {
        std::vector<HWND> tops = TopLevels();
        for (HWND h : tops) CallProcedure(h, msg, wParam, lParam);
        return 0;
    }
    const Window* w = Find(hwnd);
    if (!w) return 0;
    W16_TRACE(Message, "send %04x msg=%04x wp=%04x lp=%08x", hwnd, msg, wParam, static_cast<unsigned>(lParam));
    LRESULT result = CallProcedureOf(*w, hwnd, msg, wParam, lParam);
    W16_TRACE(Message, "sent %04x msg=%04x result=%08x", hwnd, msg, static_cast<unsigned>(result));
    return result;
}

BOOL WINAPI InSendMessage(void) { return FALSE; }

LRESULT WINAPI CallWindowProc(FARPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto resolved = w16::kernel::ResolveProcInstance(proc);
    if (!resolved) return 0;
    if (auto wndProc = std::get_if<WNDPROC>(&*resolved)) return (*wndProc)(hwnd, msg, wParam, lParam);
    return std::get<DLGPROC>(*resolved)(hwnd, msg, wParam, lParam);
}

LONG WINAPI GetWindowLong(HWND hwnd, int index) {
    Window* w = Find(hwnd);
    if (!w) return 0;
    switch (index) {
    case GWL_WNDPROC:
        return static_cast<LONG>(w->procInstance ? w->procInstance : w16::kernel::ProcInstanceFor(w->proc));
    case GWL_STYLE: return static_cast<LONG>(w->style);
    case GWL_EXSTYLE: return static_cast<LONG>(w->exStyle);
    case GWL_ID: return w->id;
    default:
        if (index >= 0 && static_cast<size_t>(index) + 4 <= w->extra.size()) {
            LONG v;
            std::memcpy(&v, &w->extra[static_cast<size_t>(index)], 4);
            return v;
        }
        return 0;
    }
}

LONG WINAPI SetWindowLong(HWND hwnd, int index, LONG value) {
    Window* w = Find(hwnd);
    if (!w) return 0;
    LONG old = GetWindowLong(hwnd, index);
    switch (index) {
    case GWL_WNDPROC:
        if (!w16::kernel::ResolveProcInstance(static_cast<FARPROC>(value))) return 0;
        w->procInstance = static_cast<FARPROC>(value);
        break;
    case GWL_STYLE: {
        // Visibility, enabling and the iconic state have calls of their own
        // that keep the rest consistent; the other bits are the caller's.
        constexpr DWORD kept = WS_VISIBLE | WS_DISABLED | WS_MINIMIZE | WS_MAXIMIZE | WS_CHILD;
        w->style = (static_cast<DWORD>(value) & ~kept) | (w->style & kept);
        if (!w->isChild()) NotifyHost(hwnd);
        break;
    }
    case GWL_EXSTYLE: w->exStyle = static_cast<DWORD>(value); break;
    case GWL_ID: w->id = static_cast<WORD>(value); break;
    default:
        if (index >= 0 && static_cast<size_t>(index) + 4 <= w->extra.size())
            std::memcpy(&w->extra[static_cast<size_t>(index)], &value, 4);
        else
            return 0;
    }
    return old;
}

WORD WINAPI GetWindowWord(HWND hwnd, int index) {
    Window* w = Find(hwnd);
    if (!w) return 0;
    switch (index) {
    case GWW_HINSTANCE: return w->instance;
    case GWW_HWNDPARENT: return w->isChild() ? w->parent : w->owner;
    case GWW_ID: return w->id;
    default:
        if (index >= 0 && static_cast<size_t>(index) + 2 <= w->extra.size()) {
            WORD v;
            std::memcpy(&v, &w->extra[static_cast<size_t>(index)], 2);
            return v;
        }
        return 0;
    }
}

WORD WINAPI SetWindowWord(HWND hwnd, int index, WORD value) {
    Window* w = Find(hwnd);
    if (!w) return 0;
    WORD old = GetWindowWord(hwnd, index);
    switch (index) {
    case GWW_HINSTANCE: w->instance = value; break;
    case GWW_ID: w->id = value; break;
    case GWW_HWNDPARENT:
        if (!w->isChild()) w->owner = value;
        break;
    default:
        if (index >= 0 && static_cast<size_t>(index) + 2 <= w->extra.size())
            std::memcpy(&w->extra[static_cast<size_t>(index)], &value, 2);
        else
            return 0;
    }
    return old;
}

void WINAPI SetWindowText(HWND hwnd, LPCSTR text) {
    SendMessage(hwnd, WM_SETTEXT, 0, LParamFromPointer(text ? text : ""));
}

int WINAPI GetWindowText(HWND hwnd, LPSTR buffer, int size) {
    if (!buffer || size <= 0 || !Find(hwnd)) return 0;
    buffer[0] = 0;
    return static_cast<int>(
        SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(std::min(size, 0xFFFF)), LParamFromPointer(buffer)));
}

int WINAPI GetWindowTextLength(HWND hwnd) { return static_cast<int>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0)); }
