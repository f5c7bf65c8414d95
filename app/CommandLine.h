// Argument parsing of the verdan program's commands (CLI11), with one way of
// reporting mistakes everywhere:
//
//   verdan report: --filter needs a value
//   run "verdan report --help" for the options
//
// A command builds its parser, adds its options and calls ParseCommand first
// thing: --help prints the command's help on standard output and ends with 0,
// a mistake ends with 2.
#pragma once

#include <CLI/CLI.hpp>
#include <json/json.h>

#include <memory>
#include <string>
#include <vector>

#include "app/HostApp.h"
#include "app/ParseError.h"

namespace verdan_app {

// ParseCommand's answer when the command should go on and run.
constexpr int kRunCommand = -1;

// The parser of "verdan NAME", described by the command's one-line help.
// CLI11's help pads option names by bytes, so a name or default in Chinese
// ("--market M=沪深") pushed its description out of line; this one pads by terminal
// columns.
class TerminalFormatter : public CLI::Formatter {
 public:
  std::string make_option(const CLI::Option* opt, bool is_positional) const override;
};

std::unique_ptr<CLI::App> CommandParser(const std::string& name);

// Parses the command's own arguments. Returns kRunCommand, or the exit status
// after printing the help (0) or a mistake (2).
[[nodiscard]] int ParseCommand(CLI::App& app, const std::string& name, const std::vector<std::string>& args);

// Adds a vector option that takes one value per occurrence (--param A --param B).
CLI::Option* AddRepeated(CLI::App& app, const std::string& name, std::vector<std::string>& values,
                         const std::string& help, const std::string& typeName);

// "--no-input" of the program: a dialog that would ask fails instead.
void SetNoInput(bool noInput);
bool NoInput();

// Adds "--json": output for scripts.
CLI::Option* AddJsonFlag(CLI::App& app, bool& json);
// Prints a value as indented JSON (UTF-8 as it stands) and a line break on stdout.
void PrintJson(const Json::Value& value);

}  // namespace verdan_app
