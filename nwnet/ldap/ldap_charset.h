// Names between the directory (UTF-8) and the bindery (Windows-1252, the
// program's character set).
#pragma once

#include <string>
#include <string_view>

namespace nwnet::ldap {

// `utf8` in Windows-1252; false when it is not UTF-8 or holds a character
// that Windows-1252 lacks.
bool Utf8ToWindows1252(std::string_view utf8, std::string& out);

// Every byte has a form: the five that Windows-1252 leaves undefined stand
// for the C1 characters of their value, so the way back is exact.
std::string Windows1252ToUtf8(std::string_view text);

}  // namespace nwnet::ldap
