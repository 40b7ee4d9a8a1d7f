#include "script_parser.h"

#include <cctype>
#include <fstream>
#include <iterator>
#include <map>

#include "expression.h"
#include "ico_decoder.h"
#include "names.h"

namespace w16rc {
namespace {

// Flag values of the platform's menus, accelerators and styles.
constexpr uint16_t kMfGrayed = 0x0001, kMfDisabled = 0x0002, kMfChecked = 0x0008, kMfPopup = 0x0010,
                   kMfMenuBarBreak = 0x0020, kMfMenuBreak = 0x0040, kMfSeparator = 0x0800, kMfHelp = 0x4000;
constexpr uint8_t kFVirtKey = 0x01, kFNoInvert = 0x02, kFShift = 0x04, kFControl = 0x08, kFAlt = 0x10;
constexpr uint32_t kWsPopup = 0x80000000, kWsChild = 0x40000000, kWsVisible = 0x10000000, kWsCaption = 0x00C00000,
                   kWsBorder = 0x00800000, kWsSysMenu = 0x00080000, kWsGroup = 0x00020000, kWsTabStop = 0x00010000,
                   kDsSetFont = 0x40;

std::string Upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// The short forms of dialog controls and what they stand for.
struct ShortForm {
    std::string_view keyword;
    std::string_view className;
    bool hasText;
    uint32_t style;  // besides WS_CHILD | WS_VISIBLE
};
constexpr ShortForm kShortForms[] = {
    {"LTEXT", "STATIC", true, 0x0000 | kWsGroup},
    {"CTEXT", "STATIC", true, 0x0001 | kWsGroup},
    {"RTEXT", "STATIC", true, 0x0002 | kWsGroup},
    {"EDITTEXT", "EDIT", false, 0x0000 | kWsBorder | kWsTabStop},
    {"PUSHBUTTON", "BUTTON", true, 0x0000 | kWsTabStop},
    {"DEFPUSHBUTTON", "BUTTON", true, 0x0001 | kWsTabStop},
    {"CHECKBOX", "BUTTON", true, 0x0002 | kWsTabStop},
    {"AUTOCHECKBOX", "BUTTON", true, 0x0003 | kWsTabStop},
    {"RADIOBUTTON", "BUTTON", true, 0x0004},
    {"AUTORADIOBUTTON", "BUTTON", true, 0x0009},
    {"GROUPBOX", "BUTTON", true, 0x0007},
    {"LISTBOX", "LISTBOX", false, 0x0001 | kWsBorder},
    {"COMBOBOX", "COMBOBOX", false, 0x0001 | kWsTabStop},
    {"SCROLLBAR", "SCROLLBAR", false, 0x0000},
};

constexpr std::string_view kPredefinedClasses[] = {"BUTTON", "EDIT", "STATIC", "LISTBOX", "SCROLLBAR", "COMBOBOX"};

constexpr std::string_view kLoadOptions[] = {"PRELOAD", "LOADONCALL", "FIXED",  "MOVEABLE", "DISCARDABLE",
                                             "PURE",    "IMPURE",     "SHARED", "NONSHARED"};

constexpr std::string_view kUnsupportedTypes[] = {
    "BITMAP",   "CURSOR",       "FONT", "RCDATA",   "STRINGTABLE", "VERSIONINFO", "MENUEX",
    "DIALOGEX", "MESSAGETABLE", "HTML", "MANIFEST", "TEXTINCLUDE", "DLGINCLUDE"};

class Parser {
public:
    Parser(const std::vector<Token>& tokens, const FileFinder& findFile, std::vector<std::string>& filesRead)
        : in_(tokens), findFile_(findFile), filesRead_(filesRead) {}

