// The classification tree shown in a tree control, shared by the navigation tree
// panel and the self-selected block navigator: top nodes for classification names
// joined by "|", node securities, and the announcement of a chosen block.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/Module.h"
#include "host/TreeCtrl.h"
#include "navigation/NaviTreeItem.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {

// New block of the workspace: wParam = HQ::StockList* (kept alive by the sender
// as its current block), lParam = mode.
constexpr UINT kMsgNewBlock = 26097;  // 0x65F1
constexpr const char* kCustomTopName = "自定义";

// Market lists taken for an industry classification name; empty for other names.
std::vector<int> MarketListsFor(const utility::string_t& classification);
// "@@VerdanNaviData" holds a non-zero integer: the industry market lists are loaded.
bool IsNaviDataReady();
// A new list with the given market lists of node and of all its descendants, each
// security once; code and name are the node's.
Classification::StockListPtr BuildIndustryBlock(const Classification::NaviTreeItemPtr& node,
                                                const std::vector<int>& lists);
// Makes block the workspace's current block and posts kMsgNewBlock first to the
// module's panel, then to the workspace window.
void AnnounceBlock(TavModule9* module, const Classification::StockListPtr& block, LPARAM mode);
// The window of the workspace the module sits in: its outermost ancestor below
// the main frame.
HWND WorkspaceWindowOf(HWND hwnd);

class NaviTreeView {
 public:
  enum class Kind { Industry, Custom, Tag };
  struct Entry {
    Classification::NaviTreeItemPtr node;
    Kind kind = Kind::Tag;
    utility::string_t classification;  // the name of the top node it belongs to
  };

  void Attach(TavTreeCtrl* tree) { tree_ = tree; }
  TavTreeCtrl* GetTree() const { return tree_; }

  // Rebuilds the tree for classification names joined by "|".
  void SetClassification(const utility::string_t& names);
  const utility::string_t& GetClassification() const { return names_; }

  const Entry* EntryFromItem(HTREEITEM item) const;
  // The first item (tree order) labelled name; null when none.
  HTREEITEM FindItemByName(const utility::string_t& name) const;
  // Securities of an item: an industry node's merged market lists (null while
  // they load), a tag or custom node's own list. Null for no item.
  Classification::StockListPtr GetItemSecurities(HTREEITEM item) const;
  // The item a click was on, else the tree's current (caret) item.
  HTREEITEM ClickedItem() const;
  // Labels of the item's ancestors joined by ">", for search descriptions.
  utility::string_t ItemPath(HTREEITEM item) const;

 private:
  void AddTop(const utility::string_t& name);
  void InsertNode(const Classification::NaviTreeItemPtr& node, HTREEITEM parent, Kind kind,
                  const utility::string_t& classification, const utility::string_t& label);

  TavTreeCtrl* tree_ = nullptr;
  utility::string_t names_;
  std::vector<Entry> entries_;
  std::map<utility::string_t, HTREEITEM> byName_;
};

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
