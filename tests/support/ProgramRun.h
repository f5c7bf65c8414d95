// Runs the verdan program as a user does: arguments, text on standard input,
// extra environment variables; gives back the exit status and both streams.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace verdan_test {

struct ProgramResult {
  int status = -1;  // exit status; -1 when it did not exit normally
  std::string out;
  std::string err;
};

// The verdan program beside the running test executable.
std::string VerdanProgramPath();

// Runs `program` with `args`. Standard input holds `input` (a pipe, not a
// terminal); `env` adds or replaces environment variables (an empty value
// removes one). Standard error goes through `errPath`, a file the caller owns.
ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args, const std::string& input,
                         const std::map<std::string, std::string>& env, const std::string& errPath);

}  // namespace verdan_test
