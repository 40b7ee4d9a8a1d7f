// The frame win16 draws and answers for: the layout at the system metrics,
// the pixels of each frame kind against a model of it, the hit test of every
// part, the non-client messages in their order, the bounds a program gives
// through WM_GETMINMAXINFO, and minimised windows as icons.
#include "messages.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gdi/gdi_internal.h"
#include "user/nonclient/nc_internal.h"
#include "user/user_internal.h"
#include "w16/testing.h"

using namespace txrtest;
namespace user = w16::user;

namespace {

using w16::testing::SurfaceOf;
using w16::testing::SurfaceView;

// The metrics of a font (0: the system font) and a text's extent in it, as
// a program asks for them.
TEXTMETRIC MetricsOf(HFONT font) {
    HDC dc = GetDC(0);
    if (font) SelectObject(dc, font);
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    ReleaseDC(0, dc);
    return tm;
}

int WidthIn(HFONT font, const char* text) {
    HDC dc = GetDC(0);
    if (font) SelectObject(dc, font);
    const int width = LOWORD(GetTextExtent(dc, text, static_cast<int>(std::strlen(text))));
    ReleaseDC(0, dc);
    return width;
}

// GetSysColor answers a COLORREF; PixelOf turns it into the form that SurfaceView::at returns, so
// expected and drawn pixels compare directly.
uint32_t Sys(int index) { return w16::testing::PixelOf(GetSysColor(index)); }

// Everything but the chatter of queries, NC messages included.
LRESULT CALLBACK AllProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The message test compares whole lists, so one of these queries in the log would make it
    // fail. The entry is pushed before DefWindowProc runs, which puts a message ahead of those its
    // default handling sends: WM_SYSCOMMAND before WM_GETMINMAXINFO.
    if (msg != WM_NCHITTEST && msg != WM_SETCURSOR && msg != WM_GETTEXT && msg != WM_GETTEXTLENGTH)
        Log().push_back(Entry{hwnd, msg, wParam, lParam});
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Says the whole client area is caption, and keeps the size between 150x100 and 250x180,
// maximised at 10,10 300x200.
LRESULT CALLBACK OwnFrameProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCHITTEST) {
        // The default answer comes first, so that borders, buttons and system box keep their own
        // codes and just HTCLIENT is changed.
        LRESULT hit = DefWindowProc(hwnd, msg, wParam, lParam);
        return hit == HTCLIENT ? HTCAPTION : hit;
    }
    if (msg == WM_GETMINMAXINFO) {
        // An lParam has 32 bits and can't hold a 64-bit address; PointerFromLParam finds the
        // address the sender registered for this value.
        auto* mm = static_cast<MINMAXINFO*>(PointerFromLParam(lParam));
        mm->ptMinTrackSize = POINT{150, 100};
        mm->ptMaxTrackSize = POINT{250, 180};
        mm->ptMaxPosition = POINT{10, 10};
        mm->ptMaxSize = POINT{300, 200};
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Keeps a margin of 10 pixels inside the default client area for itself.
LRESULT CALLBACK MarginProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The default handling must run first, because it turns the window rectangle into the client
    // rectangle in place, and the negative inflate then shrinks that result. The cast suits both
    // forms of WM_NCCALCSIZE, since NCCALCSIZE_PARAMS begins with the same RECT. For a 300x200
    // overlapped window, 4,23,296,196 becomes 14,33,286,186.
    LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
    if (msg == WM_NCCALCSIZE) InflateRect(static_cast<RECT*>(PointerFromLParam(lParam)), -10, -10);
    return r;
}

class FrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The title and icon tests count on glyph cells 8 pixels wide, so the font is chosen
        // before a window is made.
        w16::testing::SelectSystemFont(w16::testing::TestFont::Fixed8);
        Register("Rec");
        Register("All", AllProc);
        Register("Own", OwnFrameProc);
        Register("Margin", MarginProc);
        Log().clear();
    }
    // Shown, active and painted.
    HWND Shown(DWORD style, DWORD exStyle = 0, const char* title = "Frame", int x = 100, int y = 50) {
        // The size is fixed at 300x200, and the pixel and hit tables below are written for it;
        // another size would shift their right and bottom edges.
        HWND h = CreateWindowEx(exStyle, "Rec", title, style, x, y, 300, 200, 0, 0, 0, nullptr);
        ShowWindow(h, SW_SHOWNORMAL);
        // The first paint waits in the queue until it is pumped; without this a test would read a
        // surface not yet drawn.
        Pump();
        return h;
    }
    // Takes a point in window coordinates, as the tables give it, and asks in screen coordinates,
    // as WM_NCHITTEST wants. A maximised window starts at -4, so x = 1 is sent as -3, which
    // travels as a signed 16-bit word.
    static int Hit(HWND h, int x, int y) {
        RECT r;
        GetWindowRect(h, &r);
        // The cast to INT16 takes the low word as a signed number, since hit codes such as
        // HTTRANSPARENT are negative.
        return static_cast<INT16>(SendMessage(h, WM_NCHITTEST, 0, MAKELONG(r.left + x, r.top + y)));
    }
};

