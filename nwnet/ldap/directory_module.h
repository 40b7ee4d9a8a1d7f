// The directory server's reader is a module of its own,
// libnwnet-directory.so beside libNWNETAPI.so, loaded the first time a scan
// needs a server: a desk on the bindery file never maps libldap and its TLS
// library, whose loading costs a viewer's start milliseconds. This is the
// one entry point between the two.
#pragma once

#include "config.h"
#include "directory_copy.h"

namespace nwnet::ldap {

inline constexpr char kDirectoryModuleFile[] = "libnwnet-directory.so";
inline constexpr char kDirectoryModuleEntry[] = "nwnet_open_directory_copy";

// The entry's type: a copy of `config`'s server, its thread started; null
// when it could not be made, with why said on stderr.
using OpenDirectoryCopyFn = CopySource* (*)(const DirectoryConfig* config);

}  // namespace nwnet::ldap
