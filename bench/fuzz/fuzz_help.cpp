// The help file's markup: any file, read as the help window reads it, then
// laid out at a width the input chooses. Every jump leads to a topic that
// exists, and every jump and column shown lies inside its line.
#include <cstdint>
#include <string>
#include <vector>

#include "user/help/help_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int width = 8 + data[0] * 3;  // a window of 8 to 773 pixels
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    std::vector<std::string> lines;
    for (size_t at = 0; at <= text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (end < text.size() || !line.empty()) lines.push_back(line);
        at = end + 1;
    }
    const w16::help::HelpText help = w16::help::ParseHelp(lines);
    if (help.topics.empty()) __builtin_trap();
    const auto topics = static_cast<int>(help.topics.size());
    for (const auto& topic : help.topics) {
        for (const auto& block : topic.blocks)
            for (const auto& run : block.runs)
                if (run.topic < -1 || run.topic >= topics) __builtin_trap();
        // Each character 6 pixels wide, as a fixed-pitch font would be.
        const auto shown = w16::help::LayOut(topic, width, [](const char*, int count) { return 6 * count; });
        for (const auto& line : shown) {
            for (const auto& jump : line.jumps)
                if (jump.begin > jump.end || jump.end > line.text.size() || jump.topic < 0 || jump.topic >= topics)
                    __builtin_trap();
            size_t last = 0;
            for (const auto& column : line.columns) {
                if (column.begin < last || column.begin > line.text.size()) __builtin_trap();
                last = column.begin;
            }
        }
    }
    return 0;
}
