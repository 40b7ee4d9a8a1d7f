// The headless display: windows and surfaces exist, nothing is shown, and the
// only event is a wake-up from another thread.
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "display/display.h"

namespace w16::display {
namespace {

class HeadlessDisplay final : public Display {
public:
    HeadlessDisplay() : screen_(ScreenSizeSetting()) {}

    const char* Name() const override { return "headless"; }
    SIZE ScreenSize() const override { return screen_; }
    void WindowCreated(HWND, const WindowState&) override {}
    void WindowChanged(HWND, const WindowState&) override {}
    void WindowDestroyed(HWND) override {}
    void Present(HWND, const gdi::Surface&, const RECT&) override {}
    void Raise(HWND) override {}
    void Activated(HWND) override {}
    void SetCursor(const std::string&) override {}

    bool WaitEvent(long timeoutMs, Event* event) override {
        std::unique_lock lock(mutex_);
        auto woken = [this] { return woken_; };
        if (timeoutMs < 0)
            wake_.wait(lock, woken);
        else
            wake_.wait_for(lock, std::chrono::milliseconds(timeoutMs), woken);
        woken_ = false;
        *event = Event{};
        return false;
    }

    void Wake() override {
        {
            std::lock_guard lock(mutex_);
            woken_ = true;
        }
        wake_.notify_all();
    }

private:
    SIZE screen_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool woken_ = false;
};

}  // namespace

std::unique_ptr<Display> CreateHeadless() { return std::make_unique<HeadlessDisplay>(); }

}  // namespace w16::display
