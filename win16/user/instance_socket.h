// The single-instance protocol's transport (user/single_instance.cpp speaks
// it): tab-separated fields on one line, a Unix socket in the session folder,
// a deadline for every exchange, peers of the same user only.
#pragma once

#include <sys/un.h>

#include <chrono>
#include <string>
#include <vector>

namespace w16::user::instance_socket {

using Clock = std::chrono::steady_clock;

// Fields are separated by tabs and a line ends at a newline, so both are
// escaped inside a field: any path or title goes through.
std::string Escape(const std::string& field);
std::vector<std::string> Fields(const std::string& line);

int MsLeft(Clock::time_point deadline);
// The peer on `fd` runs as this user.
bool PeerIsUs(int fd);
// One line, whole, before the deadline: a peer that drips gains nothing.
bool ReadLine(int fd, std::string* line, Clock::time_point deadline);
bool WriteAll(int fd, const std::string& text, Clock::time_point deadline);
sockaddr_un AddressOf(const std::string& path);
// A socket of ours, looked at before anything connects to it.
bool OwnSocket(const std::string& path);

enum class Ask { Ok, Dead, Failed };
// One request to another task, all of it (connect included) before `deadline`.
Ask AskPeer(const std::string& socketPath, const std::string& line, std::string* reply, Clock::time_point deadline);

}  // namespace w16::user::instance_socket
