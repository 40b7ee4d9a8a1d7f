// The whole screen: shown top-level windows in z-order over the desktop,
// clipped to the screen; hidden windows leave the desktop showing.
#include "messages.h"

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

constexpr uint32_t kRed = PixelOf(RGB(255, 0, 0)), kBlue = PixelOf(RGB(0, 0, 255)),
                   kGreen = PixelOf(RGB(0, 255, 0));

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
        // 0 stands for the desktop colour, which is looked up at run time.
        uint32_t colour;
    };
    struct Step {
        const char* what;
        // A plain function pointer, so the lambdas capture nothing and get the red window passed
        // in.
        void (*change)(HWND red);
        // Blue covers 50 to 149, so 149 is its last pixel and 150 is desktop. Green was moved to x
        // from -50 to 49 and y from 430, so (49, 430) is in it and (50, 430) is not.
        std::vector<Point> points;
    } steps[] = {
        {"the later window on top", [](HWND) {},
         {{20, 20, kRed}, {60, 60, kBlue}, {149, 149, kBlue}, {150, 150, 0}, {5, 5, 0}, {0, 479, kGreen}, {49, 430, kGreen}, {50, 430, 0}}},
        {"brought to the top", [](HWND r) { BringWindowToTop(r); }, {{60, 60, kRed}, {109, 109, kRed}, {110, 110, kBlue}}},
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

}  // namespace
