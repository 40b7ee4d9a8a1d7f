// Profile files: any file, then the writes the program makes at shutdown,
// then reads. The written values read back, the keys of other sections read
// as they did before, and a leading byte-order mark stays. Inputs may be
// megabytes; every profile call reads the whole file, so a large one has
// only its first few keys compared.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "kernel/kernel_internal.h"
#include <windows.h>

namespace {

std::string folder;
std::string dosFile;

std::string Lower(std::string s) {
    for (char& c : s) c = (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c;
    return s;
}

std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// Candidate section names: what stands between '[' and ']' at a line start.
std::vector<std::string> SectionNames(const std::string& text) {
    std::vector<std::string> names;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find_first_of("\r\n", at);
        if (end == std::string::npos) end = text.size();
        std::string line = Trim(text.substr(at, end - at));
        if (line.size() > 1 && line[0] == '[' && line.find('\0') == std::string::npos) {
            size_t close = line.find(']');
            std::string name = Trim(line.substr(1, close == std::string::npos ? std::string::npos : close - 1));
            if (!name.empty() && Lower(name) != "general") names.push_back(name);
        }
        at = end + 1;
    }
    return names;
}

using Snapshot = std::map<std::pair<std::string, std::string>, std::string>;

// How many profile calls one input may cost, each a read of the whole file.
int CallBudget(size_t size) { return size > (256 << 10) ? 8 : 256; }

Snapshot ReadAll(const std::vector<std::string>& sections, int budget) {
    Snapshot all;
    static char keys[65536], value[4096];
    for (size_t i = 0; i < sections.size() && budget > 0; ++i) {
        const std::string& s = sections[i];
        GetPrivateProfileString(s.c_str(), nullptr, "", keys, sizeof keys, dosFile.c_str());
        --budget;
        for (const char* k = keys; *k && budget > 0; k += strlen(k) + 1, --budget) {
            GetPrivateProfileString(s.c_str(), k, "\x01missing", value, sizeof value, dosFile.c_str());
            all[{Lower(s), Lower(k)}] = value;
        }
    }
    return all;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // In memory where there is such a folder: each write syncs its file.
    std::string pattern =
        std::filesystem::is_directory("/dev/shm") ? "/dev/shm/txr-fuzz-profile-XXXXXX" : "/tmp/txr-fuzz-profile-XXXXXX";
    folder = mkdtemp(pattern.data());
    dosFile = *w16::kernel::ToDosPath(folder + "/txr.ini");
    setenv("W16_WINDIR", folder.c_str(), 1);
    std::atexit([] { std::filesystem::remove_all(folder); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    {
        std::ofstream out(folder + "/txr.ini", std::ios::binary | std::ios::trunc);
        out << text;
    }
    const std::vector<std::string> sections = SectionNames(text);
    const Snapshot before = ReadAll(sections, CallBudget(size));

    // A value taken from the input, without line breaks, as a fourth key.
    std::string extra;
    for (size_t i = 0; i < size && extra.size() < 40; ++i)
        if (data[i] >= 0x20 && data[i] != 0x7F) extra += static_cast<char>(data[i]);
    const char* keys[][2] = {{"Audible", "1"}, {"Interval", "60"}, {"State", "0"}, {"Extra", extra.c_str()}};
    for (auto& kv : keys)
        if (!WritePrivateProfileString("General", kv[0], kv[1], dosFile.c_str())) __builtin_trap();

    char value[256];
    for (auto& kv : keys) {
        GetPrivateProfileString("General", kv[0], "\x01missing", value, sizeof value, dosFile.c_str());
        // a value is read back without the blanks around it
        if (Trim(value) != Trim(kv[1])) __builtin_trap();
    }
    // The writes are held until now; what follows reads the file itself.
    if (!WritePrivateProfileString(nullptr, nullptr, nullptr, nullptr)) __builtin_trap();
    if (ReadAll(sections, CallBudget(size)) != before) __builtin_trap();
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) {
        std::ifstream in(folder + "/txr.ini", std::ios::binary);
        char head[3] = {};
        if (!in.read(head, 3) || std::string(head, 3) != "\xEF\xBB\xBF") __builtin_trap();
    }
    return 0;
}
