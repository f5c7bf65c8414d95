// Running a command line from a test through the shell (a folder to start in, a
// pipeline); ChildProgram.h starts a single program and watches it.
#pragma once

#include <string>

namespace verdan_test {

// Runs a shell command; its output with its error output joined, and its exit
// status (-1 when it did not exit normally).
int RunShell(const std::string& command, std::string& out);

}  // namespace verdan_test
