// Starting external programs of the reference host: always through an argument
// vector (posix_spawn), never through a shell.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "host/Types.h"

namespace Quillon {
namespace Host {

// Starts program (a path) with the arguments after argv[0]; the child's id, or 0
// when the program is missing, not executable or cannot be started.
pid_t SpawnProgram(const std::string& program, const std::vector<std::string>& args);

// The system's "open" verb for an address (a browser, the desktop's opener). The
// reference host asks the configured opener program (default "xdg-open", looked up
// in PATH; empty: none) and records every request. TRUE when it was handed on.
BOOL ShellOpen(const utility::string_t& target, int showCmd);
void SetShellOpener(const std::string& program);
struct ShellOpenRecord {
  utility::string_t target;
  int showCmd = 0;
};
std::vector<ShellOpenRecord> ShellOpenRequests();
void ClearShellOpenRequests();

}  // namespace Host
}  // namespace Quillon