// ---- layout ----

struct LayoutCase {
    const char* name;
    DWORD style, exStyle;
    RECT client;  // in window coordinates
};

TEST_F(FrameTest, TheClientAreaLiesInsideFrameAndCaptionAtTheSystemMetrics) {
    // The numbers in this file's tables are worked out from these metrics. Checking them first
    // shows whether a later failure comes from a changed metric or from the layout.
    EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 20);
    EXPECT_EQ(GetSystemMetrics(SM_CXFRAME), 4);
    EXPECT_EQ(GetSystemMetrics(SM_CXDLGFRAME), 4);
    EXPECT_EQ(GetSystemMetrics(SM_CXSIZE), 18);
    EXPECT_EQ(GetSystemMetrics(SM_CYSIZE), 18);
    const LayoutCase cases[] = {
        // Caption rows are SM_CYCAPTION - 1: the caption's top line is the frame's inner line.
        {"overlapped", WS_OVERLAPPEDWINDOW, 0, {4, 4 + 19, 296, 196}},
        {"dialog", WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_DLGMODALFRAME, {4, 4 + 19, 296, 196}},
        {"caption_and_border", WS_POPUP | WS_CAPTION, 0, {1, 1 + 19, 299, 199}},
        {"dialog_frame_only", WS_POPUP | WS_DLGFRAME, 0, {4, 4, 296, 196}},
        {"border", WS_POPUP | WS_BORDER, 0, {1, 1, 299, 199}},
        {"bare", WS_POPUP, 0, {0, 0, 300, 200}},
    };
    for (const LayoutCase& k : cases) {
        HWND h = CreateWindowEx(k.exStyle, "Rec", "", k.style, 100, 50, 300, 200, 0, 0, 0, nullptr);
        // The client origin taken to the screen, less the window's position 100,50, gives the
        // client's top left in window coordinates.
        POINT o{0, 0};
        ClientToScreen(h, &o);
        RECT c;
        GetClientRect(h, &c);
        EXPECT_EQ(o.x - 100, k.client.left) << k.name;
        EXPECT_EQ(o.y - 50, k.client.top) << k.name;
        // GetClientRect starts at 0,0, so right and bottom are the width and height: 296 - 4 = 292
        // and 196 - 23 = 173 for "overlapped".
        EXPECT_EQ(c.right, k.client.right - k.client.left) << k.name;
        EXPECT_EQ(c.bottom, k.client.bottom - k.client.top) << k.name;
        // The surface holds the whole window, frame included.
        const SurfaceView s = SurfaceOf(h);
        // These windows are never shown, yet a surface of full size is expected for them already.
        ASSERT_TRUE(s);
        EXPECT_EQ(s.width(), 300) << k.name;
        EXPECT_EQ(s.height(), 200) << k.name;
        DestroyWindow(h);
    }
}

// ---- pixels ----

