// What the desktop tests run: the stations of their bindery and the two
// editions.
#pragma once

#include <string>

namespace txrdesktop {

// ---- The stations of the fixture bindery ----

struct Station {
    const char* bindery;  // the line of the bindery file
    const char* address;  // network number and node address as the viewer gets them
};
// In file order; the list sorts them, so a line's position is not its record.
constexpr Station kZulu{"XXZULU      0458  0000BEEF00A0C91122334000", "0000BEEF00A0C9112233"};
constexpr Station kAlpha{"XXALPHA     0458  00001A2B0000C04E129F4000", "00001A2B0000C04E129F"};
constexpr Station kMike{"XXMIKE      0458  00001A2C0060089A7F014000", "00001A2C0060089A7F01"};

inline std::string ViewerArgument(const Station& s, const char* flags) {
    return std::string("0003") + s.address + "8138000003A101024512084512045414084E3108531F08" + flags + "001000";
}

struct Offset {
    int x, y;
};

struct Edition {
    const char* folder;
    const char* title;
    const char* windowClass;  // the main window's class
};
constexpr Edition kCorvale{"corvale", "Corvale Remote Support", "CorvaleRemote"};
constexpr Edition kSpindar{"spindar", "Spindar Remote Support", "SpindarRemote"};

}  // namespace txrdesktop
