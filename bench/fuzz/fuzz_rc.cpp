// The resource compiler: any script through the preprocessor, the parser and
// the C++ writer, and any module definition. Bad input must end in an Error,
// never a crash.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "cpp_writer.h"
#include "diagnostics.h"
#include "module_definition.h"
#include "preprocessor.h"
#include "script_parser.h"

namespace w16rc {
void Warn(const Location&, const std::string&) {}
}  // namespace w16rc

namespace {
std::filesystem::path folder;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char pattern[] = "/tmp/txr-fuzz-rc-XXXXXX";
    folder = mkdtemp(pattern);
    // a header the script may include, as the program's scripts do
    std::ofstream(folder / "ids.h") << "#define IDC_ONE 4000\n#define IDM_TWO 4001\n";
    std::atexit([] { std::filesystem::remove_all(folder); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto script = folder / "fuzz.rc";
    {
        std::ofstream out(script, std::ios::binary | std::ios::trunc);
        out << text;
    }
    try {
        w16rc::Preprocessor pp({folder});
        const auto tokens = pp.Run(script);
        w16rc::Script compiled;
        compiled.filesRead = pp.FilesRead();
        auto none = [](const std::string&, const w16rc::Location&) { return std::filesystem::path(); };
        compiled.resources = w16rc::ParseScript(tokens, none, compiled.filesRead);
        (void)w16rc::CppForScript(compiled, "fuzz.rc");
        (void)w16rc::Listing(compiled);
    } catch (const w16rc::Error&) {}
    try {
        const auto module = w16rc::ReadModuleDefinition(text, "fuzz.def");
        (void)w16rc::CppForModule(module, (folder / "ids.h").string(), "fuzz.def", "fuzz.cpp");
    } catch (const w16rc::Error&) {}
    return 0;
}
