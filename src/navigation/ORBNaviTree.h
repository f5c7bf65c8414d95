// The navigation tree panel ("板块导航"): a search box over a classification tree.
// Choosing a node makes its securities the workspace's current block (message
// 26097 to the panel and the workspace).
#pragma once

#include <string>

#include "host/Controls.h"
#include "host/Module.h"
#include "host/TreeCtrl.h"
#include "navigation/NaviTreeSearchOperation.h"
#include "navigation/NaviTreeView.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {

constexpr UINT kNaviTreeCtrlId = 0x2101;
constexpr UINT kNaviSearchEditId = 0x2102;
// Sent by the host to a navigation panel: wParam = const utility::string_t* of
// classification names joined by "|".
constexpr UINT kMsgSetClassification = WM_USER + 0x3601;
// Sent to a navigation panel: returns its TavTreeCtrl* (hosts that print or drive
// the tree).
constexpr UINT kMsgGetNaviTreeCtrl = WM_USER + 0x3602;

class ORBNaviTree : public TavModule9 {
 public:
  BOOL OnCreate() override;
  void OnSize(UINT type, int cx, int cy) override;
  LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp) override;
  void OnNcDestory() override;
  BOOL OnCommand(WPARAM wp, LPARAM lp) override;

  void SetClassificationName(const utility::string_t& names);
  const utility::string_t& GetClassificationName() const { return m_view.GetClassification(); }

  // Click (or the caret item): the node's block goes to the workspace. Returns the
  // block, null when the node has none yet.
  Classification::StockListPtr OnClickTree();
  Classification::StockListPtr ChooseItem(HTREEITEM item);
  // Double click on an industry node refreshes its securities from the file storage.
  void OnDblClickTree();
  // Typed text of the search box, and the choice of result row `index`.
  void OnSearchText(const utility::string_t& text);
  Classification::StockListPtr ChooseSearchResult(int index);

  TavTreeCtrl& GetTreeCtrl() { return m_treeCtrl; }
  NaviTreeView& GetView() { return m_view; }
  NaviTreeSearchOperation& GetSearchOperation() { return m_search; }
  Quillon::UI::Control::SingleControl* GetSearchEdit() const { return m_pSearchEdit; }
  Classification::StockListPtr GetCurrentBlock() const { return m_currentBlock; }

 private:
  TavTreeCtrl m_treeCtrl;
  NaviTreeView m_view;
  NaviTreeSearchOperation m_search;
  Quillon::UI::Control::ControlCreator m_controls;
  Quillon::UI::Control::SingleControl* m_pSearchEdit = nullptr;
  Classification::StockListPtr m_currentBlock;
};

// The search box wiring shared by the navigation panels.
void AttachNaviSearch(NaviTreeSearchOperation& search, TavTreeCtrl& tree, const NaviTreeView& view);

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
