/*
 * Shows classification trees in a tree control and maps its items back to nodes and securities.
 * SetClassification splits the names at "|". AddTop then inserts an industry tree, a custom tree
 * built from the competitor blocks, or tag trees. InsertNode stores each node's 1-based entries_
 * index as its item data. GetItemSecurities resolves an item through that index and merges an
 * industry subtree's lists on demand. AnnounceBlock posts the chosen list to the panel and the
 * workspace.
 */
#include "navigation/NaviTreeView.h"

#include <unordered_set>

#include "host/Environment.h"
#include "host/SysKit.h"
#include "module/Config.h"
#include "module/PostedPayload.h"
#include "navigation/ClassificationData.h"
#include "navigation/CompetitorData.h"
#include "quotes/GlobalHQData.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {

using Classification::NaviTreeItem;
using Classification::NaviTreeItemPtr;
using Classification::StockListPtr;

// Exact comparison. A name not listed gets no lists, and BuildIndustryBlock then returns an empty
// block.
std::vector<int> MarketListsFor(const utility::string_t& classification) {
  using namespace Classification;
  if (classification == "岚峰行业分类-沪深") return {kShsz};
  if (classification == "岚峰行业分类-新三板") return {kOc};
  if (classification == "岚峰行业分类-港股") return {kHk};
  if (classification == "岚峰行业分类-海外") return {kFg};
  if (classification == "岚峰行业分类") return {kShsz, kOc};
  if (classification == "岚峰行业分类-沪深新三板路演") return {kShsz, kOc, kRoad};
  return {};
}

bool IsNaviDataReady() {
  std::string v = Quillon::Text::Trim(g_ORBEnvirormentVariables.GetVariable(Config::kEnvNaviData));
  if (v.empty()) return false;
  char* end = nullptr;
  long n = std::strtol(v.c_str(), &end, 10);
  // The trimmed value must be a whole base-10 number other than zero: "1" is ready, "0" or "1x" is
  // not.
  return end && *end == '\0' && n != 0;
}

StockListPtr BuildIndustryBlock(const NaviTreeItemPtr& node, const std::vector<int>& lists) {
  if (!node) return nullptr;
  auto block = std::make_shared<HQ::StockList>();
  block->SetCode(node->GetCode());
  block->SetName(node->GetName());
  std::unordered_set<utility::string_t> held;
  // The children are pushed in reverse, so nodes are visited parent first and siblings in order.
  // held keeps each code's first occurrence, so a stock under both a node and its child takes the
  // parent's name.
  std::vector<NaviTreeItemPtr> stack{node};
  while (!stack.empty()) {
    NaviTreeItemPtr n = stack.back();
    stack.pop_back();
    for (int l : lists) {
      StockListPtr list = n->GetMarketList(Classification::kMarketListNames[l]);
      if (!list) continue;
      for (int i = 0; i < list->GetCount(); ++i) {
        utility::string_t code = list->GetStock(i);
        if (held.insert(code).second) block->AddStock(code, list->GetStockName(i));
      }
    }
    const auto& children = n->GetChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
  }
  return block;
}

HWND WorkspaceWindowOf(HWND hwnd) {
  HWND frame = Quillon::Host::GetMainFrameWindow();
  HWND top = hwnd;
  // Climbs until the next parent is the main frame or none; a window whose parent is the frame
  // returns itself.
  for (HWND p = GetParent(hwnd); p && p != frame; p = GetParent(p)) top = p;
  return top;
}

void AnnounceBlock(TavModule9* module, const StockListPtr& block, LPARAM mode) {
  if (!module || !block) return;
  GlobalHQData::GetInstance()->SetCurrentList(block);
  module->PanelPostMessage(kMsgNewBlock, reinterpret_cast<WPARAM>(block.get()), mode);
  HWND workspace = WorkspaceWindowOf(module->GetSafeHwnd());
  if (workspace && workspace != module->GetSafeHwnd())
    PostMessage(workspace, kMsgNewBlock, reinterpret_cast<WPARAM>(block.get()), mode);
  // The receivers read the block when they take the message; a quicker next choice
  // must not free it first.
  KeepUntilDispatched(block);
}

// ---- NaviTreeView ----

void NaviTreeView::SetClassification(const utility::string_t& names) {
  names_ = names;
  // Cleared before the tree check, so with no tree attached only names_ changes.
  entries_.clear();
  byName_.clear();
  if (!tree_) return;
  tree_->DeleteAllItems();
  size_t start = 0;
  // Empty names are skipped: "A||B|" adds A, then B.
  while (start <= names.size()) {
    size_t bar = names.find('|', start);
    utility::string_t name =
        names.substr(start, bar == utility::string_t::npos ? utility::string_t::npos : bar - start);
    if (!name.empty()) AddTop(name);
    if (bar == utility::string_t::npos) break;
    start = bar + 1;
  }
}

