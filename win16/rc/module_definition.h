// Module definition (.def) files: NAME, DESCRIPTION, EXETYPE, STUB, CODE,
// DATA, SEGMENTS, HEAPSIZE, STACKSIZE, EXPORTS, IMPORTS.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "diagnostics.h"

namespace w16rc {

struct ModuleDefinition {
    std::string name;
    std::string description;
    uint32_t heapSize = 0;
    uint32_t stackSize = 0;
    struct Export {
        std::string name;       // the name the module exports
        std::string procedure;  // the procedure it stands for (name=procedure), else the name
        uint16_t ordinal = 0;   // 0: none given
        Location where;
    };
    std::vector<Export> exports;
    std::vector<std::string> imports;  // module names, in the order first named
};

// Throws Error naming file and line for anything it does not understand.
ModuleDefinition ReadModuleDefinition(const std::string& text, const std::string& fileName);

}  // namespace w16rc
