// What the window core and automation need from menus. Owned by the menu code.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "user/help/help_text.h"
#include "user/nonclient/nc_internal.h"

namespace w16::menu {

// Every menu and accelerator table gone, handles handed out from the first
// again: the task's end.
void ResetMenus();

// Height of `menu` laid out as a menu bar `width` pixels wide (items wrap to
// further rows as on the platform); 0 for no menu.
int BarHeight(HMENU menu, int width);
// Draws the bar of `owner` into `bar` (coordinates of `dc`, a window DC of
// the owner).
void PaintBar(HMENU menu, HWND owner, HDC dc, const RECT& bar);
// Whether drawing the bar of `owner` at `bar` now would change no pixel: the
// bar drew just this there last, and nothing else has drawn on the window since.
bool BarShows(HMENU menu, HWND owner, const RECT& bar);
// Something other than the bar may have drawn over it (a window DC was handed out).
void BarDrawnOver(HMENU menu);

// Modal menu tracking, entered from DefWindowProc:
// SC_MOUSEMENU: the left button went down on the bar at `screen`.
void TrackMouse(HWND hwnd, POINT screen);
// SC_KEYMENU: Alt or F10 alone (`key` 0), or Alt with a mnemonic letter.
void TrackKeyboard(HWND hwnd, char key);
// The system menu of `owner` opened from its place: a choice is posted as
// WM_SYSCOMMAND, and Left and Right go on to the window's bar. True when a
// press on the system-menu box closed it. A temporary menu is destroyed.
bool TrackSystemPopup(HWND owner, const user::detail::SystemMenuPlace& place, bool selectFirst);
// True while a menu of this task is being tracked.
bool IsTracking();
// WM_CANCELMODE reached DefWindowProc: tracking ends without a choice.
void CancelTracking();

// Automation: the bar item the tracking selects now (-1: none, kSystemBox:
// the system menu), and the selected item of the open popup at `level` (-1).
constexpr int kSystemBox = -2;
int TrackedBarItem();
int SelectedInPopup(int level);
// Automation: the position of an item that is on screen now (a bar item of a
// window, or an item of a popup that is open), in screen coordinates.
bool ItemScreenRect(HMENU menu, int position, RECT* rect);
// The open popup menu at `level` (0 = the first popup opened from the bar), or 0.
HMENU OpenPopup(int level);
// Finds an item by its text: a match with or without its '&', ignoring what
// follows a tab; -1 when none.
int FindItemByText(HMENU menu, std::string_view text);

// A menu being tracked lets go of a window that goes (the owner: tracking ends).
void ForgetWindow(HWND hwnd);

// How far the shade of a popup menu's window reaches along its right and
// bottom edge, outside the menu; 0 for other windows. The screen's composer
// lays the shade over what lies beneath: every other pixel black.
int ShadeOf(HWND window);

}  // namespace w16::menu

// Shared between the menu files; nothing outside them uses these.
namespace w16::menu::detail {

// Every accelerator table gone (accel.cpp).
void ResetAccelerators();

struct Item {
    std::string text;  // with '&' and "\t" as given; empty for a separator
    UINT id = 0;       // command id; the popup's handle for a popup item
    UINT flags = 0;    // MF_ state and type bits
    HMENU popup = 0;   // with MF_POPUP

    bool operator==(const Item&) const = default;
};

// What a menu bar drew, and where: everything its pixels depend on (the
// system colours do not change while a program runs). The items are known
// by the menu's version.
struct BarLook {
    HWND owner = 0;
    RECT bar{};
    int selected = -1;
    uint64_t version = 0;
};

// The bar's item rectangles for one width and system font, as LayoutBar gives them.
struct BarLayout {
    uint64_t version = 0;
    int width = -1;
    int font = -1;  // gdi::FontKind
    std::vector<RECT> rects;
};

struct Menu {
    std::vector<Item> items;
    bool isPopup = false;
    // Moves on with every change to the items (Changed); what the bar drew
    // and laid out is kept with the version it was made from.
    uint64_t version = 0;
    std::optional<BarLook> drawn;  // as a bar, last drawn; none once something else may have drawn over it
    BarLayout barLayout;
};

// Null when `menu` is not a live menu.
Menu* Find(HMENU menu);
// The items of `menu` changed: its next version, never one it or another
// menu of the task had before.
void Changed(Menu& menu);

// ---- Text ----
// The text as shown: '&' marks removed ("&&" is one '&'); `mnemonicAt` gets
// the index of the underlined character in the result, or -1.
std::string Displayed(std::string_view text, int* mnemonicAt = nullptr);
// The mnemonic letter, lower case, or 0.
char Mnemonic(std::string_view text);
// Left of the tab, and right of it (the accelerator text).
std::string_view LeftPart(std::string_view text);
std::string_view RightPart(std::string_view text);

// ---- Layout (pixels, system font) ----
// Item rectangles of a menu bar `width` wide, relative to its top-left.
std::vector<RECT> LayoutBar(const Menu& menu, int width);
// The same, laid out once for each version and width: the program draws the
// bar again at every refresh, mostly unchanged.
const std::vector<RECT>& BarRects(Menu& menu, int width);
int BarRowHeight();
// Room left and right of an item's text on the bar.
int TextPadding();
struct PopupLayout {
    int width = 0;
    int height = 0;
    std::vector<RECT> items;  // client coordinates of the popup window
    int checkWidth = 0;       // room left of the text for the check mark
};
PopupLayout LayoutPopup(const Menu& menu);

// ---- Drawing ----
// Draws an item's text (mnemonic underlined, accelerator text right-aligned
// at `right` when given) with its top-left at x, y in `color`.
void DrawItemText(HDC dc, std::string_view text, int x, int y, int right, COLORREF color);
void FillWith(HDC dc, const RECT& rect, COLORREF color);
void DrawCheckMark(HDC dc, const RECT& box, COLORREF color);
void DrawLine(HDC dc, int x1, int y1, int x2, int y2, COLORREF color);

// ---- Tracking state the painting needs ----
// The bar item selected by the tracking of `bar` now, or -1.
int SelectedBarItem(HMENU bar);
// The popup window's menu, its layout and selected item while it is open.
struct OpenLevel {
    HMENU menu = 0;
    HWND window = 0;
    int selected = -1;
    PopupLayout layout;
};
const OpenLevel* LevelOfWindow(HWND popupWindow);

// The popup menu window class; registered on first use.
const char* PopupClassName();
void EnsurePopupClass();
// The shade a popup menu's window has right of and below the menu: none where
// the host shows each window (it could not show through it).
int PopupShade();

}  // namespace w16::menu::detail

// WinHelp's window. It opens under a desktop display; on the headless display
// WinHelp only records the request unless a test asks for the window too.
namespace w16::help {

void ShowWindowWhenHeadless(bool show);
// The help window now, or 0.
HWND Window();
// The host path WinHelp finds for `file` as the platform looks for programs
// (the program's folder, the Windows directory, PATH); empty when none.
std::string Locate(const std::string& file);
// The lines of the help file shown now, as read (its first line is the title).
const std::vector<std::string>& ShownLines();
// The title of the topic shown, its lines as laid out for the window, and
// where the jumps shown lie (client coordinates, in reading order).
std::string ShownTopic();
const std::vector<ShownLine>& ShownBody();
std::vector<RECT> JumpRects();

}  // namespace w16::help
