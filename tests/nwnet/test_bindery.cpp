// The NWNETAPI stand-in through its two calls, on real bindery files.
#include <nwnetapi.h>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "temp_folder.h"

namespace {

struct Found {
    std::string name;
    int32_t id;
    uint16_t type;
    uint8_t hasProperties;
};

class BinderyTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(dir_.empty()); }
    void TearDown() override { unsetenv("NWNET_BINDERY"); }
    std::string Write(const std::string& name, const std::string& text) {
        std::string path = dir_ + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    void Use(const std::string& path) { setenv("NWNET_BINDERY", path.c_str(), 1); }

    static std::vector<Found> ScanAll(const char* pattern = "*", uint16_t type = 0x0458) {
        std::vector<Found> found;
        int32_t id = -1;
        char name[90];
        uint16_t gotType;
        uint8_t props, flag, security;
        while (ScanBinderyObject(pattern, type, &id, name, &gotType, &props, &flag, &security) == 0) {
            found.push_back({name, id, gotType, props});
            if (found.size() > 100000) break;  // a scan that never ends
        }
        return found;
    }
    static std::vector<std::string> Names(const std::vector<Found>& found) {
        std::vector<std::string> names;
        for (const auto& f : found) names.push_back(f.name);
        return names;
    }

    txrtest::TempFolder folder_{"nwnet-test"};
    const std::string dir_ = folder_.path();
};

TEST_F(BinderyTest, ScanYieldsEveryObjectOfTheTypeOnceInFileOrder) {
    Use(TXR_TEST_DATA "/bindery/small.txt");
    auto found = ScanAll();
    EXPECT_EQ(Names(found), (std::vector<std::string>{"ABFRONTDESK", "ABNOADDRESS", "CDTABBED", "EFLAST"}));
    std::set<int32_t> ids;
    for (const auto& f : found) {
        EXPECT_EQ(f.type, 0x0458);
        EXPECT_NE(f.id, -1);
        EXPECT_NE(f.id, 0);
        ids.insert(f.id);
    }
    EXPECT_EQ(ids.size(), found.size());
    EXPECT_EQ(found[0].hasProperties, 0xFF);
    EXPECT_EQ(found[1].hasProperties, 0x00);

    EXPECT_EQ(Names(ScanAll("*", 0x0003)), std::vector<std::string>{"XXPRINTER"});
    EXPECT_EQ(ScanAll("*", OT_WILD).size(), 5u);
}

TEST_F(BinderyTest, EndOfScanIsNoSuchObjectAndStaysSo) {
    Use(TXR_TEST_DATA "/bindery/small.txt");
    auto found = ScanAll();
    ASSERT_FALSE(found.empty());
    int32_t id = found.back().id;
    char name[90];
    uint16_t type;
    uint8_t b1, b2, b3;
    EXPECT_EQ(ScanBinderyObject("*", 0x0458, &id, name, &type, &b1, &b2, &b3), NW_NO_SUCH_OBJECT);
    EXPECT_EQ(ScanBinderyObject("*", 0x0458, &id, name, &type, &b1, &b2, &b3), NW_NO_SUCH_OBJECT);
    int32_t unknown = 12345;
    EXPECT_EQ(ScanBinderyObject("*", 0x0458, &unknown, name, &type, &b1, &b2, &b3), NW_NO_SUCH_OBJECT);
}

TEST_F(BinderyTest, ObjectIdsAreStableAndNotLineNumbers) {
    std::string body = "ABONE 0458 00000001000000000001\nABTWO 0458 00000001000000000002\n";
    Use(Write("b.txt", body));
    auto first = ScanAll();
    auto again = ScanAll();
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].id, again[0].id);
    EXPECT_EQ(first[1].id, again[1].id);
    // Moving the objects to other lines does not change who they are.
    Use(Write("b.txt", "# moved\n\nXXOTHER 0003\n" + body));
    auto moved = ScanAll();
    ASSERT_EQ(moved.size(), 2u);
    EXPECT_EQ(moved[0].id, first[0].id);
    EXPECT_EQ(moved[1].id, first[1].id);
}

