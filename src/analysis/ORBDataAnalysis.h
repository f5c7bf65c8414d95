// The company analysis module ("_@Tutu_VRN_DataAnalysis_", "维丹估值分析"): a chart
// container with a main bar frame, a second frame for ratios, the indicator table
// under the chart, the menu of pages, the indicator label lists and captions. It
// owns the analysis data store, which downloads the indicators of the current
// block and completes with kMsgDownloadFinished; the module then fills its series
// and redraws.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "analysis/AnalysisPage.h"
#include "analysis/FrameSplit.h"
#include "analysis/ORBDataAnalysisList.h"
#include "analysis/TooltipFormat.h"
#include "analysis/VirtualData.h"
#include "host/Chart.h"
#include "host/ChartModule.h"
#include "host/Controls.h"
#include "host/Quotes.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {

namespace LocalStorage {
// A node the local storage can keep: two texts the analysis modules carry along.
class LocalTreeItem {
 public:
  LocalTreeItem() = default;
  virtual ~LocalTreeItem() = default;
  virtual int GetItemKind() const { return 0; }

 protected:
  utility::string_t m_strItemName;
  utility::string_t m_strItemPath;
};
}  // namespace LocalStorage

namespace DataAnalysis {

// Messages of the analysis modules.
enum : UINT {
  kMsgSetStockList = 26097,           // 0x65F1 wparam: HQ::StockList*, lparam: mode
  kMsgDownloadFinished = 26099,       // 0x65F3 wparam: progress value
  kMsgWorkspaceStockChanged = 26102,  // 0x65F6
  kMsgChartExtendClick = 33839,       // 0x842F wparam: paint, lparam: click info
  kMsgChartListDblClick = 33849,      // 0x8439 wparam: list paint, lparam: row
  kMsgChartScroll = 33903,            // 0x846F wparam: paint, lparam: new position
};
// wparam of the kMsgWorkspaceStockChanged a module posts itself at creation: only a
// go-to-analysis request is taken, not a block another page recorded.
constexpr WPARAM kOnlyRequest = 0x52;
constexpr UINT_PTR kPictureTimer = 8224;  // 0x2020
constexpr UINT kPictureDelayMs = 500;
constexpr UINT kInsertReportButton = 100;

// Layout constants of OnSize.
constexpr int kPlotLeft = 192;
constexpr int kPlotRight = 74;
constexpr int kXPointWidth = 134;

// Visible X points of a module width: (w - 266) / 134, never below 0.
int VisibleXPoints(int width);

// One series drawn in a frame: its indicator, paint and tables.
struct ChartItem {
  VirtaulIndexDataPtr index;
  Quillon::UI::IChartPainting* paint = nullptr;
  std::unique_ptr<Quillon::UI::ChartData> values;
  Quillon::UI::ChartDataArray<tagAnalysisLabelItem> labels;
  TooltipStringFormat tooltip;
  bool secondFrame = false;
  double high = 0, low = 0;
  int count = 0;
};
typedef std::shared_ptr<ChartItem> ChartItemPtr;

// Horizontal scroll state: X points in all, first visible, visible at once.
struct ScrollBarData {
  int total = 0;
  int position = 0;
  int visible = 0;
};

// Item of the label lists: the library's label item (caption, colours, state)
// followed by the indicator's column.
#pragma pack(push, 1)
struct tagAnalysisLabel {
  char caption[196];
  COLORREF textColour;
  COLORREF colour;
  COLORREF borderColour;
  int8_t enabled;
  int8_t selected;
  int32_t column;
};
#pragma pack(pop)
static_assert(offsetof(tagAnalysisLabel, selected) == offsetof(Quillon::UI::tagLabelListItem, selected) &&
                  offsetof(tagAnalysisLabel, colour) == offsetof(Quillon::UI::tagLabelListItem, color),
              "analysis labels begin with the library's label item");

// The label of an indicator: its caption, its series colour, selected as it is.
tagAnalysisLabel MakeAnalysisLabel(const VirtaulIndexData& index);

class ORBDataAnalysis : public ITavChartModule, public LocalStorage::LocalTreeItem {
 public:
  ORBDataAnalysis();
  ~ORBDataAnalysis() override;

  BOOL OnCreate() override;
  void OnNcDestory() override;
  LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnTimer(UINT_PTR id) override;
  LRESULT OnRequestData(WPARAM wp, LPARAM lp) override;

  virtual void UpdateChart(bool resetScroll);
  virtual void OnCurrentListChanged();
  virtual void SelectMenuItem(const utility::string_t& label);
  virtual void SetStockList(const HQ::StockList* list, int mode);
  virtual void OnChartExtendClick(Quillon::UI::IPainting* paint, LPARAM info);
  virtual void OnDownloadFinished(WPARAM wparam, LPARAM lparam);
  virtual void OnWorkspaceStockChanged();
  virtual void OnMenuItemSelected(int index);
  virtual int FindRequestedMenuIndex();
  // The module's data store, made once by OnCreate; derived modules give their own.
  virtual VirtualDataPtr CreateData() { return std::make_shared<VirtualData>(); }

