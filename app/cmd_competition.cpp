// verdan competition: opens the competition page through its panel, gives it a
// block of the navigation side, waits for the sections of the chosen report type
// and copies the generated HTML page to FILE.
//
//   verdan competition --block NAME NODE [--type NAME] --html FILE
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "analysis/CompetitionDataAnalysis.h"
#include "analysis/ORBDataAnalysisPanel.h"
#include "app/CommandLine.h"
#include "app/Commands.h"
#include "app/TerminalText.h"
#include "frame/FrameMenu.h"
#include "host/OutputFile.h"
#include "host/Environment.h"
#include "host/Module.h"
#include "host/SysKit.h"
#include "host/TreeCtrl.h"
#include "host/Window.h"
#include "module/Config.h"
#include "module/Exports.h"
#include "navigation/ORBSelfCommBlockNavi.h"

namespace V = Quillon::ORB::VERDAN;
namespace CA = Quillon::ORB::VERDAN::CompetitionDataAnalysis;

namespace verdan_app {
namespace {

// Runs the competition analysis panel from the command line. It parses the block and report type,
// starts the host, waits for the navigation data, and builds a workspace window that holds the
// analysis panel. The panel's module gets the API base and the report type. The navigation side is
// switched to the named classification, and the node found by its label is clicked. The message
// loop then runs until the module's data has downloaded and a new page path appears, and that page
// is copied to the output file. Failures print to stderr and return 1, except an output path
// rejected before the host starts, which returns 2.
struct CompetitionArgs {
  // The default of type is also the default that --type shows in its help.
  std::string blockName, blockNode, type = "竞争格局", html;
};

// Returns kRunCommand or the exit status (0 after --help).
int ParseCompetitionArgs(const std::vector<std::string>& args, CompetitionArgs& out) {
  auto app = CommandParser("competition");
  std::vector<std::string> block;
  // --block takes exactly two values, NAME then NODE, and is required, so after a successful parse
  // block[0] and block[1] both exist.
  app->add_option("--block", block, "the companies of a node of a classification")
      ->expected(2)
      ->allow_extra_args(false)
      ->required()
      ->type_name("NAME NODE");
  app->add_option("--type", out.type, "the report type")->type_name("NAME")->default_str(out.type);
  app->add_option("--html", out.html, "write the competition page")->required()->type_name("FILE");
  // ParseCommand returns kRunCommand to go on, or an exit status such as 0 after --help, in which
  // case out is not used.
  int status = ParseCommand(*app, "competition", args);
  if (status != kRunCommand) return status;
  out.blockName = block[0];
  out.blockNode = block[1];
  return kRunCommand;
}

// Depth-first, pre-order search: each child is compared before its subtree is searched, and the
// first exact label match wins. Of two nodes with the same label, the one met first in the tree's
// order is returned; nullptr when none matches.
HTREEITEM FindNode(const TavTreeCtrl& tree, HTREEITEM parent, const std::string& label) {
  for (HTREEITEM item : tree.GetChildren(parent)) {
    if (tree.GetItemText(item) == label) return item;
    if (HTREEITEM found = FindNode(tree, item, label)) return found;
  }
  return nullptr;
}

int RunCompetition(const Options& opt) {
  CompetitionArgs args;
  if (int status = ParseCompetitionArgs(opt.args, args); status != kRunCommand) return status;
  std::string why;
  // The output path is checked before the host starts, so a bad path fails at once with status 2
  // rather than after up to two 120-second waits.
  if (!Quillon::Path::CheckReplaceable(args.html, why)) {
    fprintf(stderr, "verdan competition: cannot write %s: %s\n", ForTerminal(args.html).c_str(),
            ForTerminalLines(why).c_str());
    return 2;
  }
  HostSession session;
  if (!StartHost(opt, session)) return 1;
  V::FrameMenu::SetApiBaseOverride(session.apiBase);
  // The global logon account is filled from --user only when it is empty, so an account already
  // set is kept.
  if (__logon_account__.empty()) __logon_account__ = opt.user;
  V::Initialize();
  auto& loop = Quillon::Host::MessageLoop::Instance();
  // Pumps messages for at most 120 seconds, until the navigation-data environment variable holds
  // anything other than empty or "0"; the node lookup below needs that data.
  bool navi = loop.RunUntil(
      [] {
        std::string v = g_ORBEnvirormentVariables.GetVariable(V::Config::kEnvNaviData);
        return !v.empty() && v != "0";
      },
      std::chrono::seconds(120));
  if (!navi) {
    fprintf(stderr, "verdan competition: the industry classification did not finish loading\n");
    return 1;
  }

  // The window procedure answers 0 to every message; the window only serves as the panel's parent.
  HWND workspace = Quillon::Host::CreateHostWindow([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; }, nullptr,
                                                   "VerdanWorkspace", "竞争分析");
  MoveWindow(workspace, 0, 0, 1400, 800, FALSE);
  auto* panel = dynamic_cast<V::ORBDataAnalysisPanel*>(
      ORBPanelCreateFactory::CreateORBPanelContainer(V::ORBDataAnalysisPanel::kKind));
  // Cleanup runs on every return below. It destroys the panel before its parent window, and it
  // accepts a null panel because it is built before the null check.
  struct Cleanup {
    HWND w;
    V::ORBDataAnalysisPanel* p;
    ~Cleanup() {
      if (p) ORBPanelCreateFactory::DestroyORBPanelContainer(p);
      if (w) DestroyWindow(w);
    }
  } cleanup{workspace, panel};
  if (!panel) {
    fprintf(stderr, "verdan competition: the analysis panel (kind 49) is not registered\n");
    return 1;
  }
  RECT rc{};
  rc.right = 1400;
  rc.bottom = 800;
  panel->CreateContainerWindow(rc, workspace, 0);
  panel->SetAttribute(V::ORBDataAnalysisPanel::kNameAttribute, "竞争分析");
  panel->CreatePanelContent({}, 0);
  // dynamic_cast gives null both when no module exists and when the module is of another type.
  auto* module = dynamic_cast<CA::ORBDataAnalysis*>(panel->GetAnalysisModule());
  if (!module) {
    fprintf(stderr, "verdan competition: the competition module is not available\n");
    return 1;
  }
  module->GetData()->SetApiBase(session.apiBase);
  if (!module->SelectType(args.type)) {
    fprintf(stderr, "verdan competition: unknown report type \"%s\"\n", ForTerminal(args.type).c_str());
    return 1;
  }
  auto* side = dynamic_cast<V::ORBSelfCommBlockNavi*>(panel->GetNavigation());
  if (!side) {
    fprintf(stderr, "verdan competition: the page has no navigation side\n");
    return 1;
  }
  side->SetClassificationName(args.blockName);
  HTREEITEM item = FindNode(side->GetTreeCtrl(), TVI_ROOT, args.blockNode);
  if (!item) {
    fprintf(stderr, "verdan competition: no node \"%s\" in \"%s\"\n", ForTerminal(args.blockNode).c_str(),
            ForTerminal(args.blockName).c_str());
    return 1;
  }
  // Drains pending messages so that work queued by the classification switch finishes before the
  // current page path is recorded.
  loop.RunUntilIdle();
  // The recorded path lets the wait tell a newly written page from an earlier one: if before is
  // "a.html", the wait ends only once the path is non-empty and differs from "a.html".
  const std::string before = module->GetPagePath();
  side->GetTreeCtrl().ClickItem(item);
  // The page is written when the download of the block completes.
  bool done = loop.RunUntil(
      [&] {
        // All four conditions must hold together: rows present, no download running, and a page
        // path that is new and non-empty.
        return module->GetData()->GetRowCount() > 0 && !module->GetData()->IsDownloading() &&
               module->GetPagePath() != before && !module->GetPagePath().empty();
      },
      std::chrono::seconds(120));
  // Failed requests are checked before the timeout, so they are reported even when no page was
  // generated.
  const int failed = module->GetData()->GetFailed();
  if (failed > 0) {
    // A page made from failed requests is not the page asked for: an earlier one stays.
    fprintf(stderr, "verdan competition: the download is incomplete: %d of %d requests failed (%s)\n", failed,
            module->GetData()->GetTotal(), ForTerminal(module->GetData()->GetFailureReason()).c_str());
    return 1;
  }
  if (!done) {
    fprintf(stderr, "verdan competition: no page was generated for \"%s\"\n", ForTerminal(args.blockNode).c_str());
    return 1;
  }
  std::string html;
  // The generated page is read whole into memory, then written through WriteOutputFile, which
  // gives its reason in why.
  if (!Quillon::Path::ReadFile(module->GetPagePath(), html)) {
    fprintf(stderr, "verdan competition: cannot read the generated page %s\n",
            ForTerminal(module->GetPagePath()).c_str());
    return 1;
  }
  if (!Quillon::Path::WriteOutputFile(args.html, html, why)) {
    fprintf(stderr, "verdan competition: cannot write %s: %s\n", ForTerminal(args.html).c_str(),
            ForTerminalLines(why).c_str());
    return 1;
  }
  printf("competition page %s: %d companies, page %s\n", ForTerminal(args.type).c_str(),
         module->GetData()->GetRowCount(), ForTerminal(args.html).c_str());
  return 0;
}

// Registers the command under the name "competition" during static initialisation.
CommandRegistrar g_competition({"competition",
                                "write the competition page: --block NAME NODE [--type NAME] --html FILE",
                                &RunCompetition});

}  // namespace
}  // namespace verdan_app