TEST_F(FrameTest, AnActiveOverlappedWindowHasTheSizingFrameCaptionAndButtonsOfTheModel) {
    HWND h = Shown(WS_OVERLAPPEDWINDOW);
    ASSERT_EQ(GetActiveWindow(), h);
    const SurfaceView s = SurfaceOf(h);
    const uint32_t frame = Sys(COLOR_WINDOWFRAME), border = Sys(COLOR_ACTIVEBORDER), caption = Sys(COLOR_ACTIVECAPTION),
                   face = Sys(COLOR_BTNFACE), light = Sys(COLOR_BTNHIGHLIGHT), shadow = Sys(COLOR_BTNSHADOW),
                   text = Sys(COLOR_BTNTEXT), window = Sys(COLOR_WINDOW);
    struct Pixel {
        const char* what;
        int x, y;
        uint32_t colour;
    } model[] = {
        {"outer line", 0, 100, frame},
        {"outer line", 150, 0, frame},
        {"outer line", 299, 199, frame},
        {"sizing band", 1, 100, border},
        {"sizing band", 2, 100, border},
        {"inner line", 3, 100, frame},
        {"sizing band", 150, 2, border},
        {"sizing band", 297, 100, border},
        {"corner mark", 22, 1, frame},
        {"beside the mark", 21, 1, border},
        {"corner mark", 1, 22, frame},
        {"corner mark", 277, 198, frame},
        {"caption", 100, 4, caption},
        {"caption", 100, 21, caption},
        {"line under caption", 100, 22, frame},
        {"client", 100, 23, window},
        {"system box", 5, 5, face},
        {"box separator", 22, 10, frame},
        // The bar: 13 wide, 2 from the box's left and 7 from its top, its shadow a pixel down and right.
        {"beside the bar", 5, 12, face},
        {"bar outline", 6, 12, frame},
        {"bar outline", 18, 12, frame},
        {"bar outline", 12, 11, frame},
        {"bar inside", 7, 12, light},
        {"bar inside", 17, 12, light},
        {"bar shadow", 19, 12, shadow},
        {"bar shadow", 7, 14, shadow},
        {"bar shadow", 19, 14, shadow},
        {"before the shadow", 6, 14, face},
        // Each button is 19 wide, its own black line at its left.
        {"caption before the buttons", 257, 10, caption},
        {"minimise line", 258, 10, frame},
        {"minimise light edge", 259, 10, light},
        {"minimise face", 270, 6, face},
        {"minimise shadow", 276, 10, shadow},
        {"line between the buttons", 277, 10, frame},
        {"maximise light edge", 278, 10, light},
        {"maximise face", 282, 6, face},
        {"maximise shadow", 295, 10, shadow},
        // The triangles: minimise points down, maximise up, tips in column 9 of the button.
        {"minimise tip", 267, 14, text},
        {"beside the minimise tip", 266, 14, face},
        {"minimise base", 264, 11, text},
        {"minimise base", 270, 11, text},
        {"maximise tip", 286, 10, text},
        {"maximise base", 283, 13, text},
        {"maximise base", 289, 13, text},
        {"below the maximise base", 286, 14, face},
    };
    for (const Pixel& p : model) EXPECT_EQ(s.at(p.x, p.y), p.colour) << p.what << " at " << p.x << "," << p.y;

    // The title, in the caption text colour, centred between box and buttons.
    int left = s.width(), right = -1;
    for (int y = 4; y < 22; ++y)
        for (int x = 23; x < 258; ++x)
            if (s.at(x, y) == Sys(COLOR_CAPTIONTEXT)) left = std::min(left, x), right = std::max(right, x);
    ASSERT_GE(right, left) << "no title drawn";
    const int room = 258 - 23, width = 5 * 8;  // "Frame" in the 8-pixel test font
    EXPECT_GE(left, 23 + (room - width) / 2);
    EXPECT_LT(right, 23 + (room - width) / 2 + width);
}

TEST_F(FrameTest, InactiveCaptionsAndDialogFramesTakeTheirOwnColours) {
    HWND dialog = Shown(WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_DLGMODALFRAME, "Dialog", 10, 10);
    // Showing a second window takes the activation from the dialog. The two overlap on the screen,
    // which does not matter here, as each is read from its own surface.
    HWND other = Shown(WS_OVERLAPPEDWINDOW, 0, "Other", 200, 200);
    ASSERT_EQ(GetActiveWindow(), other);
    const SurfaceView d = SurfaceOf(dialog);
    // The dialog frame: outer and inner line, the band between in the caption colour.
    EXPECT_EQ(d.at(0, 100), Sys(COLOR_WINDOWFRAME));
    // A dialog frame's band follows the caption colour, where a sizing frame has border colours of
    // its own, as the last check on the other window shows.
    EXPECT_EQ(d.at(2, 100), Sys(COLOR_INACTIVECAPTION));
    EXPECT_EQ(d.at(3, 100), Sys(COLOR_WINDOWFRAME));
    EXPECT_EQ(d.at(100, 10), Sys(COLOR_INACTIVECAPTION));
    // No buttons: the caption runs to the frame.
    EXPECT_EQ(d.at(290, 10), Sys(COLOR_INACTIVECAPTION));
    // Nothing is pumped between this call and the reads, so the frames must be redrawn during the
    // activation itself. The view d was taken earlier and has to show the new pixels, so it must
    // look at the live surface.
    SetActiveWindow(dialog);
    EXPECT_EQ(d.at(2, 100), Sys(COLOR_ACTIVECAPTION));
    EXPECT_EQ(d.at(100, 10), Sys(COLOR_ACTIVECAPTION));
    EXPECT_EQ(SurfaceOf(other).at(100, 10), Sys(COLOR_INACTIVECAPTION));
    EXPECT_EQ(SurfaceOf(other).at(2, 100), Sys(COLOR_INACTIVEBORDER));
}

