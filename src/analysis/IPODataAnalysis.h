// The IPO outlook page ("_@Tutu_VRN_IPODataAnalysis_", "IPO前景展望"): five financial
// indicators of a small set of companies over the report periods, as bars. The
// companies are the block's; every request carries all their codes in code order and the
// condition text (the block's name). Each reply is one series per indicator: the
// companies' "symbol", the period labels ("data") and the values ("field"). The
// chart's X points are the periods, oldest first; the list below shows the values
// of the shown indicators per period in the short form of the axis ("2.23亿").
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "analysis/ORBDataAnalysis.h"
#include "analysis/VirtualData.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {
namespace IPODataAnalysis {

// One indicator's series: the reply's "symbol" and its (period, value) points.
struct VirtaulRowData {
  utility::string_t symbol;
  std::vector<std::pair<utility::string_t, DataAnalysis::VirtualItemData>> points;
};
typedef std::shared_ptr<VirtaulRowData> VirtaulRowDataPtr;

// The IPO store: the block's companies are the base store's rows (their codes are
// sent with every request); the values live in one row per indicator column.
class VirtualData : public DataAnalysis::VirtualData {
 public:
  void SetCondition(const utility::string_t& condition);
  utility::string_t GetCondition() const;
  // Codes of the last built requests, in block order.
  std::vector<utility::string_t> GetCodes() const;
  // A copy of the indicator's row (empty when the column has none).
  VirtaulRowData GetIndicatorRow(int column) const;
  // "enddate" of the indicator's last reply; empty when none.
  utility::string_t GetIndicatorEndDate(int column) const;

  void CreateRequests(DataAnalysis::ReqeustDataQueue& queue) override;
  bool FillJsonData(const Json::Value& reply, const DataAnalysis::ReqeustDataItem& request) override;
  bool FillReplyText(const std::string&, const DataAnalysis::ReqeustDataItem&) override { return false; }
  const char* FailedRequestOperation() const override { return "DownloadData"; }

 private:
  mutable std::mutex ipoMutex_;  // guards the members below (written by the download)
  utility::string_t condition_;
  std::vector<utility::string_t> codes_;
  std::vector<std::pair<int, VirtaulRowDataPtr>> rows_;  // by indicator column
  std::vector<std::pair<int, utility::string_t>> endDates_;
};
typedef std::shared_ptr<VirtualData> VirtualDataPtr;

// Item of "COMPANY_LABEL_LIST" (210 bytes): the library's label item.
typedef Quillon::UI::tagLabelListItem tagIPOLabel;

// The list under the chart: one row per shown indicator, one column per period.
class IPOListData : public Quillon::UI::ChartData {
 public:
  void Set(const std::shared_ptr<VirtualData>& store, const std::vector<utility::string_t>& periods, int first);
  int GetRowCount() const { return (int)rows_.size(); }
  Quillon::UI::VirtualListItemBuffer* GetItem(int row, int col) override;
  using ChartData::GetItem;
  int GetIndex(int row) override;

 private:
  std::shared_ptr<VirtualData> store_;
  std::vector<DataAnalysis::VirtaulIndexDataPtr> rows_;
  std::vector<VirtaulRowData> series_;
  std::vector<utility::string_t> periods_;
  int first_ = 0;
  Quillon::UI::VirtualListItemBuffer cell_;
};

class ORBDataAnalysis : public DataAnalysis::ORBDataAnalysis {
 public:
  static constexpr int kCompanyLabels = 3;

  ORBDataAnalysis();

  BOOL OnCreate() override;
  void UpdateChart(bool resetScroll) override;
  void SetStockList(const HQ::StockList* list, int mode) override;
  void OnChartExtendClick(Quillon::UI::IPainting* paint, LPARAM info) override;
  LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp) override;

  std::shared_ptr<VirtualData> GetIPOData() const { return std::static_pointer_cast<VirtualData>(m_pData); }
  const std::vector<utility::string_t>& GetPeriods() const { return m_periods; }
  const Quillon::UI::ChartDataArray<tagIPOLabel>& GetCompanyLabels() const { return m_companyLabels; }
  const IPOListData& GetIPOList() const { return m_ipoList; }

 protected:
  DataAnalysis::VirtualDataPtr CreateData() override;
  const std::vector<DataAnalysis::AnalysisPageDef>& Pages() const override;
  std::vector<utility::string_t> MenuLabels() const override;

 private:
  void FillCompanyLabels();

  Quillon::UI::ChartDataArray<tagIPOLabel> m_companyLabels;
  IPOListData m_ipoList;
  std::vector<utility::string_t> m_periods;
  Quillon::UI::Control::SingleControl* m_pCompanyCaption = nullptr;
};

}  // namespace IPODataAnalysis
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