TEST_F(BinderyTest, SearchNameWildcards) {
    Use(Write("w.txt", "ABFRONT 0458\nABBACK 0458\nSXSALES 0458\nsxlower 0458\nA 0458\nAB 0458\nABC 0458\n"));
    struct Case {
        const char* pattern;
        std::vector<std::string> names;
    } cases[] = {
        {"*", {"ABFRONT", "ABBACK", "SXSALES", "sxlower", "A", "AB", "ABC"}},
        {"AB*", {"ABFRONT", "ABBACK", "AB", "ABC"}},
        {"ab*", {"ABFRONT", "ABBACK", "AB", "ABC"}},
        {"SX*", {"SXSALES", "sxlower"}},
        {"A?", {"AB"}},
        {"A??", {"ABC"}},
        {"?", {"A"}},
        {"*K", {"ABBACK"}},
        {"*B*C*", {"ABBACK", "ABC"}},
        {"ABC", {"ABC"}},
        {"abfront", {"ABFRONT"}},
        {"NONE*", {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Names(ScanAll(c.pattern)), c.names) << "pattern " << c.pattern;
    }
}

TEST_F(BinderyTest, ReadPropertyValueCodes) {
    Use(TXR_TEST_DATA "/bindery/small.txt");
    ASSERT_FALSE(ScanAll().empty());
    uint8_t buffer[128];
    uint8_t more = 0x55, flags = 0x55;

    std::fill(std::begin(buffer), std::end(buffer), 0xAA);
    ASSERT_EQ(ReadPropertyValue("ABFRONTDESK", 0x0458, "NET_ADDRESS", 1, buffer, &more, &flags), 0);
    const uint8_t expected[] = {0x00, 0x00, 0x1A, 0x2B, 0x00, 0x00, 0xC0, 0x4E, 0x12, 0x9F, 0x40, 0x00};
    for (size_t i = 0; i < sizeof expected; ++i) EXPECT_EQ(buffer[i], expected[i]) << "byte " << i;
    for (size_t i = sizeof expected; i < 128; ++i) ASSERT_EQ(buffer[i], 0) << "padding byte " << i;
    EXPECT_EQ(more, 0);

    struct Case {
        const char* object;
        uint16_t type;
        const char* property;
        int16_t segment;
        int16_t code;
    } cases[] = {
        {"abfrontdesk", 0x0458, "net_address", 1, 0},
        {"ABNOADDRESS", 0x0458, "NET_ADDRESS", 1, NW_NO_SUCH_PROPERTY},
        {"ABFRONTDESK", 0x0458, "IDENTIFICATION", 1, NW_NO_SUCH_PROPERTY},
        {"ABFRONTDESK", 0x0458, "NET_ADDRESS", 2, NW_NO_SUCH_SEGMENT},
        {"ABFRONTDESK", 0x0458, "NET_ADDRESS", 0, NW_NO_SUCH_SEGMENT},
        {"NOBODY", 0x0458, "NET_ADDRESS", 1, NW_NO_SUCH_OBJECT},
        {"ABFRONTDESK", 0x0003, "NET_ADDRESS", 1, NW_NO_SUCH_OBJECT},
        {"XXPRINTER", 0x0003, "NET_ADDRESS", 1, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadPropertyValue(c.object, c.type, c.property, c.segment, buffer, &more, &flags), c.code)
            << c.object << " " << c.property << " segment " << c.segment;
    }
}

// RFB_ADDRESS: the text of an rfb= field after the address, NUL-terminated
// in segment 1. A malformed value leaves the object, without the property,
// and warns once.
TEST_F(BinderyTest, AnRfbFieldIsTheRfbAddressProperty) {
    const std::string longHost(122, 'h');  // with ":5900", 127 characters: the longest that fits
    struct Case {
        const char* field;
        const char* value;    // RFB_ADDRESS read back, or null when it has none
        const char* warning;  // or ""
    } cases[] = {
        {"rfb=frontdesk.example.net:5900", "frontdesk.example.net:5900", ""},
        {"rfb=192.0.2.7:5901", "192.0.2.7:5901", ""},
        {"rfb=[::1]:5902", "[::1]:5902", ""},
        {"rfb=[2001:db8::7]:1", "[2001:db8::7]:1", ""},
        {"RFB=host:5900", nullptr, "not rfb=HOST:PORT"},
        {"rfb=host", nullptr, "value is not HOST:PORT"},
        {"rfb=:5900", nullptr, "value has no host"},
        {"rfb=host:", nullptr, "port is not a number"},
        {"rfb=host:65536", nullptr, "port is not a number"},
        {"rfb=host:59a0", nullptr, "port is not a number"},
        {"rfb=ho;st:5900", nullptr, "host holds a character"},
        {"rfb=-host:5900", nullptr, "host begins with"},
        {"rfb=[::1:5900", nullptr, "IPv6 host is not in brackets"},
        {"rfb=[g::1]:5900", nullptr, "not hexadecimal"},
    };
    uint8_t buffer[128], more, flags;
    for (const Case& c : cases) {
        Use(Write("rfb.txt", std::string("ABDESK 0458 00001A2B0000C04E129F4000 ") + c.field + "\n"));
        ::testing::internal::CaptureStderr();
        const auto found = ScanAll();
        const std::string warnings = ::testing::internal::GetCapturedStderr();
        const bool skipped = std::string(c.warning).find("not rfb=") != std::string::npos;
        ASSERT_EQ(found.size(), skipped ? 0u : 1u) << c.field << "\n" << warnings;
        if (*c.warning) {
            EXPECT_NE(warnings.find(c.warning), std::string::npos) << c.field << "\n" << warnings;
            EXPECT_EQ(std::count(warnings.begin(), warnings.end(), '\n'), 1) << warnings;
        } else {
            EXPECT_EQ(warnings, "") << c.field;
        }
        if (skipped) continue;
        std::fill(std::begin(buffer), std::end(buffer), 0xAA);
        const int16_t code = ReadPropertyValue("abdesk", 0x0458, "rfb_address", 1, buffer, &more, &flags);
        if (!c.value) {
            EXPECT_EQ(code, NW_NO_SUCH_PROPERTY) << c.field;
        } else {
            ASSERT_EQ(code, 0) << c.field;
            EXPECT_STREQ(reinterpret_cast<const char*>(buffer), c.value);
            for (size_t i = std::strlen(c.value); i < 128; ++i) ASSERT_EQ(buffer[i], 0) << "byte " << i;
            EXPECT_EQ(ReadPropertyValue("ABDESK", 0x0458, "RFB_ADDRESS", 2, buffer, &more, &flags), NW_NO_SUCH_SEGMENT);
        }
        // The network address is there either way.
        ASSERT_EQ(ReadPropertyValue("ABDESK", 0x0458, "NET_ADDRESS", 1, buffer, &more, &flags), 0) << c.field;
        EXPECT_EQ(buffer[3], 0x2B);
    }

    // The longest value; one longer; a station with a view but no address.
    Use(Write("rfb2.txt", "ABLONG 0458 00 rfb=" + longHost + ":5900\nABLONGER 0458 00 rfb=" + longHost +
                              "h:5900\nABVIEWONLY 0458 rfb=viewonly:5900\n"));
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Names(ScanAll()), (std::vector<std::string>{"ABLONG", "ABLONGER", "ABVIEWONLY"}));
    const std::string warnings = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(warnings.find("rfb2.txt:2: rfb= value longer than 127 characters"), std::string::npos) << warnings;
    ASSERT_EQ(ReadPropertyValue("ABLONG", 0x0458, "RFB_ADDRESS", 1, buffer, &more, &flags), 0);
    EXPECT_EQ(std::strlen(reinterpret_cast<const char*>(buffer)), 127u);
    EXPECT_EQ(ReadPropertyValue("ABLONGER", 0x0458, "RFB_ADDRESS", 1, buffer, &more, &flags), NW_NO_SUCH_PROPERTY);
    EXPECT_EQ(ReadPropertyValue("ABVIEWONLY", 0x0458, "NET_ADDRESS", 1, buffer, &more, &flags), NW_NO_SUCH_PROPERTY);
    ASSERT_EQ(ReadPropertyValue("ABVIEWONLY", 0x0458, "RFB_ADDRESS", 1, buffer, &more, &flags), 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(buffer), "viewonly:5900");
}

