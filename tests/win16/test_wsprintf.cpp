#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>

namespace {

template <class... Args>
std::string Format(const char* format, Args... args) {
    // Larger than the 1024 bytes wsprintf may fill, so even a result cut at the limit fits with
    // room to spare.
    char buffer[1100];
    int n = wsprintf(buffer, format, args...);
    // EXPECT rather than ASSERT: a wrong count is reported with its format, and the text still
    // goes back to the caller's own comparison.
    EXPECT_EQ(n, static_cast<int>(std::strlen(buffer))) << format;
    return buffer;
}

}  // namespace

// The two lines the program builds: the viewer's command line and a list line.
TEST(Wsprintf, TheProgramsFormats) {
    const char* viewer = "%s%02X%02X%02X%02X%02X%02X%02X%02X%02X%02X%s%02X%s";
    BYTE net[4] = {0x1A, 0x2B, 0x3C, 0x4D};
    BYTE mac[6] = {0x00, 0xA0, 0xB1, 0xC2, 0xD3, 0xE4};
    const char* opts1 = "8138000003A101024512084512045414084E3108531F08";
    for (BYTE flags : {BYTE(0x1D), BYTE(0x5D)}) {
        std::string line = Format(viewer, "viewer.exe 0003", net[0], net[1], net[2], net[3], mac[0], mac[1], mac[2],
                                  mac[3], mac[4], mac[5], opts1, flags, "001000");
        std::string expected =
            std::string("viewer.exe 00031A2B3C4D00A0B1C2D3E4") + opts1 + (flags == 0x1D ? "1D" : "5D") + "001000";
        EXPECT_EQ(line, expected);
        EXPECT_EQ(line.size(), 89u);
    }
    BYTE zeros[10] = {};
    EXPECT_EQ(Format(viewer, "viewer.exe 0003", zeros[0], zeros[1], zeros[2], zeros[3], zeros[4], zeros[5], zeros[6],
                     zeros[7], zeros[8], zeros[9], opts1, BYTE(0x1D), "001000")
                  .size(),
              89u);

    EXPECT_EQ(Format("%s\t%02X%02X%02X%02X\t%02X%02X%02X%02X%02X%02X", "FRONTDESK", net[0], net[1], net[2], net[3],
                     mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]),
              "FRONTDESK\t1A2B3C4D\t00A0B1C2D3E4");
    for (WORD w : {WORD(0), WORD(1), WORD(60), WORD(65535)}) EXPECT_EQ(Format("%u", w), std::to_string(w));
}

// Plain integers are 16 bits wide whatever is passed, %l ones 32.
TEST(Wsprintf, IntegerWidths) {
    struct Case {
        const char* format;
        int value;
        const char* text;
    } cases[] = {
        {"%d", 32767, "32767"},
        {"%d", -32768, "-32768"},
        {"%d", 40000, "-25536"},
        {"%i", -1, "-1"},
        {"%u", -1, "65535"},
        {"%u", 65536 + 7, "7"},
        {"%x", 0xABCD, "abcd"},
        {"%X", 0xABCD, "ABCD"},
        {"%X", 0x12345, "2345"},
        {"%02X", 0x0A, "0A"},
        {"%02X", 0xFF, "FF"},
        {"%02X", 0x123, "123"},
        {"%ld", -100000, "-100000"},
        {"%li", 2147483647, "2147483647"},
        {"%ld", static_cast<int>(0x80000000u), "-2147483648"},
        {"%lu", static_cast<int>(4000000000u), "4000000000"},
        {"%lx", static_cast<int>(0xDEADBEEFu), "deadbeef"},
        {"%lX", 0x00C0FFEE, "C0FFEE"},
        {"%c", 'A', "A"},
        {"%#x", 0x1F, "0x1f"},
    };
    for (const auto& c : cases) EXPECT_EQ(Format(c.format, c.value), c.text) << c.format << " " << c.value;
}

TEST(Wsprintf, FlagsAndWidths) {
    EXPECT_EQ(Format("[%5d]", 42), "[   42]");
    EXPECT_EQ(Format("[%-5d]", 42), "[42   ]");
    // The sign counts towards the width and comes before the zeros. On the next line the minus
    // flag wins over the zero flag, so blanks fill the right side.
    EXPECT_EQ(Format("[%05d]", -42), "[-0042]");
    EXPECT_EQ(Format("[%-05d]", -42), "[-42  ]");
    EXPECT_EQ(Format("[%08lX]", 0x1A2B), "[00001A2B]");
    EXPECT_EQ(Format("[%8s]", "ab"), "[      ab]");
    EXPECT_EQ(Format("[%-8s]", "ab"), "[ab      ]");
    EXPECT_EQ(Format("[%3s]", "abcdef"), "[abcdef]") << "a width never cuts";
    EXPECT_EQ(Format("[%.3s]", "abcdef"), "[abc]");
    EXPECT_EQ(Format("[%3c]", 'x'), "[  x]");
    EXPECT_EQ(Format("100%% of %s", "it"), "100% of it");
    // The cast makes the template deduce const char*, the type that %s reads, instead of
    // nullptr_t.
    EXPECT_EQ(Format("[%s]", static_cast<const char*>(nullptr)), "[(null)]");
    EXPECT_EQ(Format("ends in %"), "ends in ");
}

