// The program's resources as the resource compiler leaves them: plain tables,
// registered by name when the program starts, found by name at run time.
// The resource compiler (win16/rc) writes C++ that fills these structures and
// registers them through a static Registrar; the loaders (LoadMenu,
// LoadAccelerators, LoadIcon, DialogBox) look them up here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace w16::res {

struct MenuItem {
    std::string text;    // with '&' mnemonics and "\t" as written; empty for a separator
    uint16_t id = 0;     // command id; 0 for popups and separators
    uint16_t flags = 0;  // MF_POPUP, MF_SEPARATOR, MF_CHECKED, MF_GRAYED, MF_DISABLED, MF_HELP, MF_MENUBARBREAK
    std::vector<MenuItem> items;  // the popup's items when MF_POPUP
};

struct MenuTemplate {
    std::vector<MenuItem> items;  // the menu bar, left to right
};

struct Accelerator {
    uint8_t flags = 0;  // FVIRTKEY, FSHIFT, FCONTROL, FALT, FNOINVERT
    uint16_t key = 0;   // virtual key with FVIRTKEY, else the character
    uint16_t command = 0;
};

struct AcceleratorTable {
    std::vector<Accelerator> entries;
};

struct DialogItem {
    std::string className;  // "BUTTON", "EDIT", "STATIC", "LISTBOX", "SCROLLBAR", "COMBOBOX" or a registered class
    std::string text;       // window text; for SS_ICON the icon's resource name
    uint16_t id = 0;        // -1 is stored as 65535
    uint32_t style = 0;     // full window style, WS_CHILD | WS_VISIBLE included as the template gives
    int16_t x = 0, y = 0, cx = 0, cy = 0;  // dialog units
};

struct DialogTemplate {
    uint32_t style = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    std::string caption;
    std::string menu;       // empty: none
    std::string className;  // empty: the system dialog class
    std::string fontName;   // empty: the system font
    uint16_t pointSize = 0;
    std::vector<DialogItem> items;  // template order: creation and tab order
};

struct IconImage {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // width*height, row 0 at the top, 0xAARRGGBB (alpha 0 = transparent)
};

struct ModuleDefinition {
    std::string name;         // NAME
    std::string description;  // DESCRIPTION
    uint32_t heapSize = 0;    // HEAPSIZE
    uint32_t stackSize = 0;   // STACKSIZE
    struct Export {
        std::string name;
        uint16_t ordinal;
        const void* address;  // the procedure; the build fails when it does not exist
    };
    std::vector<Export> exports;
    std::vector<std::string> imports;  // imported module names
};

// Names compare without regard to case, as resource names do on the platform.
void Register(std::string_view name, MenuTemplate menu);
void Register(std::string_view name, AcceleratorTable table);
void Register(std::string_view name, DialogTemplate dialog);
void Register(std::string_view name, IconImage icon);
void Register(ModuleDefinition module);

const MenuTemplate* FindMenu(std::string_view name);
const AcceleratorTable* FindAccelerators(std::string_view name);
const DialogTemplate* FindDialog(std::string_view name);
const IconImage* FindIcon(std::string_view name);
const ModuleDefinition* Module();  // null when the program has no module definition

// A resource named by number (MAKEINTRESOURCE(id), or a script that names it
// with a number) is registered and found under the name "#id".
std::string IntegerName(unsigned id);

// Generated code registers its tables with a namespace-scope Registrar.
struct Registrar {
    template <class F>
    explicit Registrar(F&& registerAll) {
        registerAll();
    }
};

}  // namespace w16::res