TEST_F(FrameTest, AMaximisedWindowFillsTheScreenWithItsFrameOutsideAndShowsTheRestoreButton) {
    HWND h = Shown(WS_OVERLAPPEDWINDOW);
    ShowWindow(h, SW_SHOWMAXIMIZED);
    Pump();
    RECT r;
    GetWindowRect(h, &r);
    EXPECT_TRUE(EqualRect(&r, &(const RECT&)RECT{-4, -4, 644, 484}));
    const SurfaceView s = SurfaceOf(h);
    const int left = 648 - 4 - 19;  // the maximise button, now the restore button, with its line
    EXPECT_EQ(s.at(left, 10), Sys(COLOR_WINDOWFRAME));
    // Two triangles in column 9, up above down, two rows apart: the up one's
    // tip in row 4, the down one's in row 13.
    const int cx = left + 9, top = 4 + 4;
    EXPECT_EQ(s.at(cx, top), Sys(COLOR_BTNTEXT));
    EXPECT_EQ(s.at(cx - 1, top), Sys(COLOR_BTNFACE));
    EXPECT_EQ(s.at(cx - 3, top + 3), Sys(COLOR_BTNTEXT));
    EXPECT_EQ(s.at(cx, top + 4), Sys(COLOR_BTNFACE));
    EXPECT_EQ(s.at(cx, top + 5), Sys(COLOR_BTNFACE));
    EXPECT_EQ(s.at(cx - 3, top + 6), Sys(COLOR_BTNTEXT));
    EXPECT_EQ(s.at(cx, top + 9), Sys(COLOR_BTNTEXT));
    EXPECT_EQ(s.at(cx - 1, top + 9), Sys(COLOR_BTNFACE));
    EXPECT_EQ(Hit(h, 1, 100), HTBORDER) << "a maximised window does not size";
    ShowWindow(h, SW_RESTORE);
    GetWindowRect(h, &r);
    EXPECT_TRUE(EqualRect(&r, &(const RECT&)RECT{100, 50, 400, 250}));
}

// The caption buttons are the pictures Windows 3.1 drew them from, 19 x 18:
// the black line at the left (so one line parts two buttons), the face with
// its bevel, and four-row triangles whose 7-pixel base is centred on column 9.
struct Triangle {
    int tipRow;
    bool up;
};

struct ButtonCase {
    const char* name;
    user::detail::CaptionButton kind;
    bool pressed;
    std::vector<Triangle> triangles;
};

uint32_t ButtonModel(const ButtonCase& k, int x, int y) {
    if (x == 0) return Sys(COLOR_WINDOWFRAME);
    const int s = k.pressed ? 1 : 0;  // pressed, the triangles move down and right
    for (const Triangle& t : k.triangles)
        for (int i = 0; i < 4; ++i)
            if (y == (t.up ? t.tipRow + i : t.tipRow - i) + s && std::abs(x - (9 + s)) <= i) return Sys(COLOR_BTNTEXT);
    if (k.pressed) return y == 0 || x == 1 ? Sys(COLOR_BTNSHADOW) : Sys(COLOR_BTNFACE);
    if (x == 18) return Sys(COLOR_BTNSHADOW);
    if (y == 0 || (x == 1 && y <= 16)) return Sys(COLOR_BTNHIGHLIGHT);
    if (x == 17 || y >= 16) return Sys(COLOR_BTNSHADOW);
    return Sys(COLOR_BTNFACE);
}

TEST_F(FrameTest, EachCaptionButtonUpAndPressedIsTheWindows31Picture) {
    using user::detail::CaptionButton;
    const ButtonCase cases[] = {
        {"minimise", CaptionButton::Minimize, false, {{10, false}}},
        {"minimise pressed", CaptionButton::Minimize, true, {{10, false}}},
        {"maximise", CaptionButton::Maximize, false, {{6, true}}},
        {"maximise pressed", CaptionButton::Maximize, true, {{6, true}}},
        {"restore", CaptionButton::Restore, false, {{4, true}, {13, false}}},
        {"restore pressed", CaptionButton::Restore, true, {{4, true}, {13, false}}},
    };
    for (const ButtonCase& k : cases) {
        // One pixel of margin round the button, which it must leave alone.
        w16::testing::Canvas canvas(21, 20, 0x123456);
        user::detail::PaintCaptionButton(canvas.dc(), RECT{1, 1, 20, 19}, k.kind, k.pressed);
        const SurfaceView& s = canvas.pixels();
        int wrong = 0;
        std::string first;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 21; ++x) {
                const bool inside = x >= 1 && x < 20 && y >= 1 && y < 19;
                const uint32_t want = inside ? ButtonModel(k, x - 1, y - 1) : 0x123456;
                if (s.at(x, y) != want && wrong++ == 0) first = std::to_string(x - 1) + "," + std::to_string(y - 1);
            }
        EXPECT_EQ(wrong, 0) << k.name << ": first wrong pixel at " << first;
    }
}