TEST_F(BinderyTest, MalformedLinesAreSkippedWithOneWarningEach) {
    std::string path = TXR_TEST_DATA "/bindery/malformed.txt";
    Use(path);
    ::testing::internal::CaptureStderr();
    auto found = ScanAll();
    std::string warnings = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(Names(found), (std::vector<std::string>{"GOODONE", "GOODTWO"}));
    for (int line : {2, 3, 4, 5, 6, 7, 8, 9}) {
        std::string where = path + ":" + std::to_string(line) + ":";
        EXPECT_NE(warnings.find(where), std::string::npos) << "no warning for line " << line << "\n" << warnings;
    }
    for (int line : {1, 10}) {
        std::string where = path + ":" + std::to_string(line) + ":";
        EXPECT_EQ(warnings.find(where), std::string::npos) << "warning for good line " << line;
    }
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(), '\n'), 8);
}

TEST_F(BinderyTest, ANameMayStandOnceForEachType) {
    // Three types of one name, in mixed case; the fourth line repeats the second.
    Use(Write("types.txt",
              "XXBOTH 0003 0000000A\nxxboth 0458 0000000B\nXxBoth 0004 0000000C\n"
              "XXBOTH 0458 0000000D\n"));
    ::testing::internal::CaptureStderr();
    const auto all = ScanAll("*", OT_WILD);
    const std::string warnings = ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_NE(warnings.find("types.txt:4: the same name and type stand on an earlier line"), std::string::npos)
        << warnings;
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(), '\n'), 1) << warnings;

    uint8_t buffer[128], more, flags;
    struct Case {
        uint16_t type;
        uint8_t first;  // first address byte of the object found
    } cases[] = {{0x0003, 0x0A}, {0x0458, 0x0B}, {0x0004, 0x0C}, {OT_WILD, 0x0A}};
    for (const Case& c : cases) {
        ASSERT_EQ(ReadPropertyValue("xXbOtH", c.type, "NET_ADDRESS", 1, buffer, &more, &flags), 0) << c.type;
        EXPECT_EQ(buffer[3], c.first) << "type " << c.type;
    }
    EXPECT_EQ(ReadPropertyValue("XXBOTH", 0x0005, "NET_ADDRESS", 1, buffer, &more, &flags), NW_NO_SUCH_OBJECT);
}

