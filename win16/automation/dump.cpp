// The state dump: what a person would see of the task (windows, menus, list
// contents, the cursor) and what the platform did for it (message boxes, help
// requests, programs started), read through the API the program itself uses.
#include <windows.h>

#include <strings.h>

#include "kernel/clock.h"
#include "kernel/records.h"
#include "kernel/safe_file.h"
#include "w16/resources.h"
#include "user/controls/control_internal.h"
#include "user/menu/menu_internal.h"
#include "user/user_internal.h"
#include "automation/actions.h"

namespace w16::automation {
namespace {

// Keys in the order a person reads them (time first, a window's handle and
// class before its children), not sorted.
using json = nlohmann::ordered_json;

json OrderedState();

// The program's texts are bytes of its ANSI character set; JSON wants UTF-8.
// Each byte becomes the character of the same number (Latin-1), which keeps
// plain ASCII as it is and loses nothing.
std::string Utf8(const std::string& ansi) {
    std::string out;
    out.reserve(ansi.size());
    for (char c : ansi) {
        auto u = static_cast<unsigned char>(c);
        if (u < 0x80) {
            out += c;
        } else {
            out += static_cast<char>(0xC0 | (u >> 6));
            out += static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    return out;
}

json Rect(const RECT& r) { return json::array({r.left, r.top, r.right - r.left, r.bottom - r.top}); }

std::string TextOf(HWND hwnd) {
    int length = GetWindowTextLength(hwnd);
    if (length <= 0) return {};
    std::string text(static_cast<size_t>(length) + 1, '\0');
    int got = GetWindowText(hwnd, text.data(), length + 1);
    text.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return Utf8(text);
}

std::string ClassOf(HWND hwnd) {
    char name[128] = {};
    GetClassName(hwnd, name, sizeof name);
    return Utf8(name);
}

json Menu(HMENU menu) {
    json items = json::array();
    int count = GetMenuItemCount(menu);
    for (int pos = 0; pos < count; ++pos) {
        char text[256] = {};
        GetMenuString(menu, pos, text, sizeof text, MF_BYPOSITION);
        UINT state = GetMenuState(menu, pos, MF_BYPOSITION);
        HMENU sub = GetSubMenu(menu, pos);
        json item = {
            {"text", Utf8(text)},
            {"id", sub ? json(nullptr) : json(GetMenuItemID(menu, pos))},
            {"checked", (state & MF_CHECKED) != 0},
            {"grayed", (state & MF_GRAYED) != 0},
            {"disabled", (state & MF_DISABLED) != 0},
        };
        if (!sub && (state & MF_SEPARATOR)) item["separator"] = true;
        if (sub) item["items"] = Menu(sub);
        items.push_back(std::move(item));
    }
    return items;
}

// The menu being used now: the selected bar item ("system" for the system
// menu) and each open popup, outermost first, with its selected item.
json Tracking() {
    if (!menu::IsTracking()) return nullptr;
    const int bar = menu::TrackedBarItem();
    json popups = json::array();
    for (int level = 0; HMENU m = menu::OpenPopup(level); ++level) {
        const int selected = menu::SelectedInPopup(level);
        char text[256] = {};
        if (selected >= 0) GetMenuString(m, static_cast<UINT>(selected), text, sizeof text, MF_BYPOSITION);
        popups.push_back({{"selected", selected}, {"text", Utf8(text)}});
    }
    return {{"bar", bar == menu::kSystemBox ? json("system") : json(bar)}, {"popups", std::move(popups)}};
}

int Int16(LRESULT value) { return static_cast<int16_t>(LOWORD(value)); }

void AddListBox(HWND list, json& out) {
    json items = json::array();
    int count = Int16(SendMessage(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        int length = Int16(SendMessage(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0));
        std::string text(length > 0 ? static_cast<size_t>(length) + 1 : 1, '\0');
        if (length > 0) {
            int got = Int16(SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), LPARAM_PTR(text.data())));
            text.resize(got > 0 ? static_cast<size_t>(got) : 0);
        } else {
            text.clear();
        }
        DWORD data = static_cast<DWORD>(SendMessage(list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0));
        items.push_back({{"text", Utf8(text)}, {"data", data}});
    }
    out["items"] = std::move(items);
    out["cursel"] = Int16(SendMessage(list, LB_GETCURSEL, 0, 0));
    out["topindex"] = Int16(SendMessage(list, LB_GETTOPINDEX, 0, 0));
    out["hextent"] = static_cast<WORD>(SendMessage(list, LB_GETHORIZONTALEXTENT, 0, 0));
    INT16 min = 0, max = 0;
    GetScrollRange(list, SB_HORZ, &min, &max);
    out["hscroll"] = json::array({min, max, GetScrollPos(list, SB_HORZ)});
    INT16 stops[64] = {};
    LRESULT n =
        SendMessage(list, controls::kListBoxGetTabStops, static_cast<WPARAM>(std::size(stops)), LPARAM_PTR(stops));
    json tabstops = json::array();
    for (int i = 0; i < n && i < static_cast<int>(std::size(stops)); ++i) tabstops.push_back(stops[i]);
    out["tabstops"] = std::move(tabstops);
}

json Children(HWND parent) {
    json children = json::array();
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        RECT r{};
        GetWindowRect(child, &r);
        std::string cls = ClassOf(child);
        json c = {
            {"hwnd", child},
            {"class", cls},
            {"id", static_cast<WORD>(GetWindowLong(child, GWL_ID))},
            {"text", TextOf(child)},
            {"visible", IsWindowVisible(child) != 0},
            {"enabled", IsWindowEnabled(child) != 0},
            {"rect", Rect(r)},
        };
        if (strcasecmp(cls.c_str(), "listbox") == 0) AddListBox(child, c);
        c["children"] = Children(child);
        children.push_back(std::move(c));
    }
    return children;
}

// The client area on the screen, as [x, y, w, h] like the window rectangle.
RECT ClientOnScreen(HWND hwnd) {
    RECT c{};
    GetClientRect(hwnd, &c);
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    OffsetRect(&c, origin.x, origin.y);
    return c;
}

json TopLevel(HWND hwnd) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    HMENU menu = GetMenu(hwnd);
    return {
        {"hwnd", hwnd},
        {"class", ClassOf(hwnd)},
        {"text", TextOf(hwnd)},
        {"visible", IsWindowVisible(hwnd) != 0},
        {"enabled", IsWindowEnabled(hwnd) != 0},
        {"iconic", IsIconic(hwnd) != 0},
        {"rect", Rect(r)},
        {"client", Rect(ClientOnScreen(hwnd))},
        {"owner", GetWindow(hwnd, GW_OWNER)},
        {"menu", menu ? Menu(menu) : json::array()},
        {"children", Children(hwnd)},
    };
}

json Time() {
    DWORD ms = kernel::Now();
    // Whole seconds print as integers, the usual case under a script.
    if (ms % 1000 == 0) return json(ms / 1000);
    return json(ms / 1000.0);
}

class DumpAction : public Action {
public:
    explicit DumpAction(std::string path) : path_(std::move(path)) {}
    bool Step() override {
        std::string why;
        if (!kernel::ReplaceFile(path_, OrderedState().dump(2) + "\n", &why))
            throw ActionError("cannot write the dump to " + path_ + ": " + why);
        return true;
    }

private:
    std::string path_;
};

// The task's module as its module definition names it (null without one).
json Module() {
    const res::ModuleDefinition* def = res::Module();
    if (!def) return nullptr;
    json exports = json::array();
    for (const auto& e : def->exports) exports.push_back({{"name", e.name}, {"ordinal", e.ordinal}});
    return {{"name", Utf8(def->name)},     {"description", Utf8(def->description)}, {"heapsize", def->heapSize},
            {"stacksize", def->stackSize}, {"exports", std::move(exports)},         {"imports", def->imports}};
}

json OrderedState() {
    json windows = json::array();
    for (HWND h = GetTopWindow(0); h; h = GetWindow(h, GW_HWNDNEXT)) windows.push_back(TopLevel(h));

    json boxes = json::array();
    for (const auto& m : records::MessageBoxes())
        boxes.push_back({{"owner", m.owner},
                         {"text", Utf8(m.text)},
                         {"caption", m.caption ? json(Utf8(*m.caption)) : json(nullptr)},
                         {"flags", m.flags}});
    json help = json::array();
    for (const auto& h : records::HelpRequests())
        help.push_back({{"file", Utf8(h.file)}, {"command", h.command}, {"data", h.data}});
    json exec = json::array();
    for (const auto& e : records::Execs())
        exec.push_back({{"cmdline", Utf8(e.cmdline)}, {"show", e.show}, {"result", e.result}});

    return {
        {"time", Time()},
        {"cursor", user::CursorName()},
        {"active", GetActiveWindow()},
        {"focus", GetFocus()},
        {"windows", std::move(windows)},
        {"menutracking", Tracking()},
        {"messageboxes", std::move(boxes)},
        {"help", std::move(help)},
        {"exec", std::move(exec)},
        {"module", Module()},
    };
}

}  // namespace

nlohmann::json DumpState() { return nlohmann::json(OrderedState()); }

std::unique_ptr<Action> DumpTo(const std::string& path) {
    if (path.empty()) throw ActionError("dump takes a file name");
    return std::make_unique<DumpAction>(path);
}

}  // namespace w16::automation
