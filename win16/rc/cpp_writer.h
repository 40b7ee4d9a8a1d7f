// Writes what the compiler produced: C++ that registers the tables with the
// platform at start-up, the depfile for the build, and a readable listing.
#pragma once

#include <string>
#include <vector>

#include "model.h"

namespace w16rc {

struct ModuleDefinition;

std::string CppForScript(const Script& script, const std::string& sourceName);
std::string CppForModule(const ModuleDefinition& module, const std::string& header, const std::string& sourceName,
                         const std::string& outputName);
std::string Depfile(const std::string& target, const std::vector<std::string>& files);
std::string Listing(const Script& script);

// A C++ string literal holding exactly `text`.
std::string CppString(const std::string& text);

}  // namespace w16rc
