/*
 * Implements the two-page capital-market route module: a quadrant page that plots one X/Y point
 * per company, and a compare page of funds raised, dividends and their ratio. MarketLinesData
 * takes over replies of the market-route path and turns them into per-company cells, while other
 * replies follow the base store. The view creates the quadrant extend paint in OnCreate and
 * restyles the frame and visibility in ApplyPageLook whenever the page changes. On each
 * UpdateChart it refills the packed quadrant table from the selected quadrant series and
 * recomputes the axis bounds with ComputeQuadrantRange.
 */
#include "analysis/CptMktLines.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "analysis/ORBDataAnalysisResource.h"
#include "analysis/ORBDataAnalysisStyle.h"
#include "analysis/RouteVirtualData.h"
#include "analysis/SeriesStyle.h"
#include "host/Log.h"
#include "host/SysKit.h"
#include "host/Window.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {
namespace DataAnalysisCptMktLines {

using namespace Quillon::UI;
using DataAnalysis::AnalysisPageDef;
using DataAnalysis::ChartItemPtr;
using DataAnalysis::SetOwnedAttribute;

namespace {
// Names of the frame's extend paints that the quadrant page hides: the multi-line list and the
// horizontal scroll bar.
constexpr const char* kListName = "CHART_EXTEND_MULTILINE_LIST";
constexpr const char* kScrollName = "SCROLLBAR_HORIZONTAL_OFFSET_STOCK";

// Fills a fixed char field with at most maxChars characters and always leaves a terminating zero,
// dropping characters from the end until the byte length is below the field size. If each
// character takes three bytes, 64 characters (192 bytes) shrink to 42 (126 bytes) for a 128-byte
// field. The field is zeroed first, so no bytes of an earlier item remain.
void CopyText(char* dst, size_t bytes, const std::string& text, size_t maxChars) {
  std::string cut = Text::CutChars(text, maxChars);
  while (cut.size() >= bytes) cut = Text::CutChars(cut, Text::CharCount(cut) - 1);
  std::memset(dst, 0, bytes);
  std::memcpy(dst, cut.data(), cut.size());
}
}  // namespace

// Built once and returned by reference. The quadrant page has one series on the route path. On the
// compare page, the two amount series share the market-route path that MarketLinesData handles
// itself, and the ratio entry has no path.
const std::vector<AnalysisPageDef>& CptMktLinesPages() {
  static const std::vector<AnalysisPageDef> pages = {
      {ORBDataAnalysis::kQuadrantMenu,
       "行业募资及大机构退出轨迹图(深沪)",
       0,
       false,
       {{"募资及大机构退出轨迹", "募资及大机构退出轨迹", 1, "/ehr-interface/API/Route", 0xD59B13, 10200, 0}}},
      {ORBDataAnalysis::kCompareMenu,
       "行业募资分红对比图(深沪)",
       0,
       false,
       {{"累计总募资（万元）", "累计总募资", 1, "/ehr-interface/API/MarketRoute", 0xBD814E, 120, 0},
        {"累计总分红（万元）", "累计总分红", 1, "/ehr-interface/API/MarketRoute", 0x317DED, 120, 1},
        {"分红超募资比例%", "分红超募资比例", 1, "", 0x00C0FF, 5, 8}}},
  };
  return pages;
}

// Example: X from 1.3 to 7.8 and Y from -2.4 to 30.1 give X bounds 1 and 8 and a Y minimum of -3.
// The step is ceil((31 - (-3)) x 0.125) = ceil(4.25) = 5, so the lines are -3, 2, ..., 37 and the
// Y maximum is 37. Null tables and tables whose items are shorter than tagQuadrantItem are
// skipped.
bool ComputeQuadrantRange(const std::vector<const ChartData*>& tables, QuadrantRange& range) {
  bool any = false;
  double xMax = 0, xMin = 0, yMax = 0, yMin = 0;
  for (const ChartData* table : tables) {
    if (!table || table->GetTypeSize() < sizeof(tagQuadrantItem)) continue;
    // Items may be longer than the point layout they begin with (a series' own
    // fields follow it): only the point's two values are read.
    const unsigned char* items = table->GetBuffer();
    if (!items) continue;
    for (int i = 0; i < table->GetCount(); ++i) {
      // Items are addressed by the table's own item size, not sizeof(tagQuadrantItem), so longer
      // items are stepped over correctly.
      const unsigned char* item = items + static_cast<size_t>(i) * table->GetTypeSize();
      // Copied out of the packed item: its doubles are not 8-byte aligned.
      double x = 0, y = 0;
      std::memcpy(&x, item + offsetof(tagQuadrantItem, x), sizeof x);
      std::memcpy(&y, item + offsetof(tagQuadrantItem, y), sizeof y);
      if (!std::isfinite(x) || !std::isfinite(y)) continue;
      // The first finite point seeds all four bounds, so the zeros they start from never enter the
      // result.
      if (!any) {
        xMax = xMin = x;
        yMax = yMin = y;
        any = true;
        continue;
      }
      xMax = std::max(xMax, x);
      xMin = std::min(xMin, x);
      yMax = std::max(yMax, y);
      yMin = std::min(yMin, y);
    }
  }
  // Reset before the early return, so a false result leaves no bounds or lines from an earlier
  // call.
  range = QuadrantRange();
  if (!any) return false;
  range.xMin = std::floor(xMin);
  range.xMax = std::ceil(xMax);
  // When every X is equal, such as 5, the span would be empty; it is widened to 5..6.
  if (range.xMax <= range.xMin) range.xMax = range.xMin + 1;
  range.yMin = std::floor(yMin);
  // The span uses the Y maximum rounded up. A step of at least 1 keeps the nine lines distinct
  // even when every Y is equal.
  double step = std::max(1.0, std::ceil((std::ceil(yMax) - range.yMin) * 0.125));
  for (int i = 0; i <= 8; ++i) range.yLines.push_back(range.yMin + step * i);
  // The top line, not the data maximum, becomes the Y bound, so the largest point lies on or below
  // it.
  range.yMax = range.yLines.back();
  return true;
}

namespace {
constexpr const char* kMarketRoutePath = "/ehr-interface/API/MarketRoute";

// The path is matched without regard to case.
bool IsMarketRoute(const DataAnalysis::ReqeustDataItem& request) {
  return Text::EqualsNoCase(request.path, kMarketRoutePath);
}
}  // namespace

// A market-route reply given as raw text is refused with false; other paths keep the base
// handling.
bool MarketLinesData::FillReplyText(const std::string& text, const DataAnalysis::ReqeustDataItem& request) {
  if (IsMarketRoute(request)) return false;
  return DataAnalysis::VirtualData::FillReplyText(text, request);
}

// Handles three cases. Other paths go to the base store. A market-route reply whose field holds no
// objects is rescaled and read by the base rules. Otherwise each object fills one company's cell
// in request.column.
bool MarketLinesData::FillReply(const Json::Value& reply, const DataAnalysis::ReqeustDataItem& request) {
  if (!IsMarketRoute(request)) return DataAnalysis::VirtualData::FillReply(reply, request);
  // Without an object reply that holds a field array, the reply is logged and nothing is stored.
  if (!reply.isObject() || !reply["field"].isArray()) {
    TavChartLog::LogWarning("[VirtualData::FillJsonData] Data error.\r\n%s", reply.toStyledString().c_str());
    return false;
  }
  const Json::Value& field = reply["field"];
  const Json::Value& symbols = reply["symbol"];
  bool objects = false;
  // One object element is enough to select the per-object reading.
  for (const Json::Value& item : field) objects = objects || item.isObject();
  if (!objects) {
    // The company analysis' shape ("symbol" and "field" side by side), values in
    // 万元 as the captions say: kept in 元 like the other amounts.
    Json::Value yuan = reply;
    for (Json::Value& v : yuan["field"]) {
      DataAnalysis::VirtualItemData cell;
      StoreCellValue(v, cell);
      // Example: 12.5 in 万元 becomes 125000. An invalid or non-finite value becomes null, so the
      // base rules treat it as missing.
      v = cell.invalid || !std::isfinite(cell.value) ? Json::Value() : Json::Value(cell.value * 10000);
    }
    return DataAnalysis::VirtualData::FillJsonData(yuan, request);
  }
  // Names come from symbol only when it pairs one to one with field; otherwise the positions in x
  // are used.
  const bool named = symbols.isArray() && symbols.size() == field.size();
  for (Json::ArrayIndex i = 0; i < field.size(); ++i) {
    const Json::Value& item = field[i];
    if (!item.isObject()) continue;
    utility::string_t code;
    if (named) {
      if (symbols[i].isString()) code = symbols[i].asString();
    } else {
      // "x": the 1-based position of the company in the request's run of rows.
      DataAnalysis::VirtualItemData x;
      StoreCellValue(item["x"], x);
      // k is x minus 1, truncated, so x = 3 selects row firstRow + 2 and x = 1.7 the first row. A
      // position outside the batch, or a request without a first row, stores nothing.
      if (x.invalid || !std::isfinite(x.value) || request.firstRow < 0) continue;
      const double k = std::trunc(x.value - 1);
      if (k < 0 || k >= kBatchSize) continue;
      if (DataAnalysis::VirtualRowDataPtr row = GetRowByIndex(request.firstRow + (int)k)) code = row->code;
    }
    // Objects whose company cannot be resolved are skipped.
    if (code.empty()) continue;
    DataAnalysis::VirtualItemData y, amount;
    StoreCellValue(item["y"], y);
    StoreCellValue(item["amount"], amount);
    // The cell takes the bar value worked out from y and amount, or null when ComparisonBarValue
    // rejects them. The method returns true even when no cell was filled.
    double v = 0;
    StoreCodeCell(code, request.column,
                  CapitalMarketRouteDataAnalysis::ComparisonBarValue(&y, &amount, v) ? Json::Value(v) : Json::Value());
  }
  return true;
}

ORBDataAnalysis::ORBDataAnalysis() { m_strName = "资本市场路线"; }

const std::vector<AnalysisPageDef>& ORBDataAnalysis::Pages() const { return CptMktLinesPages(); }

// The order matches the pages: the quadrant label first, then the compare label.
std::vector<utility::string_t> ORBDataAnalysis::MenuLabels() const { return {kQuadrantMenu, kCompareMenu}; }

// The base creation must succeed first, because the chart it makes hosts the quadrant paint, which
// is given m_quadrantData as its table.
BOOL ORBDataAnalysis::OnCreate() {
  if (!DataAnalysis::ORBDataAnalysis::OnCreate()) return FALSE;
  m_pQuadrant = m_pChart->CreateChartExtendPaint(DataAnalysis::kChartTypeQuadrant, kQuadrantName, &m_quadrantData);
  if (m_pQuadrant) {
    m_pQuadrant->SetAttribute("Chart_Extend_Left", 24);
    m_pQuadrant->SetAttribute("Chart_Extend_Top", 120);
    m_pQuadrant->SetAttribute("Chart_Extend_Right", -40);
    m_pQuadrant->SetAttribute("Chart_Extend_bottom", -1);
    DataAnalysis::ApplyQuadrantStyle(m_pQuadrant, &m_quadrantData);
  }
  // Runs after the paint exists so that its visibility can be set for the starting page; the first
  // update keeps the scroll position.
  ApplyPageLook();
  UpdateChart(false);
  return TRUE;
}

void ORBDataAnalysis::OnMenuItemSelected(int index) {
  int before = m_nCurrentPage;
  DataAnalysis::ORBDataAnalysis::OnMenuItemSelected(index);
  // Nothing is redone when the selection leaves the page unchanged. A real switch restyles the
  // frame and reloads with the scroll reset.
  if (m_nCurrentPage == before) return;
  ApplyPageLook();
  UpdateChart(true);
}

void ORBDataAnalysis::ApplyPageLook() {
  if (!m_pChart || !m_pMainFrame) return;
  const bool quadrant = IsQuadrantPage();
  // The quadrant page turns the frame's backgrounds and border white.
  if (quadrant) {
    SetOwnedAttribute(m_pMainFrame, "Frame_BG_Brush", UIPlusBrush::Create(0xFFFFFFFF));
    SetOwnedAttribute(m_pMainFrame, "Frame_Data_BG_Brush", UIPlusBrush::Create(0xFFFFFFFF));
    SetOwnedAttribute(m_pMainFrame, "Frame_Border_Pen", UIPlusPen::Create(0xFFFFFFFF, 1.0f));
    // The quadrant is an extend paint, not a series of the frame.
    for (const ChartItemPtr& item : m_charts) {
      if (item->index->chartType != DataAnalysis::kChartTypeQuadrant || !item->paint) continue;
      if (IFramePainting* frame = item->paint->GetFrame()) frame->RemoveChartPaint(item->paint);
      item->paint = nullptr;
    }
    if (m_pSecondFrame) m_pSecondFrame->Show(FALSE);
  } else {
    // Other pages reload the frame paint from the shared resource and use a grey border. They also
    // empty the quadrant table, so its old points are not kept.
    DataAnalysis::ORBDataAnalysisResource::GetInstance()->LoadFramePaint(m_pMainFrame);
    SetOwnedAttribute(m_pMainFrame, "Frame_Border_Pen", UIPlusPen::Create(0xFFECECEC, 1.0f));
    m_quadrantData.SetCount(0);
  }
  // The quadrant paint and the multi-line list are never shown together.
  if (m_pQuadrant) m_pQuadrant->Show(quadrant ? TRUE : FALSE);
  if (IExtendPainting* list = GetExtend(kListName)) list->Show(quadrant ? FALSE : TRUE);
}

void ORBDataAnalysis::FillQuadrant() {
  // Rebuilt from scratch on each call.
  m_quadrantData.SetCount(0);
  for (const ChartItemPtr& item : m_charts) {
    // Only selected series of the quadrant kind contribute; a row that appears in two such series
    // gives two points.
    if (item->index->chartType != DataAnalysis::kChartTypeQuadrant || !item->index->selected) continue;
    for (int pos = 0; pos < m_pData->GetRowCount(); ++pos) {
      DataAnalysis::VirtualItemDataPtr cell = m_pData->GetCell(pos, item->index->column);
      if (!cell || cell->invalid) continue;
      tagQuadrantItem q;
      std::memset(&q, 0, sizeof q);
      // The cell's value is the X and its second value is the Y.
      q.x = cell->value;
      q.y = cell->second;
      const utility::string_t name = m_pData->GetRowName(pos), code = m_pData->GetRowCode(pos);
      CopyText(q.name, sizeof q.name, name, 64);
      CopyText(q.code, sizeof q.code, code, 32);
      // The label falls back to the code when the row has no name.
      CopyText(q.text, sizeof q.text, name.empty() ? code : name, 60);
      m_quadrantData.Add(q);
    }
  }
  if (!m_pQuadrant) return;
  // Bounds are pushed to the paint only when a point exists; with none, the paint keeps its
  // previous bounds.
  if (ComputeQuadrantRange({&m_quadrantData}, m_range)) {
    m_pQuadrant->SetAttribute("CE_D_BUBBLE_X_MAX", m_range.xMax);
    m_pQuadrant->SetAttribute("CE_D_BUBBLE_X_MIN", m_range.xMin);
    m_pQuadrant->SetAttribute("CE_D_BUBBLE_Y_MAX", m_range.yMax);
    m_pQuadrant->SetAttribute("CE_D_BUBBLE_Y_MIN", m_range.yMin);
  }
}

void ORBDataAnalysis::UpdateChart(bool resetScroll) {
  // The base update runs on every page; the rest of this method only adjusts the quadrant page.
  DataAnalysis::ORBDataAnalysis::UpdateChart(resetScroll);
  if (!IsQuadrantPage() || !m_pChart || !m_pData) return;
  if (IExtendPainting* scroll = GetExtend(kScrollName)) scroll->Show(FALSE);
  if (IExtendPainting* list = GetExtend(kListName)) list->Show(FALSE);
  FillQuadrant();
  ShowEmptyState(m_quadrantData.GetCount() > 0);
  // The quadrant draws its own axes; the frame below it would only add its company
  // labels across the middle of the plot.
  if (m_pMainFrame) m_pMainFrame->Show(FALSE);
  // The quadrant also stays visible while a download is under way, even before any point exists.
  if (m_pQuadrant) m_pQuadrant->Show(m_quadrantData.GetCount() > 0 || m_pData->IsDownloading() ? TRUE : FALSE);
  // Layout is recalculated last, after all visibility changes.
  m_pChart->RecalcLayout();
}

}  // namespace DataAnalysisCptMktLines
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
