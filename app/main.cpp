// verdan: the reference terminal host program. Runs the edition module for a user.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/CommandLine.h"
#include "app/Commands.h"
#include "app/StopSignals.h"
#include "host/NetBounds.h"
#include "host/OutputFile.h"
#include "services/SampleServices.h"

namespace {

// "Usage: verdan [OPTIONS] COMMAND [ARGS...]": the command and its arguments are
// collected as the rest of the line, which CLI11's own usage line does not show.
class MainFormatter : public verdan_app::TerminalFormatter {
 public:
  std::string make_usage(const CLI::App*, std::string) const override {
    return "Usage: verdan [OPTIONS] COMMAND [ARGS...]\n";
  }
};

constexpr const char* kVersion = "verdan 1.0 (Verdan edition module, reference host for Linux)";

std::string CommandList() {
  std::string out = "Commands (\"verdan help COMMAND\" or \"verdan COMMAND --help\" for a command's options):\n";
  char line[512];
  for (const auto& c : verdan_app::AllCommands()) {
    std::snprintf(line, sizeof(line), "  %-12s %s\n", c.name.c_str(), c.help.c_str());
    out += line;
  }
  std::snprintf(line, sizeof(line), "  %-12s %s\n", "help", "this text, or a command's options: help [COMMAND]");
  out += line;
  out += "\nEnvironment: VERDAN_HOME (the home folder), VERDAN_PASSWORD (the password).";
  return out;
}

// Reads a password from the terminal without echo; false when there is none.
bool AskPassword(const std::string& user, std::string& password) {
  FILE* tty = fopen("/dev/tty", "r+");
  if (!tty) return false;
  termios saved{};
  bool restore = tcgetattr(fileno(tty), &saved) == 0;
  if (restore) {
    termios quiet = saved;
    quiet.c_lflag &= ~(tcflag_t)ECHO;
    tcsetattr(fileno(tty), TCSAFLUSH, &quiet);
  }
  fprintf(tty, "password of %s: ", user.c_str());
  fflush(tty);
  char line[512];
  bool ok = fgets(line, sizeof line, tty) != nullptr;
  if (restore) tcsetattr(fileno(tty), TCSAFLUSH, &saved);
  fprintf(tty, "\n");
  fclose(tty);
  if (!ok) return false;
  password = line;
  while (!password.empty() && (password.back() == '\n' || password.back() == '\r')) password.pop_back();
  return true;
}

int Help(CLI::App& app, const std::vector<std::string>& args) {
  if (args.empty()) {
    fputs(app.help().c_str(), stdout);
    return 0;
  }
  if (args.size() > 1 || !verdan_app::FindCommand(args[0])) {
    fprintf(stderr, "verdan help: unknown command %s\n%s\n", args[0].c_str(), CommandList().c_str());
    return 2;
  }
  verdan_app::Options opt;
  opt.command = args[0];
  opt.args = {"--help"};
  return verdan_app::RunCommand(opt);
}

}  // namespace

int main(int argc, char** argv) {
  verdan_app::Options opt;
  CLI::App app("The Verdan terminal host: runs the edition module for a user.", "verdan");
  app.prefix_command();  // everything from the command name on is the command's
  auto formatter = std::make_shared<MainFormatter>();
  formatter->column_width(28);
  app.formatter(formatter);
  app.add_option("--home", opt.home, "installation folder, created and seeded on first use")
      ->envname("VERDAN_HOME")
      ->type_name("DIR")
      ->default_str(opt.home);
  app.add_option("--api", opt.api, "API base of the run; default: the configured one, else the sample services")
      ->type_name("URL");
  CLI::Option* userOption =
      app.add_option("--user", opt.user, "user to log on as")->type_name("NAME")->default_str(opt.user);
  CLI::Option* passwordOption =
      app.add_option("--password", opt.password, "password of the user")->envname("VERDAN_PASSWORD")->type_name("PW");
  bool noInput = false;
  app.add_flag("--no-input", noInput, "never ask: a dialog that needs an answer fails and names the option to give");
  app.set_version_flag("--version", kVersion);
  app.footer(CommandList());
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    fputs(app.help().c_str(), stdout);
    return 0;
  } catch (const CLI::CallForVersion&) {
    printf("%s\n", kVersion);
    return 0;
  } catch (const CLI::Error& e) {
    fprintf(stderr, "verdan: %s\nrun \"verdan --help\" for the commands\n", verdan_app::DescribeParseError(e).c_str());
    return 2;
  }
  std::vector<std::string> rest = app.remaining();
  if (rest.empty()) {
    fprintf(stderr, "verdan: a command is needed\n%s\n", CommandList().c_str());
    return 2;
  }
  if (rest[0] == "help") return Help(app, std::vector<std::string>(rest.begin() + 1, rest.end()));
  if (!rest[0].empty() && rest[0][0] == '-') {
    fprintf(stderr, "verdan: unknown option %s\nrun \"verdan --help\" for the options\n", rest[0].c_str());
    return 2;
  }
  if (!verdan_app::FindCommand(rest[0])) {
    fprintf(stderr, "verdan: unknown command %s\n%s\n", rest[0].c_str(), CommandList().c_str());
    return 2;
  }
  // The home and the account become folders that the program writes into.
  std::string why;
  if (!Quillon::Path::IsUsableHome(opt.home, why)) {
    fprintf(stderr, "verdan: --home \"%s\" refused: %s\n", opt.home.c_str(), why.c_str());
    return 2;
  }
  if (!Quillon::Path::IsPlainAccountName(opt.user)) {
    fprintf(stderr,
            "verdan: --user \"%s\" refused: an account is 1 to 64 letters, digits, '_', '-', '.' or '@', "
            "not starting with '.' or '-'\n",
            opt.user.c_str());
    return 2;
  }
  verdan_app::SetNoInput(noInput);
  // Another user than the sample one, with no password given: asked on the terminal.
  if (userOption->count() && !passwordOption->count() && !noInput && isatty(STDIN_FILENO) &&
      !AskPassword(opt.user, opt.password)) {
    fprintf(stderr, "verdan: no password for %s: give --password or VERDAN_PASSWORD\n", opt.user.c_str());
    return 2;
  }
  opt.command = rest[0];
  // Ctrl-C and SIGTERM: a one-shot command stops its work, the session leaves as on
  // quit; both within 2 s, a second signal at once.
  verdan_app::WatchStopSignals(opt.command == "run" ? verdan_app::StopMode::kSession : verdan_app::StopMode::kCommand);
  opt.args.assign(rest.begin() + 1, rest.end());
  int status = verdan_app::RunCommand(opt);
  if (verdan_app::StopRequested()) status = 130;
  // The embedded services go before the process's static clean-up runs.
  Quillon::Services::StopEmbeddedServices();
  return status;
}
