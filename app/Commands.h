// Commands of the verdan program. Each command lives in its own source file and
// registers itself:
//
//   static verdan_app::CommandRegistrar reg({"logon", "log on and print the result", &RunLogon});
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/HostApp.h"

namespace verdan_app {

struct Command {
  std::string name;
  std::string help;
  std::function<int(const Options&)> run;  // exit status: 0 success
};

void RegisterCommand(const Command& command);
const Command* FindCommand(const std::string& name);
std::vector<Command> AllCommands();

struct CommandRegistrar {
  explicit CommandRegistrar(const Command& command) { RegisterCommand(command); }
};

// Shared start-up for commands: absolute home seeded, host globals, log, registry,
// and the API base (the --api URL, a configured "ApiDomain", or the embedded sample
// services started on a free loopback port). Returns false with a message on stderr.
struct HostSession {
  std::string home;     // absolute, ends in '/'
  std::string apiBase;  // no trailing '/'
  bool embedded = false;
};
[[nodiscard]] bool StartHost(const Options& opt, HostSession& session);

}  // namespace verdan_app