void NaviTreeView::AddTop(const utility::string_t& name) {
  // An industry classification is tried first. Its root is labelled by its own name, or by the
  // classification name when that is empty.
  if (auto industry = Classification::GetClassificationDataNew(name)) {
    NaviTreeItemPtr root = industry->GetRoot();
    if (root) InsertNode(root, TVI_ROOT, Kind::Industry, name, root->GetName().empty() ? name : root->GetName());
    return;
  }
  // Each competitor block becomes a group, kept even when empty. For the first name it holds only
  // ".sh"/".sz" codes, for the second only ".oc" codes. The top node collects each taken code
  // once.
  bool customHs = Quillon::Text::EqualsNoCase(name, "自定义-沪深");
  bool customNeeq = Quillon::Text::EqualsNoCase(name, "自定义-新三板");
  if (customHs || customNeeq) {
    auto top = std::make_shared<NaviTreeItem>(kCustomTopName, "");
    auto all = std::make_shared<HQ::StockList>();
    all->SetName(kCustomTopName);
    std::unordered_set<utility::string_t> held;
    std::shared_ptr<CompetitorData> competitors = CompetitorData::GetInstance();
    for (int g = 0; g < competitors->GetBlockCount(); ++g) {
      StockListPtr block = competitors->GetBlock(g);
      if (!block) continue;
      auto group = std::make_shared<NaviTreeItem>(block->GetName(), block->GetCode());
      auto list = std::make_shared<HQ::StockList>();
      list->SetName(block->GetName());
      list->SetCode(block->GetCode());
      for (int i = 0; i < block->GetCount(); ++i) {
        utility::string_t code = block->GetStock(i);
        bool take = customHs
                        ? (code.find(".sh") != utility::string_t::npos || code.find(".sz") != utility::string_t::npos)
                        : code.find(".oc") != utility::string_t::npos;
        if (!take) continue;
        list->AddStock(code, block->GetStockName(i));
        if (held.insert(code).second) all->AddStock(code, block->GetStockName(i));
      }
      group->SetSecurities(list);
      top->AddChild(group);
    }
    top->SetSecurities(all);
    InsertNode(top, TVI_ROOT, Kind::Custom, name, kCustomTopName);
    return;
  }
  if (auto tag = Classification::GetClassificationData(name))
    for (const NaviTreeItemPtr& root : tag->GetRoots()) InsertNode(root, TVI_ROOT, Kind::Tag, name, root->GetName());
}

void NaviTreeView::InsertNode(const NaviTreeItemPtr& node, HTREEITEM parent, Kind kind,
                              const utility::string_t& classification, const utility::string_t& label) {
  HTREEITEM item = tree_->InsertItem(label, parent);
  entries_.push_back(Entry{node, kind, classification});
  // A 1-based index, so data 0 marks an item not made here. An index stays valid when entries_
  // reallocates.
  tree_->SetItemData(item, (uintptr_t)entries_.size());
  // emplace keeps the first item with a label.
  byName_.emplace(label, item);
  for (const NaviTreeItemPtr& child : node->GetChildren())
    InsertNode(child, item, kind, classification, child->GetName());
}

const NaviTreeView::Entry* NaviTreeView::EntryFromItem(HTREEITEM item) const {
  if (!tree_ || !item || !tree_->IsItem(item)) return nullptr;
  uintptr_t data = tree_->GetItemData(item);
  // Data 3 with three entries maps to entries_[2]; anything out of range is rejected.
  if (data == 0 || data > entries_.size()) return nullptr;
  return &entries_[data - 1];
}

HTREEITEM NaviTreeView::FindItemByName(const utility::string_t& name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second;
}

StockListPtr NaviTreeView::GetItemSecurities(HTREEITEM item) const {
  const Entry* e = EntryFromItem(item);
  if (!e) return nullptr;
  if (e->kind == Kind::Industry) {
    // Each call builds a new merged block.
    if (!IsNaviDataReady()) return nullptr;
    return BuildIndustryBlock(e->node, MarketListsFor(e->classification));
  }
  return e->node->GetSecurities();
}

HTREEITEM NaviTreeView::ClickedItem() const {
  if (!tree_) return nullptr;
  UINT flags = 0;
  HTREEITEM hit = tree_->HitTest(tree_->GetLastInputPoint(), &flags);
  // Only a hit on the item itself counts; elsewhere falls back to the selection.
  if (hit && (flags & TVHT_ONITEM)) return hit;
  return tree_->GetSelectedItem();
}

utility::string_t NaviTreeView::ItemPath(HTREEITEM item) const {
  utility::string_t path;
  if (!tree_ || !item) return path;
  for (HTREEITEM p = tree_->GetParentItem(item); p; p = tree_->GetParentItem(p))
    path = path.empty() ? tree_->GetItemText(p) : tree_->GetItemText(p) + ">" + path;
  return path;
}

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
