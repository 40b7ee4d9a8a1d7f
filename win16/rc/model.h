// What a resource script compiles to, before it is written out as C++.
// The fields mirror the platform's resource tables.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "diagnostics.h"

namespace w16rc {

struct MenuItem {
    std::string text;
    uint16_t id = 0;
    uint16_t flags = 0;
    std::vector<MenuItem> items;
};

struct Menu {
    std::vector<MenuItem> items;
};

struct Accelerator {
    uint8_t flags = 0;
    uint16_t key = 0;
    uint16_t command = 0;
};

struct AcceleratorTable {
    std::vector<Accelerator> entries;
};

struct DialogItem {
    std::string className;
    std::string text;
    uint16_t id = 0;
    uint32_t style = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
};

struct Dialog {
    uint32_t style = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    std::string caption;
    std::string menu;
    std::string className;
    std::string fontName;
    uint16_t pointSize = 0;
    std::vector<DialogItem> items;
};

struct Icon {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // 0xAARRGGBB, top row first
    std::string file;
};

struct Resource {
    std::string name;  // a number N is named "#N"
    Location where;
    std::variant<Menu, AcceleratorTable, Dialog, Icon> body;
};

struct Script {
    std::vector<Resource> resources;
    std::vector<std::string> filesRead;  // the script, its includes and its icons
};

}  // namespace w16rc
