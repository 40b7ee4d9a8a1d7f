// The bindery file reader: any text; every object it delivers obeys the
// file's rules and can be found through both indexes.
#include <cstdint>
#include <sstream>
#include <string>

#include "bindery_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::istringstream in(text);
    std::ostringstream warnings;
    const nwnet::Bindery bindery = nwnet::ParseBindery(in, "fuzz.txt", warnings);
    for (const auto& object : bindery.objects) {
        if (object.name.empty() || object.name.size() > 47) __builtin_trap();
        for (unsigned char c : object.name)
            if (c <= ' ' || c == 0x7F) __builtin_trap();
        uint8_t address[nwnet::kAddressBytes];
        bindery.CopyAddress(object, address);
        if (!object.hasAddress)
            for (uint8_t b : address)
                if (b != 0) __builtin_trap();
        if (!nwnet::SameName(object.name, object.name)) __builtin_trap();
        if (!nwnet::MatchesPattern("*", object.name)) __builtin_trap();
        // Both indexes lead back to the object: a name and type stand once.
        if (bindery.Find(object.name, object.type, false) != &object) __builtin_trap();
        const auto byId = bindery.IndexOf(object.id);
        if (!byId || &bindery.objects[*byId] != &object) __builtin_trap();
    }
    // the first line as a pattern against every name: must simply not fail
    std::string pattern = text.substr(0, text.find('\n'));
    for (const auto& object : bindery.objects) (void)nwnet::MatchesPattern(pattern, object.name);
    return 0;
}
