// The whole screen: shown top-level windows in z-order over the desktop,
// clipped to the screen; hidden windows leave the desktop showing. A window
// sized far beyond the screen keeps a surface no larger than the screen.
#include "messages.h"

#include "user/user_internal.h"
#include "user/window_internal.h"
#include "w16/testing.h"

using namespace txrtest;
using w16::testing::PixelOf;

namespace {

// Stacks three coloured popups over the desktop and samples single pixels of the whole screen to
// see which window shows there. The windows are painted with their class brush, with DefWindowProc
// as their procedure, so a pixel's colour tells its window. The steps run in order, and each
// builds on the state the one before it left.
void RegisterFilled(const char* name, COLORREF colour) {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.hbrBackground = CreateSolidBrush(colour);
    wc.lpszClassName = name;
    ASSERT_NE(RegisterClass(&wc), 0) << name;
}

constexpr uint32_t kRed = PixelOf(RGB(255, 0, 0)), kBlue = PixelOf(RGB(0, 0, 255)), kGreen = PixelOf(RGB(0, 255, 0));

TEST(Screen, WindowsInZOrderOverTheDesktopClippedToTheScreen) {
    RegisterFilled("Red", RGB(255, 0, 0));
    RegisterFilled("Blue", RGB(0, 0, 255));
    RegisterFilled("Green", RGB(0, 255, 0));
    HWND red = CreateWindow("Red", "", WS_POPUP | WS_VISIBLE, 10, 10, 100, 100, 0, 0, 0, nullptr);
    HWND blue = CreateWindow("Blue", "", WS_POPUP | WS_VISIBLE, 50, 50, 100, 100, 0, 0, 0, nullptr);
    HWND green = CreateWindow("Green", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, 0, 0, 0, nullptr);
    ASSERT_NE(blue, 0);
    Pump();
    // Moved partly off the bottom left corner of the screen (a popup is shown
    // wholly on it first).
    MoveWindow(green, -50, 430, 100, 100, TRUE);
    Pump();
    const uint32_t desktop = PixelOf(GetSysColor(COLOR_BACKGROUND));

    struct Point {
        int x, y;
        uint32_t colour;
    };
    struct Step {
        const char* what;
        void (*change)(HWND red);
        std::vector<Point> points;
    } steps[] = {
        {"the later window on top",
         [](HWND) {},
         {{20, 20, kRed},
          {60, 60, kBlue},
          {149, 149, kBlue},
          {150, 150, 0},
          {5, 5, 0},
          {0, 479, kGreen},
          {49, 430, kGreen},
          {50, 430, 0}}},
        {"brought to the top",
         [](HWND r) { BringWindowToTop(r); },
         {{60, 60, kRed}, {109, 109, kRed}, {110, 110, kBlue}}},
        {"hidden", [](HWND r) { ShowWindow(r, SW_HIDE); }, {{20, 20, 0}, {60, 60, kBlue}}},
    };
    for (const Step& step : steps) {
        step.change(red);
        Pump();
        const w16::testing::SurfaceView screen = w16::testing::Screen();
        ASSERT_EQ(screen.width(), GetSystemMetrics(SM_CXSCREEN));
        ASSERT_EQ(screen.height(), GetSystemMetrics(SM_CYSCREEN));
        for (const Point& p : step.points)
            EXPECT_EQ(screen.at(p.x, p.y), p.colour ? p.colour : desktop) << step.what << " at " << p.x << "," << p.y;
    }
}

// Paints a blue square at client (100, 100) and one at the far corner of a
// huge client area, which no surface holds.
LRESULT CALLBACK SquaresProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg != WM_PAINT) return DefWindowProc(hwnd, msg, wParam, lParam);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    const RECT near{100, 100, 200, 200}, far{29000, 29000, 29900, 29900};
    FillRect(dc, &near, blue);
    FillRect(dc, &far, blue);
    DeleteObject(blue);
    EndPaint(hwnd, &ps);
    return 0;
}

TEST(Screen, AWindowSizedBeyondTheScreenHasASurfaceOfTheScreensSize) {
    WNDCLASS wc{};
    wc.lpfnWndProc = SquaresProc;
    wc.hbrBackground = CreateSolidBrush(RGB(255, 0, 0));
    wc.lpszClassName = "Squares";
    ASSERT_NE(RegisterClass(&wc), 0);
    const int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
    // Made at that size, or moved to it.
    HWND made = CreateWindow("Squares", "Made", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 30000, 30000, 0, 0, 0, nullptr);
    HWND big = CreateWindow("Squares", "Big", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 150, 0, 0, 0, nullptr);
    ASSERT_NE(big, 0);
    ASSERT_NE(made, 0);
    Pump();
    MoveWindow(big, 0, 0, 30000, 30000, TRUE);
    Pump();
    for (HWND hwnd : {big, made}) {
        SCOPED_TRACE(hwnd == big ? "moved" : "made");
        BringWindowToTop(hwnd);
        Pump();
        RECT client{};
        GetClientRect(hwnd, &client);
        EXPECT_GT(client.right, 20000) << "the program gets the size it asked for";
        const w16::testing::SurfaceView surface = w16::testing::SurfaceOf(hwnd);
        ASSERT_TRUE(surface);
        EXPECT_EQ(surface.width(), screenW);
        EXPECT_EQ(surface.height(), screenH);

        // The part on the screen is drawn as for any window.
        POINT origin{0, 0};
        ClientToScreen(hwnd, &origin);
        const w16::testing::SurfaceView screen = w16::testing::Screen();
        EXPECT_EQ(screen.at(origin.x + 150, origin.y + 150), kBlue);
        EXPECT_EQ(screen.at(origin.x + 250, origin.y + 250), kRed);
        EXPECT_EQ(screen.at(screenW - 1, screenH - 1), kRed) << "the window fills the screen to its corner";
    }
    DestroyWindow(made);
    // Back to a small size: a small surface again.
    MoveWindow(big, 0, 0, 200, 150, TRUE);
    Pump();
    EXPECT_LE(w16::testing::SurfaceOf(big).width(), 200);

    // A size the host gives is held to what the user could drag it to.
    w16::user::detail::PlacedByHost(big, RECT{0, 0, 30000, 30000});
    Pump();
    const MINMAXINFO mm = w16::user::MinMaxInfo(big);
    RECT placed{};
    GetWindowRect(big, &placed);
    EXPECT_EQ(placed.right - placed.left, mm.ptMaxTrackSize.x);
    EXPECT_EQ(placed.bottom - placed.top, mm.ptMaxTrackSize.y);
    EXPECT_LE(mm.ptMaxTrackSize.x, screenW + 2 * GetSystemMetrics(SM_CXFRAME));
    DestroyWindow(big);
}

}  // namespace
