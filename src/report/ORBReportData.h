// The data panel of a report workspace: the toolbar, the report list over a
// VirtualListData table and an optional chart under it. It takes securities
// (one, the workspace's block, a host block) and indicators (from the indicator
// tree, with their parameter dialog), edits and deletes columns, sorts, starts
// downloads, uploads the table and opens the company page of a security.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/Chart.h"
#include "host/Module.h"
#include "host/Quotes.h"
#include "report/ReportToolbar.h"
#include "report/VirtualListData.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {
namespace ReportView {

namespace TreeIndexData {
class ReportNodeData;
}

// Messages of the data panel.
enum : UINT {
  kMsgReportAddIndex = 0x65E6,       // lParam: const TreeIndexData::ReportNodeData*
  kMsgReportAddSecurity = 0x65EA,    // wParam: const char* code, lParam: const char* name (UTF-8)
  kMsgReportAddStockList = 0x65F1,   // wParam: const HQ::StockList*
  kMsgReportAddBlock = 0xA31A,       // wParam: const HQ::StockList*
  kMsgReportApplyIndexSet = 0x65E9,  // lParam: const ReportIndexSet*
  kMsgReportPlanSaved = 0x65E7,
  kMsgReportToolbar = 0x842F,      // wParam: button number, lParam: event (3 = press)
  kMsgReportHeaderMenu = 0x8432,   // wParam: display column
  kMsgReportHeaderClick = 0x8439,  // wParam: display column
  kMsgReportNameClick = 0x843B,    // wParam: display row
  kMsgReportChartRefresh = 0x843C,
  kMsgReportChartType = 0x8440,       // wParam: item index
  kMsgReportExportProgress = 0x3733,  // wParam: percent
  kMsgReportUploadReply = WM_USER + 0x2E21,
};

// Notification code of a button's WM_COMMAND (high word): the button was clicked.
constexpr UINT kButtonClicked = 10;

// Commands.
enum : UINT {
  kCmdReportEditParam = 0x1958,
  kCmdReportDeleteColumn = 0x8022,
};

typedef std::vector<ReportIndexDataPtr> ReportIndexSet;

constexpr const char* kUploadPath = "/ehr-interface/oss/fileUpload";
constexpr const char* kUploadFailedText = "上传浏览器数据失败";
constexpr const char* kCompanyPageUrl = "http://%s/verdoNew/companybgc.html?userid=%s&symbol=%s";
constexpr const char* kCompanyPageTitle = "(C%d)企业背景";

// Caption of an indicator column: name, "\r", parameter summary.
utility::string_t ParamSummary(const ReportIndexData& index);
utility::string_t ColumnCaption(const ReportIndexData& index);
// The day an indicator column is taken at: the first parameter value that is a
// calendar date ("20251231" or "2025-12-31") as yyyymmdd; 0 when none is.
int ColumnDate(const ReportIndexData& index);

class ORBReportDataResource : public Quillon::UI::IPaintingResource {
 public:
  int LoadExtendPaint(Quillon::UI::IExtendPainting* paint) override;
  int LoadSplashPaint(Quillon::UI::ISplashPainting* paint) override;
};

// Splitters of the price chart.
class FrameSplitIndexPriceX : public Quillon::UI::IFrameSplitOperator {
 public:
  // Dates (yyyymmdd) of the points, in order.
  std::vector<int> dates;
  bool Split(Quillon::UI::IFramePainting* frame) override;
};
class FrameSplitIndexPriceY : public Quillon::UI::IFrameSplitOperator {
 public:
  bool Split(Quillon::UI::IFramePainting* frame) override;
};

// One point of the chart: value and date (yyyymmdd, 0 when none).
struct tagReportChartPoint {
  double value;
  int32_t date;
};

class ORBReportData : public TavModule9 {
 public:
  static constexpr int kListTop = 31;
  static constexpr int kChartHeight = 200;
  // Room around the chart's frame inside its 200 pixels: value labels, dates.
  static constexpr int kChartLeftRoom = 110;
  static constexpr int kChartTopRoom = 12;
  static constexpr int kChartRightRoom = 24;
  static constexpr int kChartBottomRoom = 26;

  ORBReportData();
  ~ORBReportData() override;

  BOOL OnCreate() override;
  void OnSize(UINT type, int cx, int cy) override;
  LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp) override;
  BOOL OnCommand(WPARAM wp, LPARAM lp) override;
  void OnNcDestory() override;