TEST_F(BinderyTest, FieldLimits) {
    std::string name47(47, 'N');
    std::string longAddress(2 * 129, '0');
    std::string fullAddress(2 * 128, '1');
    Use(Write("limits.txt", name47 + " 0458\n" + name47 + "X 0458\n" + "FULL 0458 " + fullAddress + "\n" +
                                "LONG 0458 " + longAddress + "\n" + "CT\x01RL 0458\n" + "CRLF 0458 00\r\n"));
    ::testing::internal::CaptureStderr();
    auto found = ScanAll();
    std::string warnings = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(Names(found), (std::vector<std::string>{name47, "FULL", "CRLF"}));
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(), '\n'), 3) << warnings;
    uint8_t buffer[128], more, flags;
    ASSERT_EQ(ReadPropertyValue("FULL", 0x0458, "NET_ADDRESS", 1, buffer, &more, &flags), 0);
    EXPECT_EQ(buffer[127], 0x11);
}

// A name is checked and folded a word at a time: each byte at each place,
// in names that end at every place within a word.
TEST_F(BinderyTest, EveryByteOfANameIsCheckedAndOnlyAToZFolded) {
    struct Byte {
        unsigned char c;
        bool control;
    } bytes[] = {{0x01, true}, {0x1F, true}, {0x7F, true},  {'a', false},  {'z', false},  {'`', false},
                 {'{', false}, {'~', false}, {0x80, false}, {0x9F, false}, {0xE1, false}, {0xFF, false}};
    auto nameWith = [](size_t at, unsigned char c) {
        std::string name(std::min<size_t>(47, at + 1 + at % 8), 'N');
        name[at] = static_cast<char>(c);
        return name;
    };
    std::string text;
    for (size_t at = 0; at < 47; ++at)
        for (const Byte& b : bytes) text += nameWith(at, b.c) + " 0458 01\n";
    Use(Write("bytes.txt", text));
    ::testing::internal::CaptureStderr();
    const auto found = ScanAll();
    const std::string warnings = ::testing::internal::GetCapturedStderr();
    size_t controls = 0;
    for (size_t from = 0; (from = warnings.find("control character in the name", from)) != std::string::npos; ++from)
        ++controls;
    EXPECT_EQ(controls, 47u * 3);
    EXPECT_EQ(found.size(), 47u * 9);
    uint8_t buffer[128], more, flags;
    for (size_t at = 0; at < 47; ++at) {
        for (const Byte& b : bytes) {
            if (b.control) continue;
            const unsigned char folded = b.c >= 'a' && b.c <= 'z' ? b.c - 'a' + 'A' : b.c;
            EXPECT_EQ(ReadPropertyValue(nameWith(at, folded).c_str(), 0x0458, "NET_ADDRESS", 1, buffer, &more, &flags),
                      0)
                << "byte " << int(b.c) << " at " << at;
        }
        // Only a..z have a case: á is not Á.
        EXPECT_EQ(ReadPropertyValue(nameWith(at, 0xC1).c_str(), 0x0458, "NET_ADDRESS", 1, buffer, &more, &flags),
                  NW_NO_SUCH_OBJECT)
            << at;
    }

    // A name that ends within a word of the end of the file, without a newline.
    Use(Write("last.txt", "NNNNNNNNNNNNNNNNNNNN 0458 01\nnnnnnnnnnq 0458"));
    EXPECT_EQ(Names(ScanAll()), (std::vector<std::string>{"NNNNNNNNNNNNNNNNNNNN", "nnnnnnnnnq"}));
    EXPECT_EQ(ReadPropertyValue("NNNNNNNNNQ", 0x0458, "NET_ADDRESS", 1, buffer, &more, &flags), NW_NO_SUCH_PROPERTY);
    Use(Write("lastcontrol.txt", "NNNNNNNNN\x01 0458"));
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(ScanAll().empty());
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("control character in the name"), std::string::npos);
}

