// GetDlgItemInt over any edit text, signed and unsigned, inside a running
// task. A translated value is the number the text spells; an untranslated
// one is 0; a short run of digits alone always translates.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "w16/testing.h"
#include <windows.h>

namespace {

constexpr int kEditId = 100;
HWND mainWindow = 0;
std::unique_ptr<w16::testing::Task> task;

int PASCAL FuzzMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.hInstance = instance;
    wc.lpszClassName = "FuzzHost";
    RegisterClass(&wc);
    mainWindow = CreateWindow("FuzzHost", "fuzz", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, 0, 0, instance, nullptr);
    CreateWindow("edit", "", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 0, 0, 100, 20, mainWindow, (HMENU)kEditId,
                 instance, nullptr);
    ShowWindow(mainWindow, show);
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) DispatchMessage(&msg);
    return 0;
}

bool Blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    task = std::make_unique<w16::testing::Task>(FuzzMain);
    task->Start();
    // libFuzzer ends with exit(): end the task before the platform's statics go
    std::atexit([] { task.reset(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string input;
    for (size_t i = 0; i < size && i < 64; ++i)
        if (data[i]) input += static_cast<char>(data[i]);
    task->Call([&] {
        SetDlgItemText(mainWindow, kEditId, input.c_str());
        char held[128];
        GetDlgItemText(mainWindow, kEditId, held, sizeof held);
        const std::string text = held;
        size_t b = 0, e = text.size();
        while (b < e && Blank(text[b])) ++b;
        while (e > b && Blank(text[e - 1])) --e;
        const std::string core = text.substr(b, e - b);
        for (BOOL isSigned : {FALSE, TRUE}) {
            BOOL translated = 2;
            const UINT value = GetDlgItemInt(mainWindow, kEditId, &translated, isSigned);
            if (translated != TRUE && translated != FALSE) __builtin_trap();
            if (!translated) {
                if (value != 0) __builtin_trap();
                const bool plainDigits =
                    !core.empty() && core.size() <= 4 && core.find_first_not_of("0123456789") == std::string::npos;
                if (plainDigits) __builtin_trap();
                continue;
            }
            // what it spells: an optional '-' (signed only), then digits only
            size_t digits = (isSigned && !core.empty() && core[0] == '-') ? 1 : 0;
            if (digits == core.size() || core.find_first_not_of("0123456789", digits) != std::string::npos)
                __builtin_trap();
            const long spelled = std::strtol(core.c_str(), nullptr, 10);
            const long got = isSigned ? static_cast<long>(static_cast<INT16>(value)) : static_cast<long>(value);
            if (spelled != got) __builtin_trap();
        }
    });
    return 0;
}
