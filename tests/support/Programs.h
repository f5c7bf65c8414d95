// Running the programs the build makes (the verdan program, cmake) from a test.
#pragma once

#include <string>

namespace verdan_test {

// The folder of the running test executable, without a trailing separator: the
// build folder, where the verdan program lies beside the tests.
std::string ExecutableFolder();

// Runs a shell command; its output with its error output joined, and its exit
// status (-1 when it did not exit normally).
int RunShell(const std::string& command, std::string& out);

}  // namespace verdan_test