  // The page's name (the panel's menu name) and the classification pair of the
  // navigation side.
  void SetName(const utility::string_t& name) { m_strName = name; }
  const utility::string_t& GetName() const { return m_strName; }
  void SetClassificationName(const utility::string_t& names) { m_strClassification = names; }
  const utility::string_t& GetClassificationName() const { return m_strClassification; }
  // Title of the chart for an industry on the current menu entry (unchanged for
  // entries without an industry title).
  void SetChartTitle(const utility::string_t& industry);
  // Saves the rendered page as a PNG picture; false on failure.
  bool SavePicture(const std::string& path, std::string* error = nullptr);

  // Reading (tests, commands).
  const VirtualDataPtr& GetData() const { return m_pData; }
  VirtualListData& GetListData() { return m_menuListData; }
  const ScrollBarData& GetScrollBar() const { return *m_pScrollBar; }
  const std::vector<ChartItemPtr>& GetCharts() const { return m_charts; }
  Quillon::UI::ChartContainer* GetChart() const { return m_pChart.get(); }
  Quillon::UI::IFramePainting* GetMainFrame() const { return m_pMainFrame; }
  Quillon::UI::IFramePainting* GetSecondFrame() const { return m_pSecondFrame; }
  Quillon::UI::IExtendPainting* GetExtend(const std::string& name) const;
  Quillon::UI::Control::SingleControl* GetTitleStatic() const { return m_pTitle; }
  Quillon::UI::Control::SingleControl* GetDateStatic() const { return m_pDate; }
  Quillon::UI::Control::SingleControl* GetEmptyStatic() const { return m_pEmpty; }
  const utility::string_t& GetCurrentMenu() const { return m_strCurrentMenu; }
  const utility::string_t& GetChartTitle() const { return m_strChartTitle; }
  const std::shared_ptr<HQ::StockList>& GetRequestList() const { return m_pRequestList; }
  int GetMenuCount() const { return m_menuItems.GetCount(); }
  utility::string_t GetMenuLabel(int index) const { return m_menuItems.GetItemText(index); }
  const double* GetYRange() const { return m_yRange; }
  const std::vector<std::string>& GetXLabels() const { return m_xLabels.GetLabels(); }
  static int GetCompanyPageCounter();

 protected:
  // The module's menu and pages; derived modules give their own.
  virtual const std::vector<AnalysisPageDef>& Pages() const;
  virtual std::vector<utility::string_t> MenuLabels() const;
  void LoadPage(const AnalysisPageDef& page);
  void RebuildCharts();
  virtual void FillLabelLists();
  void Layout(int w, int h);
  void OpenCompanyPage(const utility::string_t& code, const char* titleFormat, int counter);
  Quillon::UI::ChartData* LabelTableOf(const std::string& listName);
  // The quote context's current list: a go-to-analysis request (no "mode": its
  // name the menu label, its code the picture, its "industryname" the title's
  // industry) or, unless onlyRequest, a block recorded by SetStockList.
  void TakeWorkspaceList(bool onlyRequest);
  // The chart area's message when there is nothing to chart (hasValues false):
  // the block's download failed, gave no value, or no block or indicator is
  // chosen; the frames are then hidden. With values the frames come back.
  void ShowEmptyState(bool hasValues);
  // The store's rows are the companies of list, in its order.
  bool ShowsCompanies(const HQ::StockList& list) const;

  VirtualDataPtr m_pData;
  VirtualListData m_menuListData;
  std::shared_ptr<ScrollBarData> m_pScrollBar;
  std::vector<ChartItemPtr> m_charts;
  Quillon::UI::ChartDataArray<tagAnalysisLabel> m_labelLists[5];
  Quillon::UI::ChartData m_menuItems{166};
  Quillon::UI::Control::ControlCreator m_controls;
  Quillon::UI::Control::SingleControl* m_pTitle = nullptr;
  Quillon::UI::Control::SingleControl* m_pCaptions[4] = {nullptr, nullptr, nullptr, nullptr};
  Quillon::UI::Control::SingleControl* m_pIndexCaption = nullptr;
  Quillon::UI::Control::SingleControl* m_pDate = nullptr;
  Quillon::UI::Control::SingleControl* m_pEmpty = nullptr;
  Quillon::UI::Control::SingleControl* m_pButton = nullptr;
  YFrameSplite m_ySplit;
  // X points named by what tells them apart: the companies' names (the periods on
  // the IPO page).
  XFrameSpliteLabels m_xLabels;
  utility::string_t m_strChartTitle;
  utility::string_t m_strName;
  utility::string_t m_strCurrentMenu;
  std::shared_ptr<HQ::StockList> m_pRequestList;
  PieTooltipStringFormat m_tooltipFormat;
  double m_yRange[4] = {0, 0, 0, 0};

  std::unique_ptr<Quillon::UI::ChartContainer> m_pChart;
  Quillon::UI::IFramePainting* m_pMainFrame = nullptr;
  Quillon::UI::IFramePainting* m_pSecondFrame = nullptr;
  utility::string_t m_strClassification;
  int m_nWidth = 0, m_nHeight = 0;
  int m_nCurrentPage = -1;
  int m_nLabelListType = 0;
};

}  // namespace DataAnalysis
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