// Address digits are read eight at a time: digits of both cases decode at
// every place, and a character next to the digits' ranges fails at any.
TEST_F(BinderyTest, EveryAddressDigitIsCheckedAtEveryPlace) {
    const std::string digits = "0123456789abcdefABCDEF";
    const char bad[] = {'/', ':', '@', 'G', '`', 'g', '\xB0', '\xC1'};
    std::string text;
    std::vector<std::string> good;
    for (size_t at = 0; at < 24; ++at) {
        std::string hex;
        for (size_t k = 0; k < 24; ++k) hex += digits[(at * 7 + k * 5) % digits.size()];
        good.push_back(hex);
        text += "ZGOOD" + std::to_string(at) + " 0458 " + hex + "\n";
        for (char c : bad) {
            std::string wrong = hex;
            wrong[at] = c;
            text += "ZBAD" + std::to_string(at) + "X" + std::to_string(int(c)) + " 0458 " + wrong + "\n";
        }
    }
    Use(Write("digits.txt", text));
    ::testing::internal::CaptureStderr();
    const auto found = ScanAll();
    const std::string warnings = ::testing::internal::GetCapturedStderr();
    size_t notHex = 0;
    for (size_t from = 0; (from = warnings.find("address is not hexadecimal", from)) != std::string::npos; ++from)
        ++notHex;
    EXPECT_EQ(notHex, 24u * sizeof bad);
    ASSERT_EQ(found.size(), 24u);
    for (size_t at = 0; at < 24; ++at) {
        uint8_t buffer[128], more, flags;
        const std::string name = "ZGOOD" + std::to_string(at);
        ASSERT_EQ(ReadPropertyValue(name.c_str(), 0x0458, "NET_ADDRESS", 1, buffer, &more, &flags), 0) << name;
        for (size_t b = 0; b < 12; ++b)
            EXPECT_EQ(buffer[b], std::stoul(good[at].substr(2 * b, 2), nullptr, 16)) << name << " byte " << b;
    }
}

