#include "kernel/records.h"

namespace w16::records {
namespace {

struct Log {
    std::vector<MessageBoxRecord> boxes;
    std::vector<HelpRecord> help;
    std::vector<ExecRecord> execs;
};

Log& TheLog() {
    static Log log;
    return log;
}

}  // namespace

void Add(MessageBoxRecord record) { TheLog().boxes.push_back(std::move(record)); }
void Add(HelpRecord record) { TheLog().help.push_back(std::move(record)); }
void Add(ExecRecord record) { TheLog().execs.push_back(std::move(record)); }

const std::vector<MessageBoxRecord>& MessageBoxes() { return TheLog().boxes; }
const std::vector<HelpRecord>& HelpRequests() { return TheLog().help; }
const std::vector<ExecRecord>& Execs() { return TheLog().execs; }

void Clear() { TheLog() = Log{}; }

}  // namespace w16::records
