// Placeholder until the resource compiler exists: writes an empty translation unit.
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    std::string out, depfile;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "-o" && i + 1 < argc) out = argv[++i];
        else if (a == "--depfile" && i + 1 < argc) depfile = argv[++i];
    }
    if (out.empty()) return 2;
    std::ofstream(out) << "// no resources\n";
    if (!depfile.empty()) std::ofstream(depfile) << out << ":\n";
    return 0;
}
