#include <windows.h>

#include <cstdint>
#include <cstdlib>

int WINAPI MulDiv(int a, int b, int c) {
    if (c == 0) return -1;
    const int64_t product = static_cast<int64_t>(a) * b;
    const int64_t magnitude =
        (std::llabs(product) + std::llabs(static_cast<int64_t>(c)) / 2) / std::llabs(static_cast<int64_t>(c));
    const int64_t result = ((product < 0) != (c < 0)) ? -magnitude : magnitude;
    if (result < INT16_MIN || result > INT16_MAX) return -1;
    return static_cast<int>(result);
}
