// w16rc: the platform's resource compiler.
//
//   w16rc [-I DIR]... [-D NAME[=VALUE]]... [--depfile OUT.d] -o OUT.cpp INPUT.rc
//   w16rc [-I DIR]... [-D NAME[=VALUE]]... --list INPUT.rc
//   w16rc --def INPUT.def --include HEADER.h -o OUT.cpp
//
// The output is C++ that registers the tables with the platform when the
// program starts. On an error nothing is written and the exit status is 1.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "cpp_writer.h"
#include "module_definition.h"
#include "preprocessor.h"
#include "script_parser.h"

namespace fs = std::filesystem;

namespace w16rc {

void Warn(const Location& where, const std::string& message) {
    std::cerr << Error::Format(where, "warning: " + message) << "\n";
}

namespace {

struct Options {
    std::vector<fs::path> includeDirs;
    std::vector<std::pair<std::string, std::string>> defines;
    std::string output, depfile, input, defFile, header;
    bool list = false;
};

constexpr const char* kUsage =
    "usage: w16rc [-I DIR]... [-D NAME[=VALUE]]... [--depfile OUT.d] -o OUT.cpp INPUT.rc\n"
    "       w16rc [-I DIR]... [-D NAME[=VALUE]]... --list INPUT.rc\n"
    "       w16rc --def INPUT.def --include HEADER.h -o OUT.cpp\n";

Options ParseArguments(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](const std::string& inline_, const char* what) -> std::string {
            if (!inline_.empty()) return inline_;
            if (i + 1 >= argc) throw Error(std::string(what) + " needs a value\n" + kUsage);
            return argv[++i];
        };
        if (a.rfind("-I", 0) == 0)
            o.includeDirs.emplace_back(value(a.substr(2), "-I"));
        else if (a.rfind("-D", 0) == 0) {
            const std::string d = value(a.substr(2), "-D");
            const size_t eq = d.find('=');
            o.defines.emplace_back(d.substr(0, eq), eq == std::string::npos ? "1" : d.substr(eq + 1));
        } else if (a == "-o")
            o.output = value("", "-o");
        else if (a == "--depfile")
            o.depfile = value("", "--depfile");
        else if (a == "--def")
            o.defFile = value("", "--def");
        else if (a == "--include")
            o.header = value("", "--include");
        else if (a == "--list")
            o.list = true;
        else if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            std::exit(0);
        } else if (!a.empty() && a[0] == '-')
            throw Error("unknown option " + a + "\n" + kUsage);
        else if (o.input.empty())
            o.input = a;
        else
            throw Error("more than one input file (" + o.input + ", " + a + ")\n" + kUsage);
    }
    return o;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw Error("cannot open " + path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Written beside, then renamed: an interrupted run never leaves half a file
// that the build would take as up to date.
void WriteFile(const std::string& path, const std::string& text) {
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out || !(out << text) || !out.flush()) throw Error("cannot write " + path);
    }
    std::error_code ec;
    fs::rename(temporary, path, ec);
    if (ec) throw Error("cannot write " + path + ": " + ec.message());
}

Script CompileScript(const Options& o) {
    Preprocessor pp(o.includeDirs);
    for (const auto& [name, value] : o.defines) pp.Define(name, value);
    const std::vector<Token> tokens = pp.Run(o.input);
    Script script;
    script.filesRead = pp.FilesRead();
    // An icon is looked for beside the script that names it, then in the include folders.
    auto find = [&pp](const std::string& name, const Location& from) { return pp.Find(name, fs::path(from.file)); };
    script.resources = ParseScript(tokens, find, script.filesRead);
    return script;
}

int Run(int argc, char** argv) {
    const Options o = ParseArguments(argc, argv);
    if (!o.defFile.empty()) {
        if (o.output.empty() || o.header.empty()) throw Error(std::string("--def needs --include and -o\n") + kUsage);
        const ModuleDefinition module = ReadModuleDefinition(ReadFile(o.defFile), o.defFile);
        WriteFile(o.output, CppForModule(module, fs::absolute(o.header).string(), o.defFile, o.output));
        return 0;
    }
    if (o.input.empty()) throw Error(std::string("no input file\n") + kUsage);
    if (o.list) {
        std::cout << Listing(CompileScript(o));
        return 0;
    }
    if (o.output.empty()) throw Error(std::string("no output file (-o)\n") + kUsage);
    const Script script = CompileScript(o);
    WriteFile(o.output, CppForScript(script, o.input));
    if (!o.depfile.empty()) {
        std::vector<std::string> files;
        for (const std::string& f : script.filesRead) files.push_back(fs::absolute(f).lexically_normal().string());
        WriteFile(o.depfile, Depfile(o.output, files));
    }
    return 0;
}

}  // namespace
}  // namespace w16rc

int main(int argc, char** argv) {
    try {
        return w16rc::Run(argc, argv);
    } catch (const w16rc::Error& e) {
        std::cerr << "w16rc: " << e.what() << "\n";
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "w16rc: " << e.what() << "\n";
        return 1;
    }
}
