// The dialog manager: dialogs from resource templates, the modal loop,
// EndDialog, DefDlgProc and the dialog class's window procedure.
#include "user/controls/control_internal.h"
#include "user/user_internal.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "kernel/fault_point.h"
#include "kernel/kernel_internal.h"
#include "w16/resources.h"
#include "kernel/trace.h"

namespace w16::controls {
namespace detail {
HWND CreateDialogWithProcedure(HWND owner, DWORD style, DWORD exStyle, const RECT& screenClient, const char* caption,
                               std::optional<kernel::Procedure> proc, const char* className);
}

namespace {

struct Dialog : w16::user::WindowState {
    std::optional<kernel::Procedure> proc;
    bool ended = false;
    int result = 0;
    WORD defId = 0;                                     // 0: no default push button
    HWND lastFocus = 0;                                 // the control to give the focus back to
    std::vector<HWND> controls;                         // creation order
    bool privateClass = false;                          // its class procedure calls DefDlgProc, which calls `proc`
    std::vector<UINT> inProc;                           // messages `proc` is handling through DefDlgProc now
    bool reached = false;                               // the dialog class's procedure has had a message
    std::unique_ptr<w16::user::WindowState> procState;  // what a platform dialog procedure keeps
};

Dialog* Get(HWND hwnd) { return w16::user::StateOf<Dialog>(hwnd); }

bool CreationFails() { return kernel::PointOf(w16::kernel::Fault::DialogCreation).Fails(); }

LRESULT CallProcedure(const kernel::Procedure& proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (const auto* dlgProc = std::get_if<DLGPROC>(&proc)) return *dlgProc ? (*dlgProc)(hwnd, msg, wParam, lParam) : 0;
    const WNDPROC wndProc = std::get<WNDPROC>(proc);
    return wndProc ? wndProc(hwnd, msg, wParam, lParam) : 0;
}

std::string ResourceName(LPCSTR name) {
    if (!name) return {};
    if (IS_INTRESOURCE(name)) return "#" + std::to_string(static_cast<unsigned>(reinterpret_cast<uintptr_t>(name)));
    return name;
}

// Template class names as the resource compiler writes them name our classes.
std::string ControlClass(const std::string& name) {
    static const char* const predefined[] = {"button", "edit", "static", "listbox", "scrollbar", "combobox"};
    for (const char* p : predefined)
        if (lstrcmpi(name.c_str(), p) == 0) return p;
    return name;
}

bool IsPushButton(HWND hwnd) {
    return (SendMessage(hwnd, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
}

// The default look sits on the focused push button, else on the default one.
void MoveDefaultLook(HWND dlg, const Dialog& d, HWND focus) {
    HWND look = focus && IsPushButton(focus) ? focus : (d.defId ? GetDlgItem(dlg, d.defId) : 0);
    for (HWND c : detail::DialogControls(dlg)) {
        const LRESULT code = SendMessage(c, WM_GETDLGCODE, 0, 0);
        if (c == look && (code & DLGC_UNDEFPUSHBUTTON))
            SendMessage(c, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
        else if (c != look && (code & DLGC_DEFPUSHBUTTON))
            SendMessage(c, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    }
}

void FocusControl(HWND control) {
    if (!control) return;
    SetFocus(control);
    if (SendMessage(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
        SendMessage(control, EM_SETSEL, 0, MAKELONG(0, 0x7FFF));
}

HWND FirstTabStop(HWND dlg) {
    for (HWND c : detail::DialogControls(dlg)) {
        const LONG style = GetWindowLong(c, GWL_STYLE);
        if ((style & WS_TABSTOP) && (style & WS_VISIBLE) && !(style & WS_DISABLED)) return c;
    }
    return 0;
}

// Builds the dialog window and its controls from a template; sends WM_INITDIALOG.
HWND CreateFromTemplate(HINSTANCE inst, const res::DialogTemplate& t, HWND owner, std::optional<kernel::Procedure> proc,
                        LPARAM param) {
    const LONG units = GetDialogBaseUnits();
    const int bw = LOWORD(units), bh = HIWORD(units);
    // Dialog units become pixels as MapDialogRect makes them, rounded.
    auto px = [bw](int x) { return MulDiv(x, bw, 4); };
    auto py = [bh](int y) { return MulDiv(y, bh, 8); };

    // The template places the dialog relative to its owner's client area.
    POINT origin{0, 0};
    HWND top = owner ? w16::user::TopLevelOf(owner) : 0;
    if (top) ClientToScreen(top, &origin);
    const RECT client{origin.x + px(t.x), origin.y + py(t.y), origin.x + px(t.x) + px(t.cx),
                      origin.y + py(t.y) + py(t.cy)};

    HWND dlg = detail::CreateDialogWithProcedure(top, t.style, 0, client, t.caption.c_str(), std::move(proc),
                                                 t.className.empty() ? nullptr : t.className.c_str());
    if (!dlg) return 0;
    Dialog* d = Get(dlg);
    if (!d) {
        DestroyWindow(dlg);
        return 0;
    }
    if (!t.menu.empty()) SetMenu(dlg, LoadMenu(inst, t.menu.c_str()));
    for (const res::DialogItem& item : t.items) {
        const std::string cls = ControlClass(item.className);
        HWND c = CreateWindow(cls.c_str(), item.text.c_str(), (item.style | WS_CHILD) & ~WS_POPUP, px(item.x),
                              py(item.y), px(item.cx), py(item.cy), dlg, static_cast<HMENU>(item.id), inst, nullptr);
        if (!c) {
            W16_TRACE(Dialog, "control %u of class %s cannot be created", item.id, cls.c_str());
            DestroyWindow(dlg);
            return 0;
        }
        if ((d = Get(dlg)) == nullptr) return 0;
        d->controls.push_back(c);
        if (!d->defId && cls == "button" && (item.style & 0x0F) == BS_DEFPUSHBUTTON) d->defId = item.id;
    }
    HWND first = FirstTabStop(dlg);
    const LRESULT focusIt = SendMessage(dlg, WM_INITDIALOG, first, param);
    if (!IsWindow(dlg)) return 0;
    if ((d = Get(dlg)) == nullptr) return 0;
    HWND focus = GetFocus();
    if (focusIt)
        d->lastFocus = first;
    else if (focus && IsChild(dlg, focus))
        d->lastFocus = focus;
    return dlg;
}

void ShowAndFocus(HWND dlg) {
    ShowWindow(dlg, SW_SHOWNORMAL);
    SetActiveWindow(dlg);
    Dialog* d = Get(dlg);
    if (!d) return;
    HWND target = d->lastFocus && IsWindow(d->lastFocus) ? d->lastFocus : FirstTabStop(dlg);
    if (target)
        FocusControl(target);
    else
        SetFocus(dlg);
    if ((d = Get(dlg)) != nullptr) MoveDefaultLook(dlg, *d, GetFocus());
}

// The procedure a dialog runs: none (a null procedure instance), or the one the
// instance stands for.
using DialogProcedure = std::optional<kernel::Procedure>;

// False when the procedure instance is freed or unknown: the dialog cannot run.
bool ResolveDialogProc(FARPROC procInstance, DialogProcedure* proc) {
    proc->reset();
    if (!procInstance) return true;
    auto resolved = kernel::ResolveProcInstance(procInstance);
    if (!resolved) return false;
    *proc = *resolved;
    return true;
}

}  // namespace

namespace detail {

std::vector<HWND> DialogControls(HWND dlg) {
    std::vector<HWND> order;
    if (Dialog* d = Get(dlg)) {
        for (HWND c : d->controls)
            if (IsWindow(c) && GetParent(c) == dlg) order.push_back(c);
    }
    // Controls the program added later follow in window order.
    for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (std::find(order.begin(), order.end(), c) == order.end()) order.push_back(c);
    return order;
}

void AddDialogControl(HWND dlg, HWND control) {
    if (Dialog* d = Get(dlg)) d->controls.push_back(control);
}

void ShowDialog(HWND dlg, HWND focus) {
    if (Dialog* d = Get(dlg); d && focus) d->lastFocus = focus;
    ShowAndFocus(dlg);
}

void ControlFocused(HWND control) {
    HWND dlg = GetParent(control);
    Dialog* d = Get(dlg);
    if (!d) return;
    d->lastFocus = control;
    MoveDefaultLook(dlg, *d, control);
}

HWND CreateDialogWindow(HWND owner, DWORD style, DWORD exStyle, const RECT& screenClient, const char* caption,
                        DLGPROC proc, const char* className) {
    std::optional<kernel::Procedure> procedure;
    if (proc) procedure = kernel::Procedure{proc};
    return CreateDialogWithProcedure(owner, style, exStyle, screenClient, caption, std::move(procedure), className);
}

HWND CreateDialogWithProcedure(HWND owner, DWORD style, DWORD exStyle, const RECT& screenClient, const char* caption,
                               std::optional<kernel::Procedure> proc, const char* className) {
    auto dialog = std::make_unique<Dialog>();
    dialog->proc = std::move(proc);
    if (style & DS_MODALFRAME) exStyle |= WS_EX_DLGMODALFRAME;
    if (style & DS_SYSMODAL) exStyle |= WS_EX_TOPMOST;
    style = (style & ~(WS_CHILD | WS_VISIBLE)) | WS_POPUP;
    const int width = screenClient.right - screenClient.left, height = screenClient.bottom - screenClient.top;
    HWND dlg = w16::user::CreateWindowWithState(std::move(dialog), exStyle, className ? className : kDialogClass,
                                                caption, style, screenClient.left, screenClient.top, width, height,
                                                owner, 0, kernel::ModuleInstance(), nullptr);
    if (!dlg) return 0;
    Dialog* d = Get(dlg);
    if (!d) return dlg;
    // A private class whose procedure never reached ours: it still is a dialog
    // for the dialog manager, through its procedure's calls of DefDlgProc.
    if (!d->reached) d->privateClass = true;
    // The template gives the client area; grow the window by what the frame takes.
    RECT client, window;
    GetClientRect(dlg, &client);
    GetWindowRect(dlg, &window);
    const int dw = width - (client.right - client.left), dh = height - (client.bottom - client.top);
    if (dw != 0 || dh != 0)
        MoveWindow(dlg, window.left, window.top, (window.right - window.left) + dw, (window.bottom - window.top) + dh,
                   FALSE);
    W16_TRACE(Dialog, "created hwnd=%u owner=%u \"%s\"", dlg, owner, caption ? caption : "");
    return dlg;
}

int RunModalLoop(HWND dlg, const std::vector<HWND>& reenable) {
    HWND owner = GetWindow(dlg, GW_OWNER);
    const HWND previousActive = GetActiveWindow();
    const HWND previousFocus = GetFocus();
    MSG msg{};
    bool quit = false;
    while (true) {
        Dialog* d = Get(dlg);
        if (!d || d->ended || !IsWindow(dlg)) break;
        if (!GetMessage(&msg, 0, 0, 0)) {
            quit = true;
            break;
        }
        if (!IsDialogMessage(dlg, &msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    Dialog* d = Get(dlg);
    const int result = d && d->ended ? d->result : (quit ? IDCANCEL : -1);
    W16_TRACE(Dialog, "hwnd=%u ends with %d", dlg, result);
    for (HWND w : reenable)
        if (IsWindow(w)) EnableWindow(w, TRUE);
    if (IsWindow(dlg)) DestroyWindow(dlg);
    // Activation goes back where it was; an owner not shown yet (a box from WM_CREATE) stays hidden.
    if (owner && IsWindow(owner)) {
        if (IsWindowVisible(owner)) SetActiveWindow(owner);
    } else if (previousActive && previousActive != dlg && IsWindow(previousActive) && IsWindowVisible(previousActive)) {
        SetActiveWindow(previousActive);
    }
    if (previousFocus && IsWindow(previousFocus) && w16::user::TopLevelOf(previousFocus) == GetActiveWindow())
        SetFocus(previousFocus);
    if (quit) PostQuitMessage(static_cast<int>(msg.wParam));
    return result;
}

LRESULT CALLBACK DialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Dialog* d = Get(hwnd);
    if (d) d->reached = true;
    if (d && d->proc) {
        const kernel::Procedure proc = *d->proc;  // the procedure may end the window
        const LRESULT handled = CallProcedure(proc, hwnd, msg, wParam, lParam);
        if (handled) return handled;
    }
    return DefDlgProc(hwnd, msg, wParam, lParam);
}

w16::user::WindowState* DialogProcState(HWND dlg) {
    Dialog* d = Get(dlg);
    return d ? d->procState.get() : nullptr;
}

void SetDialogProcState(HWND dlg, std::unique_ptr<w16::user::WindowState> state) {
    if (Dialog* d = Get(dlg)) d->procState = std::move(state);
}

}  // namespace detail
}  // namespace w16::controls

namespace ctl = w16::controls;

int WINAPI DialogBoxParam(HINSTANCE inst, LPCSTR templateName, HWND owner, FARPROC dialogProc, LPARAM initParam) {
    const std::string name = ctl::ResourceName(templateName);
    if (ctl::CreationFails()) {
        W16_TRACE(Dialog, "DialogBox \"%s\": creation fails (injected)", name.c_str());
        return -1;
    }
    const w16::res::DialogTemplate* t = w16::res::FindDialog(name);
    ctl::DialogProcedure proc;
    const bool resolved = ctl::ResolveDialogProc(dialogProc, &proc);
    if (!t || !resolved) {
        W16_TRACE(Dialog, "DialogBox \"%s\": %s", name.c_str(), t ? "unknown procedure" : "no such template");
        return -1;
    }
    HWND dlg = ctl::CreateFromTemplate(inst, *t, owner, std::move(proc), initParam);
    if (!dlg) return -1;
    HWND ownerTop = GetWindow(dlg, GW_OWNER);
    const bool disable = ownerTop && IsWindowEnabled(ownerTop);
    if (ctl::Dialog* d = ctl::Get(dlg); d && !d->ended) {
        if (disable) EnableWindow(ownerTop, FALSE);
        ctl::ShowAndFocus(dlg);
    }
    std::vector<HWND> reenable;
    if (disable) reenable.push_back(ownerTop);
    return ctl::detail::RunModalLoop(dlg, reenable);
}

int WINAPI DialogBox(HINSTANCE inst, LPCSTR templateName, HWND owner, FARPROC dialogProc) {
    return DialogBoxParam(inst, templateName, owner, dialogProc, 0);
}

HWND WINAPI CreateDialog(HINSTANCE inst, LPCSTR templateName, HWND owner, FARPROC dialogProc) {
    const std::string name = ctl::ResourceName(templateName);
    if (ctl::CreationFails()) return 0;
    const w16::res::DialogTemplate* t = w16::res::FindDialog(name);
    ctl::DialogProcedure proc;
    if (!t || !ctl::ResolveDialogProc(dialogProc, &proc)) return 0;
    HWND dlg = ctl::CreateFromTemplate(inst, *t, owner, std::move(proc), 0);
    if (dlg && (t->style & WS_VISIBLE)) ctl::ShowAndFocus(dlg);
    return dlg;
}

void WINAPI EndDialog(HWND dlg, int result) {
    ctl::Dialog* d = ctl::Get(dlg);
    if (!d) return;
    d->ended = true;
    d->result = result;
    W16_TRACE(Dialog, "EndDialog hwnd=%u result=%d", dlg, result);
    // Wakes the modal loop even when it is waiting in GetMessage.
    PostMessage(dlg, WM_NULL, 0, 0);
}

LRESULT WINAPI DefDlgProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    ctl::Dialog* d = ctl::Get(dlg);
    // A private dialog class reaches the dialog procedure only through here; a
    // procedure that calls DefDlgProc itself does not get the same message again.
    if (d && d->privateClass && d->proc && std::find(d->inProc.begin(), d->inProc.end(), msg) == d->inProc.end()) {
        const w16::kernel::Procedure proc = *d->proc;
        d->inProc.push_back(msg);
        const LRESULT handled = ctl::CallProcedure(proc, dlg, msg, wParam, lParam);
        d = ctl::Get(dlg);
        if (d) d->inProc.pop_back();
        if (handled) return handled;
    }
    switch (msg) {
    case WM_CLOSE: {
        HWND cancel = GetDlgItem(dlg, IDCANCEL);
        SendMessage(dlg, WM_COMMAND, IDCANCEL, MAKELONG(cancel, BN_CLICKED));
        return 0;
    }
    case WM_ERASEBKGND: {
        RECT rc;
        GetClientRect(dlg, &rc);
        ctl::detail::FillSolid(static_cast<HDC>(wParam), rc, GetSysColor(COLOR_WINDOW));
        return 1;
    }
    case WM_ACTIVATE:
        if (d && LOWORD(wParam) == WA_INACTIVE) {
            HWND focus = GetFocus();
            if (focus && IsChild(dlg, focus)) d->lastFocus = focus;
        }
        return DefWindowProc(dlg, msg, wParam, lParam);
    case WM_SETFOCUS: {
        if (!d) return 0;
        HWND target = d->lastFocus && IsWindow(d->lastFocus) ? d->lastFocus : ctl::FirstTabStop(dlg);
        if (target) ctl::FocusControl(target);
        return 0;
    }
    case WM_NEXTDLGCTL: {
        HWND focus = GetFocus();
        HWND target = LOWORD(lParam) ? static_cast<HWND>(wParam) : GetNextDlgTabItem(dlg, focus, wParam != 0);
        if (target) ctl::FocusControl(target);
        return 0;
    }
    case DM_GETDEFID: return d && d->defId ? MAKELONG(d->defId, DC_HASDEFID) : 0;
    case DM_SETDEFID:
        if (d) {
            d->defId = wParam;
            ctl::MoveDefaultLook(dlg, *d, GetFocus());
        }
        return TRUE;
    case WM_INITDIALOG:
    case WM_COMMAND: return 0;
    default: return DefWindowProc(dlg, msg, wParam, lParam);
    }
}

BOOL WINAPI IsDialogMessage(HWND dlg, LPMSG msg) {
    if (!msg || !IsWindow(dlg)) return FALSE;
    if (msg->hwnd != dlg && !IsChild(dlg, msg->hwnd)) return FALSE;
    const bool keyboard = msg->message == WM_KEYDOWN || msg->message == WM_CHAR || msg->message == WM_SYSCHAR;
    const LRESULT code = keyboard ? SendMessage(msg->hwnd, WM_GETDLGCODE, msg->wParam, 0) : 0;
    HWND focus = GetFocus();
    if (focus && focus != dlg && !IsChild(dlg, focus)) focus = 0;
    switch (msg->message) {
    case WM_KEYDOWN:
        switch (msg->wParam) {
        case VK_TAB:
            if (code & (DLGC_WANTTAB | DLGC_WANTALLKEYS)) break;
            ctl::FocusControl(GetNextDlgTabItem(dlg, focus == dlg ? 0 : focus, GetKeyState(VK_SHIFT) < 0));
            return TRUE;
        case VK_RETURN: {
            if (code & DLGC_WANTALLKEYS) break;
            HWND button = 0;
            WORD id = IDOK;
            if (focus && ctl::IsPushButton(focus)) {
                button = focus;
                id = static_cast<WORD>(GetDlgCtrlID(focus));
            } else {
                const LRESULT def = SendMessage(dlg, DM_GETDEFID, 0, 0);
                if (HIWORD(def) == DC_HASDEFID) id = LOWORD(def);
                button = GetDlgItem(dlg, id);
            }
            if (button && !IsWindowEnabled(button)) {
                MessageBeep(0);
                return TRUE;
            }
            SendMessage(dlg, WM_COMMAND, id, MAKELONG(button, BN_CLICKED));
            return TRUE;
        }
        case VK_ESCAPE:
            if (code & DLGC_WANTALLKEYS) break;
            SendMessage(dlg, WM_COMMAND, IDCANCEL, MAKELONG(GetDlgItem(dlg, IDCANCEL), BN_CLICKED));
            return TRUE;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN: {
            if (code & (DLGC_WANTARROWS | DLGC_WANTALLKEYS)) break;
            if (!focus || focus == dlg) break;
            const bool back = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
            HWND next = GetNextDlgGroupItem(dlg, focus, back);
            if (next && next != focus) {
                ctl::FocusControl(next);
                if (SendMessage(next, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON)
                    SendMessage(next, ctl::detail::kButtonClick, 0, 0);
            }
            return TRUE;
        }
        default: break;
        }
        break;
    case WM_CHAR:
    case WM_SYSCHAR: {
        const char c = static_cast<char>(msg->wParam);
        if (msg->message == WM_CHAR && (code & (DLGC_WANTCHARS | DLGC_WANTALLKEYS))) break;
        if (static_cast<unsigned char>(c) <= ' ') break;
        // Mnemonics: "&x" in a static text moves to the control after it; in a button, presses it.
        for (HWND c2 : ctl::detail::DialogControls(dlg)) {
            const LONG style = GetWindowLong(c2, GWL_STYLE);
            if (!(style & WS_VISIBLE) || (style & WS_DISABLED)) continue;
            const LRESULT ccode = SendMessage(c2, WM_GETDLGCODE, 0, 0);
            if ((ccode & DLGC_STATIC) && (style & SS_NOPREFIX)) continue;
            if (!(ccode & (DLGC_STATIC | DLGC_BUTTON))) continue;
            const std::string text = ctl::detail::WindowText(c2);
            const size_t amp = text.find('&');
            if (amp == std::string::npos || amp + 1 >= text.size()) continue;
            if (std::toupper(static_cast<unsigned char>(text[amp + 1])) != std::toupper(static_cast<unsigned char>(c)))
                continue;
            if (ccode & DLGC_STATIC) {
                ctl::FocusControl(GetNextDlgTabItem(dlg, c2, FALSE));
            } else {
                ctl::FocusControl(c2);
                SendMessage(c2, ctl::detail::kButtonClick, 0, 0);
            }
            return TRUE;
        }
        break;
    }
    default: break;
    }
    TranslateMessage(msg);
    DispatchMessage(msg);
    return TRUE;
}
