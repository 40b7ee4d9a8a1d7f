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

}  // namespace e2e
