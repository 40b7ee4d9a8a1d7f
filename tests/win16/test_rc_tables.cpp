// The tables that the build compiled from test_rc_tables.rc, as the program
// finds them in the registry at run time.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <map>
#include <string>

#include "w16/resources.h"

namespace res = w16::res;

namespace {

struct Named {
    const char* name;
    uint32_t value;
};
#define NAMED(x) \
    Named { #x, static_cast < uint32_t>(x) }

// Every name the compiler resolves on its own, with the value windows.h gives it.
const Named kPlatformNames[] = {
    NAMED(BS_3STATE),
    NAMED(BS_AUTO3STATE),
    NAMED(BS_AUTOCHECKBOX),
    NAMED(BS_AUTORADIOBUTTON),
    NAMED(BS_CHECKBOX),
    NAMED(BS_DEFPUSHBUTTON),
    NAMED(BS_GROUPBOX),
    NAMED(BS_LEFTTEXT),
    NAMED(BS_OWNERDRAW),
    NAMED(BS_PUSHBUTTON),
    NAMED(BS_RADIOBUTTON),
    NAMED(BS_USERBUTTON),
    NAMED(DS_ABSALIGN),
    NAMED(DS_LOCALEDIT),
    NAMED(DS_MODALFRAME),
    NAMED(DS_NOIDLEMSG),
    NAMED(DS_SETFONT),
    NAMED(DS_SYSMODAL),
    NAMED(ES_AUTOHSCROLL),
    NAMED(ES_AUTOVSCROLL),
    NAMED(ES_CENTER),
    NAMED(ES_LEFT),
    NAMED(ES_LOWERCASE),
    NAMED(ES_MULTILINE),
    NAMED(ES_NOHIDESEL),
    NAMED(ES_OEMCONVERT),
    NAMED(ES_PASSWORD),
    NAMED(ES_READONLY),
    NAMED(ES_RIGHT),
    NAMED(ES_UPPERCASE),
    NAMED(LBS_DISABLENOSCROLL),
    NAMED(LBS_EXTENDEDSEL),
    NAMED(LBS_HASSTRINGS),
    NAMED(LBS_MULTICOLUMN),
    NAMED(LBS_MULTIPLESEL),
    NAMED(LBS_NOINTEGRALHEIGHT),
    NAMED(LBS_NOREDRAW),
    NAMED(LBS_NOTIFY),
    NAMED(LBS_OWNERDRAWFIXED),
    NAMED(LBS_OWNERDRAWVARIABLE),
    NAMED(LBS_SORT),
    NAMED(LBS_STANDARD),
    NAMED(LBS_USETABSTOPS),
    NAMED(LBS_WANTKEYBOARDINPUT),
    NAMED(SBS_HORZ),
    NAMED(SBS_VERT),
    NAMED(SS_BLACKFRAME),
    NAMED(SS_BLACKRECT),
    NAMED(SS_CENTER),
    NAMED(SS_GRAYFRAME),
    NAMED(SS_GRAYRECT),
    NAMED(SS_ICON),
    NAMED(SS_LEFT),
    NAMED(SS_LEFTNOWORDWRAP),
    NAMED(SS_NOPREFIX),
    NAMED(SS_RIGHT),
    NAMED(SS_SIMPLE),
    NAMED(SS_WHITEFRAME),
    NAMED(SS_WHITERECT),
    NAMED(VK_ADD),
    NAMED(VK_BACK),
    NAMED(VK_CANCEL),
    NAMED(VK_CAPITAL),
    NAMED(VK_CLEAR),
    NAMED(VK_CONTROL),
    NAMED(VK_DECIMAL),
    NAMED(VK_DELETE),
    NAMED(VK_DIVIDE),
    NAMED(VK_DOWN),
    NAMED(VK_END),
    NAMED(VK_ESCAPE),
    NAMED(VK_EXECUTE),
    NAMED(VK_F1),
    NAMED(VK_F10),
    NAMED(VK_F11),
    NAMED(VK_F12),
    NAMED(VK_F2),
    NAMED(VK_F3),
    NAMED(VK_F4),
    NAMED(VK_F5),
    NAMED(VK_F6),
    NAMED(VK_F7),
    NAMED(VK_F8),
    NAMED(VK_F9),
    NAMED(VK_HELP),
    NAMED(VK_HOME),
    NAMED(VK_INSERT),
    NAMED(VK_LBUTTON),
    NAMED(VK_LEFT),
    NAMED(VK_MBUTTON),
    NAMED(VK_MENU),
    NAMED(VK_MULTIPLY),
    NAMED(VK_NEXT),
    NAMED(VK_NUMLOCK),
    NAMED(VK_NUMPAD0),
    NAMED(VK_PAUSE),
    NAMED(VK_PRINT),
    NAMED(VK_PRIOR),
    NAMED(VK_RBUTTON),
    NAMED(VK_RETURN),
    NAMED(VK_RIGHT),
    NAMED(VK_SELECT),
    NAMED(VK_SEPARATOR),
    NAMED(VK_SHIFT),
    NAMED(VK_SNAPSHOT),
    NAMED(VK_SPACE),
    NAMED(VK_SUBTRACT),
    NAMED(VK_TAB),
    NAMED(VK_UP),
    NAMED(WS_BORDER),
    NAMED(WS_CAPTION),
    NAMED(WS_CHILD),
    NAMED(WS_CHILDWINDOW),
    NAMED(WS_CLIPCHILDREN),
    NAMED(WS_CLIPSIBLINGS),
    NAMED(WS_DISABLED),
    NAMED(WS_DLGFRAME),
    NAMED(WS_GROUP),
    NAMED(WS_HSCROLL),
    NAMED(WS_ICONIC),
    NAMED(WS_MAXIMIZE),
    NAMED(WS_MAXIMIZEBOX),
    NAMED(WS_MINIMIZE),
    NAMED(WS_MINIMIZEBOX),
    NAMED(WS_OVERLAPPED),
    NAMED(WS_OVERLAPPEDWINDOW),
    NAMED(WS_POPUP),
    NAMED(WS_POPUPWINDOW),
    NAMED(WS_SYSMENU),
    NAMED(WS_TABSTOP),
    NAMED(WS_THICKFRAME),
    NAMED(WS_TILEDWINDOW),
    NAMED(WS_VISIBLE),
    NAMED(WS_VSCROLL),
};

TEST(RcTables, EveryKnownNameHasThePlatformsValue) {
    const res::DialogTemplate* names = res::FindDialog("NAMES");
    ASSERT_NE(names, nullptr);
    std::map<std::string, uint32_t> compiled;
    for (const res::DialogItem& item : names->items) compiled[item.text] = item.style;
    for (const Named& n : kPlatformNames) {
        auto it = compiled.find(n.name);
        ASSERT_NE(it, compiled.end()) << n.name << " missing from names.rc";
        EXPECT_EQ(it->second, n.value) << n.name;
    }
}

TEST(RcTables, MenuKeepsStructureTextAndOptions) {
    const res::MenuTemplate* menu = res::FindMenu("TestMenu");
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->items.size(), 3u);

    const res::MenuItem& file = menu->items[0];
    EXPECT_EQ(file.text, "&File");
    EXPECT_EQ(file.flags, MF_POPUP);
    ASSERT_EQ(file.items.size(), 5u);
    EXPECT_EQ(file.items[0].text, "&Open\tCtrl+O");
    EXPECT_EQ(file.items[0].id, 101);
    EXPECT_EQ(file.items[0].flags, MF_CHECKED);
    EXPECT_EQ(file.items[1].id, 102);  // (IDM_OPEN + 1) from the header
    EXPECT_EQ(file.items[1].flags, MF_GRAYED | MF_DISABLED);
    EXPECT_EQ(file.items[2].flags, MF_SEPARATOR);
    EXPECT_EQ(file.items[2].text, "");
    EXPECT_EQ(file.items[2].id, 0);

    const res::MenuItem& recent = file.items[3];
    EXPECT_EQ(recent.flags, MF_POPUP | MF_MENUBARBREAK);
    ASSERT_EQ(recent.items.size(), 1u);
    EXPECT_EQ(recent.items[0].text, "Say \"hi\" \\ \"now\"\nA");
    EXPECT_EQ(recent.items[0].id, 406);  // LOCAL_ID + 2 * 3
    EXPECT_EQ(file.items[4].id, 0x200);
    EXPECT_EQ(file.items[4].flags, MF_MENUBREAK);

    EXPECT_EQ(menu->items[1].text, "&Now!");
    EXPECT_EQ(menu->items[1].id, 400);
    EXPECT_EQ(menu->items[1].flags, 0);
    EXPECT_TRUE(menu->items[1].items.empty());

    EXPECT_EQ(menu->items[2].flags, MF_POPUP | MF_HELP);
    ASSERT_EQ(menu->items[2].items.size(), 1u);
    EXPECT_EQ(menu->items[2].items[0].id, 0x7FFF);
}

TEST(RcTables, AcceleratorsKeepKeysModifiersAndCommands) {
    const res::AcceleratorTable* keys = res::FindAccelerators("TestKeys");
    ASSERT_NE(keys, nullptr);
    struct Expected {
        uint8_t flags;
        uint16_t key;
        uint16_t command;
    } expected[] = {
        {FVIRTKEY, VK_F1, 101},
        {FVIRTKEY | FSHIFT | FCONTROL | FALT | FNOINVERT, VK_F5, 102},
        {0, 'a', 400},
        {0, 26, 400},                     // "^Z": the control character
        {FVIRTKEY | FCONTROL, 'Q', 512},  // a VIRTKEY letter names the key, upper case
        {FALT, 'B', 512},
        {0, 65, 101},
    };
    ASSERT_EQ(keys->entries.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE("entry " + std::to_string(i));
        EXPECT_EQ(keys->entries[i].flags, expected[i].flags);
        EXPECT_EQ(keys->entries[i].key, expected[i].key);
        EXPECT_EQ(keys->entries[i].command, expected[i].command);
    }
}

TEST(RcTables, DialogHeaderTakesStyleCaptionFontMenuAndClass) {
    const res::DialogTemplate* d = res::FindDialog("TestDialog");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->style, static_cast<uint32_t>(WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT));
    EXPECT_EQ(d->x, 10);
    EXPECT_EQ(d->y, -20);
    EXPECT_EQ(d->cx, 200);
    EXPECT_EQ(d->cy, 100);
    EXPECT_EQ(d->caption, "Caption with a \ttab");
    EXPECT_EQ(d->fontName, "Helv");
    EXPECT_EQ(d->pointSize, 8);
    EXPECT_EQ(d->menu, "TestMenu");
    EXPECT_EQ(d->className, "TestDialogClass");

