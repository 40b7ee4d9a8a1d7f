// The actions a script or a test carries out, as a person at the keyboard and
// mouse would: input goes in through the queue, never straight to a window
// procedure, so the program sees what it would see on the platform.
#include "automation/actions.h"

#include <windows.h>

#include <cmath>
#include <cstdlib>
#include <strings.h>

#include "kernel/clock.h"
#include "user/controls/control_internal.h"
#include "user/menu/menu_internal.h"
#include "user/user_internal.h"
#include "automation/automation_internal.h"

namespace w16::automation {
namespace {

HWND ActiveWindow() {
    HWND hwnd = GetActiveWindow();
    if (!hwnd || !IsWindow(hwnd)) throw ActionError("there is no active window");
    return hwnd;
}

void Press(const KeyStroke& k) {
    // Modifiers go down before the key and come up after it, in reverse.
    struct Modifier {
        bool on;
        UINT vk;
    } modifiers[] = {{k.shift, VK_SHIFT}, {k.ctrl, VK_CONTROL}, {k.alt, VK_MENU}};
    for (const auto& m : modifiers)
        if (m.on) user::InjectKey(m.vk, true);
    user::InjectKey(k.vk, true, k.character);
    user::InjectKey(k.vk, false);
    for (int i = 2; i >= 0; --i)
        if (modifiers[i].on) user::InjectKey(modifiers[i].vk, false);
}

void ClickAtScreen(POINT screen, bool doubleClick) {
    user::InjectMouse(WM_MOUSEMOVE, screen);
    for (int i = 0; i < (doubleClick ? 2 : 1); ++i) {
        user::InjectMouse(WM_LBUTTONDOWN, screen);
        user::InjectMouse(WM_LBUTTONUP, screen);
    }
}

POINT Centre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// Two menu choices in a row press the same spot at the same virtual moment,
// which the queue rightly takes for a double click; a person's second choice
// would come later. So a press that would land where the last one did steps
// aside, staying inside the item.
struct MenuClicks {
    POINT last{-10000, -10000};
};

MenuClicks& TheMenuClicks() {
    static MenuClicks clicks;
    return clicks;
}

POINT MenuClickPoint(const RECT& item) {
    POINT p = Centre(item);
    POINT& last = TheMenuClicks().last;
    int reach = GetSystemMetrics(SM_CXDOUBLECLK);
    if (std::abs(p.x - last.x) <= reach && std::abs(p.y - last.y) <= GetSystemMetrics(SM_CYDOUBLECLK)) {
        int step = reach + 1;
        p.x = p.x + step < item.right ? p.x + step : p.x - step;
    }
    last = p;
    return p;
}

std::string ClassOf(HWND hwnd) {
    char name[128] = {};
    GetClassName(hwnd, name, sizeof name);
    return name;
}

HWND FindControl(HWND parent, int id) {
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (static_cast<WORD>(GetWindowLong(child, GWL_ID)) == id) return child;
        if (HWND inner = FindControl(child, id)) return inner;
    }
    return 0;
}

// One key after another, a key per idle round, so that the program has dealt
// with each (a menu opened, a dialog shown) before the next arrives.
class KeysAction : public Action {
public:
    explicit KeysAction(std::vector<KeyStroke> strokes) : strokes_(std::move(strokes)) {}
    bool Step() override {
        if (next_ < strokes_.size()) Press(strokes_[next_++]);
        return next_ >= strokes_.size();
    }

private:
    std::vector<KeyStroke> strokes_;
    size_t next_ = 0;
};

class WaitAction : public Action {
public:
    explicit WaitAction(double seconds) : ms_(static_cast<DWORD>(std::llround(seconds * 1000.0))) {}
    bool Step() override {
        kernel::WaitVirtual(ms_);
        return true;
    }

private:
    DWORD ms_;
};

class ClickAction : public Action {
public:
    ClickAction(int x, int y, bool doubleClick) : point_{x, y}, double_(doubleClick) {}
    bool Step() override {
        POINT p = point_;
        ClientToScreen(ActiveWindow(), &p);
        ClickAtScreen(p, double_);
        return true;
    }

private:
    POINT point_;
    bool double_;
};

// Clicks the bar item, then (next round, when its popup is open) the popup
// item, and so on down the path. A greyed item leaves the menu open: it is
// then closed with Escape, as a person would, and that is no error.
class MenuAction : public Action {
public:
    explicit MenuAction(std::vector<std::string> path) : path_(std::move(path)) {
        if (path_.empty()) throw ActionError("menu takes the texts of the items to choose");
    }

