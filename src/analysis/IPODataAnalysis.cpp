/*
 * Keeps the IPO page's indicator series and turns them into bar charts, a periods-by-indicators
 * list and a row of compared-company labels. CreateRequests builds one request for each selected
 * indicator that has an API path and is not yet downloaded, each carrying every company code and
 * the condition text. FillJsonData replaces that indicator's (period, value) points and its end
 * date under ipoMutex_. UpdateChart then merges the shown indicators' periods into the sorted X
 * points and clamps the scroll window over them. For the visible slice it fills each chart item,
 * the list (IPOListData) and the X labels, and passes the combined range to the Y splitter.
 */
#include "analysis/IPODataAnalysis.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <set>

#include "analysis/AnalysisFormat.h"
#include "analysis/SeriesStyle.h"
#include "host/JsonText.h"
#include "host/Log.h"
#include "host/SysKit.h"
#include "host/Window.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {
namespace IPODataAnalysis {

using namespace Quillon::UI;
using DataAnalysis::AnalysisPageDef;
using DataAnalysis::ReqeustDataItem;
using DataAnalysis::VirtaulIndexDataPtr;

namespace {
constexpr const char* kPageLabel = "IPO前景展望";
constexpr const char* kCompanyList = "COMPANY_LABEL_LIST";
constexpr const char* kListName = "CHART_EXTEND_MULTILINE_LIST";
constexpr const char* kScrollName = "SCROLLBAR_HORIZONTAL_OFFSET_STOCK";
// Width of the list's caption column: 20 pixels narrower than the plot's left margin, so the
// period columns line up with the plot.
constexpr int kListFirstColumn = DataAnalysis::kPlotLeft - 20;

std::string Compact(const Json::Value& v) { return Quillon::JsonText::Compact(v); }

// Cuts the text to maxChars characters, then drops one character at a time until the bytes leave
// room for a terminator. The zero-filled buffer therefore always ends in a null. For example, with
// bytes = 8, a 10-byte cut loses characters until it is at most 7 bytes long.
void CopyText(char* dst, size_t bytes, const utility::string_t& text, size_t maxChars) {
  std::string cut = Text::CutChars(text, maxChars);
  while (cut.size() >= bytes) cut = Text::CutChars(cut, Text::CharCount(cut) - 1);
  std::memset(dst, 0, bytes);
  std::memcpy(dst, cut.data(), cut.size());
}

// Amounts in 元 in the short form with their unit ("2.23亿"), as the axis.
std::string ValueText(const DataAnalysis::VirtualItemData& cell, const utility::string_t& caption) {
  // An invalid cell shows as an empty list cell rather than as zero.
  if (cell.invalid) return std::string();
  return DataAnalysis::FormatListValue(caption, cell.value);
}

// Linear search by period label that returns the first match or null. The pointer points into row,
// so it is only usable while that row object lives.
const DataAnalysis::VirtualItemData* PointOf(const VirtaulRowData& row, const utility::string_t& label) {
  for (const auto& p : row.points)
    if (p.first == label) return &p.second;
  return nullptr;
}
}  // namespace

// ---------------------------------------------------------------------------
// Store
// ---------------------------------------------------------------------------

void VirtualData::SetCondition(const utility::string_t& condition) {
  // Every accessor takes ipoMutex_ because FillJsonData writes these members while a download
  // runs.
  std::lock_guard<std::mutex> lock(ipoMutex_);
  condition_ = condition;
}

utility::string_t VirtualData::GetCondition() const {
  std::lock_guard<std::mutex> lock(ipoMutex_);
  return condition_;
}

std::vector<utility::string_t> VirtualData::GetCodes() const {
  std::lock_guard<std::mutex> lock(ipoMutex_);
  return codes_;
}

// Returns a copy so the caller can keep using it after the lock is released. A column that never
// got a row yields an empty series.
VirtaulRowData VirtualData::GetIndicatorRow(int column) const {
  std::lock_guard<std::mutex> lock(ipoMutex_);
  for (const auto& r : rows_)
    if (r.first == column) return *r.second;
  return VirtaulRowData();
}

utility::string_t VirtualData::GetIndicatorEndDate(int column) const {
  std::lock_guard<std::mutex> lock(ipoMutex_);
  for (const auto& d : endDates_)
    if (d.first == column) return d.second;
  return utility::string_t();
}

// Codes are gathered before the lock is taken. Sort plus unique puts them in code order with
// duplicates dropped, so B, A, B becomes A, B. Every request then gets the same symbol array.
void VirtualData::CreateRequests(DataAnalysis::ReqeustDataQueue& queue) {
  // Rows and indicators do not change while a download runs.
  // The companies in code order, each once.
  std::vector<utility::string_t> codes;
  for (int i = 0; i < GetRowCount(); ++i)
    if (auto row = GetRowByIndex(i)) codes.push_back(row->code);
  std::sort(codes.begin(), codes.end());
  codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
  Json::Value symbols(Json::arrayValue);
  for (const auto& code : codes) symbols.append(code);
  std::lock_guard<std::mutex> lock(ipoMutex_);
  codes_ = codes;
  // Every index, selected or not, gets an empty row here, because FillJsonData drops replies for
  // columns without a row.
  for (const VirtaulIndexDataPtr& ind : GetIndexes()) {
    bool known = std::any_of(rows_.begin(), rows_.end(), [&](const auto& r) { return r.first == ind->column; });
    if (!known) rows_.emplace_back(ind->column, std::make_shared<VirtaulRowData>());
    if (!ind->selected || ind->api.empty() || ind->downloaded) continue;
    auto item = std::make_shared<ReqeustDataItem>();
    item->body["symbol"] = symbols;
    item->body["condition"] = condition_;
    item->path = ind->api;
    item->column = ind->column;
    item->caption = ind->caption;
    queue.push_back(std::move(item));
  }
}

// Needs an object with "data" and "field" arrays of equal length and a string "symbol". A reply
// for a column that has no row is refused.
bool VirtualData::FillJsonData(const Json::Value& reply, const ReqeustDataItem& request) {
  if (!reply.isObject() || !reply["data"].isArray() || !reply["field"].isArray() || !reply["symbol"].isString()) {
    TavChartLog::LogWarning("[VirtualData::FillJsonData] Data error.\r\n%s", Compact(reply).c_str());
    return false;
  }
  const Json::Value& labels = reply["data"];
  const Json::Value& values = reply["field"];
  if (labels.size() != values.size()) {
    TavChartLog::LogWarning(
        "[VirtualData::FillJsonData::DownloadData] data size =%d, data name size=%d. Data error.\r\n%s",
        (int)values.size(), (int)labels.size(), Compact(reply).c_str());
    return false;
  }
  std::lock_guard<std::mutex> lock(ipoMutex_);
  auto it = std::find_if(rows_.begin(), rows_.end(), [&](const auto& r) { return r.first == request.column; });
  if (it == rows_.end()) return false;
  VirtaulRowData& row = *it->second;
  row.symbol = reply["symbol"].asString();
  // A reply replaces the indicator's earlier points wholly rather than merging with them.
  row.points.clear();
  for (Json::ArrayIndex i = 0; i < labels.size(); ++i) {
    DataAnalysis::VirtualItemData cell;
    DataAnalysis::VirtualData::StoreCellValue(values[i], cell);
    // Non-string labels are written as compact JSON with quotes trimmed, so both the string "2024"
    // and the number 2024 give the label 2024.
    utility::string_t label = labels[i].isString() ? labels[i].asString() : Text::Trim(Compact(labels[i]), "\"");
    row.points.emplace_back(label, cell);
  }
  // Periods as text ("2023-12-31", "2024"): oldest first.
  std::stable_sort(row.points.begin(), row.points.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  // "enddate" is optional. When it is absent, the column keeps its earlier date; when present, it
  // replaces that date or is appended for a new column.
  const Json::Value& end = reply["enddate"];
  if (!end.isNull()) {
    utility::string_t date = end.isString() ? end.asString() : Text::Trim(Compact(end), "\"");
    auto d = std::find_if(endDates_.begin(), endDates_.end(), [&](const auto& e) { return e.first == request.column; });
    if (d == endDates_.end())
      endDates_.emplace_back(request.column, date);
    else
      d->second = date;
  }
  return true;
}

// ---------------------------------------------------------------------------
// List under the chart
// ---------------------------------------------------------------------------

void IPOListData::Set(const std::shared_ptr<VirtualData>& store, const std::vector<utility::string_t>& periods,
                      int first) {
  // Takes a snapshot: rows_ and series_ run in parallel, the i-th list row being the i-th selected
  // index and a copy of its series. Later downloads therefore change the list only when Set runs
  // again. A negative first becomes 0.
  store_ = store;
  periods_ = periods;
  first_ = first < 0 ? 0 : first;
  rows_.clear();
  series_.clear();
  if (!store_) return;
  for (const VirtaulIndexDataPtr& index : store_->GetIndexes()) {
    if (!index->selected) continue;
    rows_.push_back(index);
    series_.push_back(store_->GetIndicatorRow(index->column));
  }
}

// Column 0 shows the indicator caption; column c > 0 shows period first_ + c - 1, so with first_
// 3, column 2 shows period 4. A period past the end or without a point leaves the text empty. The
// result points to cell_, a single buffer reused by each call.
VirtualListItemBuffer* IPOListData::GetItem(int row, int col) {
  if (row < 0 || row >= (int)rows_.size() || col < 0) return nullptr;
  cell_.Empty();
  tagVirtualListItem item;
  if (col == 0) {
    item.text = rows_[(size_t)row]->caption;
    item.flag = VLIF_TEXTCOLOR;
    item.textColor = 0x333333;
  } else {
    size_t p = (size_t)(first_ + col - 1);
    if (p < periods_.size())
      if (const auto* cell = PointOf(series_[(size_t)row], periods_[p]))
        item.text = ValueText(*cell, rows_[(size_t)row]->caption);
  }
  cell_.Add(item);
  return &cell_;
}

// Out-of-range rows and negative positions both map to -1.
int IPOListData::GetIndex(int row) {
  if (row < 0 || row >= (int)rows_.size()) return -1;
  return rows_[(size_t)row]->position >= 0 ? rows_[(size_t)row]->position : -1;
}

// ---------------------------------------------------------------------------
// Module
// ---------------------------------------------------------------------------

ORBDataAnalysis::ORBDataAnalysis() { m_strName = kPageLabel; }

DataAnalysis::VirtualDataPtr ORBDataAnalysis::CreateData() { return std::make_shared<VirtualData>(); }

const std::vector<AnalysisPageDef>& ORBDataAnalysis::Pages() const {
  // One page with five indicators, each with its own request path.
  static const std::vector<AnalysisPageDef> pages = {
      {kPageLabel,
       "IPO前景展望",
       0,
       true,
       {{"营业收入", "营业收入", 1, "/ehr-interface/API/busIncome", 0xD59B13, 120, 0},
        {"净利润", "净利润", 0, "/ehr-interface/API/profit", 0xD59B13, 120, 1},
        {"经营现金流净额", "经营现金流净额", 0, "/ehr-interface/API/cashFlow", 0xD59B13, 120, 2},
        {"总资产", "总资产", 0, "/ehr-interface/API/totalAssets", 0xD59B13, 120, 3},
        {"净资产", "净资产", 0, "/ehr-interface/API/netAssets", 0xD59B13, 120, 4}}},
  };
  return pages;
}

std::vector<utility::string_t> ORBDataAnalysis::MenuLabels() const { return {kPageLabel}; }

BOOL ORBDataAnalysis::OnCreate() {
  // Nothing is built when the base creation fails.
  if (!DataAnalysis::ORBDataAnalysis::OnCreate()) return FALSE;
  // One page: no menu; the companies compared get a label list of their own.
  if (IExtendPainting* menu = GetExtend("MENU_LIST")) menu->Show(FALSE);
  if (IExtendPainting* e =
          m_pChart->CreateChartExtendPaint(CHART_EXTEND_LABEL_LIST_TYPE, kCompanyList, &m_companyLabels)) {
    e->SetAttribute("Chart_Extend_Left", 90);
    e->SetAttribute("Chart_Extend_Top", 101);
    e->SetAttribute("Chart_Extend_Right", -1);
    e->SetAttribute("Chart_Extend_bottom", 32);
    e->SetAttribute("CE_LabelList_Type", 0);
    e->SetAttribute("CE_LabelList_Selected", -1);
  }
  // The caption font is released right after the static control is created with it.
  UIFont* small = UIFont::Create("微软雅黑", -14, 700);
  m_pCompanyCaption = m_controls.CreateStatic("CHART_EXTEND_STATIC", "对比公司", 20, 105, 70, 30, 0, small, 0x333333);
  small->Release();
  // The list reads from m_ipoList, which UpdateChart refills on every call.
  if (IExtendPainting* list = GetExtend(kListName)) list->SetChartData(&m_ipoList);
  m_controls.RepositionControls();
  // The first fill starts with the scroll window at the oldest period.
  UpdateChart(true);
  return TRUE;
}

void ORBDataAnalysis::SetStockList(const HQ::StockList* list, int mode) {
  // The condition is left unchanged while a download runs. The company labels are rebuilt only
  // after the base class has handled the list.
  if (list && m_pData && !m_pData->IsDownloading()) GetIPOData()->SetCondition(list->GetName());
  DataAnalysis::ORBDataAnalysis::SetStockList(list, mode);
  FillCompanyLabels();
}

// Builds at most kCompanyLabels labels from the first rows, using the name or the code when the
// name is empty. Each text is cut to 40 characters and fitted into the label's buffer, and every
// label is shown enabled and selected.
void ORBDataAnalysis::FillCompanyLabels() {
  m_companyLabels.Empty();
  for (int i = 0; m_pData && i < m_pData->GetRowCount() && i < kCompanyLabels; ++i) {
    auto row = m_pData->GetRowByIndex(i);
    if (!row) continue;
    tagIPOLabel l;
    std::memset(&l, 0, sizeof l);
    CopyText(l.text, sizeof l.text, row->name.empty() ? row->code : row->name, 40);
    l.textColor = 0xFFFFFF;
    l.color = l.borderColor = 0x999999;
    l.enabled = 1;
    l.selected = 1;
    m_companyLabels.Add(l);
  }
}

void ORBDataAnalysis::OnChartExtendClick(IPainting* paint, LPARAM info) {
  // The compared companies are shown, not picked.
  if (paint && paint == GetExtend(kCompanyList)) return;
  DataAnalysis::ORBDataAnalysis::OnChartExtendClick(paint, info);
}

LRESULT ORBDataAnalysis::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
  // The list's columns are periods, not companies: a double click names no company
  // whose background page could open.
  if (msg == DataAnalysis::kMsgChartListDblClick) return 1;
  return DataAnalysis::ORBDataAnalysis::OnMessage(msg, wp, lp);
}

void ORBDataAnalysis::UpdateChart(bool resetScroll) {
  if (!m_pData || !m_pChart || !m_pMainFrame) return;
  std::shared_ptr<VirtualData> store = GetIPOData();
  // X points: the periods of the shown indicators, oldest first.
  std::set<utility::string_t> all;
  std::vector<std::pair<VirtaulIndexDataPtr, VirtaulRowData>> shown;
  for (const VirtaulIndexDataPtr& index : store->GetIndexes()) {
    if (!index->selected) continue;
    shown.emplace_back(index, store->GetIndicatorRow(index->column));
    for (const auto& p : shown.back().second.points) all.insert(p.first);
  }
  // Taken from a std::set, the periods are unique and sorted as text. Labels such as "2022-12-31"
  // and "2023-06-30" therefore run oldest first.
  m_periods.assign(all.begin(), all.end());

  DataAnalysis::ScrollBarData& sb = *m_pScrollBar;
  const int n = (int)m_periods.size();
  const int v = sb.visible;
  if (resetScroll) sb.position = 0;
  // Clamps the position into [0, max(n - v, 0)]: with n = 10, v = 4 and position 8, it becomes 6.
  // The scrollbar's maximum is n - v + 1, and the bar shows only when v < n.
  sb.position = std::max(0, std::min(sb.position, std::max(n - v, 0)));
  sb.total = n;
  if (IExtendPainting* scroll = GetExtend(kScrollName)) {
    scroll->SetAttribute("Chart_Extend_Scrollbar_Max_Pos", std::max(n - v + 1, 0));
    scroll->SetAttribute("Chart_Extend_Scrollbar_Pos", sb.position);
    scroll->Show(v < n ? TRUE : FALSE);
  }
  // The date line: the end date of the first shown indicator.
  if (m_pDate) {
    utility::string_t date;
    // The date line uses the end date of the first shown indicator only.
    if (!shown.empty()) date = store->GetIndicatorEndDate(shown.front().first->column);
    m_pDate->SetWindowTextW(date.empty() ? "" : Text::Format("截止日期：%s", date.c_str()));
    m_pDate->ShowWindow(date.empty() ? FALSE : TRUE);
  }

  // The number of points actually drawn. With n = 10, v = 4 and position 6 it is 4; with n = 2 and
  // v = 4 it is 2.
  const int count = std::max(0, std::min(v, n - sb.position));
  bool set = false;
  double high = 0, low = 0;
  for (const DataAnalysis::ChartItemPtr& item : m_charts) {
    auto* values = static_cast<ChartDataArray<double>*>(item->values.get());
    VirtaulRowData row = store->GetIndicatorRow(item->index->column);
    values->SetCount(count);
    item->labels.SetCount(count);
    double h = 0, l = 0;
    bool any = false;
    // A missing or invalid point gets kSeriesInvalidValue, but its label still carries the period
    // and the symbol.
    for (int k = 0; k < count; ++k) {
      const utility::string_t& period = m_periods[(size_t)(sb.position + k)];
      const DataAnalysis::VirtualItemData* cell = PointOf(row, period);
      bool valid = cell && !cell->invalid;
      (*values)[k] = valid ? cell->value : DataAnalysis::kSeriesInvalidValue;
      std::memset(&item->labels[k], 0, sizeof(DataAnalysis::tagAnalysisLabelItem));
      CopyText(item->labels[k].name, sizeof item->labels[k].name, period, 64);
      CopyText(item->labels[k].code, sizeof item->labels[k].code, row.symbol, 32);
      if (!valid) continue;
      // h and l start from the first valid value rather than from 0. The clamps below then bring
      // zero in.
      h = any ? std::max(h, cell->value) : cell->value;
      l = any ? std::min(l, cell->value) : cell->value;
      any = true;
    }
    // Bars start at the zero line.
    if (l > 0) l = 0;
    if (h < 0) h = 0;
    item->high = h;
    item->low = l;
    item->count = count;
    // Items with no valid point, or with a hidden paint, keep their own counts and range but do
    // not widen the combined range.
    if (!any || !item->paint || !item->paint->IsVisible()) continue;
    high = set ? std::max(high, h) : h;
    low = set ? std::min(low, l) : l;
    set = true;
  }

  m_ipoList.Set(store, m_periods, sb.position);
  // The X labels get the same slice as the chart values, from position to position + count.
  m_xLabels.SetLabels(
      std::vector<std::string>(m_periods.begin() + sb.position, m_periods.begin() + sb.position + count));
  if (IExtendPainting* list = GetExtend(kListName)) {
    list->SetAttribute("V_List_Count", m_ipoList.GetRowCount());
    list->SetAttribute("CE_L_DataOffset", 0);
    int plot = m_nWidth - (DataAnalysis::kPlotLeft + DataAnalysis::kPlotRight);
    // Each period column gets an equal share of the plot width, at least 1 pixel; when v is 0 it
    // falls back to kXPointWidth.
    int slot = v > 0 ? std::max(plot / v, 1) : DataAnalysis::kXPointWidth;
    list->SetColumnCount(1 + v);
    list->SetColumn(0, "指标", kListFirstColumn);
    for (int k = 0; k < v; ++k) {
      size_t p = (size_t)(sb.position + k);
      list->SetColumn(1 + k, p < m_periods.size() ? m_periods[p] : utility::string_t(), slot);
    }
  }
  // The frame gets v X points even when fewer periods remain, and 0 when there are no periods.
  m_pMainFrame->SetAttribute("Frame_XPoint_Count", n > 0 ? v : 0);
  m_pMainFrame->SetAttribute("Frame_Y_High_Data", high);
  m_pMainFrame->SetAttribute("Frame_Y_Low_Data", low);
  // The page uses a single Y axis, so the second frame is emptied and hidden.
  if (m_pSecondFrame) {
    m_pSecondFrame->SetAttribute("Frame_XPoint_Count", 0);
    m_pSecondFrame->Show(FALSE);
  }
  m_yRange[0] = high;
  m_yRange[1] = low;
  m_yRange[2] = m_yRange[3] = 0;
  // With periods present, the splitter takes this range with an empty second range. Otherwise
  // ClearRange makes it read the frame's own range.
  if (n > 0)
    m_ySplit.SetRange(high, low, 0, 0);
  else
    m_ySplit.ClearRange();
  ShowEmptyState(set);
  m_pChart->RecalcLayout();
  InvalidateRect(m_hWnd, nullptr, TRUE);
}

}  // namespace IPODataAnalysis
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