    std::vector<Resource> Run() {
        std::vector<Resource> out;
        std::map<std::pair<size_t, std::string>, Location> seen;
        while (!in_.AtEnd()) {
            if (in_.TakePunct(";")) continue;
            Resource r = Statement();
            auto key = std::make_pair(r.body.index(), Upper(r.name));
            if (auto it = seen.find(key); it != seen.end())
                throw Error(r.where, "resource '" + r.name + "' is defined twice (first at line " +
                                         std::to_string(it->second.line) + " of " + it->second.file + ")");
            seen.emplace(key, r.where);
            out.push_back(std::move(r));
        }
        return out;
    }

private:
    // ---- statements ----

    Resource Statement() {
        Resource r;
        const Token& first = in_.Peek();
        r.where = first.where;
        // The one type written without a name before it.
        if (first.IsKeyword("STRINGTABLE"))
            throw Error(first.where, "resource type STRINGTABLE is not supported by this compiler");
        r.name = ResourceName(in_.Next());
        const Token& type = in_.Next();
        if (type.kind != TokenKind::Identifier)
            throw Error(type.where, "expected a resource type after '" + r.name + "', found " + Describe(type));
        for (auto t : kUnsupportedTypes)
            if (type.IsKeyword(t))
                throw Error(type.where, "resource type " + Upper(type.text) + " is not supported by this compiler");
        SkipLoadOptions();
        if (type.IsKeyword("MENU"))
            r.body = MenuBody();
        else if (type.IsKeyword("ACCELERATORS"))
            r.body = AcceleratorsBody();
        else if (type.IsKeyword("DIALOG"))
            r.body = DialogBody();
        else if (type.IsKeyword("ICON"))
            r.body = IconBody(type.where);
        else
            throw Error(type.where, "unknown resource type '" + type.text + "'");
        return r;
    }

    std::string ResourceName(const Token& t) {
        if (t.kind == TokenKind::Identifier || t.kind == TokenKind::String) {
            if (t.text.empty()) throw Error(t.where, "a resource name may not be empty");
            return t.text;
        }
        if (t.kind == TokenKind::Number) {
            if (t.value < 1 || t.value > 0xFFFF) throw Error(t.where, "a resource number must be 1 to 65535");
            return "#" + std::to_string(t.value);
        }
        throw Error(t.where, "expected a resource name, found " + Describe(t));
    }

    void SkipLoadOptions() {
        while (true) {
            bool skipped = false;
            for (auto o : kLoadOptions) skipped = skipped || in_.TakeKeyword(o);
            if (!skipped) return;
        }
    }

    void BlockBegin(std::string_view what) {
        if (in_.TakePunct("{") || in_.TakeKeyword("BEGIN")) return;
        throw Error(in_.WhereMissing(),
                    "expected '{' or BEGIN to start the " + std::string(what) + ", found " + Describe(in_.Peek()));
    }

    bool BlockEnd() {
        if (in_.AtEnd()) throw Error(in_.Where(), "missing '}' or END before the end of the file");
        return in_.TakePunct("}") || in_.TakeKeyword("END");
    }

    // ---- values ----

    int64_t Expression() { return EvaluateExpression(in_, ResolveKnownName); }

    uint16_t Id(std::string_view what) {
        const Location where = in_.Where();
        const int64_t v = Expression();
        if (v < -32768 || v > 65535)
            throw Error(where, std::string(what) + " " + std::to_string(v) + " does not fit in 16 bits");
        return static_cast<uint16_t>(v);
    }

    int16_t Coordinate() {
        const Location where = in_.Where();
        const int64_t v = Expression();
        if (v < -32768 || v > 32767) throw Error(where, "coordinate " + std::to_string(v) + " is out of range");
        return static_cast<int16_t>(v);
    }

    // A style: terms joined by '|'; NOT x takes the bits of x away from what
    // stands so far (the defaults of a short form included).
    uint32_t Style(uint32_t base) {
        const Location where = in_.Where();
        int64_t style = base;
        do {
            const bool negate = in_.TakeKeyword("NOT");
            const int64_t term = EvaluateExpression(in_, ResolveKnownName, true);
            if (negate)
                style &= ~term;
            else
                style |= term;
        } while (in_.TakePunct("|"));
        if (style < -0x80000000ll || style > 0xFFFFFFFFll) throw Error(where, "style does not fit in 32 bits");
        return static_cast<uint32_t>(style);
    }