// The system-menu box: 18 x 18 of button face with a bar 3 rows high from
// row 7, black-rimmed and white inside, its shadow a pixel down and right; 13
// wide from column 2 on a window, 7 wide from column 6 on a child window.
TEST_F(FrameTest, TheSystemMenuBoxHasTheBarOfItsWindowKind) {
    HWND top = Shown(WS_OVERLAPPEDWINDOW);
    HWND child = CreateWindow("Rec", "Doc", WS_CHILD | WS_VISIBLE | WS_CAPTION | WS_SYSMENU, 10, 10, 150, 100, top, 0,
                              0, nullptr);
    Pump();
    RECT topRect, childRect;
    GetWindowRect(top, &topRect);
    GetWindowRect(child, &childRect);
    const struct {
        const char* name;
        POINT box;  // the box's top-left corner in the window's surface
        int left, width;
    } cases[] = {
        {"window", {4, 4}, 2, 13},
        {"child window", {childRect.left - topRect.left + 1, childRect.top - topRect.top + 1}, 6, 7},
    };
    const SurfaceView s = SurfaceOf(top);
    for (const auto& k : cases) {
        int wrong = 0;
        std::string first;
        for (int y = 0; y < 18; ++y)
            for (int x = 0; x < 18; ++x) {
                const bool bar = x >= k.left && x < k.left + k.width && y >= 7 && y < 10;
                const bool inside = bar && x > k.left && x < k.left + k.width - 1 && y == 8;
                const bool shade = !bar && x > k.left && x <= k.left + k.width && y > 7 && y <= 10;
                const uint32_t want = inside  ? Sys(COLOR_BTNHIGHLIGHT)
                                      : bar   ? Sys(COLOR_WINDOWFRAME)
                                      : shade ? Sys(COLOR_BTNSHADOW)
                                              : Sys(COLOR_BTNFACE);
                if (s.at(k.box.x + x, k.box.y + y) != want && wrong++ == 0)
                    first = std::to_string(x) + "," + std::to_string(y);
            }
        EXPECT_EQ(wrong, 0) << k.name << ": first wrong pixel at " << first;
        EXPECT_EQ(s.at(k.box.x + 18, k.box.y + 9), Sys(COLOR_WINDOWFRAME)) << k.name << ": the line right of the box";
    }
}

// ---- hit test ----

struct HitCase {
    // Window coordinates, handed to Hit; points outside the window are allowed and expect
    // HTNOWHERE.
    int x, y;
    int hit;
};

TEST_F(FrameTest, EveryPartOfEachFrameHitTestsAsItself) {
    HWND overlapped = Shown(WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL);
    const HitCase sizing[] = {
        {0, 0, HTTOPLEFT},      {2, 21, HTTOPLEFT},     {21, 1, HTTOPLEFT},
        {2, 22, HTLEFT},        {22, 1, HTTOP},         {150, 0, HTTOP},
        {299, 0, HTTOPRIGHT},   {297, 100, HTRIGHT},    {299, 199, HTBOTTOMRIGHT},
        {150, 198, HTBOTTOM},   {1, 190, HTBOTTOMLEFT}, {10, 10, HTSYSMENU},
        {100, 10, HTCAPTION},   {100, 22, HTCAPTION},   {265, 10, HTMINBUTTON},
        {290, 10, HTMAXBUTTON}, {257, 10, HTCAPTION},   {258, 10, HTMINBUTTON},
        {276, 10, HTMINBUTTON}, {277, 10, HTMAXBUTTON}, {295, 10, HTMAXBUTTON},
        {100, 100, HTCLIENT},   {290, 100, HTVSCROLL},  {100, 190, HTHSCROLL},
        {290, 190, HTGROWBOX},  {300, 100, HTNOWHERE},  {-1, 100, HTNOWHERE},
    };
    for (const HitCase& k : sizing) EXPECT_EQ(Hit(overlapped, k.x, k.y), k.hit) << "overlapped " << k.x << "," << k.y;

    HWND dialog = Shown(WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_DLGMODALFRAME);
    const HitCase fixed[] = {
        {0, 0, HTBORDER}, {2, 100, HTBORDER}, {10, 10, HTSYSMENU}, {290, 10, HTCAPTION}, {100, 100, HTCLIENT}};
    for (const HitCase& k : fixed) EXPECT_EQ(Hit(dialog, k.x, k.y), k.hit) << "dialog " << k.x << "," << k.y;

    HWND popup = Shown(WS_POPUP | WS_BORDER);
    EXPECT_EQ(Hit(popup, 0, 5), HTBORDER);
    EXPECT_EQ(Hit(popup, 1, 5), HTCLIENT);

    ShowWindow(overlapped, SW_MINIMIZE);
    RECT icon;
    GetWindowRect(overlapped, &icon);
    EXPECT_EQ(Hit(overlapped, 5, 5), HTCAPTION) << "an icon is all caption";
}

// ---- messages ----

