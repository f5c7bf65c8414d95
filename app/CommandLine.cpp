/*
 * Builds the parser of each "verdan NAME" command, with a shared footer and a help formatter that
 * pads by terminal columns. It turns a parse into either kRunCommand or an exit status after
 * printing the help or a mistake. The rest are small shared pieces: one-value options, the --json
 * flag and its printer, and the process-wide no-input switch.
 */
#include "app/CommandLine.h"

#include <cstdio>
#include <cstdlib>

#include "app/Commands.h"
#include "app/TerminalText.h"

namespace verdan_app {

std::string TerminalFormatter::make_option(const CLI::Option* opt, bool is_positional) const {
  std::string out = "  " + make_option_name(opt, is_positional) + make_option_opts(opt);
  const std::string description = make_option_desc(opt);
  const size_t width = get_column_width();
  const std::string indent(width, ' ');
  // Padding counts display columns, not bytes. With the width of 34 set in CommandParser, a name
  // part 20 columns wide gets 14 spaces; one 34 or wider puts the description on the next line,
  // indented 34.
  const size_t used = DisplayWidth(out);
  if (!description.empty()) {
    if (used >= width)
      out += "\n" + indent;
    else
      out.append(width - used, ' ');
    // Every line break inside the description is followed by the indent, so its later lines stay
    // in the description column.
    for (char c : description) {
      out += c;
      if (c == '\n') out += indent;
    }
  }
  return out + "\n";
}

std::unique_ptr<CLI::App> CommandParser(const std::string& name) {
  const Command* command = FindCommand(name);
  auto app = std::make_unique<CLI::App>(command ? command->help : std::string(), "verdan " + name);
  app->footer(
      "Options before the command (--home, --api, --user, --password) are the program's: see \"verdan --help\".");
  auto formatter = std::make_shared<TerminalFormatter>();
  formatter->column_width(34);
  app->formatter(formatter);
  return app;
}

int ParseCommand(CLI::App& app, const std::string& name, const std::vector<std::string>& args) {
  std::vector<std::string> reversed(args.rbegin(), args.rend());  // CLI11 takes them last first
  try {
    app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    fputs(app.help().c_str(), stdout);
    return 0;
  } catch (const CLI::CallForAllHelp&) {
    fputs(app.help("", CLI::AppFormatMode::All).c_str(), stdout);
    return 0;
  } catch (const CLI::Error& e) {
    fprintf(stderr, "verdan %s: %s\nrun \"verdan %s --help\" for the options\n", ForTerminal(name).c_str(),
            ForTerminalLines(DescribeParseError(e)).c_str(), ForTerminal(name).c_str());
    return 2;
  }
  return kRunCommand;
}

CLI::Option* AddRepeated(CLI::App& app, const std::string& name, std::vector<std::string>& values,
                         const std::string& help, const std::string& typeName) {
  // Without extra arguments, "--param A B" gives --param only A.
  return app.add_option(name, values, help)->allow_extra_args(false)->type_name(typeName);
}

namespace {
bool g_noInput = false;
}  // namespace

void SetNoInput(bool noInput) { g_noInput = noInput; }
bool NoInput() { return g_noInput; }

CLI::Option* AddJsonFlag(CLI::App& app, bool& json) {
  return app.add_flag("--json", json, "print JSON (for scripts) instead of text");
}

void PrintJson(const Json::Value& value) {
  Json::StreamWriterBuilder b;
  b["indentation"] = "  ";
  b["emitUTF8"] = true;
  printf("%s\n", Json::writeString(b, value).c_str());
}

}  // namespace verdan_app