    std::string String(std::string_view what) {
        const Token& t = in_.Next();
        if (t.kind != TokenKind::String)
            throw Error(t.where, "expected " + std::string(what) + " in double quotes, found " + Describe(t));
        return t.text;
    }

    void Comma(std::string_view after) { in_.ExpectPunct(",", "after " + std::string(after)); }

    // ---- MENU ----

    Menu MenuBody() {
        Menu menu;
        BlockBegin("menu");
        menu.items = MenuItems();
        return menu;
    }

    std::vector<MenuItem> MenuItems() {
        std::vector<MenuItem> items;
        while (!BlockEnd()) {
            const Token& keyword = in_.Next();
            MenuItem item;
            if (keyword.IsKeyword("MENUITEM")) {
                if (in_.TakeKeyword("SEPARATOR")) {
                    item.flags = kMfSeparator;
                } else {
                    item.text = String("the item's text");
                    Comma("the item's text");
                    item.id = Id("command id");
                    item.flags = MenuOptions();
                }
            } else if (keyword.IsKeyword("POPUP")) {
                item.text = String("the popup's text");
                item.flags = static_cast<uint16_t>(kMfPopup | MenuOptions());
                BlockBegin("popup");
                if (++popupDepth_ > kMaxPopupDepth) throw Error(keyword.where, "popup menus nested too deeply");
                item.items = MenuItems();
                --popupDepth_;
            } else {
                throw Error(keyword.where, "expected MENUITEM or POPUP, found " + Describe(keyword));
            }
            items.push_back(std::move(item));
        }
        return items;
    }

    uint16_t MenuOptions() {
        static constexpr std::pair<std::string_view, uint16_t> kOptions[] = {
            {"CHECKED", kMfChecked},           {"GRAYED", kMfGrayed},       {"INACTIVE", kMfDisabled},
            {"MENUBARBREAK", kMfMenuBarBreak}, {"MENUBREAK", kMfMenuBreak}, {"HELP", kMfHelp}};
        uint16_t flags = 0;
        while (true) {
            const bool comma = in_.Peek().IsPunct(",");
            const Token& t = in_.Peek(comma ? 1 : 0);
            bool matched = false;
            for (auto [name, flag] : kOptions)
                if (t.IsKeyword(name)) {
                    flags |= flag;
                    matched = true;
                }
            if (!matched) {
                if (comma) throw Error(t.where, "unknown menu item option " + Describe(t));
                return flags;
            }
            if (comma) in_.Next();
            in_.Next();
        }
    }

    // ---- ACCELERATORS ----

    AcceleratorTable AcceleratorsBody() {
        AcceleratorTable table;
        BlockBegin("accelerator table");
        while (!BlockEnd()) {
            if (in_.TakePunct(";")) continue;
            table.entries.push_back(AcceleratorEntry());
        }
        return table;
    }