TEST(Wsprintf, WritesAtMost1024CharactersWithTheNul) {
    std::string longText(2000, 'x');
    char buffer[1100];
    // The filler shows where writing stopped: index 1023 must hold the NUL, and index 1024 must
    // still be '#'.
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(wsprintf(buffer, "%s%d", longText.c_str(), 5), 1023);
    EXPECT_EQ(buffer[1023], '\0');
    EXPECT_EQ(buffer[1024], '#');
    EXPECT_EQ(std::string(buffer), longText.substr(0, 1023));

    std::string longFormat(1500, 'y');
    std::memset(buffer, '#', sizeof buffer);
    // Literal text in the format is held to the same limit as inserted arguments.
    EXPECT_EQ(wsprintf(buffer, longFormat.c_str()), 1023);
    EXPECT_EQ(buffer[1024], '#');
}

// A run of %02X bytes takes a wider value in its stride, at the start of the
// buffer and where the run meets the buffer's end.
TEST(Wsprintf, ARunOfBytesWithAWiderValueAndAtTheEnd) {
    EXPECT_EQ(Format("%02X%02X%02X%02X", 0x01, 0xABC, 0x2, 0xFFFF), "01ABC02FFFF");
    for (size_t lead : {1000u, 1012u, 1013u, 1014u, 1016u, 1017u, 1019u, 1021u}) {
        const std::string text(lead, 'x');
        const std::string full = text + "0A1BC0DFFFF";
        char buffer[1100];
        std::memset(buffer, '#', sizeof buffer);
        const int n = wsprintf(buffer, "%s%02X%02X%02X%02X", text.c_str(), 0x0A, 0x1BC, 0x0D, 0xFFFF);
        EXPECT_EQ(std::string(buffer), full.substr(0, 1023)) << lead;
        EXPECT_EQ(n, static_cast<int>(std::min<size_t>(full.size(), 1023))) << lead;
        EXPECT_EQ(buffer[1024], '#') << lead;
    }
}

// wvsprintf takes the arguments packed as on the 16-bit stack.
TEST(Wsprintf, WvsprintfReadsPackedArguments) {
    unsigned char args[2 + 4 + sizeof(const char*) + 2];
    WORD word = 0xFFFF;
    DWORD dword = 4000000000u;
    const char* text = "station";
    WORD byte = 0x0A;
    std::memcpy(args, &word, 2);
    std::memcpy(args + 2, &dword, 4);
    std::memcpy(args + 6, &text, sizeof text);
    std::memcpy(args + 6 + sizeof text, &byte, 2);
    char buffer[64];
    EXPECT_EQ(wvsprintf(buffer, "%d %lu %s %02X", args), 24);
    EXPECT_STREQ(buffer, "-1 4000000000 station 0A");
    // A table line's format, which takes the short path.
    unsigned char line[sizeof(const char*) + 2 + 2];
    std::memcpy(line, &text, sizeof text);
    std::memcpy(line + sizeof text, &byte, 2);
    std::memcpy(line + sizeof text + 2, &word, 2);
    EXPECT_EQ(wvsprintf(buffer, "%s\t%02x%02X", line), 14);
    EXPECT_STREQ(buffer, "station\t0aFFFF");
}

TEST(Strings, CaseOnTheAnsiCharacterSet) {
    // E9 and C9 are a case pair and change. DF, F7 and D7 must stay, although F7 and D7 also lie
    // 0x20 apart.
    char text[] = "Station \xE9t\xE9 \xDF \xF7 \xD7 z09";
    EXPECT_EQ(AnsiUpper(text), text);
    EXPECT_STREQ(text, "STATION \xC9T\xC9 \xDF \xF7 \xD7 Z09");
    EXPECT_EQ(AnsiLower(text), text);
    EXPECT_STREQ(text, "station \xE9t\xE9 \xDF \xF7 \xD7 z09");
    // A value whose high bits are zero is one character.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(AnsiUpper(reinterpret_cast<LPSTR>(uintptr_t('q')))), uintptr_t('Q'));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(AnsiLower(reinterpret_cast<LPSTR>(uintptr_t(0xC0)))), uintptr_t(0xE0));
}

TEST(Strings, CompareCopyConcatenateMeasure) {
    EXPECT_EQ(lstrcmpi("FrontDesk", "FRONTDESK"), 0);
    EXPECT_EQ(lstrcmpi("\xC9T\xC9", "\xE9t\xE9"), 0);
    EXPECT_LT(lstrcmpi("abc", "ABD"), 0);
    EXPECT_GT(lstrcmpi("abcd", "ABC"), 0);
    EXPECT_NE(lstrcmp("FrontDesk", "FRONTDESK"), 0);
    EXPECT_EQ(lstrcmp("same", "same"), 0);
    // As a signed char, E9 would be negative and sort before 'a'.
    EXPECT_LT(lstrcmp("a", "\xE9"), 0) << "bytes compare unsigned";

    char buffer[32];
    EXPECT_EQ(lstrcpy(buffer, "txr"), buffer);
    EXPECT_EQ(lstrcat(buffer, ".ini"), buffer);
    EXPECT_STREQ(buffer, "txr.ini");
    EXPECT_EQ(lstrlen(buffer), 7);
    EXPECT_EQ(lstrlen(nullptr), 0);
}