    // Without STYLE a dialog is a bordered popup with a system menu; CAPTION adds the title bar.
    const res::DialogTemplate* numbered = res::FindDialog(res::IntegerName(7));
    ASSERT_NE(numbered, nullptr);
    EXPECT_EQ(numbered->style, static_cast<uint32_t>(WS_POPUP | WS_BORDER | WS_SYSMENU | WS_CAPTION));
    EXPECT_EQ(numbered->caption, "Numbered");
    EXPECT_TRUE(numbered->items.empty());
    EXPECT_EQ(numbered->fontName, "");
    EXPECT_EQ(numbered->pointSize, 0);
}

TEST(RcTables, ControlsInTemplateOrderWithTheirDefaultStyles) {
    const res::DialogTemplate* d = res::FindDialog("TestDialog");
    ASSERT_NE(d, nullptr);
    constexpr uint32_t child = WS_CHILD | WS_VISIBLE;
    const res::DialogItem expected[] = {
        {"STATIC", "left", 65535, child | SS_LEFT | WS_GROUP, 1, 2, 3, 4},
        {"STATIC", "centre", 2, child | SS_CENTER | WS_GROUP, 5, 6, 7, 8},
        {"STATIC", "right", 3, child | SS_RIGHT | SS_NOPREFIX, 9, 10, 11, 12},
        {"EDIT", "", 300, child | ES_LEFT | WS_BORDER | WS_TABSTOP | ES_RIGHT | ES_AUTOHSCROLL, 13, 14, 15, 16},
        {"BUTTON", "Push", 5, child | BS_PUSHBUTTON | WS_TABSTOP, 17, 18, 19, 20},
        {"BUTTON", "Default", IDOK, child | BS_DEFPUSHBUTTON, 21, 22, 23, 24},
        {"STATIC", "TestIcon4", 7, child | SS_ICON, 25, 26, 0, 0},
        {"STATIC", "TestIcon4", 8, child | SS_ICON | WS_DISABLED, 27, 28, 16, 16},
        {"BUTTON", "Check", 9, child | BS_AUTOCHECKBOX | WS_TABSTOP, 29, 30, 31, 32},
        {"MyOwnClass", "", 10, child, 33, 34, 35, 36},
        {"STATIC", "TestIcon1", 11, child | SS_ICON, 37, 38, 39, 40},
        {"BUTTON", "Group", 12, child | BS_GROUPBOX, 41, 42, 43, 44},
        {"LISTBOX", "", 13, child | LBS_NOTIFY | WS_BORDER | LBS_SORT | WS_VSCROLL, 45, 46, 47, 48},
    };
    ASSERT_EQ(d->items.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const res::DialogItem& got = d->items[i];
        const res::DialogItem& want = expected[i];
        SCOPED_TRACE("control " + std::to_string(i + 1) + " (" + want.text + ")");
        EXPECT_EQ(got.className, want.className);
        EXPECT_EQ(got.text, want.text);
        EXPECT_EQ(got.id, want.id);
        EXPECT_EQ(got.style, want.style) << std::hex << got.style << " != " << want.style;
        EXPECT_EQ(got.x, want.x);
        EXPECT_EQ(got.y, want.y);
        EXPECT_EQ(got.cx, want.cx);
        EXPECT_EQ(got.cy, want.cy);
    }
}