    Accelerator AcceleratorEntry() {
        const Token event = in_.Peek();
        std::string keyText;
        int64_t key = 0;
        if (event.kind == TokenKind::String) {
            in_.Next();
            keyText = event.text;
            if (keyText.size() == 1) {
                key = static_cast<unsigned char>(keyText[0]);
            } else if (keyText.size() == 2 && keyText[0] == '^') {
                const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(keyText[1])));
                if (c < '@' || c > '_')
                    throw Error(event.where, "\"^" + std::string(1, keyText[1]) + "\" is not a control character");
                key = c - '@';
            } else {
                throw Error(event.where,
                            "an accelerator key in quotes is one character or ^ and a letter, not \"" + keyText + "\"");
            }
        } else {
            key = Expression();
        }
        if (key < 0 || key > 0xFFFF)
            throw Error(event.where, "accelerator key " + std::to_string(key) + " is out of range");
        Comma("the accelerator key");
        Accelerator a;
        a.command = Id("command id");
        bool ascii = false;
        while (in_.Peek().IsPunct(",") || IsAcceleratorOption(in_.Peek())) {
            in_.TakePunct(",");
            const Token& o = in_.Next();
            if (o.IsKeyword("VIRTKEY"))
                a.flags |= kFVirtKey;
            else if (o.IsKeyword("ASCII"))
                ascii = true;
            else if (o.IsKeyword("NOINVERT"))
                a.flags |= kFNoInvert;
            else if (o.IsKeyword("SHIFT"))
                a.flags |= kFShift;
            else if (o.IsKeyword("CONTROL"))
                a.flags |= kFControl;
            else if (o.IsKeyword("ALT"))
                a.flags |= kFAlt;
            else
                throw Error(o.where, "unknown accelerator option " + Describe(o));
        }
        const bool virtKey = (a.flags & kFVirtKey) != 0;
        if (virtKey && ascii) throw Error(event.where, "an accelerator cannot be both ASCII and VIRTKEY");
        if (!virtKey && (a.flags & (kFShift | kFControl)))
            throw Error(event.where, "SHIFT and CONTROL apply only to VIRTKEY accelerators");
        if (virtKey && event.kind == TokenKind::String) {
            if (keyText[0] == '^') throw Error(event.where, "a VIRTKEY accelerator cannot be a control character");
            key = static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(keyText[0])));
        }
        if (!virtKey && event.kind == TokenKind::Identifier && event.text.rfind("VK_", 0) == 0)
            Warn(event.where, event.text + " without VIRTKEY is taken as the character code " + std::to_string(key));
        a.key = static_cast<uint16_t>(key);
        return a;
    }

    static bool IsAcceleratorOption(const Token& t) {
        for (auto o : {"VIRTKEY", "ASCII", "NOINVERT", "SHIFT", "CONTROL", "ALT"})
            if (t.IsKeyword(o)) return true;
        return false;
    }

    // ---- DIALOG ----

    Dialog DialogBody() {
        Dialog d;
        d.x = Coordinate();
        Comma("x");
        d.y = Coordinate();
        Comma("y");
        d.cx = Coordinate();
        Comma("the width");
        d.cy = Coordinate();
        d.style = kWsPopup | kWsBorder | kWsSysMenu;
        bool hasCaption = false, hasFont = false;
        while (!in_.Peek().IsPunct("{") && !in_.Peek().IsKeyword("BEGIN")) {
            const Token& option = in_.Next();
            if (option.IsKeyword("STYLE")) {
                d.style = Style(0);
            } else if (option.IsKeyword("CAPTION")) {
                d.caption = String("the caption");
                hasCaption = true;
            } else if (option.IsKeyword("FONT")) {
                const Location where = in_.Where();
                const int64_t size = Expression();
                if (size < 1 || size > 0xFFFF)
                    throw Error(where, "font size " + std::to_string(size) + " is out of range");
                d.pointSize = static_cast<uint16_t>(size);
                Comma("the font size");
                d.fontName = String("the font name");
                hasFont = true;
            } else if (option.IsKeyword("MENU")) {
                d.menu = ResourceName(in_.Next());
            } else if (option.IsKeyword("CLASS")) {
                const Token& c = in_.Next();
                if (c.kind != TokenKind::String && c.kind != TokenKind::Identifier)
                    throw Error(c.where, "expected a class name, found " + Describe(c));
                d.className = c.text;
            } else if (option.kind == TokenKind::End) {
                throw Error(option.where, "dialog without a body: expected '{' or BEGIN");
            } else {
                throw Error(option.where, "unknown dialog option " + Describe(option));
            }
        }
        // A caption brings its title bar, a font its flag, whatever STYLE says.
        if (hasCaption) d.style |= kWsCaption;
        if (hasFont) d.style |= kDsSetFont;
        BlockBegin("dialog");
        while (!BlockEnd()) {
            if (in_.TakePunct(";")) continue;
            d.items.push_back(Control());
        }
        return d;
    }

    // Text of a control: a string; for icons and CONTROL also a name or number.
    std::string ControlText(bool allowName) {
        const Token& t = in_.Peek();
        if (t.kind == TokenKind::String) return in_.Next().text;
        if (allowName && (t.kind == TokenKind::Identifier || t.kind == TokenKind::Number))
            return ResourceName(in_.Next());
        throw Error(t.where, "expected the control's text in double quotes, found " + Describe(t));
    }

    void Placement(DialogItem& item) {
        item.x = Coordinate();
        Comma("x");
        item.y = Coordinate();
        Comma("y");
        item.cx = Coordinate();
        Comma("the width");
        item.cy = Coordinate();
    }

    DialogItem Control() {
        const Token keyword = in_.Next();
        DialogItem item;
        constexpr uint32_t kChild = kWsChild | kWsVisible;
        if (keyword.IsKeyword("CONTROL")) {
            item.text = ControlText(true);
            Comma("the text");
            item.id = Id("control id");
            Comma("the id");
            const Token& c = in_.Next();
            if (c.kind != TokenKind::String && c.kind != TokenKind::Identifier)
                throw Error(c.where, "expected the control's class, found " + Describe(c));
            item.className = ClassName(c.text);
            Comma("the class");
            item.style = Style(kChild);
            Comma("the style");
            Placement(item);
            return item;
        }
        if (keyword.IsKeyword("ICON")) {
            item.className = "STATIC";
            item.text = ControlText(true);
            Comma("the icon's name");
            item.id = Id("control id");
            Comma("the id");
            item.x = Coordinate();
            Comma("x");
            item.y = Coordinate();
            item.style = kChild | 0x0003;
            if (in_.TakePunct(",")) {
                item.cx = Coordinate();
                Comma("the width");
                item.cy = Coordinate();
                if (in_.TakePunct(",")) item.style = Style(item.style);
            }
            return item;
        }
        for (const ShortForm& form : kShortForms) {
            if (!keyword.IsKeyword(form.keyword)) continue;
            item.className = std::string(form.className);
            if (form.hasText) {
                item.text = ControlText(false);
                Comma("the text");
            }
            item.id = Id("control id");
            Comma("the id");
            Placement(item);
            item.style = kChild | form.style;
            if (in_.TakePunct(",")) item.style = Style(item.style);
            return item;
        }
        throw Error(keyword.where,
                    "expected a control (CONTROL, LTEXT, EDITTEXT, PUSHBUTTON, ICON, ...), found " + Describe(keyword));
    }

    static std::string ClassName(const std::string& written) {
        const std::string upper = Upper(written);
        for (auto c : kPredefinedClasses)
            if (upper == c) return upper;
        return written;
    }

    // ---- ICON ----

    Icon IconBody(const Location& where) {
        const Token& file = in_.Next();
        if (file.kind != TokenKind::String)
            throw Error(file.where, "expected the icon's file name in double quotes, found " + Describe(file));
        const std::filesystem::path path = findFile_(file.text, where);
        if (path.empty()) throw Error(file.where, "cannot find icon file '" + file.text + "'");
        std::ifstream in(path, std::ios::binary);
        if (!in) throw Error(file.where, "cannot open icon file " + path.string());
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        filesRead_.push_back(path.string());
        try {
            Icon icon = DecodeIcon(bytes, path.string());
            icon.file = path.string();
            return icon;
        } catch (const Error& e) {
            throw Error(file.where, e.what());
        }
    }

    static constexpr int kMaxPopupDepth = 32;
    int popupDepth_ = 0;
    TokenCursor in_;
    const FileFinder& findFile_;
    std::vector<std::string>& filesRead_;
};

}  // namespace

std::vector<Resource> ParseScript(const std::vector<Token>& tokens, const FileFinder& findFile,
                                  std::vector<std::string>& filesRead) {
    return Parser(tokens, findFile, filesRead).Run();
}

}  // namespace w16rc
