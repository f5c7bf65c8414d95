#include "app/NaviBlock.h"

#include <chrono>

#include "host/Environment.h"
#include "host/Module.h"
#include "host/TreeCtrl.h"
#include "host/Window.h"
#include "module/Config.h"
#include "module/Exports.h"
#include "navigation/NaviTreeView.h"
#include "navigation/ORBNaviTree.h"

namespace verdan_app {

namespace V = Quillon::ORB::VERDAN;

namespace {

bool NaviDataReady() {
  std::string v = g_ORBEnvirormentVariables.GetVariable(V::Config::kEnvNaviData);
  return !v.empty() && v != "0";
}

}  // namespace

HTREEITEM FindTreeNode(const TavTreeCtrl& tree, HTREEITEM parent, const std::string& label) {
  for (HTREEITEM item : tree.GetChildren(parent)) {
    if (tree.GetItemText(item) == label) return item;
    if (HTREEITEM found = FindTreeNode(tree, item, label)) return found;
  }
  return nullptr;
}

bool WaitForNavigationData(std::string& error) {
  if (!NaviDataReady()) V::Initialize();
  if (!Quillon::Host::MessageLoop::Instance().RunUntil(NaviDataReady, std::chrono::seconds(120))) {
    error = "the industry classification did not finish loading";
    return false;
  }
  return true;
}

bool ChooseBlock(const std::string& names, const std::string& node, std::shared_ptr<HQ::StockList>& block,
                 std::string& error) {
  auto& loop = Quillon::Host::MessageLoop::Instance();
  if (!WaitForNavigationData(error)) return false;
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
    SendMessage(module->GetSafeHwnd(), V::kMsgSetClassification, reinterpret_cast<WPARAM>(&text), 0);
    auto* tree = reinterpret_cast<TavTreeCtrl*>(SendMessage(module->GetSafeHwnd(), V::kMsgGetNaviTreeCtrl, 0, 0));
    HTREEITEM item = tree ? FindTreeNode(*tree, TVI_ROOT, node) : nullptr;
    if (!item) {
      error = "no node \"" + node + "\" in \"" + names + "\"";
    } else {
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
