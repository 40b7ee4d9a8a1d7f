#include "names.h"

#include <string_view>

namespace w16rc {
namespace {

struct Named {
    std::string_view name;
    int64_t value;
};

constexpr int64_t kOverlappedWindow = 0x00CF0000;  // OVERLAPPED|CAPTION|SYSMENU|THICKFRAME|MINIMIZEBOX|MAXIMIZEBOX

constexpr Named kFixedNames[] = {
    // window styles
    {"WS_OVERLAPPED", 0x00000000},
    {"WS_TILED", 0x00000000},
    {"WS_POPUP", 0x80000000},
    {"WS_CHILD", 0x40000000},
    {"WS_CHILDWINDOW", 0x40000000},
    {"WS_MINIMIZE", 0x20000000},
    {"WS_ICONIC", 0x20000000},
    {"WS_VISIBLE", 0x10000000},
    {"WS_DISABLED", 0x08000000},
    {"WS_CLIPSIBLINGS", 0x04000000},
    {"WS_CLIPCHILDREN", 0x02000000},
    {"WS_MAXIMIZE", 0x01000000},
    {"WS_CAPTION", 0x00C00000},
    {"WS_BORDER", 0x00800000},
    {"WS_DLGFRAME", 0x00400000},
    {"WS_VSCROLL", 0x00200000},
    {"WS_HSCROLL", 0x00100000},
    {"WS_SYSMENU", 0x00080000},
    {"WS_THICKFRAME", 0x00040000},
    {"WS_SIZEBOX", 0x00040000},
    {"WS_GROUP", 0x00020000},
    {"WS_TABSTOP", 0x00010000},
    {"WS_MINIMIZEBOX", 0x00020000},
    {"WS_MAXIMIZEBOX", 0x00010000},
    {"WS_OVERLAPPEDWINDOW", kOverlappedWindow},
    {"WS_TILEDWINDOW", kOverlappedWindow},
    {"WS_POPUPWINDOW", 0x80880000},
    // dialog styles
    {"DS_ABSALIGN", 0x01},
    {"DS_SYSMODAL", 0x02},
    {"DS_LOCALEDIT", 0x20},
    {"DS_SETFONT", 0x40},
    {"DS_MODALFRAME", 0x80},
    {"DS_NOIDLEMSG", 0x100},
    // static controls
    {"SS_LEFT", 0x00},
    {"SS_CENTER", 0x01},
    {"SS_RIGHT", 0x02},
    {"SS_ICON", 0x03},
    {"SS_BLACKRECT", 0x04},
    {"SS_GRAYRECT", 0x05},
    {"SS_WHITERECT", 0x06},
    {"SS_BLACKFRAME", 0x07},
    {"SS_GRAYFRAME", 0x08},
    {"SS_WHITEFRAME", 0x09},
    {"SS_SIMPLE", 0x0B},
    {"SS_LEFTNOWORDWRAP", 0x0C},
    {"SS_NOPREFIX", 0x80},
    // edit controls
    {"ES_LEFT", 0x0000},
    {"ES_CENTER", 0x0001},
    {"ES_RIGHT", 0x0002},
    {"ES_MULTILINE", 0x0004},
    {"ES_UPPERCASE", 0x0008},
    {"ES_LOWERCASE", 0x0010},
    {"ES_PASSWORD", 0x0020},
    {"ES_AUTOVSCROLL", 0x0040},
    {"ES_AUTOHSCROLL", 0x0080},
    {"ES_NOHIDESEL", 0x0100},
    {"ES_OEMCONVERT", 0x0400},
    {"ES_READONLY", 0x0800},
    {"ES_WANTRETURN", 0x1000},
    // buttons
    {"BS_PUSHBUTTON", 0x00},
    {"BS_DEFPUSHBUTTON", 0x01},
    {"BS_CHECKBOX", 0x02},
    {"BS_AUTOCHECKBOX", 0x03},
    {"BS_RADIOBUTTON", 0x04},
    {"BS_3STATE", 0x05},
    {"BS_AUTO3STATE", 0x06},
    {"BS_GROUPBOX", 0x07},
    {"BS_USERBUTTON", 0x08},
    {"BS_AUTORADIOBUTTON", 0x09},
    {"BS_OWNERDRAW", 0x0B},
    {"BS_LEFTTEXT", 0x20},
    // list boxes
    {"LBS_NOTIFY", 0x0001},
    {"LBS_SORT", 0x0002},
    {"LBS_NOREDRAW", 0x0004},
    {"LBS_MULTIPLESEL", 0x0008},
    {"LBS_OWNERDRAWFIXED", 0x0010},
    {"LBS_OWNERDRAWVARIABLE", 0x0020},
    {"LBS_HASSTRINGS", 0x0040},
    {"LBS_USETABSTOPS", 0x0080},
    {"LBS_NOINTEGRALHEIGHT", 0x0100},
    {"LBS_MULTICOLUMN", 0x0200},
    {"LBS_WANTKEYBOARDINPUT", 0x0400},
    {"LBS_EXTENDEDSEL", 0x0800},
    {"LBS_DISABLENOSCROLL", 0x1000},
    {"LBS_STANDARD", 0x00A00003},
    // combo boxes and scroll bars
    {"CBS_SIMPLE", 0x0001},
    {"CBS_DROPDOWN", 0x0002},
    {"CBS_DROPDOWNLIST", 0x0003},
    {"CBS_OWNERDRAWFIXED", 0x0010},
    {"CBS_OWNERDRAWVARIABLE", 0x0020},
    {"CBS_AUTOHSCROLL", 0x0040},
    {"CBS_OEMCONVERT", 0x0080},
    {"CBS_SORT", 0x0100},
    {"CBS_HASSTRINGS", 0x0200},
    {"CBS_NOINTEGRALHEIGHT", 0x0400},
    {"CBS_DISABLENOSCROLL", 0x0800},
    {"SBS_HORZ", 0x0000},
    {"SBS_VERT", 0x0001},
    {"SBS_TOPALIGN", 0x0002},
    {"SBS_LEFTALIGN", 0x0002},
    {"SBS_BOTTOMALIGN", 0x0004},
    {"SBS_RIGHTALIGN", 0x0004},
    {"SBS_SIZEBOXTOPLEFTALIGN", 0x0002},
    {"SBS_SIZEBOXBOTTOMRIGHTALIGN", 0x0004},
    {"SBS_SIZEBOX", 0x0008},
    // dialog command ids
    {"IDOK", 1},
    {"IDCANCEL", 2},
    {"IDABORT", 3},
    {"IDRETRY", 4},
    {"IDIGNORE", 5},
    {"IDYES", 6},
    {"IDNO", 7},
    // virtual keys
    {"VK_LBUTTON", 0x01},
    {"VK_RBUTTON", 0x02},
    {"VK_CANCEL", 0x03},
    {"VK_MBUTTON", 0x04},
    {"VK_BACK", 0x08},
    {"VK_TAB", 0x09},
    {"VK_CLEAR", 0x0C},
    {"VK_RETURN", 0x0D},
    {"VK_SHIFT", 0x10},
    {"VK_CONTROL", 0x11},
    {"VK_MENU", 0x12},
    {"VK_PAUSE", 0x13},
    {"VK_CAPITAL", 0x14},
    {"VK_ESCAPE", 0x1B},
    {"VK_SPACE", 0x20},
    {"VK_PRIOR", 0x21},
    {"VK_NEXT", 0x22},
    {"VK_END", 0x23},
    {"VK_HOME", 0x24},
    {"VK_LEFT", 0x25},
    {"VK_UP", 0x26},
    {"VK_RIGHT", 0x27},
    {"VK_DOWN", 0x28},
    {"VK_SELECT", 0x29},
    {"VK_PRINT", 0x2A},
    {"VK_EXECUTE", 0x2B},
    {"VK_SNAPSHOT", 0x2C},
    {"VK_INSERT", 0x2D},
    {"VK_DELETE", 0x2E},
    {"VK_HELP", 0x2F},
    {"VK_MULTIPLY", 0x6A},
    {"VK_ADD", 0x6B},
    {"VK_SEPARATOR", 0x6C},
    {"VK_SUBTRACT", 0x6D},
    {"VK_DECIMAL", 0x6E},
    {"VK_DIVIDE", 0x6F},
    {"VK_NUMLOCK", 0x90},
    {"VK_SCROLL", 0x91},
};

// VK_NUMPAD0..9 and VK_F1..VK_F24 follow a pattern.
std::optional<int64_t> NumberedKey(std::string_view name) {
    auto suffix = [&](std::string_view prefix) -> int {
        if (name.substr(0, prefix.size()) != prefix || name.size() == prefix.size() || name.size() > prefix.size() + 2)
            return -1;
        int n = 0;
        for (char c : name.substr(prefix.size())) {
            if (c < '0' || c > '9') return -1;
            n = n * 10 + (c - '0');
        }
        if (name.size() == prefix.size() + 2 && name[prefix.size()] == '0') return -1;
        return n;
    };
    if (int n = suffix("VK_NUMPAD"); n >= 0 && n <= 9) return 0x60 + n;
    if (int n = suffix("VK_F"); n >= 1 && n <= 24) return 0x70 + n - 1;
    return std::nullopt;
}

}  // namespace

std::optional<int64_t> KnownName(std::string_view name) {
    for (const Named& n : kFixedNames)
        if (n.name == name) return n.value;
    return NumberedKey(name);
}

}  // namespace w16rc
