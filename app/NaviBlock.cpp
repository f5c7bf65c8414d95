/*
 * Gets a block of stocks the way a workspace does. It waits for the classification data, rejects
 * unknown classification names, opens the navigation tree module in a throwaway host window, sets
 * its classification, finds the node by label and clicks it. It then runs the message loop until
 * the module sends the block to that window. ClassificationNames and UnknownClassifications read
 * the loaded classification data, so WaitForNavigationData has to succeed first, and ChooseBlock
 * calls it itself. The module and the window are destroyed before ChooseBlock returns, whether or
 * not a block came.
 */
#include "app/NaviBlock.h"

#include <chrono>

#include "host/Environment.h"
#include "host/Module.h"
#include "host/TreeCtrl.h"
#include "host/Window.h"
#include "module/Config.h"
#include "module/Exports.h"
#include "navigation/ClassificationData.h"
#include "navigation/NaviTreeView.h"
#include "navigation/ORBNaviTree.h"

namespace verdan_app {

namespace V = Quillon::ORB::VERDAN;

namespace {

// Both an empty value and "0" count as not loaded.
bool NaviDataReady() {
  std::string v = g_ORBEnvirormentVariables.GetVariable(V::Config::kEnvNaviData);
  return !v.empty() && v != "0";
}

}  // namespace

// Pre-order: a child is compared, then its whole subtree is searched before the next sibling. A
// deep match under an earlier child therefore beats a shallow one under a later child.
HTREEITEM FindTreeNode(const TavTreeCtrl& tree, HTREEITEM parent, const std::string& label) {
  for (HTREEITEM item : tree.GetChildren(parent)) {
    if (tree.GetItemText(item) == label) return item;
    if (HTREEITEM found = FindTreeNode(tree, item, label)) return found;
  }
  return nullptr;
}

bool WaitForNavigationData(std::string& error) {
  // Initialisation starts only when the data is not ready yet; the wait that follows allows up to
  // 120 seconds of message-loop time either way.
  if (!NaviDataReady()) V::Initialize();
  if (!Quillon::Host::MessageLoop::Instance().RunUntil(NaviDataReady, std::chrono::seconds(120))) {
    error = "the industry classification did not finish loading";
    return false;
  }
  return true;
}

// A name whose data holder comes back null is left out, so only loaded classifications are listed
// and counted.
std::vector<std::pair<std::string, size_t>> ClassificationNames() {
  namespace C = V::Classification;
  std::vector<std::pair<std::string, size_t>> out;
  for (const char* name : C::kIndustryNames)
    if (auto holder = C::GetClassificationDataNew(name)) out.emplace_back(name, holder->GetNodeCount());
  for (const char* name : {"标签分类", "标签分类-沪深", "标签分类-新三板"})
    if (auto holder = C::GetClassificationData(name)) out.emplace_back(name, holder->GetNodeCount());
  return out;
}

std::string ClassificationNameList() {
  std::string out;
  for (const auto& n : ClassificationNames()) out += "  " + n.first + " (" + std::to_string(n.second) + " nodes)\n";
  return out;
}

// Splits on '|' keeping empty pieces: "A||B" checks "A", "" and "B", and an empty `names` checks
// one empty name, so a stray bar shows up as an unknown empty name.
std::vector<std::string> UnknownClassifications(const std::string& names) {
  std::vector<std::string> unknown;
  const auto known = ClassificationNames();
  size_t start = 0;
  while (start <= names.size()) {
    size_t bar = names.find('|', start);
    std::string name = names.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
    bool found = false;
    for (const auto& k : known) found = found || k.first == name;
    if (!found) unknown.push_back(name);
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return unknown;
}

bool ChooseBlock(const std::string& names, const std::string& node, std::shared_ptr<HQ::StockList>& block,
                 std::string& error) {
  auto& loop = Quillon::Host::MessageLoop::Instance();
  if (!WaitForNavigationData(error)) return false;
  std::vector<std::string> unknown = UnknownClassifications(names);
  if (!unknown.empty()) {
    error = "no classification \"" + unknown[0] + "\"; the classifications are:\n" + ClassificationNameList();
    return false;
  }
  // The window's procedure copies the StockList the module passes by pointer in wParam with
  // kMsgNewBlock, so `received` owns its own copy after the message.
  std::shared_ptr<HQ::StockList> received;
  HWND workspace = Quillon::Host::CreateHostWindow(
      [&received](HWND, UINT msg, WPARAM wp, LPARAM) -> LRESULT {
        if (msg == V::kMsgNewBlock && wp)
          received = std::make_shared<HQ::StockList>(*reinterpret_cast<const HQ::StockList*>(wp));
        return 0;
      },
      nullptr, "VerdanWorkspace", "板块导航");
  MoveWindow(workspace, 0, 0, 260, 800, FALSE);
  TavModule9* module = Quillon::Host::CreateModule("@Verdan_NaviTree", workspace);
  bool ok = false;
  if (!module) {
    error = "the navigation tree panel is not registered";
  } else {
    utility::string_t text = names;
    // `text` is passed by address in wParam; SendMessage returns only after the module has handled
    // it, so the local string lives long enough.
    SendMessage(module->GetSafeHwnd(), V::kMsgSetClassification, reinterpret_cast<WPARAM>(&text), 0);
    auto* tree = reinterpret_cast<TavTreeCtrl*>(SendMessage(module->GetSafeHwnd(), V::kMsgGetNaviTreeCtrl, 0, 0));
    // A null tree control is reported like a missing node, but without the list of top nodes.
    HTREEITEM item = tree ? FindTreeNode(*tree, TVI_ROOT, node) : nullptr;
    if (!item) {
      error = "no node \"" + node + "\" in \"" + names + "\"; its top nodes are:\n";
      if (tree)
        for (HTREEITEM root : tree->GetChildren(TVI_ROOT)) {
          error += "  " + tree->GetItemText(root) + "\n";
          for (HTREEITEM child : tree->GetChildren(root)) error += "    " + tree->GetItemText(child) + "\n";
        }
      error += "(\"verdan tree " + names + "\" lists every node)";
    } else {
      // The click is what should make the module send kMsgNewBlock; the loop runs up to 10 seconds
      // for it to reach the workspace window.
      tree->ClickItem(item);
      if (loop.RunUntil([&] { return received != nullptr; }, std::chrono::seconds(10))) {
        block = received;
        ok = true;
      } else {
        error = "node \"" + node + "\" gave no block";
      }
    }
    Quillon::Host::DestroyModule(module);
  }
  DestroyWindow(workspace);
  return ok;
}

}  // namespace verdan_app
