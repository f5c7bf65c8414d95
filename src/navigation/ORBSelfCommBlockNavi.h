// The self-selected block navigator ("@Verdan_SelfComm_Navi"): the user's
// competitor groups as a list above a classification tree. Choosing a group or a
// node makes its securities the workspace's current block (message 26097); the
// edit button opens the group editor page and reloads the groups when it closes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/Chart.h"
#include "host/ChartData.h"
#include "host/Controls.h"
#include "host/Module.h"
#include "host/TreeCtrl.h"
#include "navigation/NaviTreeSearchOperation.h"
#include "navigation/NaviTreeView.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {

constexpr UINT kSelfBlockEditButton = 10025;
constexpr int kSelfBlockEditClick = 10;
constexpr UINT kSelfBlockTreeCtrlId = 0x2201;
// The chart library's click on an extend paint: wParam = the paint, lParam = row.
constexpr UINT kMsgChartExtendClick = 33839;  // 0x842F
constexpr COLORREF kSelectedTextColor = 0xFFFFFF;
// Flag of the selected row's item (drawn highlighted).
constexpr unsigned char kSelectedItemFlag = Quillon::UI::VLIF_SELECTED;

// The list's data source: the group names, one 84-byte item per row.
class SelfBlockData : public Quillon::UI::ChartData {
 public:
  SelfBlockData() : ChartData(84) {}
  // Group names from the competitor holder's groups (unnamed groups left out).
  void Refresh();
  int GetNameCount() const { return (int)names_.size(); }
  const utility::string_t& GetName(int row) const;    // empty out of range
  int FindName(const utility::string_t& name) const;  // -1 when not listed
  void SetSelected(int row) { selected_ = row; }
  int GetSelected() const { return selected_; }

  Quillon::UI::VirtualListItemBuffer* GetItem(int row, int col) override;
  using ChartData::GetItem;

 private:
  std::vector<utility::string_t> names_;
  int selected_ = -1;
  Quillon::UI::VirtualListItemBuffer cell_;
};

class ORBSelfCommBlockNavi : public TavModule9 {
 public:
  BOOL OnCreate() override;
  void OnSize(UINT type, int cx, int cy) override;
  LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp) override;
  BOOL OnCommand(WPARAM wp, LPARAM lp) override;
  void OnNcDestory() override;

  void SetClassificationName(const utility::string_t& names);
  void RefreshList();
  void SelectByName(const utility::string_t& name);
  void SelectTreeItemByName(const utility::string_t& name);
  // A group of the list (row) or a tree node becomes the workspace's block.
  Classification::StockListPtr ChooseRow(int row);
  Classification::StockListPtr OnClickTree();
  // Opens the group editor page (modal) and reloads the groups afterwards (in the
  // background: the list and tree follow when the reload is in force).
  void EditGroups();
  void OnGroupsReloaded();

  SelfBlockData& GetData() { return m_data; }
  Quillon::UI::IExtendPainting* GetListPaint() const { return m_pList; }
  TavTreeCtrl& GetTreeCtrl() { return m_treeCtrl; }
  NaviTreeView& GetView() { return m_view; }
  Classification::StockListPtr GetCurrentBlock() const { return m_currentBlock; }

 private:
  std::unique_ptr<Quillon::UI::ChartContainer> m_chart;
  Quillon::UI::IExtendPainting* m_pList = nullptr;
  SelfBlockData m_data;
  TavTreeCtrl m_treeCtrl;
  NaviTreeView m_view;
  Quillon::UI::Control::ControlCreator m_controls;
  Classification::StockListPtr m_currentBlock;
};

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