// Fields of every length from 1 to 20, parted by runs of spaces and tabs,
// so that each field ends at every place within a word of the line; the
// last line has no newline and is shorter than a word.
TEST_F(BinderyTest, FieldsEndWhereverTheBlanksFall) {
    std::string text;
    std::vector<std::string> names;
    std::vector<std::string> addresses;
    const char* blanks[] = {" ", "\t", " \t ", "\t\t\t\t\t\t\t\t\t"};
    for (size_t length = 1; length <= 20; ++length) {
        std::string name(length, static_cast<char>('A' + length));
        name[0] = 'Z';
        std::string hex;
        for (size_t b = 0; b < length; ++b) hex += "0123456789ABCDEF"[b % 16], hex += "FEDCBA9876543210"[b % 16];
        const char* blank = blanks[length % 4];
        text += std::string(length % 3, ' ') + name + blank + "0458" + blanks[(length + 1) % 4] + hex +
                (length % 2 ? " \n" : "\r\n");
        names.push_back(name);
        addresses.push_back(hex);
    }
    text += "ZQ\t0458";
    names.push_back("ZQ");
    Use(Write("blanks.txt", text));
    ::testing::internal::CaptureStderr();
    const auto found = ScanAll();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(Names(found), names);
    for (size_t i = 0; i < addresses.size(); ++i) {
        uint8_t buffer[128], more, flags;
        ASSERT_EQ(ReadPropertyValue(names[i].c_str(), 0x0458, "NET_ADDRESS", 1, buffer, &more, &flags), 0) << names[i];
        for (size_t b = 0; b < addresses[i].size() / 2; ++b)
            EXPECT_EQ(buffer[b], std::stoul(addresses[i].substr(2 * b, 2), nullptr, 16)) << names[i] << " byte " << b;
        EXPECT_EQ(buffer[addresses[i].size() / 2], 0) << names[i];
    }
    EXPECT_EQ(found.back().hasProperties, 0x00);
}

// Lines are split by one look at the next 64 bytes where the file has them,
// and byte by byte near its end or when longer: each line, of every length
// around 64, reads the same followed by more lines or as the file's last.
TEST_F(BinderyTest, ALineReadsTheSameWhereverItStandsInTheFile) {
    struct Case {
        const char* line;     // blanks are stretched to the length wanted before the '|'
        const char* found;    // the name listed, or "" when the line makes no station
        const char* warning;  // or ""
    } cases[] = {
        {"ZNAME| 0458 0A0B", "ZNAME", ""},
        {"|ZNAME\t0458\t0A0B  ", "ZNAME", ""},
        {"ZNAME 0458 0A0B|# a comment", "ZNAME", ""},
        {"|# only a comment", "", ""},
        {"ZNAME|#x 0458 0A", "", "an object needs a name and a type"},
        {"ZNAME 0458 0A0B 01|", "", "a field after the address that is not rfb=HOST:PORT"},
        {"ZNAME 0458 0A0B rfb=h:5900|", "ZNAME", ""},
        {"ZNAME 0458 0A0B\trfb=h:0|", "ZNAME", "rfb= port is not a number from 1 to 65535"},
        {"ZNAME 0458 0A0B rfb=h:1 x|", "", "more than four fields"},
        {"ZNAME 0458|", "ZNAME", ""},
        {"ZNAME|", "", "an object needs a name and a type"},
        {"ZNA\x01ME 0458| 0A", "", "control character in the name"},
    };
    const std::string filler = "# ---------------------------------------------------------------------------\n";
    for (const Case& c : cases) {
        for (size_t length = 58; length <= 70; ++length) {
            for (const char* ending : {"\n", "\r\n"}) {
                std::string line = c.line;
                const size_t bar = line.find('|');
                const size_t pad = length > line.size() - 1 ? length - (line.size() - 1) : 0;
                line = line.substr(0, bar) + std::string(pad, bar % 2 ? '\t' : ' ') + line.substr(bar + 1);
                const std::string where = "line of " + std::to_string(line.size()) + " bytes: " + line;
                for (const std::string& text : {line + ending + filler, filler + line + ending, filler + line}) {
                    Use(Write("where.txt", text));
                    ::testing::internal::CaptureStderr();
                    const auto found = ScanAll();
                    const std::string warnings = ::testing::internal::GetCapturedStderr();
                    EXPECT_EQ(Names(found), *c.found ? std::vector<std::string>{c.found} : std::vector<std::string>{})
                        << where;
                    if (*c.warning)
                        EXPECT_NE(warnings.find(c.warning), std::string::npos) << where << "\n" << warnings;
                    else
                        EXPECT_EQ(warnings, "") << where;
                }
            }
        }
    }
}

