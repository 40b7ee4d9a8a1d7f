// What a poll of the directory reads: the change mark that syncprov keeps,
// and the walk through every bindery entry under the base.
#pragma once

#include <ldap.h>

#include <string>

#include "config.h"
#include "ldap_entries.h"

namespace nwnet::ldap {

// What one walk through the server's entries found.
struct Walk {
    std::string text;  // bindery lines
    size_t objects = 0;
    std::string error;  // empty when the walk succeeded
};

// Every nwBinderyObject under the configured base, a page at a time, each
// made a line by `lineOf`.
Walk WalkEntries(LDAP* ld, const DirectoryConfig& config, const LineOfEntry& lineOf);

// The contextCSN values of the entry `dn`, sorted, into `mark` (empty where
// it has none); the search's result code.
int ReadChangeMark(LDAP* ld, const std::string& dn, std::string& mark);

}  // namespace nwnet::ldap