TEST_F(FrameTest, CreateShowPaintMaximiseAndCloseSendTheNonClientMessagesInOrder) {
    HWND h = CreateWindow("All", "Seq", WS_OVERLAPPEDWINDOW, 10, 10, 300, 200, 0, 0, 0, nullptr);
    EXPECT_EQ(Messages(h, true, true), (std::vector<UINT>{WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE}));
    ShowWindow(h, SW_SHOWNORMAL);
    // Every change of place, size or visibility is WM_WINDOWPOSCHANGING and
    // WM_WINDOWPOSCHANGED, of which DefWindowProc makes WM_MOVE and WM_SIZE.
    EXPECT_EQ(Messages(h, true, true),
              (std::vector<UINT>{WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_ACTIVATEAPP, WM_NCACTIVATE, WM_ACTIVATE,
                                 WM_SETFOCUS, WM_WINDOWPOSCHANGED, WM_SIZE, WM_MOVE}));
    Pump();
    EXPECT_EQ(Messages(h, true, true), (std::vector<UINT>{WM_PAINT, WM_NCPAINT, WM_ERASEBKGND}));
    MoveWindow(h, 20, 10, 300, 200, TRUE);
    EXPECT_EQ(Messages(h, true, true),
              (std::vector<UINT>{WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_MOVE}));
    MoveWindow(h, 20, 10, 310, 200, TRUE);
    EXPECT_EQ(Messages(h, true, true),
              (std::vector<UINT>{WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_SIZE}));
    Pump();
    EXPECT_EQ(Messages(h, true, true), (std::vector<UINT>{WM_PAINT, WM_NCPAINT, WM_ERASEBKGND}));
    SendMessage(h, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    EXPECT_EQ(Messages(h, true, true), (std::vector<UINT>{WM_SYSCOMMAND, WM_GETMINMAXINFO, WM_WINDOWPOSCHANGING,
                                                          WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}));
    SendMessage(h, WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_EQ(Messages(h, true, true), (std::vector<UINT>{WM_SYSCOMMAND, WM_WINDOWPOSCHANGING, WM_NCCALCSIZE,
                                                          WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}));
    SendMessage(h, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_EQ(Messages(h, true, true),
              (std::vector<UINT>{WM_SYSCOMMAND, WM_WINDOWPOSCHANGING, WM_KILLFOCUS, WM_WINDOWPOSCHANGED, WM_MOVE,
                                 WM_SIZE}));  // to the icon's place; an icon has no focus
    SendMessage(h, WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_EQ(Messages(h, true, true),
              (std::vector<UINT>{WM_SYSCOMMAND, WM_QUERYOPEN, WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED,
                                 WM_MOVE, WM_SIZE, WM_SETFOCUS}));
    SendMessage(h, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(Messages(h, true, true),
              (std::vector<UINT>{WM_SYSCOMMAND, WM_CLOSE, WM_WINDOWPOSCHANGING, WM_KILLFOCUS, WM_NCACTIVATE,
                                 WM_ACTIVATE, WM_WINDOWPOSCHANGED, WM_DESTROY, WM_NCDESTROY}));
}

TEST_F(FrameTest, AProgramsOwnHitTestAndBoundsAreObeyed) {
    HWND h = CreateWindow("Own", "Own", WS_OVERLAPPEDWINDOW, 100, 50, 200, 150, 0, 0, 0, nullptr);
    ShowWindow(h, SW_SHOWNORMAL);
    Pump();
    // Its client area answers as caption, so a press there is a non-client press.
    POINT inside{50, 50};
    // InjectMouse takes a screen point: 100 + 4 + 50 = 154 across and 50 + 23 + 50 = 123 down.
    ClientToScreen(h, &inside);
    user::InjectMouse(WM_LBUTTONDOWN, inside);
    MSG m{};
    // The message is taken but not dispatched, so the default action of a caption press, moving
    // the window, does not start.
    ASSERT_TRUE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_NCLBUTTONDOWN));
    EXPECT_EQ(m.wParam, HTCAPTION);
    ShowWindow(h, SW_SHOWMAXIMIZED);
    RECT r;
    GetWindowRect(h, &r);
    // The program's position 10,10 and size 300x200 replace the usual screen-and-frame rectangle:
    // 10 + 300 = 310, 10 + 200 = 210.
    EXPECT_TRUE(EqualRect(&r, &(const RECT&)RECT{10, 10, 310, 210}));
    const MINMAXINFO mm = user::AskMinMaxInfo(h);
    EXPECT_EQ(mm.ptMinTrackSize.x, 150);
    EXPECT_EQ(mm.ptMaxTrackSize.y, 180);
}

TEST_F(FrameTest, TheClientAreaIsWhereTheProgramsNcCalcSizePutsIt) {
    HWND h = CreateWindow("Margin", "", WS_OVERLAPPEDWINDOW, 100, 50, 300, 200, 0, 0, 0, nullptr);
    RECT c;
    GetClientRect(h, &c);
    // The frame takes 8 and the margin 20, leaving 272; in height the caption takes 19 more,
    // leaving 153.
    EXPECT_EQ(c.right, 300 - 8 - 20);
    EXPECT_EQ(c.bottom, 200 - 8 - 19 - 20);
    POINT o{0, 0};
    ClientToScreen(h, &o);
    EXPECT_EQ(o.x, 100 + 4 + 10);
    EXPECT_EQ(o.y, 50 + 23 + 10);
    // Asked again at every size change.
    MoveWindow(h, 100, 50, 200, 100, TRUE);
    GetClientRect(h, &c);
    EXPECT_EQ(c.right, 200 - 8 - 20);
    // The point 9,28 lies past the frame at 4 and the caption at 23, but before the client area,
    // which begins at 14,33.
    EXPECT_EQ(Hit(h, 4 + 5, 23 + 5), HTBORDER) << "the margin is no client area";
}

// ---- icons ----

TEST_F(FrameTest, MinimisedWindowsAreIconsInARowAlongTheBottomWithTheirTitles) {
    HWND a = Shown(WS_OVERLAPPEDWINDOW, 0, "Alpha");
    HWND b = Shown(WS_OVERLAPPEDWINDOW, 0, "Beta");
    ShowWindow(a, SW_MINIMIZE);
    ShowWindow(b, SW_MINIMIZE);
    Pump();
    RECT ra, rb;
    GetWindowRect(a, &ra);
    GetWindowRect(b, &rb);
    const int spacing = GetSystemMetrics(SM_CXICONSPACING);
    EXPECT_EQ(ra.left, 0);
    EXPECT_EQ(rb.left, spacing);
    EXPECT_EQ(ra.bottom, GetSystemMetrics(SM_CYSCREEN));
    EXPECT_EQ(rb.top, ra.top);
    EXPECT_EQ(ra.right - ra.left, spacing);
    // The title sits under the icon, centred; the rest is desktop.
    const SurfaceView s = SurfaceOf(a);
    const int titleTop = GetSystemMetrics(SM_CYICON) + 2;
    int ink = 0;
    for (int y = titleTop; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x)
            ink += s.at(x, y) == Sys(COLOR_WINDOWTEXT) || s.at(x, y) == Sys(COLOR_CAPTIONTEXT);
    EXPECT_GT(ink, 10);
    EXPECT_EQ(s.at(0, 0), Sys(COLOR_BACKGROUND));
    // A title wider than the cell wraps at its blanks: the cell grows upwards.
    HWND c = Shown(WS_OVERLAPPEDWINDOW, 0, "Gammadelta Epsilonzeta Thetaiota");
    ShowWindow(c, SW_MINIMIZE);
    RECT rc;
    GetWindowRect(c, &rc);
    EXPECT_EQ(rc.left, 2 * spacing);
    EXPECT_EQ(rc.bottom, ra.bottom);
    EXPECT_EQ(rc.right - rc.left, spacing);
    EXPECT_EQ((rc.bottom - rc.top) - (ra.bottom - ra.top), 2 * MetricsOf(w16::gdi::IconTitleFont()).tmHeight);
    // A restore puts back the rectangle from before; the icon keeps its cell for next time.
    ShowWindow(a, SW_RESTORE);
    RECT back;
    GetWindowRect(a, &back);
    EXPECT_TRUE(EqualRect(&back, &(const RECT&)RECT{100, 50, 400, 250}));
    ShowWindow(a, SW_MINIMIZE);
    GetWindowRect(a, &back);
    EXPECT_TRUE(EqualRect(&back, &ra));
}

// The ink of an icon's title: how many rows and columns it spans below the picture.
SIZE TitleInk(HWND icon) {
    const SurfaceView s = SurfaceOf(icon);
    int top = s.height(), bottom = -1, left = s.width(), right = -1;
    for (int y = GetSystemMetrics(SM_CYICON); y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x)
            if (s.at(x, y) == Sys(COLOR_CAPTIONTEXT) || s.at(x, y) == Sys(COLOR_WINDOWTEXT)) {
                top = std::min(top, y), bottom = std::max(bottom, y);
                left = std::min(left, x), right = std::max(right, x);
            }
    return bottom < 0 ? SIZE{0, 0} : SIZE{right - left + 1, bottom - top + 1};
}

TEST_F(FrameTest, IconTitlesAreInTheSmallIconTitleFontNotTheSystemFont) {
    // MS Sans Serif at 8 points, as fonts-wine draws it: a 13-pixel cell, 5 wide on average.
    const HFONT titleFont = w16::gdi::IconTitleFont();
    const TEXTMETRIC title = MetricsOf(titleFont), system = MetricsOf(0);
    EXPECT_EQ(title.tmHeight, 13);
    EXPECT_EQ(title.tmAscent, 11);
    EXPECT_EQ(title.tmAveCharWidth, 5);
    EXPECT_EQ(title.tmWeight, 400);
    EXPECT_EQ(system.tmHeight, 16);
    EXPECT_NE(WidthIn(titleFont, "Alpha"), WidthIn(0, "Alpha"));

    HWND h = Shown(WS_OVERLAPPEDWINDOW, 0, "Alpha");
    ShowWindow(h, SW_MINIMIZE);
    Pump();
    RECT cell;
    GetWindowRect(h, &cell);
    // The picture, a gap of 2, one line of the title font, its box's padding of 2.
    EXPECT_EQ(cell.bottom - cell.top, GetSystemMetrics(SM_CYICON) + 2 + title.tmHeight + 2);
    const SIZE ink = TitleInk(h);
    EXPECT_GT(ink.cx, 0);
    EXPECT_LE(ink.cx, WidthIn(titleFont, "Alpha"));
    EXPECT_LE(ink.cy, title.tmHeight);
    // Selecting it into a device context does not change the font of other contexts.
    EXPECT_EQ(MetricsOf(0).tmHeight, 16);
}

TEST_F(FrameTest, WithoutTheIconTitleFontTitlesAreDrawnInTheSystemFontAndTheProgramSaysSo) {
    setenv("W16_ICON_FONT_FILE", "/nonexistent/sserife.fon", 1);
    w16::gdi::ResetFonts();
    w16::testing::SelectSystemFont(w16::testing::TestFont::Fixed8);
    ::testing::internal::CaptureStderr();
    const TEXTMETRIC title = MetricsOf(w16::gdi::IconTitleFont());
    const std::string said = ::testing::internal::GetCapturedStderr();
    unsetenv("W16_ICON_FONT_FILE");
    EXPECT_EQ(title.tmHeight, 16);
    EXPECT_NE(said.find("/nonexistent/sserife.fon"), std::string::npos) << said;
    EXPECT_NE(said.find("icon titles are drawn in the system font"), std::string::npos) << said;
    HWND h = Shown(WS_OVERLAPPEDWINDOW, 0, "Alpha");
    ShowWindow(h, SW_MINIMIZE);
    RECT cell;
    GetWindowRect(h, &cell);
    EXPECT_EQ(cell.bottom - cell.top, GetSystemMetrics(SM_CYICON) + 2 + 16 + 2);
    w16::gdi::ResetFonts();
    w16::testing::SelectSystemFont(w16::testing::TestFont::Fixed8);
}

// ---- the desktop ----

BOOL CALLBACK CountWindow(HWND, LPARAM lParam) {
    // Returning TRUE keeps the enumeration going; FALSE would end it at the first window and hide
    // any extra one.
    ++*static_cast<int*>(PointerFromLParam(lParam));
    return TRUE;
}

TEST_F(FrameTest, TheDesktopWindowIsTheScreenInTheBackgroundColourAndInNoWindowList) {
    HWND desktop = GetDesktopWindow();
    ASSERT_NE(desktop, 0);
    EXPECT_EQ(GetDesktopWindow(), desktop);
    EXPECT_TRUE(IsWindow(desktop));
    RECT r;
    GetWindowRect(desktop, &r);
    EXPECT_TRUE(EqualRect(&r, &(const RECT&)RECT{0, 0, 640, 480}));
    const SurfaceView s = SurfaceOf(desktop);
    ASSERT_TRUE(s);
    ASSERT_EQ(s.width(), 640);
    // The count must equal the whole area, 640 * 480 = 307200, so a single pixel of another colour
    // fails.
    EXPECT_EQ(s.Count(RECT{0, 0, s.width(), s.height()}, Sys(COLOR_BACKGROUND)), s.width() * s.height());
    HWND h = Shown(WS_OVERLAPPEDWINDOW);
    int count = 0;
    EnumWindows(CountWindow, LParamFromPointer(&count));
    // Holds while h is the one top-level window; a listed desktop would make it 2.
    EXPECT_EQ(count, 1);
    EXPECT_EQ(GetTopWindow(0), h);
    // h begins at 100,50, so there is only desktop at 5,5, and that is reported as no window.
    EXPECT_EQ(WindowFromPoint(POINT{5, 5}), 0) << "the desktop takes no clicks from the program's windows";
    // An ordinary window is destroyed by the default answer to WM_CLOSE; the desktop has to
    // outlive it.
    SendMessage(desktop, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(desktop));
}

}  // namespace