    bool Step() override {
        if (closing_) return CloseStep();
        if (clicked_ == path_.size()) {
            if (!menu::IsTracking() || endedOnPopup_) return true;
            closing_ = true;
            return CloseStep();
        }
        HMENU menu = 0;
        if (clicked_ == 0) {
            HWND hwnd = ActiveWindow();
            menu = GetMenu(hwnd);
            if (!menu) throw ActionError("the active window has no menu");
        } else {
            menu = menu::OpenPopup(static_cast<int>(clicked_) - 1);
            if (!menu) {
                // The popup did not open: its bar item is greyed (or the
                // program closed the menu). Nothing to choose then.
                clicked_ = path_.size();
                endedOnPopup_ = false;
                return Step();
            }
        }
        const std::string& text = path_[clicked_];
        int pos = menu::FindItemByText(menu, text);
        if (pos < 0) throw ActionError("no such menu item: " + Path(clicked_));
        HMENU sub = GetSubMenu(menu, pos);
        bool last = clicked_ + 1 == path_.size();
        if (!sub && !last) throw ActionError("not a popup menu: " + Path(clicked_));
        RECT r{};
        if (!menu::ItemScreenRect(menu, pos, &r)) throw ActionError("menu item not on screen: " + Path(clicked_));
        ClickAtScreen(MenuClickPoint(r), false);
        endedOnPopup_ = last && sub;
        ++clicked_;
        return false;
    }

private:
    bool CloseStep() {
        if (!menu::IsTracking()) return true;
        // Escape backs out one level at a time; a popup path is short.
        if (++escapes_ > 8) throw ActionError("the menu does not close: " + Path(path_.size() - 1));
        Press(*ParseKeyName("ESCAPE"));
        return false;
    }

    std::string Path(size_t upTo) const {
        std::string s;
        for (size_t i = 0; i <= upTo && i < path_.size(); ++i) {
            if (i) s += " > ";
            s += '"' + path_[i] + '"';
        }
        return s;
    }

    std::vector<std::string> path_;
    size_t clicked_ = 0;
    bool endedOnPopup_ = false;
    bool closing_ = false;
    int escapes_ = 0;
};

class DoubleClickItemAction : public Action {
public:
    DoubleClickItemAction(int controlId, int index) : id_(controlId), index_(index) {}

