// verdan open NAME: logs the user on, updates the frame menu and the rights, and
// routes the menu item NAME through the left frame as a click in the terminal
// would (a folder lists its children and opens the first). Prints the record
// posted to the document area: record name, keys and message number. Exit status
// 2 when no menu item has that name, 1 when nothing was posted.
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Commands.h"
#include "app/LogonMessage.h"
#include "app/PostedRecords.h"
#include "app/TerminalText.h"
#include "frame/FrameMenu.h"
#include "frame/ORBFrameLeft.h"
#include "host/Environment.h"
#include "host/FrameWindows.h"
#include "host/LocalAddresses.h"
#include "host/MessageData.h"
#include "host/Module.h"
#include "host/SysKit.h"
#include "host/Window.h"
#include "module/Config.h"
#include "session/Authority.h"
#include "services/SampleServices.h"
#include "session/Logon.h"

namespace verdan_app {
namespace {

namespace V = Quillon::ORB::VERDAN;

int Route(const Options& opt, HostSession& session);

int RunOpen(const Options& opt) {
  HostSession session;
  int status = Route(opt, session);
  // The embedded services must not outlive the program's exit.
  if (session.embedded) Quillon::Services::StopEmbeddedServices();
  return status;
}

int Route(const Options& opt, HostSession& session) {
  std::string name;
  auto app = CommandParser("open");
  app->add_option("name", name, "the menu item")->required()->type_name("NAME");
  if (int status = ParseCommand(*app, "open", opt.args); status != kRunCommand) return status;
  if (name.empty()) {
    fprintf(stderr, "verdan open: one menu item name expected\n");
    return 2;
  }
  if (!StartHost(opt, session)) return 1;
  Quillon::Host::LoadLocalAddresses();
  V::FrameMenu::SetApiBaseOverride(session.apiBase);

  V::ZEVUVLogon logon;
  if (!logon.LoadConfig()) {
    fprintf(stderr, "verdan open: no usable logon address in %sconfig/System.config\n",
            ForTerminal(session.home).c_str());
    return 1;
  }
  long result = logon.Logon(opt.user, opt.password, 1);
  if (result != V::ZEVUVLogon::kLogonSucceeded) {
    fputs(ForTerminalLines(LogonFailureMessage("open", logon, result, opt.user, session.home)).c_str(), stderr);
    return 1;
  }
  __logon_group__ = logon.GetGroup();
  if (!V::ZEVUVLogon::bUpdateFrameMenu()) {
    fprintf(stderr, "verdan open: the menu update failed (see %slog/verdan.log)\n", ForTerminal(session.home).c_str());
    return 1;
  }
  V::DownloadUserAuthority(opt.user, g_ORBEnvirormentVariables.GetVariable(V::Config::kEnvSession));
  V::FrameMenuItemPtr item = V::FrameMenu::GetInstance().FindItemByName(name);
  if (!item) {
    fprintf(stderr, "verdan open: no menu item named %s\n", ForTerminal(name).c_str());
    return 2;
  }

  // The document area: records the workspace requests it receives.
  PostedRecords posted;
  HWND frame = posted.Frame();
  ORBPanelContainer* left = ORBPanelCreateFactory::CreateORBPanelContainer(46);
  RECT rc;
  rc.right = 200;
  rc.bottom = 800;
  if (!left || !left->CreateContainerWindow(rc, frame, 0x50006) || !left->CreatePanelContent({}, 1)) {
    fprintf(stderr, "verdan open: the left frame could not be created\n");
    return 1;
  }
  const UINT msg = item->IsFolder() ? V::kMsgListMenuChildren : V::kMsgOpenMenuItem;
  left->PostToModules(msg, (WPARAM)item->GetId(), 0);
  Quillon::Host::MessageLoop::Instance().RunUntilIdle();

  printf("%s [kind %d, id %d]\n", ForTerminal(item->GetName()).c_str(), item->GetType(), item->GetId());
  posted.Print({V::Config::kKeyWorkspacePath, V::Config::kKeyCefUrl, V::Config::kKeyCefTitle});
  ORBPanelCreateFactory::DestroyORBPanelContainer(left);
  Quillon::Host::SetMDIClientWindow(nullptr);
  if (posted.Empty()) {
    fprintf(stderr, "verdan open: %s opened no workspace\n", ForTerminal(name).c_str());
    return 1;
  }
  return 0;
}

CommandRegistrar g_open({"open", "log on, update the menu and route one menu item by name (open NAME)", &RunOpen});

}  // namespace
}  // namespace verdan_app
