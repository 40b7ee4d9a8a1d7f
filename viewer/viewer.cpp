// viewer.exe: opens the chosen station's screen. It checks the one argument
// the station list builds, finds the station with that address in the
// bindery, and hands the session to the configured VNC client; every
// failure is a message box and one line on stderr. It loads no display of
// its own, so that the client starts as soon as it can: its boxes are
// viewer-box's (box_program.h).
//
//   0003 NNNNNNNN MMMMMMMMMMMM <46 option characters> FF 001000   (78, run together)
#include <poll.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "box_program.h"
#include "client_command.h"
#include "client_process.h"
#include "end_signals.h"
#include "password_file.h"
#include "rfb_address.h"
#include "session_watch.h"
#include "station_lookup.h"
#include "viewer_argument.h"
#include "viewer_config.h"
#include "viewer_log.h"

namespace {

constexpr const char* kCaption = "Remote View";
constexpr int kMalformed = 2;
constexpr int kFailed = 1;

// What the box program inherits. A viewer started by a scripted program
// inherits that program's script (W16_SCRIPT), which is not its own: its
// boxes take VIEWER_SCRIPT instead, and nothing else.
// The boxes are host windows of their own: a program on the virtual
// desktop is another process's screen, which they cannot join, and a second
// whole screen would cover it.
// The program's picture file (W16_PRESENT_PNG, for its tests) is not the
// viewer's either: its boxes would be written over the program's picture.
void PrepareBoxEnvironment() {
    const char* own = std::getenv("VIEWER_SCRIPT");
    if (own && *own)
        setenv("W16_SCRIPT", own, 1);
    else
        unsetenv("W16_SCRIPT");
    unsetenv("W16_PRESENT_PNG");
    setenv("W16_DESKTOP", "host", 1);
}

// Headless and unscripted, a message box could never be answered: the
// line on stderr is all there is.
bool CanShowBoxes() {
    const char* display = std::getenv("W16_DISPLAY");
    const bool anyScreen = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    const bool headless = display ? std::strcmp(display, "headless") == 0 : !anyScreen;
    return !headless || std::getenv("W16_SCRIPT");
}

// The run's signals and boxes: every failure is told through here.
class Reporter {
public:
    int interrupt() const { return signals_.fd(); }
    int Signalled() const { return signals_.Received(); }

    void Tell(const std::string& line, const std::string& box, viewer::BoxIcon icon = viewer::BoxIcon::Stop) {
        std::fprintf(stderr, "viewer: %s\n", line.c_str());
        std::fflush(stderr);
        if (!CanShowBoxes()) return;
        std::string why;
        if (!boxes_.Show(icon, kCaption, box, why) && !why.empty())
            std::fprintf(stderr, "viewer: the message box could not be shown: %s\n", why.c_str());
    }

