// Driving a modal loop (a dialog, a message box) from a test: one step each
// time the loop waits for input; out of steps, the window is ended so that a
// failing test cannot hang.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "w16/testing.h"
#include "user/user_internal.h"

namespace usertest {

class Script {
public:
    explicit Script(std::vector<std::function<void()>> steps) : steps_(std::move(steps)) {
        w16::user::SetIdleHook([this] {
            if (next_ < steps_.size()) {
                steps_[next_++]();
                return;
            }
            ADD_FAILURE() << "the modal window still runs after the last step";
            EndDialog(GetActiveWindow(), -99);
        });
    }
    ~Script() { w16::user::SetIdleHook(nullptr); }
    Script(const Script&) = delete;
    Script& operator=(const Script&) = delete;
    size_t done() const { return next_; }

private:
    std::vector<std::function<void()>> steps_;
    size_t next_ = 0;
};

// A key pressed and released, with the character it types.
inline void Press(UINT vk, char c = 0) {
    w16::user::InjectKey(vk, true, c);
    w16::user::InjectKey(vk, false);
}

}  // namespace usertest