// A file read again goes into the last one's storage where it fits: each
// scan sees its own file, however the one before it differed in size and
// names, and nothing of the last file's objects or indexes is left.
TEST_F(BinderyTest, EachReadSeesOnlyItsOwnFile) {
    struct File {
        int count;
        char letter;  // of its names; an earlier file's names must not be found
    } files[] = {{100, 'A'}, {100, 'B'}, {101, 'A'}, {10, 'C'}, {300, 'D'}, {100, 'A'}};
    const std::string path = dir_ + "/again.txt";
    Use(path);
    for (const File& f : files) {
        std::string text;
        std::vector<std::string> names;
        for (int i = 0; i < f.count; ++i) {
            names.push_back(std::string("Z") + f.letter + std::to_string(i));
            text += names.back() + " 0458 0000" + std::to_string(1000 + i) + "\n";
        }
        Write("again.txt", text);
        const std::string where = std::to_string(f.count) + " of " + f.letter;
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(Names(ScanAll()), names) << where;
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << where;
        uint8_t buffer[128], more, flags;
        for (int i : {0, f.count - 1}) {
            const std::string name = names[static_cast<size_t>(i)];
            for (uint16_t type : {uint16_t{0x0458}, uint16_t{OT_WILD}}) {
                ASSERT_EQ(ReadPropertyValue(name.c_str(), type, "NET_ADDRESS", 1, buffer, &more, &flags), 0)
                    << where << " " << name;
                const std::string digits = std::to_string(1000 + i);
                EXPECT_EQ(buffer[2], std::stoul(digits.substr(0, 2), nullptr, 16)) << where << " " << name;
                EXPECT_EQ(buffer[3], std::stoul(digits.substr(2, 2), nullptr, 16)) << where << " " << name;
            }
        }
        for (const char* stale : {"ZA0", "ZB0", "ZC0", "ZD0"}) {
            if (stale[1] == f.letter) continue;
            for (uint16_t type : {uint16_t{0x0458}, uint16_t{OT_WILD}})
                EXPECT_EQ(ReadPropertyValue(stale, type, "NET_ADDRESS", 1, buffer, &more, &flags), NW_NO_SUCH_OBJECT)
                    << where << " still finds " << stale;
        }
    }
}

TEST_F(BinderyTest, NoVariableOrNoFileIsAnEmptyBindery) {
    unsetenv("NWNET_BINDERY");
    EXPECT_TRUE(ScanAll().empty());
    Use(dir_ + "/missing.txt");
    EXPECT_TRUE(ScanAll().empty());
    Use(dir_);  // a directory cannot be read as a bindery
    EXPECT_TRUE(ScanAll().empty());
}

TEST_F(BinderyTest, AScanWorksOnTheSnapshotTakenAtItsStart) {
    std::string path = Write("s.txt", "ABONE 0458 01\nABTWO 0458 02\nABTHREE 0458 03\n");
    Use(path);
    int32_t id = -1;
    char name[90];
    uint16_t type;
    uint8_t b1, b2, b3;
    ASSERT_EQ(ScanBinderyObject("*", 0x0458, &id, name, &type, &b1, &b2, &b3), 0);
    EXPECT_STREQ(name, "ABONE");

    // The file changes, and the variable too, in the middle of the scan.
    Write("s.txt", "garbage\nXXNEW 0458 09\n");
    Use(Write("other.txt", "XXOTHER 0458 07\n"));
    std::vector<std::string> rest;
    while (ScanBinderyObject("*", 0x0458, &id, name, &type, &b1, &b2, &b3) == 0) rest.push_back(name);
    EXPECT_EQ(rest, (std::vector<std::string>{"ABTWO", "ABTHREE"}));
    uint8_t buffer[128], more, flags;
    ASSERT_EQ(ReadPropertyValue("ABTHREE", 0x0458, "NET_ADDRESS", 1, buffer, &more, &flags), 0);
    EXPECT_EQ(buffer[0], 0x03);

    // The next scan reads the file the variable names now.
    EXPECT_EQ(Names(ScanAll()), std::vector<std::string>{"XXOTHER"});
    Use(path);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Names(ScanAll()), std::vector<std::string>{"XXNEW"});
    EXPECT_NE(::testing::internal::GetCapturedStderr().find(path + ":1:"), std::string::npos);
}