    int Fail(const std::string& line, const std::string& box) {
        Tell(line, box);
        return kFailed;
    }

private:
    viewer::EndSignals signals_;
    viewer::BoxProgram boxes_{signals_.fd()};
};

std::vector<std::string> Words(const char* cmdLine) {
    std::vector<std::string> words;
    std::string word;
    for (const char* p = cmdLine ? cmdLine : "";; ++p) {
        if (*p == ' ' || *p == '\t' || *p == 0) {
            if (!word.empty()) words.push_back(std::exchange(word, {}));
            if (*p == 0) break;
        } else {
            word += *p;
        }
    }
    return words;
}

int OpenSession(Reporter& report, const viewer::Settings& settings, const viewer::Station& station,
                const viewer::RfbAddress& address, const std::string& passwordFile, bool audible) {
    const std::string where = address.HostForClient() + ":" + address.port;
    const auto command = viewer::ClientCommand(settings, {station.name, address, passwordFile, audible});
    viewer::ClientProcess client;
    if (const int error = client.Start(command); error != 0) {
        if (error == ENOENT)
            return report.Fail("the VNC viewer " + settings.client + " is not installed",
                               "The VNC viewer \"" + settings.client +
                                   "\" is not installed.\n\nInstall the package tigervnc-viewer, or name another VNC "
                                   "viewer in viewer.cfg.");
        return report.Fail(
            "the VNC viewer " + settings.client + " cannot be started: " + std::strerror(error),
            "The VNC viewer \"" + settings.client + "\" cannot be started: " + std::strerror(error) + ".");
    }
    std::printf("viewer: %s at %s, client %s\n", station.name.c_str(), where.c_str(), settings.client.c_str());
    std::fflush(stdout);
    // No trial connection of our own first: a VNC server counts a
    // connection closed before its handshake as a failed login, and soon
    // refuses the desk altogether.
    const viewer::WatchRules rules{settings.failures, settings.connectedText,
                                   std::chrono::seconds(settings.connectSeconds)};
    const viewer::SessionEnd end = viewer::WatchSession(client, rules, report.interrupt());
    if (end.how == viewer::SessionEnd::How::Interrupted) return 128 + report.Signalled();
    if (end.how == viewer::SessionEnd::How::NoAnswer)
        return report.Fail(station.name + ": " + where + " does not answer (no connection within " +
                               std::to_string(settings.connectSeconds) + " s)",
                           station.shown + " does not answer at " + where + ": no connection within " +
                               std::to_string(settings.connectSeconds) +
                               " seconds.\n\nThe station may be switched off or out of reach.");
    if (end.how == viewer::SessionEnd::How::Failed) {
        // A desk that is shutting down ends the client and the viewer
        // together; the viewer then ends here, with nothing to say.
        pollfd signalled{report.interrupt(), POLLIN, 0};
        if (::poll(&signalled, 1, 100) > 0) return 128 + report.Signalled();
        return report.Fail(station.name + ": the session failed: " + end.line,
                           "The session with " + station.shown + " (" + where + ") failed:\n\n" + end.line);
    }
    return 0;
}

// The words of the command line as the program's WinExec gave them.
int Run(Reporter& report, const std::vector<std::string>& words) {
    if (words.size() != 1) {
        report.Tell("expected one argument of " + std::to_string(viewer::kArgumentLength) + " characters, got " +
                        std::to_string(words.size()) + " arguments",
                    "The viewer was started with " + std::to_string(words.size()) +
                        " arguments; it expects the one argument the station list gives it.");
        return kMalformed;
    }
    const std::string& argument = words[0];
    std::string problem;
    const auto decoded = viewer::Decode(argument, problem);
    if (!decoded) {
        report.Tell("malformed argument: " + problem, "The viewer cannot read its argument: " + problem + ".");
        return kMalformed;
    }
    std::printf("viewer: network %s node %s audible indicator %s\n", decoded->network.c_str(), decoded->node.c_str(),
                decoded->audible ? "on" : "off");
    std::fflush(stdout);

    // The argument as given records what has no counterpart in a VNC
    // session: the option texts and the flag bits other than 0x40.
    if (const char* log = std::getenv("VIEWER_LOG"); log && *log) {
        std::string why;
        if (!viewer::AppendLogLine(log, argument, why))
            return report.Fail(std::string("cannot append to ") + log + ": " + why,
                               std::string("Cannot append to the viewer log ") + log + ": " + why + ".");
    }

    viewer::Settings settings;
    std::vector<std::string> warnings;
    std::string why;
    if (!viewer::LoadSettings(settings, warnings, why))
        return report.Fail("cannot read the settings " + why, "Cannot read the viewer settings " + why + ".");
    if (!warnings.empty()) {
        std::string all;
        for (const auto& w : warnings) all += w + "\n";
        all.pop_back();
        report.Tell("settings: " + all, "The viewer settings have lines it skipped:\n\n" + all,
                    viewer::BoxIcon::Exclamation);
    }

    const std::string address = decoded->network + ":" + decoded->node;
    const auto station = viewer::FindStation(decoded->network, decoded->node);
    if (!station)
        return report.Fail("no station with the address " + address,
                           "No remote station has the address " + address +
                               " in the bindery.\n\nIt may have left the network; update the list.");
    if (station->rfbAddress.empty())
        return report.Fail(station->name + " has no RFB_ADDRESS",
                           station->shown +
                               " has no remote-view address (RFB_ADDRESS) in the bindery, so its screen "
                               "cannot be opened.");
    const auto rfb = viewer::ParseRfbAddress(station->rfbAddress);
    if (!rfb)
        return report.Fail(
            station->name + ": RFB_ADDRESS " + station->rfbAddress + " is not HOST:PORT",
            "The remote-view address of " + station->shown + " (" + station->rfbAddress + ") is not HOST:PORT.");

    const viewer::PasswordFile password = viewer::FindPasswordFile(settings.passwordFile);
    if (!password.refused.empty())
        return report.Fail("password file " + password.path + " " + password.refused,
                           "The password file " + password.path + " " + password.refused + ".\n\nIt is not used.");
    return OpenSession(report, settings, *station, *rfb, password.path, decoded->audible);
}

}  // namespace

int main(int argc, char** argv) {
    PrepareBoxEnvironment();
    // One line, split at blanks, as a win16 program's WinMain would see it.
    std::string line;
    for (int i = 1; i < argc; ++i) line += std::string(i > 1 ? " " : "") + argv[i];
    int status;
    {
        Reporter report;
        status = Run(report, Words(line.c_str()));
        if (report.Signalled()) status = 128 + report.Signalled();
    }
    return status;
}
