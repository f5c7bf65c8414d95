// The my-plan panel of a report workspace ("我的方案"): the user's own indicator
// sets of the workspace's market, name and date, from the shared MyIndexData
// store. Choosing a row (0x842D) sends the set's indicators to the report data
// panel (0x65E9); a save by the data panel (0x65E7) downloads the store again.
#pragma once

#include <string>
#include <vector>

#include "host/Chart.h"
#include "host/ChartData.h"
#include "host/Module.h"
#include "report/MyIndexData.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {
namespace ReportView {
namespace ReportMyIndex {

enum : UINT {
  kMsgMyIndexSelect = 0x842D,  // wParam: list row
};

// The list's data source: column 0 the set's name, column 1 its date ("%d").
class VirtualListData : public Quillon::UI::ChartData {
 public:
  void SetItems(std::vector<MyIndexItemPtr> items);
  const std::vector<MyIndexItemPtr>& GetItems() const { return items_; }
  MyIndexItemPtr GetAt(int row) const;
  Quillon::UI::VirtualListItemBuffer* GetItem(int row, int col) override;
  using Quillon::UI::ChartData::GetItem;

 private:
  std::vector<MyIndexItemPtr> items_;
  Quillon::UI::VirtualListItemBuffer buffer_;
};

class ORBReportMyIndex : public TavModule9 {
 public:
  explicit ORBReportMyIndex(const utility::string_t& market = "沪深") : m_strMarket(market) {}
  ~ORBReportMyIndex() override;

  BOOL OnCreate() override;
  void OnSize(UINT type, int cx, int cy) override;
  LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp) override;
  LRESULT OnRequestData(WPARAM wp, LPARAM lp) override;
  void OnNcDestory() override;

  const utility::string_t& GetMarket() const { return m_strMarket; }
  // Refills the list from the shared store.
  void FillList();
  // Sends the set of a list row to the data panels of the container; false for a
  // row outside the list.
  bool ApplyRow(int row);
  VirtualListData& GetListData() { return m_data; }
  Quillon::UI::IExtendPainting* GetList() const { return m_pList; }
  Quillon::UI::ChartContainer& GetChart() { return m_chart; }

 private:
  utility::string_t m_strMarket;
  Quillon::UI::ChartContainer m_chart;
  Quillon::UI::IExtendPainting* m_pList = nullptr;
  VirtualListData m_data;
};

class ORBReportMyHKIndex : public ORBReportMyIndex {
 public:
  ORBReportMyHKIndex() : ORBReportMyIndex("港股") {}
};

class ORBReportMyNEWOTCBBIndex : public ORBReportMyIndex {
 public:
  ORBReportMyNEWOTCBBIndex() : ORBReportMyIndex("新三板") {}
};

class ORBReportMyGlobalIndex : public ORBReportMyIndex {
 public:
  ORBReportMyGlobalIndex() : ORBReportMyIndex("海外") {}
};

}  // namespace ReportMyIndex
}  // namespace ReportView
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
