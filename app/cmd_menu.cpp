// verdan menu [revise=KEY ...]: logs the user (--user, --password) on, updates the
// frame menu for the logon group and prints the menu tree and the workspace files
// fetched. revise=KEY first republishes that workspace file on the services (the
// sample services' admin switch), so that the update fetches it again. Exit status
// 0 only when the menu came and every file it needed was fetched.
#include <json/json.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Commands.h"
#include "app/LogonMessage.h"
#include "app/TerminalText.h"
#include "frame/FrameMenu.h"
#include "host/JsonText.h"
#include "host/LocalAddresses.h"
#include "host/SysKit.h"
#include "host/NetJson.h"
#include "services/SampleServices.h"
#include "session/Logon.h"

namespace verdan_app {
namespace {

namespace V = Quillon::ORB::VERDAN;

// Logs on with logon type 1 and, for each revise=KEY word, republishes that workspace file through
// the services' revision endpoint. It then updates the frame menu and prints the menu tree, the
// files fetched and the files that failed. RunMenu wraps RunMenuWith so that, whatever status
// comes back, stdout is flushed and any embedded services are stopped afterwards. Bad arguments
// return 2. A failed logon, republish or update returns 1, as do an empty menu and any file that
// could not be fetched.
const char* KindText(int type) {
  switch (type) {
    case V::FrameMenuItem::kFolder:
      return "folder";
    case V::FrameMenuItem::kLocalWorkspace:
      return "workspace file";
    case V::FrameMenuItem::kWebPage:
      return "web page";
    case V::FrameMenuItem::kDataAnalysis:
      return "data analysis";
    case V::FrameMenuItem::kReport:
      return "report";
  }
  // Values not listed in the switch print as "?".
  return "?";
}

// Path below the home folder, for shorter lines.
std::string BelowHome(const std::string& path, const std::string& home) {
  // Plain prefix test. With home "/h/", the path "/h/ws/a.xml" gives "ws/a.xml"; a path that does
  // not start with home is returned whole, and an empty home leaves every path unchanged.
  return path.compare(0, home.size(), home) == 0 ? path.substr(home.size()) : path;
}

// Folders print with a trailing slash and recurse one level deeper, indented two spaces per level.
// Workspace files show their local path below home; other items show their target.
void PrintItems(const std::vector<V::FrameMenuItemPtr>& items, int depth, const std::string& home) {
  for (const auto& item : items) {
    std::string indent(depth * 2, ' ');
    if (item->IsFolder()) {
      printf("%s%s/\n", indent.c_str(), ForTerminal(item->GetName()).c_str());
      PrintItems(item->GetChildren(), depth + 1, home);
    } else if (item->GetType() == V::FrameMenuItem::kLocalWorkspace) {
      printf("%s%s [%s] %s\n", indent.c_str(), ForTerminal(item->GetName()).c_str(), KindText(item->GetType()),
             ForTerminal(BelowHome(item->GetLocalPath(), home)).c_str());
    } else {
      printf("%s%s [%s] %s\n", indent.c_str(), ForTerminal(item->GetName()).c_str(), KindText(item->GetType()),
             ForTerminal(item->GetTarget()).c_str());
    }
  }
}

bool Revise(const std::string& apiBase, const std::string& key) {
  Json::Value body;
  body["key"] = key;
  std::string reply;
  Json::Value v;
  std::string errors;
  Json::CharReaderBuilder b;
  std::unique_ptr<Json::CharReader> reader(b.newCharReader());
  // Success needs three things: the POST succeeded, the reply parsed as JSON, and the reply echoes
  // the same key. Anything else produces the single failure message.
  if (HttpDownload("POST", "Content-Type: application/json", Quillon::JsonText::CompactAscii(body),
                   apiBase + "/__verdan/menu/revision", reply, 1) &&
      reader->parse(reply.data(), reply.data() + reply.size(), &v, &errors) && v["key"].asString() == key) {
    printf("republished %s: revision %d, md5 %s\n", ForTerminal(key).c_str(), v["revision"].asInt(),
           ForTerminal(v["md5"].asString()).c_str());
    return true;
  }
  fprintf(stderr, "verdan menu: the services did not republish %s\n", ForTerminal(key).c_str());
  return false;
}

int RunMenuWith(const Options& opt, HostSession& session) {
  std::vector<std::string> revise, words;
  auto app = CommandParser("menu");
  app->add_option("revise", words, "republish a menu file on the services first")->type_name("revise=KEY");
  if (int status = ParseCommand(*app, "menu", opt.args); status != kRunCommand) return status;
  for (const auto& a : words) {
    // Each word must be "revise=" followed by at least one character; a bare "revise=" or any
    // other word gives status 2 before the host starts.
    if (a.compare(0, 7, "revise=") != 0 || a.size() == 7) {
      fprintf(stderr, "verdan menu: unknown argument %s (revise=KEY expected)\n", ForTerminal(a).c_str());
      return 2;
    }
    revise.push_back(a.substr(7));
  }
  if (!StartHost(opt, session)) return 1;
  Quillon::Host::LoadLocalAddresses();
  V::FrameMenu::SetApiBaseOverride(session.apiBase);

  V::ZEVUVLogon logon;
  if (!logon.LoadConfig()) {
    fprintf(stderr, "verdan menu: no usable logon address in %sconfig/System.config\n",
            ForTerminal(session.home).c_str());
    return 1;
  }
  // The logon type is fixed at 1 here; only verdan logon accepts type=N.
  long result = logon.Logon(opt.user, opt.password, 1);
  if (result != V::ZEVUVLogon::kLogonSucceeded) {
    fputs(ForTerminalLines(LogonFailureMessage("menu", logon, result, opt.user, session.home)).c_str(), stderr);
    return 1;
  }
  __logon_group__ = logon.GetGroup();
  printf("logged on as %s, group %s\n", ForTerminal(opt.user).c_str(), ForTerminal(__logon_group__).c_str());

  // Republishing runs after the logon and before the menu update, so the update fetches the new
  // revision. The first failed key stops the run with status 1.
  for (const auto& key : revise)
    if (!Revise(session.apiBase, key)) return 1;

  printf("updating the menu from %s ...\n", ForTerminal(session.apiBase).c_str());
  int updated = V::ZEVUVLogon::bUpdateFrameMenu();
  V::FrameMenu& menu = V::FrameMenu::GetInstance();
  if (!updated) {
    fprintf(stderr, "verdan menu: the menu update failed (see %slog/verdan.log)\n", ForTerminal(session.home).c_str());
    return 1;
  }
  printf("menu of group %s (web domain %s):\n", ForTerminal(menu.GetGroup()).c_str(),
         ForTerminal(menu.GetWebDomain()).c_str());
  PrintItems(menu.GetTopItems(), 1, session.home);
  // Fetched and failed files are printed before the empty-menu check, so a run that ends with
  // status 1 still shows them.
  printf("fetched %zu workspace file(s)\n", menu.GetFetchedFiles().size());
  for (const auto& f : menu.GetFetchedFiles()) printf("  %s\n", ForTerminal(BelowHome(f, session.home)).c_str());
  for (const auto& f : menu.GetFailedFiles())
    fprintf(stderr, "verdan menu: could not fetch %s\n", ForTerminal(f).c_str());
  if (menu.GetTopItems().empty()) {
    fprintf(stderr, "verdan menu: the server sent no menu for group %s\n", ForTerminal(__logon_group__).c_str());
    return 1;
  }
  // Even a menu with items fails when any workspace file could not be fetched.
  return menu.GetFailedFiles().empty() ? 0 : 1;
}

int RunMenu(const Options& opt) {
  HostSession session;
  int status = RunMenuWith(opt, session);
  // Flushed before the services are stopped, so the printed menu is written out first.
  fflush(stdout);
  // The embedded services close their connections before the process ends.
  if (session.embedded) Quillon::Services::StopEmbeddedServices();
  return status;
}

CommandRegistrar g_menu({"menu", "log on, update the frame menu and print it with the files fetched (revise=KEY)",
                         &RunMenu});

}  // namespace
}  // namespace verdan_app