  void SetMarket(const utility::string_t& market);
  const utility::string_t& GetMarket() const { return m_strMarket; }

  // --- rows and columns ---
  void AddSecurity(const utility::string_t& code, const utility::string_t& name);
  void AddStockList(const HQ::StockList* list);
  void ClearCodes();
  void ClearIndexes();
  // Adds the indicator of a tree node after its parameter dialog; false when
  // refused (download or export running) or cancelled.
  bool AddIndexNode(const TreeIndexData::ReportNodeData& node);
  bool AddIndex(const ReportIndexDataPtr& index, bool askParams = true);
  // Replaces the indicator columns by a set of the user's own indicators.
  bool ApplyIndexSet(const ReportIndexSet& set);
  bool EditColumn(int position);
  bool DeleteColumn(int position);
  void SelectColumn(int position) { m_nSelColumn = position; }
  int GetSelectedColumn() const { return m_nSelColumn; }
  // The column menu (edit parameters, delete) of a display column.
  void ColumnMenu(int displayColumn);

  // --- toolbar ---
  void OnToolbar(int button, int event);
  void SaveTemplate();
  void ShowChart(bool show);
  bool IsChartShown() const { return m_bChartShown; }
  int GetChartType() const { return m_nChartType; }
  void SetChartTypeIndex(int index);
  // The chart's points (value and date) and what they show: the security and the
  // indicator; empty when nothing is plotted.
  const Quillon::UI::ChartDataArray<tagReportChartPoint>& GetChartPoints() const { return m_chartData; }
  const utility::string_t& GetChartCode() const { return m_strChartCode; }
  const utility::string_t& GetChartIndexName() const { return m_strChartIndex; }
  // Saves the list and chart as a picture: a BMP file when the name ends in
  // ".bmp", a PNG file otherwise.
  BOOL SaveBitmap(const std::string& path);
  // The upload body {"jsonContent": {"indexcount", "indexlist"}}.
  std::string BuildUploadBody() const;
  BOOL Upload();
  // Company page of a display row; false when not offered.
  bool OpenCompanyPage(int displayRow);
  static int PeekCompanyPageCounter();

  // --- state ---
  bool IsBusy() const;
  void SetExporting(bool on) { m_bExporting = on; }
  bool IsExporting() const { return m_bExporting; }
  void OnExportProgress(int percent);
  const VirtualListDataPtr& GetListData() const { return m_pListData; }
  Quillon::UI::ChartContainer& GetChart() { return m_chart; }
  Quillon::UI::IExtendPainting* GetList() const { return m_pList; }
  Quillon::UI::IFramePainting* GetPriceFrame() const { return m_pFrame; }
  ReportToolbar& GetToolbar() { return m_toolbar; }
  // Repaints the captions and "V_List_Count" after a change of rows or columns.
  void RefreshList();

  // Actions that other parts of the report view supply (filter, export, the
  // look-up of the user's own indicator sets for "保存模板").
  using Action = std::function<void(ORBReportData&)>;
  static void SetFilterAction(Action action);
  static void SetExportAction(Action action);
  using PlanExists = std::function<bool(const utility::string_t& name, const utility::string_t& market)>;
  static void SetPlanExistsLookup(PlanExists lookup);

 protected:
  bool m_bHandleMessages = true;

 private:
  void RebuildChart();
  void LayoutList();
  void OnUploadReply(int status, const std::string& body);

  VirtualListDataPtr m_pListData;
  utility::string_t m_strMarket;
  int m_nSelColumn = -1;
  bool m_bChartShown = false;
  int m_nChartType = kChartTypeLine;
  bool m_bExporting = false;
  Quillon::UI::ChartContainer m_chart;
  ORBReportDataResource m_resource;
  Quillon::UI::IExtendPainting* m_pList = nullptr;
  Quillon::UI::IFramePainting* m_pFrame = nullptr;
  Quillon::UI::ChartDataArray<tagReportChartPoint> m_chartData;
  FrameSplitIndexPriceX m_splitX;
  FrameSplitIndexPriceY m_splitY;
  utility::string_t m_strChartCode;
  utility::string_t m_strChartIndex;
  ReportToolbar m_toolbar;
};

namespace DateTime {
// The same toolbar, list and chart, without message handling of its own.
class ORBReportData : public ReportView::ORBReportData {
 public:
  ORBReportData() { m_bHandleMessages = false; }
};
}  // namespace DateTime

}  // namespace ReportView
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
