// What the platform did on the program's behalf, in order: the message
// boxes it showed, the help it was asked for, the programs it started. The
// state dump reports them; tests read them through w16/testing.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace w16::records {

struct MessageBoxRecord {
    uint16_t owner;
    std::string text;
    std::optional<std::string> caption;  // nullopt when the program passed NULL
    uint16_t flags;
};

struct HelpRecord {
    std::string file;
    uint16_t command;
    uint32_t data;
};

struct ExecRecord {
    std::string cmdline;
    uint16_t show;
    uint16_t result;
};

void Add(MessageBoxRecord record);
void Add(HelpRecord record);
void Add(ExecRecord record);

const std::vector<MessageBoxRecord>& MessageBoxes();
const std::vector<HelpRecord>& HelpRequests();
const std::vector<ExecRecord>& Execs();
void Clear();

}  // namespace w16::records
