// The directory module's entry point (directory_module.h).
#include "directory_module.h"

#include <exception>
#include <iostream>
#include <type_traits>

extern "C" __attribute__((visibility("default"))) nwnet::ldap::CopySource* nwnet_open_directory_copy(
    const nwnet::DirectoryConfig* config) {
    // Nothing may unwind into the library that loaded the module.
    try {
        return new nwnet::ldap::DirectoryCopy(*config);
    } catch (const std::exception& e) {
        std::cerr << "nwnet: " << config->uri << ": cannot start reading the directory server: " << e.what() << "\n";
        return nullptr;
    }
}

// Checked by the compiler against the type the library calls it through.
static_assert(std::is_same_v<decltype(&nwnet_open_directory_copy), nwnet::ldap::OpenDirectoryCopyFn>);
