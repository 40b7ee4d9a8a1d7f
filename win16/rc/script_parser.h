// Turns the preprocessed tokens of a script into resources.
#pragma once

#include <filesystem>
#include <functional>
#include <vector>

#include "model.h"
#include "token.h"

namespace w16rc {

// Finds a file a statement names (an icon), relative to the script that
// holds the statement; returns an empty path when there is none.
using FileFinder = std::function<std::filesystem::path(const std::string& name, const Location& from)>;

std::vector<Resource> ParseScript(const std::vector<Token>& tokens, const FileFinder& findFile,
                                  std::vector<std::string>& filesRead);

}  // namespace w16rc