TEST_F(BinderyTest, AMalformedLineIsReportedOncePerChangeOfTheFile) {
    const std::string path = Write("m.txt", "ABGOOD 0458 01\nBROKEN\n");
    Use(path);
    auto warningsOfScan = [] {
        ::testing::internal::CaptureStderr();
        ScanAll();
        return ::testing::internal::GetCapturedStderr();
    };
    EXPECT_NE(warningsOfScan().find(path + ":2:"), std::string::npos);
    EXPECT_EQ(warningsOfScan(), "") << "the same file warned again";
    Write("m.txt", "ABGOOD 0458 01\nABMORE 0458 02\nBROKEN\n");
    EXPECT_NE(warningsOfScan().find(path + ":3:"), std::string::npos) << "a changed file is not warned about";
    EXPECT_EQ(warningsOfScan(), "");
}

// Files that are not binderies give one "cannot be read" line each and an
// empty scan, without waiting for a writer or reading without end.
TEST_F(BinderyTest, OnlyARegularFileOfBoundedSizeIsRead) {
    const std::string fifo = dir_ + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string large = Write("large.txt", "ABFIRST 0458 01\n");
    ASSERT_EQ(truncate(large.c_str(), (16 << 20) + 1), 0);
    struct Case {
        std::string path;
        const char* reason;
    } cases[] = {
        {fifo, "not a regular file"},
        {"/dev/zero", "not a regular file"},
        {dir_, "not a regular file"},
        {large, "larger than 16 MiB"},
        {dir_ + "/missing.txt", "No such file or directory"},
    };
    for (const Case& c : cases) {
        Use(c.path);
        ::testing::internal::CaptureStderr();
        EXPECT_TRUE(ScanAll().empty()) << c.path;
        EXPECT_TRUE(ScanAll().empty()) << c.path;
        const std::string message = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(message, "nwnet: " + c.path + ": cannot be read (" + c.reason + "); the bindery is empty\n");
    }
}

TEST_F(BinderyTest, ALeadingByteOrderMarkIsSkipped) {
    Use(Write("bom.txt",
              "\xEF\xBB\xBF"
              "ABGOOD 0458 01\n\xEF\xBB\xBF"
              "ABLATER 0458 02\n"));
    ::testing::internal::CaptureStderr();
    const auto found = ScanAll();
    const std::string warnings = ::testing::internal::GetCapturedStderr();
    // Only the file's first three bytes are a mark; later they are name bytes.
    EXPECT_EQ(Names(found), (std::vector<std::string>{"ABGOOD",
                                                      "\xEF\xBB\xBF"
                                                      "ABLATER"}));
    EXPECT_EQ(warnings, "");
}

// Blank and comment lines cost nothing to keep: a file of them loads within
// a memory limit far below one object per line.
TEST_F(BinderyTest, MemoryFollowsTheObjectsNotTheLines) {
    std::string text(12u << 20, '\n');
    text.replace(text.size() / 2, 8, "#comment");
    text += "ABONLY 0458 01\n";
    Use(Write("blank.txt", text));
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
#if !defined(__SANITIZE_ADDRESS__)
        // The file's bytes and the library, with room to spare.
        const rlimit limit{256u << 20, 256u << 20};
        setrlimit(RLIMIT_AS, &limit);
#endif
        _exit(Names(ScanAll()) == std::vector<std::string>{"ABONLY"} ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

// These six names share one FNV-1a hash of name and type: ids derived from a
// fixed hash and settled by the next free value would be a run of six, and
// many such names make every scan quadratic.
TEST_F(BinderyTest, NamesCannotBeChosenToCrowdTheObjectIds) {
    const std::vector<std::string> names = {"ABCLASH",    "ABABWHOHHV", "ABAFAWO2EB",
                                            "ABAFKZKQVG", "ABAIZBG6PZ", "ABAJCTWAP7"};
    std::string text;
    for (const auto& name : names) text += name + " 0458 01\n";
    Use(Write("clash.txt", text));
    const auto found = ScanAll();
    ASSERT_EQ(Names(found), names);
    for (size_t a = 0; a < found.size(); ++a)
        for (size_t b = a + 1; b < found.size(); ++b) {
            const uint32_t gap = static_cast<uint32_t>(found[a].id) - static_cast<uint32_t>(found[b].id);
            EXPECT_GT(std::min(gap, 0u - gap), 256u) << names[a] << " and " << names[b];
        }
}

}  // namespace
