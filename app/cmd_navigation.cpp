// verdan tree NAMES        prints the navigation tree of classification names joined by "|"
// verdan block NAME NODE   prints the securities of one node as a workspace receives them
//
// Both start the host, run the module's initialisation (which loads the
// classification data), open the navigation tree panel in a workspace window and
// drive it as the user would.
#include <json/json.h>

#include <cstdio>
#include <string>

#include "app/CommandLine.h"
#include "app/Commands.h"
#include "app/NaviBlock.h"
#include "app/TerminalText.h"
#include "host/Environment.h"
#include "host/Module.h"
#include "host/Quotes.h"
#include "host/TreeCtrl.h"
#include "host/Window.h"
#include "module/Config.h"
#include "module/Exports.h"
#include "navigation/NaviTreeView.h"
#include "navigation/ORBNaviTree.h"

namespace V = Quillon::ORB::VERDAN;

namespace verdan_app {
namespace {

// Implements the tree and block commands over the navigation data. With no names, tree waits for
// the data and prints each classification with its node count. With names, it opens the navigation
// tree module in a workspace window, sets the classification by one message, gets the tree control
// by another, and walks it depth-first as indented text or nested JSON. block resolves one node
// through ChooseBlock and prints its securities. NaviSession owns the module and the window,
// destroys the module first when it goes out of scope, and keeps the last block the window
// received.
struct NaviSession {
  HWND workspace = nullptr;
  TavModule9* module = nullptr;
  TavTreeCtrl* tree = nullptr;
  std::shared_ptr<HQ::StockList> received;  // copy of the last block the workspace got
  // The module is destroyed before its parent window; either may still be null when OpenNavigation
  // stopped early.
  ~NaviSession() {
    if (module) Quillon::Host::DestroyModule(module);
    if (workspace) DestroyWindow(workspace);
  }
};

// Ready once the variable holds any value other than empty or "0".
bool NaviDataReady() {
  std::string v = g_ORBEnvirormentVariables.GetVariable(V::Config::kEnvNaviData);
  return !v.empty() && v != "0";
}

bool OpenNavigation(const Options& opt, const std::string& names, NaviSession& s) {
  // host is local to this function, so only s outlives the call.
  HostSession host;
  if (!StartHost(opt, host)) return false;
  V::Initialize();
  if (!Quillon::Host::MessageLoop::Instance().RunUntil(NaviDataReady, std::chrono::seconds(120))) {
    fprintf(stderr, "verdan: the industry classification did not finish loading\n");
    return false;
  }
  s.workspace = Quillon::Host::CreateHostWindow(
      [&s](HWND, UINT msg, WPARAM wp, LPARAM) -> LRESULT {
        if (msg == V::kMsgNewBlock && wp)
          s.received = std::make_shared<HQ::StockList>(*reinterpret_cast<const HQ::StockList*>(wp));
        return 0;
      },
      nullptr, "VerdanWorkspace", "板块导航");
  MoveWindow(s.workspace, 0, 0, 260, 800, FALSE);
  s.module = Quillon::Host::CreateModule("@Verdan_NaviTree", s.workspace);
  if (!s.module) {
    fprintf(stderr, "verdan: the navigation tree panel is not registered\n");
    return false;
  }
  // The names are passed by address in wParam; SendMessage is synchronous, so text is still alive
  // while the panel reads it.
  utility::string_t text = names;
  SendMessage(s.module->GetSafeHwnd(), V::kMsgSetClassification, reinterpret_cast<WPARAM>(&text), 0);
  // The panel returns its tree control pointer as the message result; 0 means it has no tree.
  s.tree = reinterpret_cast<TavTreeCtrl*>(SendMessage(s.module->GetSafeHwnd(), V::kMsgGetNaviTreeCtrl, 0, 0));
  if (!s.tree) {
    fprintf(stderr, "verdan: the navigation panel has no tree\n");
    return false;
  }
  return true;
}

// The nodes below `parent` as [{"label", "children"}], in the tree's order.
Json::Value ItemsJson(const TavTreeCtrl& tree, HTREEITEM parent, size_t& count) {
  Json::Value out(Json::arrayValue);
  for (HTREEITEM item : tree.GetChildren(parent)) {
    Json::Value node;
    node["label"] = tree.GetItemText(item);
    // count totals the nodes at every depth, not only those at the top level.
    ++count;
    node["children"] = ItemsJson(tree, item, count);
    out.append(node);
  }
  return out;
}

// Two-space indentation, with UTF-8 written as is so that Chinese labels are not escaped.
void PrintJson(const Json::Value& value) {
  Json::StreamWriterBuilder writer;
  writer["indentation"] = "  ";
  writer["emitUTF8"] = true;
  printf("%s\n", Json::writeString(writer, value).c_str());
}

// Same pre-order walk as ItemsJson; %*s with an empty string indents two spaces per depth.
void PrintItems(const TavTreeCtrl& tree, HTREEITEM parent, int depth, size_t& count) {
  for (HTREEITEM item : tree.GetChildren(parent)) {
    printf("%*s%s\n", depth * 2, "", ForTerminal(tree.GetItemText(item)).c_str());
    ++count;
    PrintItems(tree, item, depth + 1, count);
  }
}

int RunTree(const Options& opt) {
  std::string names;
  auto app = CommandParser("tree");
  app->add_option("names", names, "classification names joined by \"|\"; none lists the classifications")
      ->type_name("NAMES");
  bool json = false;
  AddJsonFlag(*app, json);
  if (int status = ParseCommand(*app, "tree", opt.args); status != kRunCommand) return status;
  // With no names only the data is needed, so the tree module is never created.
  if (names.empty()) {
    HostSession host;
    std::string error;
    // When StartHost fails, error may stay empty, and then only status 1 is returned.
    if (!StartHost(opt, host) || !WaitForNavigationData(error)) {
      if (!error.empty()) fprintf(stderr, "verdan tree: %s\n", ForTerminalLines(error).c_str());
      return 1;
    }
    Json::Value list(Json::arrayValue);
    for (const auto& n : ClassificationNames()) {
      // Text lines print as the loop goes; the JSON list is built every time but printed only with
      // --json.
      if (!json) printf("%s\t%zu\n", ForTerminal(n.first).c_str(), n.second);
      Json::Value entry;
      entry["name"] = n.first;
      entry["nodes"] = (Json::UInt64)n.second;
      list.append(entry);
    }
    if (json) PrintJson(list);
    fprintf(stderr, "(classification name, nodes) \"verdan tree NAME\" prints one\n");
    return 0;
  }
  NaviSession s;
  if (!OpenNavigation(opt, names, s)) return 1;
  // Checked only after OpenNavigation succeeds, and only the first unknown name is reported.
  std::vector<std::string> unknown = UnknownClassifications(names);
  if (!unknown.empty()) {
    fprintf(stderr, "verdan tree: no classification \"%s\"; the classifications are:\n%s",
            ForTerminal(unknown[0]).c_str(), ForTerminalLines(ClassificationNameList()).c_str());
    return 1;
  }
  size_t count = 0;
  if (json)
    PrintJson(ItemsJson(*s.tree, TVI_ROOT, count));
  else
    PrintItems(*s.tree, TVI_ROOT, 0, count);
  // Known names whose tree has no nodes still give status 1.
  if (count == 0) {
    fprintf(stderr, "verdan: no classification tree for \"%s\"\n", ForTerminal(names).c_str());
    return 1;
  }
  fprintf(stderr, "%zu nodes\n", count);
  return 0;
}

int RunBlock(const Options& opt) {
  std::string name, node;
  auto app = CommandParser("block");
  app->add_option("name", name, "the classification")->required()->type_name("NAME");
  app->add_option("node", node, "the node's label")->required()->type_name("NODE");
  bool json = false;
  AddJsonFlag(*app, json);
  if (int status = ParseCommand(*app, "block", opt.args); status != kRunCommand) return status;
  HostSession host;
  if (!StartHost(opt, host)) return 1;
  std::shared_ptr<HQ::StockList> block;
  std::string error;
  // ChooseBlock fills either block or error; block is used only when it succeeds.
  if (!ChooseBlock(name, node, block, error)) {
    fprintf(stderr, "verdan: %s\n", ForTerminalLines(error).c_str());
    return 1;
  }
  if (json) {
    Json::Value out;
    out["code"] = block->GetCode();
    out["name"] = block->GetName();
    out["securities"] = Json::Value(Json::arrayValue);
    for (int i = 0; i < block->GetCount(); ++i) {
      Json::Value security;
      security["code"] = block->GetStock(i);
      security["name"] = block->GetStockName(i);
      out["securities"].append(security);
    }
    PrintJson(out);
    return 0;
  }
  printf("block %s %s: %d securities\n", ForTerminal(block->GetCode()).c_str(), ForTerminal(block->GetName()).c_str(),
         block->GetCount());
  for (int i = 0; i < block->GetCount(); ++i)
    printf("%s\t%s\n", ForTerminal(block->GetStock(i)).c_str(), ForTerminal(block->GetStockName(i)).c_str());
  return 0;
}

// Both commands are registered during static initialisation under the names "tree" and "block".
CommandRegistrar g_tree(
    {"tree", "print the navigation tree of classification names joined by \"|\" (no names: list the classifications)",
     &RunTree});
CommandRegistrar g_block({"block", "print the securities of one node: block NAME NODE", &RunBlock});

}  // namespace
}  // namespace verdan_app
