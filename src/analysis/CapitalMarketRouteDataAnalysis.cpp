/*
 * Implements the capital market route analysis view, which adds two pages (funds raised with
 * large-institution exits, and funds raised against dividends) to the shared analysis view. On a
 * route page the main frame's X and Y split operators are swapped for a RouteFrameSplit that shows
 * no axis info. The multiline list, the scrollbar and the second frame are hidden, and a dedicated
 * route extend is shown instead. Each route-bar column gets its own tooltip array and a format
 * object that reads from it, and FillRoute fills both. Leaving a route page restores the saved X
 * split and hands updates back to the base class. ApplyPageLook must run before UpdateChart,
 * because the tooltip arrays that FillRoute fetches are created there.
 */
#include "analysis/CapitalMarketRouteDataAnalysis.h"

#include <algorithm>

#include "analysis/AnalysisFormat.h"
#include "analysis/SeriesStyle.h"
#include "host/Log.h"
#include "host/SysKit.h"
#include "host/Window.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {
namespace CapitalMarketRouteDataAnalysis {

using namespace Quillon::UI;
using DataAnalysis::AnalysisPageDef;
using DataAnalysis::ChartItemPtr;
using DataAnalysis::VirtaulIndexDataPtr;

namespace {
// These are the base view's extend names, looked up with GetExtend and hidden on route pages.
constexpr const char* kListName = "CHART_EXTEND_MULTILINE_LIST";
constexpr const char* kScrollName = "SCROLLBAR_HORIZONTAL_OFFSET_STOCK";
constexpr const char* kMarketRoute = "/ehr-interface/API/MarketRoute";
constexpr int kRouteExtendType = 10205;

struct RouteColours {
  const char* name;
  COLORREF selected;
};
// The names must equal the index names in RoutePages for the colour override to apply.
const RouteColours kRouteColours[] = {{"幕资", 0xE3AC6E}, {"大机构退出", 0x73A7F4}};
}  // namespace

const std::vector<AnalysisPageDef>& RoutePages() {
  static const std::vector<AnalysisPageDef> pages = {
      {ORBDataAnalysis::kRouteMenu,
       "行业募资及大机构退出轨迹图(深沪)",
       0,
       false,
       {{"幕资", "幕资", 1, "/ehr-interface/route/getRouteApi", 0xD59B5B, 149, 0},
        {"大机构退出", "大机构退出", 1, "/ehr-interface/out/getOutApi", 0x5D99F1, 149, 1}}},
      // Cumulative funds raised and dividends paid since listing, amounts in 元 that
      // the list shows in the 万元 of the captions; the ratio is the dividend ratio
      // derived from them in percent (VirtualData::ComputeDerivedIndexes).
      {ORBDataAnalysis::kCompareMenu,
       "行业募资分红对比图(深沪)",
       0,
       false,
       {{"累计总募资（万元）", "累计总募资", 1, kMarketRoute, 0xBD814E, 120, 0},
        {"累计总分红（万元）", "累计总分红", 1, kMarketRoute, 0x317DED, 120, 1},
        {"分红超募资比例%", "分红超募资比例", 1, "", 0x00C0FF, 5, 8}}},
  };
  return pages;
}

// The bar's value (an amount in 元, in 亿 / 万 steps), then the tooltip item's
// amount in 元 ("金额"), the number of companies and of events (raisings or exits)
// the bar sums.
bool RouteTooltipFormat::ChangeStringFormat(IChartPainting*, int index, double value, std::string& text) {
  // The first line is the series caption and the stepped bar value, so 2.5e8 gives "幕资：2.50亿".
  text = Text::Format("%s：%s", series_.c_str(), DataAnalysis::FormatRouteValue(value).c_str());
  // When no tooltip item exists for this bar, only the value line is shown; the method always
  // reports success.
  if (!tooltips_ || index < 0 || index >= tooltips_->GetCount()) return true;
  const auto* tip = tooltips_->Item<tagRouteTooltipItem>(index);
  if (!tip) return true;
  // The company and event counts are doubles, printed with no decimals.
  text += Text::Format("\r\n金额：%s\r\n公司数：%.00f\r\n次数：%.00f",
                       DataAnalysis::FormatAmountYuan(tip->amount).c_str(), tip->company, tip->count);
  return true;
}

bool RouteFrameSplit::Split(IFramePainting* frame) {
  if (!frame) return false;
  // Zero info counts leave the route chart without axis info on either side; the method returns
  // false only for a null frame.
  frame->SetHorizontalInfoCount(0);
  frame->SetVerticalInfoCount(0);
  return true;
}

ORBDataAnalysis::ORBDataAnalysis() { m_strName = "资本市场路线"; }

const std::vector<AnalysisPageDef>& ORBDataAnalysis::Pages() const { return RoutePages(); }

std::vector<utility::string_t> ORBDataAnalysis::MenuLabels() const { return {kRouteMenu, kCompareMenu}; }

BOOL ORBDataAnalysis::OnCreate() {
  // The base OnCreate must succeed first, because the route extend is created on m_pChart.
  if (!DataAnalysis::ORBDataAnalysis::OnCreate()) return FALSE;
  m_pRouteExtend = m_pChart->CreateChartExtendPaint(kRouteExtendType, kRouteExtendName, nullptr);
  if (m_pRouteExtend) {
    m_pRouteExtend->SetAttribute("Chart_Extend_Left", DataAnalysis::kPlotLeft);
    m_pRouteExtend->SetAttribute("Chart_Extend_Top", 160);
    m_pRouteExtend->SetAttribute("Chart_Extend_Right", -DataAnalysis::kPlotRight);
    m_pRouteExtend->SetAttribute("Chart_Extend_bottom", 32);
  }
  // UpdateChart(false) runs after the look is applied so that the route series already have their
  // tooltip arrays.
  ApplyPageLook();
  UpdateChart(false);
  return TRUE;
}

void ORBDataAnalysis::OnSize(UINT type, int cx, int cy) {
  DataAnalysis::ORBDataAnalysis::OnSize(type, cx, cy);
  // The route border is set again after the base sizing, so the route page keeps its layout after
  // a resize.
  if (!IsRoutePage() || !m_pChart) return;
  m_pChart->SetBorder(DataAnalysis::kPlotLeft, 200, DataAnalysis::kPlotRight, 120);
  if (m_pSecondFrame) m_pSecondFrame->Show(FALSE);
  m_pChart->RecalcLayout();
}

void ORBDataAnalysis::OnMenuItemSelected(int index) {
  int before = m_nCurrentPage;
  DataAnalysis::ORBDataAnalysis::OnMenuItemSelected(index);
  if (m_nCurrentPage == before) return;  // refused (download running) or unchanged
  ApplyPageLook();
  UpdateChart(true);
}

void ORBDataAnalysis::StyleRouteSeries() {
  // The map is rebuilt each time, so every visible route-bar column gets a fresh tooltip array and
  // a fresh format object.
  m_routeSeries.clear();
  for (const VirtaulIndexDataPtr& index : m_pData->GetIndexes()) {
    for (const RouteColours& c : kRouteColours) {
      if (index->name != c.name) continue;
      index->selectedColour = c.selected;
      index->borderColour = 0xFFFFFF;
      index->selectedBorderColour = 0xFFFFFF;
    }
  }
  for (const ChartItemPtr& item : m_charts) {
    if (!item->paint || item->index->chartType != DataAnalysis::kChartTypeRouteBar) continue;
    // The map is keyed by column; FillRoute looks the same key up through GetRouteTooltips.
    RouteSeries& s = m_routeSeries[item->index->column];
    s.tooltips = std::make_unique<ChartDataArray<tagRouteTooltipItem>>();
    s.format = std::make_unique<RouteTooltipFormat>(item->index->caption, s.tooltips.get());
    DataAnalysis::ApplySeriesStyle(item->paint, *item->index, nullptr, nullptr);
    item->paint->SetStringFormat(s.format.get());
  }
}

void ORBDataAnalysis::ApplyPageLook() {
  if (!m_pChart || !m_pMainFrame) return;
  const bool route = IsRoutePage();
  if (route) {
    // The X split is saved only when it is not already the route split, so calling this twice on a
    // route page cannot overwrite the saved operator with the route split.
    if (m_pMainFrame->GetXSplitOperator() != &m_routeSplit) m_pSavedXSplit = m_pMainFrame->GetXSplitOperator();
    m_pMainFrame->SetYSplitOperator(&m_routeSplit);
    m_pMainFrame->SetXSplitOperator(&m_routeSplit);
    m_pMainFrame->SetHorizontalInfoCount(0);
    m_pMainFrame->SetVerticalInfoCount(0);
    if (m_pSecondFrame) m_pSecondFrame->Show(FALSE);
    m_pChart->SetBorder(DataAnalysis::kPlotLeft, 200, DataAnalysis::kPlotRight, 120);
    StyleRouteSeries();
  } else {
    // The Y split is always set back, but the X split is restored only when the route split is
    // installed.
    m_pMainFrame->SetYSplitOperator(&m_ySplit);
    if (m_pMainFrame->GetXSplitOperator() == &m_routeSplit) m_pMainFrame->SetXSplitOperator(m_pSavedXSplit);
    m_routeSeries.clear();
    // The bottom border follows the window height: with m_nHeight 600 it is 341 / 2 + 59 = 229
    // under integer division.
    m_pChart->SetBorder(DataAnalysis::kPlotLeft, 200, DataAnalysis::kPlotRight, (m_nHeight - 259) / 2 + 59);
  }
  if (IExtendPainting* list = GetExtend(kListName)) list->Show(route ? FALSE : TRUE);
  if (m_pRouteExtend) m_pRouteExtend->Show(route ? TRUE : FALSE);
}

// The result is null for columns that have no route series, for example after a non-route page has
// cleared the map.
ChartData* ORBDataAnalysis::GetRouteTooltips(int column) const {
  auto it = m_routeSeries.find(column);
  return it == m_routeSeries.end() ? nullptr : it->second.tooltips.get();
}

void ORBDataAnalysis::FillRoute() {
  VirtualData* data = GetRouteData();
  if (!data) return;
  bool set = false;
  double high = 0, low = 0;
  for (const ChartItemPtr& item : m_charts) {
    if (item->index->chartType != DataAnalysis::kChartTypeRouteBar) continue;
    double h = 0, l = 0;
    // Items must have the route item size before FillRouteData writes into them.
    if (item->values->GetTypeSize() != DataAnalysis::kRouteItemSize)
      item->values->SetTypeSize(DataAnalysis::kRouteItemSize);
    ChartData* tips = GetRouteTooltips(item->index->column);
    item->count = data->FillRouteData(item->index->column, item->values.get(), tips, h, l);
    item->labels.SetCount(0);
    item->high = h;
    item->low = l;
    // Hidden or empty series still receive their values and counts, but they leave the Y range
    // untouched.
    if (!item->paint || !item->paint->IsVisible() || item->count == 0) continue;
    high = set ? std::max(high, h) : h;
    low = set ? std::min(low, l) : l;
    set = true;
  }
  // Bars stand on the zero line.
  low = std::min(low, 0.0);
  high = std::max(high, 0.0);
  m_pMainFrame->SetAttribute("Frame_XPoint_Count", VirtualData::kRoutePositions);
  m_pMainFrame->SetAttribute("Frame_Y_High_Data", high);
  m_pMainFrame->SetAttribute("Frame_Y_Low_Data", low);
  m_yRange[0] = high;
  m_yRange[1] = low;
  m_yRange[2] = m_yRange[3] = 0;
  // This receives whether any visible route bar had data.
  ShowEmptyState(set);
}

void ORBDataAnalysis::UpdateChart(bool resetScroll) {
  if (!IsRoutePage()) {
    DataAnalysis::ORBDataAnalysis::UpdateChart(resetScroll);
    return;
  }
  if (!m_pData || !m_pChart || !m_pMainFrame) return;
  // The route page shows the whole block at once: no list, no scrolling.
  m_pScrollBar->position = 0;
  m_pScrollBar->total = m_pData->GetRowCount();
  if (IExtendPainting* scroll = GetExtend(kScrollName)) scroll->Show(FALSE);
  if (IExtendPainting* list = GetExtend(kListName)) list->Show(FALSE);
  if (m_pSecondFrame) m_pSecondFrame->Show(FALSE);
  FillRoute();
  m_pChart->RecalcLayout();
  // The whole window is invalidated with erase, so the hidden list and scrollbar leave no trace.
  InvalidateRect(m_hWnd, nullptr, TRUE);
}

}  // namespace CapitalMarketRouteDataAnalysis
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
