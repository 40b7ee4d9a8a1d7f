// Directory entries of class nwBinderyObject as lines of the text bindery,
// so that both backends share one parser and one set of name rules.
#pragma once

#include <ldap.h>

#include <functional>
#include <string>

namespace nwnet::ldap {

// Every bindery object under a base.
inline constexpr const char* kBinderyFilter = "(objectClass=nwBinderyObject)";

// An entry's bindery line, or empty when it makes no object (the caller
// says why).
using LineOfEntry = std::function<std::string(LDAP*, LDAPMessage*)>;

// The attributes a bindery entry is read from.
extern const char* const kEntryAttributes[];

// The bindery line of `entry` (no line end), or empty and, in `problem`, why
// the entry makes no object. `remark` tells of a property left out (an
// RFB_ADDRESS that is not HOST:PORT); the object stands without it.
std::string EntryLine(LDAP* ld, LDAPMessage* entry, std::string& problem, std::string& remark);

}  // namespace nwnet::ldap