    bool Step() override {
        HWND list = FindControl(ActiveWindow(), id_);
        if (!list) throw ActionError("no control with id " + std::to_string(id_) + " in the active window");
        if (strcasecmp(ClassOf(list).c_str(), "listbox") != 0)
            throw ActionError("control " + std::to_string(id_) + " is not a list box");
        LRESULT count = SendMessage(list, LB_GETCOUNT, 0, 0);
        if (index_ < 0 || index_ >= count)
            throw ActionError("list box " + std::to_string(id_) + " has no line " + std::to_string(index_) + " (" +
                              std::to_string(count < 0 ? 0 : count) + " lines)");
        int height = static_cast<int>(SendMessage(list, LB_GETITEMHEIGHT, 0, 0));
        if (height <= 0) throw ActionError("list box " + std::to_string(id_) + " has no item height");
        RECT client{};
        GetClientRect(list, &client);
        int top = static_cast<int>(SendMessage(list, LB_GETTOPINDEX, 0, 0));
        int fullLines = client.bottom / height;
        bool inView = index_ >= top && index_ < top + (fullLines > 0 ? fullLines : 1);
        if (!inView) {
            if (scrolled_)
                throw ActionError("line " + std::to_string(index_) + " of list box " + std::to_string(id_) +
                                  " cannot be scrolled into view");
            // Scroll this round, click the next, after the list has repainted.
            SendMessage(list, LB_SETTOPINDEX, static_cast<WPARAM>(index_), 0);
            scrolled_ = true;
            return false;
        }
        POINT p{client.right / 2, (index_ - top) * height + height / 2};
        ClientToScreen(list, &p);
        ClickAtScreen(p, true);
        return true;
    }

private:
    int id_;
    int index_;
    bool scrolled_ = false;
};

class SetEnvAction : public Action {
public:
    SetEnvAction(std::string name, std::string value) : name_(std::move(name)), value_(std::move(value)) {}
    bool Step() override {
        if (::setenv(name_.c_str(), value_.c_str(), 1) != 0) throw ActionError("cannot set " + name_);
        return true;
    }

private:
    std::string name_;
    std::string value_;
};

class EndSessionAction : public Action {
public:
    bool Step() override {
        user::QueryEndSession();
        return true;
    }
};

std::vector<KeyStroke> StrokesForNames(const std::vector<std::string>& names) {
    if (names.empty()) throw ActionError("key takes one or more key names");
    std::vector<KeyStroke> strokes;
    for (const auto& n : names) {
        auto k = ParseKeyName(n);
        if (!k) throw ActionError("unknown key name: " + n);
        strokes.push_back(*k);
    }
    return strokes;
}

std::unique_ptr<Action> MakeAction(const Command& c) {
    using K = Command::Kind;
    switch (c.kind) {
    case K::Wait: return Wait(c.seconds);
    case K::Key: return Keys(c.words);
    case K::Type: return Type(c.words.at(0));
    case K::Click: return Click(c.x, c.y, false);
    case K::DoubleClick: return Click(c.x, c.y, true);
    case K::Menu: return Menu(c.words);
    case K::DoubleClickItem: return DoubleClickItem(c.x, c.y);
    case K::Close: return Close();
    case K::SetEnv: return SetEnv(c.words.at(0), c.words.at(1));
    case K::EndSession: return EndSession();
    case K::Dump: return DumpTo(c.words.at(0));
    case K::Screenshot: return c.words.size() > 1 ? ScreenshotOf(c.words[0], c.words[1]) : ScreenshotTo(c.words[0]);
    }
    throw ActionError("unknown command");
}

}  // namespace

std::unique_ptr<Action> ParseLine(const std::string& line) {
    auto command = ParseCommand(line);
    if (!command) return nullptr;
    return MakeAction(*command);
}

std::unique_ptr<Action> Wait(double seconds) {
    if (!(seconds >= 0) || !std::isfinite(seconds)) throw ActionError("not a number of seconds");
    return std::make_unique<WaitAction>(seconds);
}

std::unique_ptr<Action> Keys(const std::vector<std::string>& keyNames) {
    return std::make_unique<KeysAction>(StrokesForNames(keyNames));
}

std::unique_ptr<Action> Type(const std::string& text) {
    std::vector<KeyStroke> strokes;
    for (char c : text) {
        auto k = KeyForCharacter(c);
        if (!k) throw ActionError("no key types the character " + std::to_string(static_cast<unsigned char>(c)));
        strokes.push_back(*k);
    }
    return std::make_unique<KeysAction>(std::move(strokes));
}

std::unique_ptr<Action> Click(int x, int y, bool doubleClick) {
    return std::make_unique<ClickAction>(x, y, doubleClick);
}

std::unique_ptr<Action> Menu(const std::vector<std::string>& path) { return std::make_unique<MenuAction>(path); }

std::unique_ptr<Action> DoubleClickItem(int controlId, int index) {
    return std::make_unique<DoubleClickItemAction>(controlId, index);
}

std::unique_ptr<Action> Close() { return Keys({"ALT+F4"}); }

std::unique_ptr<Action> SetEnv(const std::string& name, const std::string& value) {
    if (name.empty() || name.find('=') != std::string::npos) throw ActionError("not a variable name: " + name);
    return std::make_unique<SetEnvAction>(name, value);
}

std::unique_ptr<Action> EndSession() { return std::make_unique<EndSessionAction>(); }

}  // namespace w16::automation