// The pattern tests/data/rc/make_icons.py draws.
uint32_t PaletteColour(unsigned i) {
    return ((i * 16 + 1) & 0xFF) << 16 | ((255 - i * 8) & 0xFF) << 8 | ((i * 3) & 0xFF);
}
unsigned ColourIndex(int x, int y, unsigned colours) { return static_cast<unsigned>(x * 3 + y * 5) % colours; }
bool Masked(int x, int y) { return (x + 2 * y) % 7 == 0; }
uint32_t TrueColour(int x, int y) {
    return static_cast<uint32_t>((x * 8) & 0xFF) << 16 | static_cast<uint32_t>((y * 8) & 0xFF) << 8 |
           static_cast<uint32_t>((x ^ y) & 0xFF);
}

struct IconCase {
    const char* name;
    unsigned colours;  // palette size; 0 for true colour
    bool alpha;        // a 32-bit image with its own alpha channel
    friend void PrintTo(const IconCase& c, std::ostream* os) { *os << c.name; }
};

class RcIcons : public testing::TestWithParam<IconCase> {};

TEST_P(RcIcons, DecodedPixelByPixel) {
    const IconCase& c = GetParam();
    const res::IconImage* icon = res::FindIcon(c.name);
    ASSERT_NE(icon, nullptr);
    ASSERT_EQ(icon->width, 32);
    ASSERT_EQ(icon->height, 32);
    ASSERT_EQ(icon->pixels.size(), 32u * 32u);
    int wrong = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const uint32_t rgb = c.colours ? PaletteColour(ColourIndex(x, y, c.colours)) : TrueColour(x, y);
            uint32_t want;
            if (c.alpha)
                want = static_cast<uint32_t>((y * 8) & 0xFF) << 24 | rgb;
            else
                want = Masked(x, y) ? rgb : (0xFF000000u | rgb);
            const uint32_t got = icon->pixels[static_cast<size_t>(y) * 32 + x];
            if (got != want && ++wrong <= 5)
                ADD_FAILURE() << c.name << " pixel (" << x << "," << y << "): " << std::hex << got << " != " << want;
        }
    EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(EveryDepth, RcIcons,
                         testing::Values(IconCase{"TestIcon1", 2, false}, IconCase{"TestIcon4", 16, false},
                                         IconCase{"TestIcon8", 200, false}, IconCase{"TestIcon24", 0, false},
                                         IconCase{"TestIcon32Alpha", 0, true}, IconCase{"TestIcon32Mask", 0, false},
                                         // of 16x16/8, 32x32/1, 32x32/8 and 48x48/4: the deepest 32x32
                                         IconCase{"TestIconMulti", 200, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RcRegistry, NamesCompareWithoutCaseAndUnknownNamesAreNull) {
    EXPECT_EQ(res::FindMenu("testmenu"), res::FindMenu("TESTMENU"));
    EXPECT_NE(res::FindMenu("testmenu"), nullptr);
    EXPECT_NE(res::FindIcon("testicon4"), nullptr);
    EXPECT_EQ(res::FindMenu("TestMenuX"), nullptr);
    EXPECT_EQ(res::FindMenu("TestKeys"), nullptr);  // an accelerator table is not a menu
    EXPECT_EQ(res::FindDialog("7"), nullptr);       // a numbered resource is "#7"
    EXPECT_EQ(res::IntegerName(7), "#7");
}

TEST(RcRegistry, ReRegisteringReplacesInPlace) {
    const res::AcceleratorTable* before = res::FindAccelerators("TestKeys");
    ASSERT_NE(before, nullptr);
    res::AcceleratorTable replacement;
    replacement.entries.push_back({FVIRTKEY, VK_F2, 9});
    res::Register("TESTKEYS", replacement);
    const res::AcceleratorTable* after = res::FindAccelerators("testkeys");
    EXPECT_EQ(after, before);  // a loader's pointer stays valid
    ASSERT_EQ(after->entries.size(), 1u);
    EXPECT_EQ(after->entries[0].key, VK_F2);
}

TEST(RcRegistry, ModuleDefinitionIsAbsentUntilRegistered) {
    // This program has no .def file.
    EXPECT_EQ(res::Module(), nullptr);
    res::ModuleDefinition m;
    m.name = "TESTMOD";
    m.exports.push_back({"PROC", 1, reinterpret_cast<const void*>(&res::IntegerName)});
    res::Register(m);
    ASSERT_NE(res::Module(), nullptr);
    EXPECT_EQ(res::Module()->name, "TESTMOD");
    ASSERT_EQ(res::Module()->exports.size(), 1u);
    EXPECT_EQ(res::Module()->exports[0].ordinal, 1);
}

}  // namespace
