// Filling in the client's command templates.
#include "client_command.h"

namespace viewer {
namespace {

std::string Fill(const std::string& word, const SessionRequest& request) {
    const std::pair<std::string_view, std::string> values[] = {
        {"%host%", request.address.HostForClient()},
        {"%port%", request.address.port},
        {"%station%", request.station},
        {"%passwordfile%", request.passwordFile},
        {"%%", "%"},
    };
    std::string out;
    for (std::size_t i = 0; i < word.size();) {
        bool replaced = false;
        for (const auto& [name, value] : values) {
            if (word.compare(i, name.size(), name) == 0) {
                out += value;
                i += name.size();
                replaced = true;
                break;
            }
        }
        if (!replaced) out += word[i++];
    }
    return out;
}

void Append(std::vector<std::string>& command, const std::vector<std::string>& words, const SessionRequest& request) {
    for (const auto& word : words) command.push_back(Fill(word, request));
}

}  // namespace

std::vector<std::string> ClientCommand(const Settings& settings, const SessionRequest& request) {
    std::vector<std::string> command{settings.client};
    if (!request.passwordFile.empty()) Append(command, settings.passwordArguments, request);
    Append(command, request.audible ? settings.audibleArguments : settings.silentArguments, request);
    Append(command, settings.arguments, request);
    return command;
}

}  // namespace viewer
