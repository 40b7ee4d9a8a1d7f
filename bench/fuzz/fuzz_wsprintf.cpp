// wsprintf with the program's formats (list line, viewer command line,
// settings number) against snprintf, with names of any length: the same
// text, cut at 1023 characters.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include <windows.h>

namespace {
// the program's formats, as its literals hold them
const char kLine[] = "%s\t%02X%02X%02X%02X\t%02X%02X%02X%02X%02X%02X";
const char kViewer[] = "%s%02X%02X%02X%02X%02X%02X%02X%02X%02X%02X%s%02X%s";
const char kNumber[] = "%u";

void Same(const char* ours, const char* reference) {
    std::string expected(reference);
    if (expected.size() > 1023) expected.resize(1023);
    if (expected != ours) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 13) return 0;
    const uint8_t* a = data;
    const WORD number = static_cast<WORD>(data[10] | data[11] << 8);
    const WORD flags = data[12];
    std::string name;
    for (size_t i = 13; i < size; ++i)
        if (data[i]) name += static_cast<char>(data[i]);
    const std::string half = name.substr(0, name.size() / 2), rest = name.substr(name.size() / 2);

    static char ours[2048], reference[4096];
    int n = wsprintf(ours, kLine, (LPSTR)name.c_str(), (WORD)a[0], (WORD)a[1], (WORD)a[2], (WORD)a[3], (WORD)a[4],
                     (WORD)a[5], (WORD)a[6], (WORD)a[7], (WORD)a[8], (WORD)a[9]);
    std::snprintf(reference, sizeof reference, kLine, name.c_str(), a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7],
                  a[8], a[9]);
    Same(ours, reference);
    if (n != (int)strlen(ours)) __builtin_trap();

    n = wsprintf(ours, kViewer, (LPSTR)half.c_str(), (WORD)a[0], (WORD)a[1], (WORD)a[2], (WORD)a[3], (WORD)a[4],
                 (WORD)a[5], (WORD)a[6], (WORD)a[7], (WORD)a[8], (WORD)a[9], (LPSTR)rest.c_str(), flags,
                 (LPSTR) "001000");
    std::snprintf(reference, sizeof reference, kViewer, half.c_str(), a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7],
                  a[8], a[9], rest.c_str(), flags, "001000");
    Same(ours, reference);
    if (n != (int)strlen(ours)) __builtin_trap();

    wsprintf(ours, kNumber, number);
    std::snprintf(reference, sizeof reference, kNumber, (unsigned)number);
    Same(ours, reference);
    return 0;
}
