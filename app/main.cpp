// verdan: the reference terminal host program. Runs the edition module for a user.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/Commands.h"
#include "host/OutputFile.h"
#include "services/SampleServices.h"

namespace {

void Usage() {
  fprintf(stderr,
          "usage: verdan [--home DIR] [--api URL] [--user NAME] [--password PW] COMMAND\n"
          "commands:\n");
  for (const auto& c : verdan_app::AllCommands()) fprintf(stderr, "  %-10s %s\n", c.name.c_str(), c.help.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  verdan_app::Options opt;
  std::vector<std::string> rest;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](const char* name) -> std::string {
      if (i + 1 >= argc) {
        fprintf(stderr, "verdan: %s needs a value\n", name);
        exit(2);
      }
      return argv[++i];
    };
    if (a == "--home")
      opt.home = value("--home");
    else if (a == "--api")
      opt.api = value("--api");
    else if (a == "--user")
      opt.user = value("--user");
    else if (a == "--password")
      opt.password = value("--password");
    else if (a == "-h" || a == "--help") {
      Usage();
      return 0;
    } else if (!rest.empty()) {
      rest.push_back(a);  // after the command name: the command's own arguments
    } else if (!a.empty() && a[0] == '-') {
      fprintf(stderr, "verdan: unknown option %s\n", a.c_str());
      Usage();
      return 2;
    } else
      rest.push_back(a);
  }
  if (rest.empty()) {
    Usage();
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
  opt.command = rest[0];
  opt.args.assign(rest.begin() + 1, rest.end());
  int status = verdan_app::RunCommand(opt);
  // The embedded services go before the process's static clean-up runs.
  Quillon::Services::StopEmbeddedServices();
  return status;
}
