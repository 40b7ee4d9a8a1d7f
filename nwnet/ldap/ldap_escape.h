// Values put into LDAP filters and DNs, escaped so that no value can change
// what the filter matches or which entry the DN names.
#pragma once

#include <string>
#include <string_view>

namespace nwnet::ldap {

// An assertion value of a filter (RFC 4515): '*', '(', ')', '\' and NUL as
// \XX, and every byte outside printable ASCII too.
std::string FilterValue(std::string_view value);

// An attribute value of a DN (RFC 4514): ',', '+', '"', '\', '<', '>', ';'
// and '=' with a backslash; a leading '#' or space and a trailing space with a
// backslash; NUL and other control bytes as \XX.
std::string DnValue(std::string_view value);

}  // namespace nwnet::ldap
