// VIEWER_LOG: one line per start, for the desk's records and for tests.
#pragma once

#include <string>
#include <string_view>

namespace viewer {

// Appends `line` and a newline to the file at `path` in one write. The file
// is opened without blocking and must be a regular file, so a FIFO or a
// device named there can neither hold the viewer nor take the line. False
// with `why` said when the line could not be written.
bool AppendLogLine(const std::string& path, std::string_view line, std::string& why);

}  // namespace viewer
