/*
 * Implements the report data panel: securities as rows, indicators as columns, a toolbar, a column
 * menu and an optional chart of one indicator over dated columns. Rows and columns live in
 * VirtualListData. The panel forwards each edit to it and then calls RefreshList to rewrite
 * captions, sort arrows and the row count. Messages from the list, the toolbar and other modules
 * enter through OnMessage and OnCommand, and both defer to TavModule9 when m_bHandleMessages is
 * false. The filter, export and plan-existence actions are process-wide slots set from outside.
 * Most edits are refused while IsBusy reports a download or an export.
 */
#include "report/ORBReportData.h"

#include <algorithm>
#include <atomic>

#include "frame/FrameMenu.h"
#include "frame/MyMessageBox.h"
#include "frame/ORBFrameLeftUrl.h"
#include "host/Dialog.h"
#include "host/Log.h"
#include "host/NetJson.h"
#include "host/Quotes.h"
#include "host/SysKit.h"
#include "host/Window.h"
#include "report/ParamDialogs.h"
#include "report/ReportNodeData.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {
namespace ReportView {

using TreeIndexData::CompactJsonText;
using TreeIndexData::OrderedJsonObject;

namespace {

constexpr UINT kChartId = 0x3200;
constexpr const char* kArrowDown = "↓";
constexpr const char* kArrowUp = "↑";
constexpr int kMenuCancel = 1002;
constexpr int kOkId = 1001;
constexpr int kCancelId = 1002;

// Each company page opened takes the next value, starting at 1000, for its title.
std::atomic<int> g_companyPageCounter{1000};

// These three slots are shared by every panel and stay empty until set, so callers test them
// before calling.
ORBReportData::Action& FilterAction() {
  static ORBReportData::Action a;
  return a;
}
ORBReportData::Action& ExportAction() {
  static ORBReportData::Action a;
  return a;
}
ORBReportData::PlanExists& PlanExistsLookup() {
  static ORBReportData::PlanExists f;
  return f;
}

void Notice(const utility::string_t& text) {
  MyMessageBox(text, MyMessageBox::kDefaultCaption, MyMessageBox::kStyleOk).ShowNotice();
}

bool IsScode(const utility::string_t& name) { return Text::EqualsNoCase(name, "scode"); }

// Both integer types upload as "int64", decimals as "double", and every other type as "string".
const char* UploadValueType(int valuetype) {
  switch (valuetype) {
    case kValueInt32:
    case kValueInt64:
      return "int64";
    case kValueDecimal:
      return "double";
    default:
      return "string";
  }
}

// Asks one text; false when the dialog was not confirmed.
bool AskText(const utility::string_t& title, const utility::string_t& label, utility::string_t& value) {
  Host::DialogModel m;
  m.title = title;
  m.fields = {{1, label, value}};
  m.buttons = {{kOkId, MyMessageBox::kTextOk}, {kCancelId, MyMessageBox::kTextCancel}};
  m.defaultButton = kOkId;
  m.cancelButton = kCancelId;
  Host::DialogAnswer a = Host::RunModalDialog(m);
  // Any answer other than the OK button leaves value unchanged and returns false.
  if (a.how != Host::DialogAnswer::How::Button || a.button != kOkId) return false;
  value = Text::Trim(a.fields.at(0));
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Captions
// ---------------------------------------------------------------------------

utility::string_t ParamSummary(const ReportIndexData& index) {
  // Example: fyear = "2019" and currency with valuetext "CNY" give "2019年 (CNY)". The currency
  // always goes last, and a later currency parameter replaces an earlier one.
  utility::string_t summary, currency;
  for (const ReportIndexParam& p : index.parameters) {
    if (IsScode(p.paramname) || p.value.empty()) continue;
    // The statement type and source that the report-date dialog always sends
    // ("071001", "033003") are no choice of the user's: the caption leaves them out.
    if (p.valuetext.empty() && ((p.paramname == "type" && p.value == kReportDateStatementType) ||
                                (p.paramname == "Source" && p.value == kReportDateSource)))
      continue;
    // The display text wins over the raw value when it is present.
    const utility::string_t shown = p.valuetext.empty() ? p.value : p.valuetext;
    if (Text::EqualsNoCase(p.paramname, "currency")) {
      currency = " (" + shown + ")";
      continue;
    }
    if (!summary.empty()) summary += " ";
    summary += shown;
    if (Text::EqualsNoCase(p.paramname, "fyear") || Text::EqualsNoCase(p.paramname, "year")) summary += "年";
  }
  return summary + currency;
}

utility::string_t ColumnCaption(const ReportIndexData& index) { return index.name + "\r" + ParamSummary(index); }

// ---------------------------------------------------------------------------
// Painting resource and splitters
// ---------------------------------------------------------------------------

int ORBReportDataResource::LoadExtendPaint(Quillon::UI::IExtendPainting* paint) {
  if (!paint) return 0;
  paint->SetAttribute("CE_FL_Item_Height", 24);
  paint->SetAttribute("CE_FL_Back_Color", (COLORREF)0xFFFFFF);
  return 1;
}

int ORBReportDataResource::LoadSplashPaint(Quillon::UI::ISplashPainting* paint) { return paint ? 1 : 0; }

bool FrameSplitIndexPriceX::Split(Quillon::UI::IFramePainting* frame) {
  const int count = frame->GetInt("Frame_XPoint_Count", frame->GetXPointCount());
  if (count <= 0) return false;
  // Example: 20 points give 6 labels with step 3, at positions 0, 3, 6, 9, 12 and 15. 4 points
  // give 4 labels with step 1.
  const int labels = count < 6 ? count : 6;
  const int step = count / labels;
  int n = 0;
  for (int i = 0; i < count && n < labels; i += step) {
    Quillon::UI::tagFrameSplitInfo info;
    info.position = i;
    const int date = i < (int)dates.size() ? dates[(size_t)i] : 0;
    // A yyyymmdd date such as 20191231 becomes "2019-12-31". A position with no date, or a date of
    // 0, gets an empty label.
    if (date > 0) info.text = Text::Format("%04d-%02d-%02d", date / 10000, date / 100 % 100, date % 100);
    frame->SetVerticalInfo(n++, info);
  }
  frame->SetVerticalInfoCount(n);
  return true;
}

bool FrameSplitIndexPriceY::Split(Quillon::UI::IFramePainting* frame) {
  double high = frame->GetDouble("Frame_Y_High_Data"), low = frame->GetDouble("Frame_Y_Low_Data");
  // A stored range that is missing, equal, inverted or NaN falls back to the frame's own range.
  if (!(high > low)) frame->GetYRange(high, low);
  double step = 0;
  // The range is split into 4 steps. High and low are stored back, and 5 labels run from low
  // upward in steps of step.
  Quillon::UI::FrameSplitInteger(high, low, 4, &step);
  frame->SetAttribute("Frame_Y_High_Data", high);
  frame->SetAttribute("Frame_Y_Low_Data", low);
  for (int i = 0; i <= 4; ++i) {
    Quillon::UI::tagFrameSplitInfo info;
    info.value = low + step * i;
    info.text = Text::Format("%0.2f", info.value);
    frame->SetHorizontalInfo(i, info);
  }
  frame->SetHorizontalInfoCount(5);
  return true;
}

// ---------------------------------------------------------------------------
// The panel
// ---------------------------------------------------------------------------

ORBReportData::ORBReportData() : m_pListData(std::make_shared<VirtualListData>()) {}

// Detaches in the destructor as well as in OnNcDestory, so the list data no longer refers to this
// view once the panel is gone.
ORBReportData::~ORBReportData() { m_pListData->DetachView(); }

void ORBReportData::SetFilterAction(Action action) { FilterAction() = std::move(action); }
void ORBReportData::SetExportAction(Action action) { ExportAction() = std::move(action); }
void ORBReportData::SetPlanExistsLookup(PlanExists lookup) { PlanExistsLookup() = std::move(lookup); }

BOOL ORBReportData::OnCreate() {
  RECT rc;
  GetClientRect(m_hWnd, &rc);
  m_chart.SetPaintingResource(&m_resource);
  // If the chart cannot be created, window creation fails and no list is made.
  if (!m_chart.Create(m_hWnd, rc, kChartId)) return FALSE;
  m_chart.SetBorder(0, 0, 0, 0);
  m_pList =
      m_chart.CreateChartExtendPaint(Quillon::UI::CHART_EXTEND_MULTILINE_LIST_TYPE, "ReportList", m_pListData.get());
  m_pListData->SetApiBase(FrameMenu::GetInstance().GetApiBase());
  m_pListData->AttachView(&m_chart, m_pList, m_hWnd);
  m_toolbar.Create(m_chart.GetSafeHwnd());
  LayoutList();
  RefreshList();
  return TRUE;
}

void ORBReportData::OnNcDestory() { m_pListData->DetachView(); }

void ORBReportData::OnSize(UINT, int cx, int cy) {
  if (!m_chart.GetSafeHwnd()) return;
  MoveWindow(m_chart.GetSafeHwnd(), 0, 0, cx, cy, TRUE);
  m_chart.SizeChange(cx, cy);
  LayoutList();
  m_toolbar.Reposition();
}

void ORBReportData::SetMarket(const utility::string_t& market) {
  m_strMarket = market;
  m_pListData->SetMarket(market);
}

void ORBReportData::LayoutList() {
  if (!m_pList) return;
  m_pList->SetAttribute("Chart_Extend_Left", 1);
  m_pList->SetAttribute("Chart_Extend_Top", kListTop);
  m_pList->SetAttribute("Chart_Extend_Right", -1);
  m_pList->SetAttribute("Chart_Extend_bottom", m_bChartShown ? -kChartHeight : -1);
  // The chart's frame keeps room for its value labels on the left and its dates
  // below.
  const int h = m_chart.GetHeight();
  // The chart occupies the bottom kChartHeight band: the top border pushes the frame below the
  // list. When the chart is hidden or the window is too low, the border is zero.
  if (m_bChartShown && h > kChartHeight)
    m_chart.SetBorder(kChartLeftRoom, h - kChartHeight + kChartTopRoom, kChartRightRoom, kChartBottomRoom);
  else
    m_chart.SetBorder(0, 0, 0, 0);
  m_chart.RecalcLayout();
}

void ORBReportData::RefreshList() {
  if (!m_pList) return;
  const auto& columns = m_pListData->GetColumns();
  // Two fixed columns, code and name, come before the indicator columns, so display column =
  // column position + 2. The same offset is used by ColumnMenu, OnToolbar and BuildUploadBody.
  m_pList->SetColumnCount((int)columns.size() + 2);
  // The sort arrow stays on the sorted column, fixed columns included.
  auto set = [this](int display, utility::string_t caption, int width) {
    // The caption is cut to 127 characters before the arrow is appended, so the arrow is not cut
    // off.
    caption = Text::CutChars(caption, 127);
    // Sort state -1 shows the down arrow and any other nonzero state the up arrow. State 0 shows
    // none.
    if (m_pListData->GetSortColumn() == display && m_pListData->GetSortState() != 0)
      caption += m_pListData->GetSortState() == -1 ? kArrowDown : kArrowUp;
    m_pList->SetColumn(display, caption, width);
  };
  set(0, "证券代码", 90);
  set(1, "证券简称", 100);
  for (size_t i = 0; i < columns.size(); ++i)
    set((int)i + 2, ColumnCaption(*columns[i]), m_pListData->GetColumnWidth(columns[i]->columnid));
  m_pList->SetAttribute("V_List_Count", m_pListData->GetRowCount());
  InvalidateRect(m_chart.GetSafeHwnd(), nullptr, FALSE);
}

// The panel is busy while the list downloads or an export runs. Clearing, adding, editing and
// filtering are refused then.
bool ORBReportData::IsBusy() const { return m_pListData->IsDownloading() || m_bExporting; }

// --- rows and columns ---

void ORBReportData::AddSecurity(const utility::string_t& code, const utility::string_t& name) {
  m_pListData->AddSecurity(code, name);
  RefreshList();
}

void ORBReportData::AddStockList(const HQ::StockList* list) {
  if (!list) return;
  for (int i = 0; i < list->GetCount(); ++i) m_pListData->AddSecurity(list->GetStock(i), list->GetStockName(i));
  RefreshList();
}

void ORBReportData::ClearCodes() {
  if (IsBusy()) return;
  m_pListData->Clear();
  RefreshList();
}

void ORBReportData::ClearIndexes() {
  if (IsBusy()) return;
  // The ids are collected first because RemoveColumn changes the column list being walked.
  std::vector<int> ids;
  for (const ReportIndexDataPtr& c : m_pListData->GetColumns()) ids.push_back(c->columnid);
  for (int id : ids) m_pListData->RemoveColumn(id);
  // The selection is reset because column positions no longer hold after the removal.
  m_nSelColumn = -1;
  RefreshList();
}

bool ORBReportData::AddIndexNode(const TreeIndexData::ReportNodeData& node) {
  if (IsBusy() || !node.isIndex) return false;
  return AddIndex(node.MakeIndexData());
}

bool ORBReportData::AddIndex(const ReportIndexDataPtr& index, bool askParams) {
  if (!index || IsBusy()) return false;
  // When askParams is set, the column is added only if the parameter dialog returns IDOK.
  if (askParams && ShowParamDialog(index) != IDOK) return false;
  m_pListData->AddColumn(index);
  RefreshList();
  return true;
}

bool ORBReportData::ApplyIndexSet(const ReportIndexSet& set) {
  if (IsBusy()) return false;
  // Replaces all columns. Each indicator is copied, so the panel's columns do not share objects
  // with the set.
  ClearIndexes();
  for (const ReportIndexDataPtr& index : set)
    if (index) m_pListData->AddColumn(std::make_shared<ReportIndexData>(*index));
  RefreshList();
  return true;
}

bool ORBReportData::EditColumn(int position) {
  ReportIndexDataPtr column = m_pListData->GetColumn(position);
  if (!column || IsBusy()) return false;
  // The dialog edits a copy, so a cancelled dialog leaves the column untouched.
  auto edited = std::make_shared<ReportIndexData>(*column);
  if (ShowParamDialog(edited) != IDOK) return false;
  // The column is rebuilt: new parameters, no values of the old ones.
  column->parameters = edited->parameters;
  for (int r = 0; r < m_pListData->GetRowCount(); ++r) {
    ReportRowDataPtr row = m_pListData->GetRow(r);
    if (!row) continue;
    ReportItemDataPtr cell = row->Cell(column->columnid);
    if (cell) cell->SetEmpty();
  }
  RefreshList();
  return true;
}

bool ORBReportData::DeleteColumn(int position) {
  ReportIndexDataPtr column = m_pListData->GetColumn(position);
  if (!column || IsBusy()) return false;
  m_pListData->RemoveColumn(column->columnid);
  m_nSelColumn = -1;
  RefreshList();
  return true;
}

void ORBReportData::ColumnMenu(int displayColumn) {
  // Turns a display column into a column position. The two fixed columns, and positions past the
  // end, get no menu.
  const int position = displayColumn - 2;
  if (position < 0 || position >= m_pListData->GetColumnCount()) return;
  m_nSelColumn = position;
  Host::DialogModel m;
  m.title = m_pListData->GetColumn(position)->name;
  m.buttons = {{(int)kCmdReportEditParam, "修改参数"}, {(int)kCmdReportDeleteColumn, "删除"}, {kMenuCancel, "取消"}};
  m.cancelButton = kMenuCancel;
  Host::DialogAnswer a = Host::RunModalDialog(m);
  // The chosen button id is passed to OnCommand as wp. Cancel and closing the dialog do nothing.
  if (a.how == Host::DialogAnswer::How::Button && a.button != kMenuCancel) OnCommand((WPARAM)a.button, 0);
}

BOOL ORBReportData::OnCommand(WPARAM wp, LPARAM lp) {
  if (!m_bHandleMessages) return TavModule9::OnCommand(wp, lp);
  // A toolbar button released on (control id: button number + kButtonIdBase).
  const UINT id = (UINT)(wp & 0xFFFF);
  if (id > ReportToolbar::kButtonIdBase && id < ReportToolbar::kChartTypeId &&
      ((wp >> 16) & 0xFFFF) == kButtonClicked) {
    OnToolbar((int)(id - ReportToolbar::kButtonIdBase), kToolbarEventPress);
    return TRUE;
  }
  // The chart-type button: the other of its two items.
  if (id == ReportToolbar::kChartTypeId && ((wp >> 16) & 0xFFFF) == kButtonClicked) {
    // The chart-type button switches between its items 0 and 1.
    SetChartTypeIndex(m_toolbar.GetChartTypeIndex() == 0 ? 1 : 0);
    return TRUE;
  }
  // Column-menu commands arrive with wp equal to the command id, as ColumnMenu sends them.
  switch ((UINT)wp) {
    case kCmdReportEditParam:
      EditColumn(m_nSelColumn);
      return TRUE;
    case kCmdReportDeleteColumn:
      DeleteColumn(m_nSelColumn);
      return TRUE;
    default:
      return FALSE;
  }
}

// --- toolbar ---

void ORBReportData::OnToolbar(int button, int event) {
  if (event != kToolbarEventPress) return;
  switch (button) {
    case kBtnFetch:
    case kBtnRegenerate:
      // Fetch and regenerate both restart the list download.
      m_pListData->StartDownload();
      break;
    case kBtnClearCodes:
      ClearCodes();
      break;
    case kBtnClearIndexes:
      ClearIndexes();
      break;
    case kBtnFilter:
      if (!IsBusy() && FilterAction()) FilterAction()(*this);
      break;
    case kBtnEditParam:
      // Needs a selected indicator column. ColumnMenu expects a display column, hence the +2.
      if (m_nSelColumn < 0 || m_nSelColumn >= m_pListData->GetColumnCount())
        Notice("请选择指标列");
      else
        ColumnMenu(m_nSelColumn + 2);
      break;
    case kBtnSaveTemplate:
      SaveTemplate();
      break;
    case kBtnShowChart:
      ShowChart(!m_bChartShown);
      break;
    case kBtnExport:
      if (!IsBusy() && ExportAction()) ExportAction()(*this);
      break;
    case kBtnSaveBitmap: {
      utility::string_t path;
      // The bitmap path is typed as text, and an empty path saves nothing.
      if (AskText("位图文件", "位图文件|*.bmp|All Files (*.*)|*.*||", path) && !path.empty()) SaveBitmap(path);
      break;
    }
    case kBtnUpload:
      Upload();
      break;
    default:
      break;
  }
}

void ORBReportData::SaveTemplate() {
  if (m_pListData->GetColumnCount() == 0) return;
  // The plan name is prefilled from the list data. An empty name or a cancelled dialog saves
  // nothing.
  utility::string_t name = m_pListData->GetPlanName(m_strMarket);
  if (!AskText("保存模板", "方案名称", name) || name.empty()) return;
  bool overwrite = false;
  // An existing plan of that name in this market must be confirmed before it is overwritten. With
  // no lookup set, the plan is saved with overwrite false.
  if (PlanExistsLookup() && PlanExistsLookup()(name, m_strMarket)) {
    if (MyMessageBox("方案名重复，是否覆盖？", MyMessageBox::kDefaultCaption, MyMessageBox::kStyleOkCancel).DoModal() !=
        IDOK)
      return;
    overwrite = true;
  }
  m_pListData->SaveMyIndex(name, m_strMarket, overwrite);
}

void ORBReportData::ShowChart(bool show) {
  m_bChartShown = show;
  // The frame is created on first show together with its two split operators. Later hides and
  // shows reuse it.
  if (show && !m_pFrame) {
    m_pFrame = m_chart.CreateChartFramePaint(1, "IndexPriceFrame");
    if (m_pFrame) {
      m_pFrame->SetXSplitOperator(&m_splitX);
      m_pFrame->SetYSplitOperator(&m_splitY);
    }
  }
  if (m_pFrame) m_pFrame->Show(show ? TRUE : FALSE);
  LayoutList();
  RebuildChart();
}

void ORBReportData::SetChartTypeIndex(int index) {
  m_toolbar.SetChartTypeIndex(index);
  // Item 0 selects the line chart and any other index the bar chart.
  m_nChartType = index == 0 ? kChartTypeLine : kChartTypeBar;
  RebuildChart();
}

// Returns the first parameter value that is a real date, written as yyyymmdd or yyyy-mm-dd, as
// yyyymmdd. For example "2019-12-31" gives 20191231. "2019-02-29" and years before 1900 are
// skipped, "2020-02-29" gives 20200229, and no such value gives 0.
int ColumnDate(const ReportIndexData& index) {
  for (const ReportIndexParam& p : index.parameters) {
    std::string digits;
    const std::string& v = p.value;
    if (v.size() == 8 && v.find_first_not_of("0123456789") == std::string::npos)
      digits = v;
    else if (v.size() == 10 && v[4] == '-' && v[7] == '-')
      digits = v.substr(0, 4) + v.substr(5, 2) + v.substr(8, 2);
    // The dashed form is checked for digits only after its parts are joined.
    if (digits.size() != 8 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
    const int date = std::stoi(digits);
    const int y = date / 10000, m = date / 100 % 100, d = date % 100;
    // The table allows 29 February, and the leap-year test below removes it in other years.
    static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1900 || m < 1 || m > 12 || d < 1 || d > days[m - 1]) continue;
    if (m == 2 && d == 29 && !((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) continue;
    return date;
  }
  return 0;
}

void ORBReportData::RebuildChart() {
  if (!m_pFrame) return;
  while (!m_pFrame->GetChartPaints().empty()) m_pFrame->RemoveChartPaint(m_pFrame->GetChartPaints().front());
  m_chartData.SetCount(0);
  m_splitX.dates.clear();
  m_strChartCode.clear();
  m_strChartIndex.clear();
  // The chart follows one indicator over time: the columns of the selected
  // column's indicator (the first column's when none is selected) that name a
  // date in their parameters, in date order, for the top security of the list
  // that has a value in them.
  ReportIndexDataPtr chosen = m_pListData->GetColumn(m_nSelColumn >= 0 ? m_nSelColumn : 0);
  std::vector<std::pair<int, ReportIndexDataPtr>> dated;
  if (chosen) {
    for (int c = 0; c < m_pListData->GetColumnCount(); ++c) {
      ReportIndexDataPtr column = m_pListData->GetColumn(c);
      const int date = column && column->guid == chosen->guid ? ColumnDate(*column) : 0;
      if (date > 0) dated.emplace_back(date, column);
    }
    // A stable sort followed by unique keeps, for each date, the earliest column in list order.
    // For example, two columns both dated 20191231 leave only the first.
    std::stable_sort(dated.begin(), dated.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    dated.erase(
        std::unique(dated.begin(), dated.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
        dated.end());
  }
  // Rows are walked in display order. The first row with a numeric value in any dated column
  // supplies the whole series, and m_splitX.dates stays parallel to the points.
  for (int index : m_pListData->GetRowOrder()) {
    ReportRowDataPtr row = m_pListData->GetRow(index);
    if (!row) continue;
    for (const auto& d : dated) {
      ReportItemDataPtr cell = row->Cell(d.second->columnid);
      double v = 0;
      if (!cell || !cell->NumberKey(v)) continue;
      m_chartData.Add(tagReportChartPoint{v, d.first});
      m_splitX.dates.push_back(d.first);
    }
    if (m_chartData.GetCount() > 0) {
      m_strChartCode = row->code;
      m_strChartIndex = chosen->name;
      break;
    }
  }
  if (chosen && dated.empty())
    TavChartLog::LogNormal("[ORBReportData::RebuildChart] %s: no column names a date", chosen->name.c_str());
  // The stored Y range is removed so that FrameSplitIndexPriceY takes the range of the new data.
  m_pFrame->SetAttribute("Frame_XPoint_Count", m_chartData.GetCount());
  m_pFrame->RemoveAttribute("Frame_Y_High_Data");
  m_pFrame->RemoveAttribute("Frame_Y_Low_Data");
  m_pFrame->CreateChartPaint(m_nChartType, "IndexPrice", &m_chartData);
  m_chart.RecalcLayout();
  InvalidateRect(m_chart.GetSafeHwnd(), nullptr, FALSE);
}

BOOL ORBReportData::SaveBitmap(const std::string& path) {
  BOOL ok = m_chart.SaveToFile(path);
  if (!ok) TavChartLog::LogWarning("[ORBReportData::SaveBitmap] cannot write %s", path.c_str());
  return ok;
}

// Builds {"jsonContent": {"indexcount": n, "indexlist": [...]}} with a fixed member order. Every
// value is passed to OrderedJsonObject already JSON-encoded.
std::string ORBReportData::BuildUploadBody() const {
  VirtualListData& data = *m_pListData;
  const std::vector<int>& order = data.GetRowOrder();
  auto values = [&](int col) {
    std::string list = "[";
    for (size_t i = 0; i < order.size(); ++i) {
      // Loads display row i of column col into the list data, and GetCellText then reads that
      // cell's text. The row order supplies only the row count.
      data.GetItem((int)i, col);
      list += (i ? "," : "") + CompactJsonText(Json::Value(data.GetCellText()));
    }
    return list + "]";
  };
  std::string columns = "[";
  const int count = data.GetColumnCount() + 2;
  for (int col = 0; col < count; ++col) {
    std::vector<std::pair<std::string, std::string>> members;
    if (col < 2) {
      // The code and name columns upload with ids -1 and -2, an empty param, the type "string" and
      // a null index.
      members = {{"name", CompactJsonText(Json::Value(col == 0 ? "证券代码" : "证券简称"))},
                 {"param", "\"\""},
                 {"valuetype", "\"string\""},
                 {"id", col == 0 ? "-1" : "-2"},
                 {"index", "null"}};
    } else {
      ReportIndexDataPtr index = data.GetColumn(col - 2);
      members = {{"name", CompactJsonText(Json::Value(index->name))},
                 {"param", CompactJsonText(Json::Value(ParamSummary(*index)))},
                 {"valuetype", CompactJsonText(Json::Value(UploadValueType(index->valuetype)))},
                 {"id", std::to_string(index->columnid)},
                 {"index", index->IndexObjectText(true)}};
    }
    // Each column carries a "value" array with one text per displayed row.
    members.push_back({"value", values(col)});
    columns += (col ? "," : "") + OrderedJsonObject(members);
  }
  std::string content = OrderedJsonObject({{"indexcount", std::to_string(count)}, {"indexlist", columns + "]"}});
  return OrderedJsonObject({{"jsonContent", content}});
}

BOOL ORBReportData::Upload() {
  const std::string body = BuildUploadBody();
  const utility::string_t url = FrameMenu::GetInstance().GetApiBase() + kUploadPath;
  TavChartLog::LogNormal("[ORBReportData::Upload] url:%s", url.c_str());
  // The reply comes back to this window as kMsgReportUploadReply, and OnUploadReply handles it.
  return RequestHttpCtrl(url, m_hWnd, kMsgReportUploadReply, 1, body, 1) ? TRUE : FALSE;
}

void ORBReportData::OnUploadReply(int status, const std::string& body) {
  Json::Value reply;
  Json::CharReaderBuilder b;
  std::unique_ptr<Json::CharReader> reader(b.newCharReader());
  std::string errs;
  // Success needs HTTP 200, a JSON object, an integer code of 0 and a non-null data member.
  // Anything else logs the status and shows the failure notice.
  bool ok = status == 200 && reader->parse(body.data(), body.data() + body.size(), &reply, &errs) && reply.isObject() &&
            reply["code"].isInt64() && reply["code"].asInt64() == 0 && !reply["data"].isNull();
  if (ok) {
    TavChartLog::LogNormal("[ORBReportData::Upload] stored at %s",
                           reply["data"].isString() ? reply["data"].asString().c_str() : "");
    return;
  }
  TavChartLog::LogWarning("[ORBReportData::Upload] failed. status code :%d", status);
  Notice(kUploadFailedText);
}

int ORBReportData::PeekCompanyPageCounter() { return g_companyPageCounter.load(); }

bool ORBReportData::OpenCompanyPage(int displayRow) {
  // No company page is opened for the "港股" and "海外" markets.
  if (m_strMarket == "港股" || m_strMarket == "海外") return false;
  const std::vector<int>& order = m_pListData->GetRowOrder();
  if (displayRow < 0 || displayRow >= (int)order.size()) return false;
  // The display row is mapped through the sort order to the stored row.
  ReportRowDataPtr row = m_pListData->GetRow(order[(size_t)displayRow]);
  if (!row) return false;
  const utility::string_t page =
      Text::Format(kCompanyPageUrl, FrameMenu::GetInstance().GetWebDomain().c_str(),
                   UrlEncodeComponent(__logon_account__).c_str(), UrlEncodeComponent(row->code).c_str());
  // Each call takes a new counter value, so each opened page gets a different title.
  const utility::string_t title = Text::Format(kCompanyPageTitle, g_companyPageCounter.fetch_add(1));
  // The page URL and title go into a pseudo URL with the cmd_jumpurl function, both encoded as
  // query components, and the web workspace opens it.
  const utility::string_t pseudo = utility::string_t("http://") + kPseudoUrlHost +
                                   "?fun=cmd_jumpurl&name=" + UrlEncodeComponent(title) +
                                   "&url=" + UrlEncodeComponent(page);
  TavChartLog::LogNormal("[ORBReportData::OpenCompanyPage] %s", pseudo.c_str());
  FrameMenu::GetInstance().GoToWebWorkspace(pseudo);
  return true;
}

void ORBReportData::OnExportProgress(int percent) {
  // 100 percent or more hides the splash. Lower values show the percentage in its title.
  if (percent >= 100) {
    m_chart.EnableSplash(FALSE);
    return;
  }
  m_chart.SetSplashTitle(Text::Format("导出数据 (%d%%)", percent));
  m_chart.EnableSplash(TRUE);
}

// --- messages ---

LRESULT ORBReportData::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
  if (!m_bHandleMessages) return TavModule9::OnMessage(msg, wp, lp);
  switch (msg) {
    case kMsgReportAddIndex:
      // A null node pointer is ignored.
      if (lp) AddIndexNode(*reinterpret_cast<const TreeIndexData::ReportNodeData*>(lp));
      return 0;
    case kMsgReportAddSecurity: {
      const char* code = reinterpret_cast<const char*>(wp);
      const char* name = reinterpret_cast<const char*>(lp);
      // A null name is added as an empty name, and a null code adds nothing.
      if (code) AddSecurity(code, name ? name : "");
      return 0;
    }
    case kMsgReportAddStockList:
    // Both messages carry a stock list in wp, and a null list is ignored by AddStockList.
    case kMsgReportAddBlock:
      AddStockList(reinterpret_cast<const HQ::StockList*>(wp));
      return 0;
    case kMsgReportApplyIndexSet:
      if (lp) ApplyIndexSet(*reinterpret_cast<const ReportIndexSet*>(lp));
      return 0;
    case kMsgReportPlanSaved:
      // The notice is posted to every other module in the container, but not to this panel.
      if (m_pContainer)
        for (TavModule9* m : m_pContainer->Modules())
          if (m != this) PostMessage(m->m_hWnd, kMsgReportPlanSaved, 0, 0);
      return 0;
    case kMsgReportToolbar:
      OnToolbar((int)wp, (int)lp);
      return 0;
    case kMsgReportHeaderMenu:
      ColumnMenu((int)wp);
      return 0;
    case kMsgReportHeaderClick:
      // The header click sorts by display column. The refresh then moves the arrow to the sorted
      // column.
      m_pListData->Sort((int)wp);
      RefreshList();
      return 0;
    case kMsgReportNameClick:
      OpenCompanyPage((int)wp);
      return 0;
    case kMsgReportChartRefresh:
      RebuildChart();
      return 0;
    case kMsgReportChartType:
      SetChartTypeIndex((int)wp);
      return 0;
    case kMsgReportExportProgress:
      OnExportProgress((int)wp);
      return 0;
    case kMsgReportUploadReply: {
      HttpMsgData* data = reinterpret_cast<HttpMsgData*>(lp);
      // The body is copied before Release, so the message data is not read after it is released.
      const std::string body = data ? data->GetContent() : std::string();
      if (data) data->Release();
      OnUploadReply((int)wp, body);
      return 0;
    }
    default:
      break;
  }
  // Messages that are not handled here fall through to the base module.
  return TavModule9::OnMessage(msg, wp, lp);
}

}  // namespace ReportView
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
