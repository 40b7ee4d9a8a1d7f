// What the desktop tests share, in one include: the desktop support library
// (tests/desktop_support: processes, X pictures, the stations of the fixture
// bindery, the editions, and the Desktop fixture that gives each test its own
// Xvfb server), with its names at hand as a test file uses them.
#pragma once

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "desktop.h"
#include "process.h"
#include "x_window_log.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace txrdesktop;
using Clock = txrdesktop::Clock;
using txrtest::EnvironmentWith;

}  // namespace
