// What the rest of the platform needs from KERNEL. Owned by the kernel code.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <variant>

namespace w16::kernel {

// ---- The running module ----
// The host path of the program file of this task, and its instance handle.
// The task start sets them; GetModuleFileName, WinExec and WinHelp use them.
void SetModule(const std::string& hostProgramPath, HINSTANCE instance);
const std::string& ModuleHostPath();
HINSTANCE ModuleInstance();

// ---- DOS view of host paths ----
// "/home/a/txrem" <-> "Z:\home\a\txrem". A host path with no DOS form (one
// containing a backslash, say) gives nullopt. A DOS path without a drive or
// folder is relative to the current directory of the host process.
std::optional<std::string> ToDosPath(const std::string& hostPath);
std::optional<std::string> ToHostPath(const std::string& dosPath);
// The platform's Windows directory (host path): W16_WINDIR, else
// $XDG_DATA_HOME/win16/windows, else ~/.local/share/win16/windows.
std::string WindowsDirectory();
// $HOME, else the home of the user's passwd entry, else "/".
std::string HomeDirectory();

// ---- The program's own files ----
// Where a file beside the program file is read and written. A program
// folder an install marked (a file kUserFolderNote in it, whose one line
// names a folder such as "vendor/program") keeps its files untouched, for
// every user, root too: writes go to $XDG_CONFIG_HOME/<that folder>/, and
// reads take the user's copy there first, as later Windows versions
// redirect writes to a protected program folder into a per-user store.
// Any other file, and every file of an unmarked folder, is its own place.
inline constexpr const char* kUserFolderNote = "win16-user-folder";
struct OwnFilePlaces {
    std::string read;        // the user's copy when there is one, else the file itself
    std::string write;       // the user's copy, or the file itself
    std::string userFolder;  // empty unless redirected
};
OwnFilePlaces PlacesOfOwnFile(const std::string& hostPath);

// ---- Profile files ----
// Writes the profile file whose writes are held (see profile_cache.h) and
// lets it go; the task's end and its waits for input call it. False when
// the file could not be written.
bool FlushProfileCache();

// ---- Programs started ----
// The host process id of the program the last successful WinExec started
// (0: none yet). Tests use it to watch the child end and be reaped.
int LastWinExecProcess();

// ---- Procedure instances ----
// A 32-bit value for a procedure, as a far pointer was. The window core
// registers class procedures with ProcInstanceFor so GetWindowLong(GWL_WNDPROC)
// has a value to give; MakeProcInstance makes a fresh, freeable one.
using Procedure = std::variant<WNDPROC, DLGPROC>;
FARPROC ProcInstanceFor(WNDPROC proc);  // one stable value per procedure
// Null when unknown or freed; a value's procedure never moves, so the
// pointer stays good for the life of the process.
const Procedure* ResolveProcInstance(FARPROC proc);

// ---- For tests ----
// How many blocks are allocated now (leak checks in tests).
int LiveGlobalBlocks();

}  // namespace w16::kernel
