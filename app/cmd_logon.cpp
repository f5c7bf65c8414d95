// verdan logon [type=N]: logs the user (--user, --password) on against the logon
// service and prints what the service granted. The logon type defaults to 1 (the
// password travels as its MD5 digest). The logon URL is "LogonAPIUrl" of
// System.config when set, else the run's API base.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Commands.h"
#include "app/LogonMessage.h"
#include "app/TerminalText.h"
#include "dialog/DialogDrivers.h"
#include "frame/FrameMenu.h"
#include "host/Environment.h"
#include "host/LocalAddresses.h"
#include "host/SysKit.h"
#include "session/Logon.h"

namespace verdan_app {
namespace {

namespace V = Quillon::ORB::VERDAN;

// Dialogs of the verdan program are answered on the terminal.
struct TerminalDialogs {
  TerminalDialogs() {
    Quillon::Host::SetDialogDriver(std::make_shared<Quillon::Host::TerminalDialogDriver>(stdin, stderr));
  }
} g_terminalDialogs;

// Returns kRunCommand or the exit status.
int ParseType(const Options& opt, long& type) {
  type = 1;
  std::vector<std::string> words;
  auto app = CommandParser("logon");
  app->add_option("type", words, "the logon type (default type=1)")->type_name("type=N");
  if (int status = ParseCommand(*app, "logon", opt.args); status != kRunCommand) return status;
  for (const auto& a : words) {
    if (a.compare(0, 5, "type=") != 0 || a.size() == 5 || a.find_first_not_of("0123456789", 5) != std::string::npos) {
      fprintf(stderr, "verdan logon: unknown argument %s (type=N expected)\n", ForTerminal(a).c_str());
      return 2;
    }
    type = atol(a.c_str() + 5);
  }
  return kRunCommand;
}

int RunLogon(const Options& opt) {
  long type = 1;
  if (int status = ParseType(opt, type); status != kRunCommand) return status;
  HostSession session;
  if (!StartHost(opt, session)) return 1;
  Quillon::Host::LoadLocalAddresses();
  V::FrameMenu::SetApiBaseOverride(session.apiBase);

  V::ZEVUVLogon logon;
  if (!logon.LoadConfig()) {
    fprintf(stderr, "verdan logon: no usable LogonAPIUrl/LogonAPIPort in %sconfig/System.config\n",
            ForTerminal(session.home).c_str());
    return 1;
  }
  printf("logon url %s\n", ForTerminal(logon.GetUrl()).c_str());
  long result = logon.Logon(opt.user, opt.password, type);
  const char* meaning = result == V::ZEVUVLogon::kLogonSucceeded ? "success"
                        : result == V::ZEVUVLogon::kLogonRefused ? "refused"
                                                                 : "failed";
  printf("result %ld (%s)\n", result, meaning);
  printf("error %s\n", ForTerminal(logon.GetError()).c_str());
  printf("userid %s\n", ForTerminal(logon.GetUserID()).c_str());
  printf("group %s\n", ForTerminal(logon.GetGroup()).c_str());
  std::string permissions;
  for (const auto& p : logon.GetPermission()) permissions += (permissions.empty() ? "" : ";") + p;
  printf("permissions %s\n", ForTerminal(permissions).c_str());
  if (result != V::ZEVUVLogon::kLogonSucceeded) {
    fputs(ForTerminalLines(LogonFailureMessage("logon", logon, result, opt.user, session.home)).c_str(), stderr);
    return 1;
  }
  __logon_group__ = logon.GetGroup();
  printf("session %s\n", g_ORBEnvirormentVariables.GetVariable("@@Session").empty() ? "none" : "published");
  return 0;
}

CommandRegistrar g_logon({"logon", "log on (--user, --password; optional type=N) and print the result", &RunLogon});

}  // namespace
}  // namespace verdan_app
