// Running the built programs as real processes from a test.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "process.h"
#include "temp_folder.h"

namespace e2e {

using txrtest::TempFolder;
using txrtest::WaitFor;

// Starts `program` with the environment of this process changed by `env`
// (an empty value removes the variable). Returns the child's pid, or -1.
inline pid_t Spawn(const std::string& program, const std::map<std::string, std::string>& env) {
    return txrtest::Spawn(program, txrtest::WithChanges(txrtest::Environment(), env));
}

}  // namespace e2e
