/*
 * Runs the report editor: a grid whose first columns hold the security code and name, followed by
 * one column per indicator of m_indexes in the same order. Commands arrive as messages from the
 * panel (query, refresh, clear, save, export, parameter edit, add securities, add indicator, load
 * plan). The replies to saves and loads come back as kMsgSavePlan and kMsgLoadPlan, and m_pending
 * counts those still due. A query hands the codes and indicators to a preview object that notifies
 * kRptMsgPreviewDone, after which its values are spread over the grid. Plans are saved under a
 * name asked of the user and loaded by name, and a load first empties the grid.
 */
#include "report/ORBVerdanRptNormal.h"

#include <map>

#include "frame/MyMessageBox.h"
#include "host/Dialog.h"
#include "host/Log.h"
#include "host/NetJson.h"
#include "host/SysKit.h"
#include "host/Window.h"
#include "quotes/GlobalHQData.h"
#include "report/ReportNodeData.h"
#include "report/TreeIndexData.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {

using ReportView::ReportIndexData;
using ReportView::ReportIndexDataPtr;
namespace Plan = ReportView::ReportPlan;

namespace {
constexpr UINT kGridId = 0x2001;
constexpr int kNameFieldId = 1;
constexpr int kOkId = 1001;
constexpr int kCancelId = 1002;
}  // namespace

ORBVerdanRptNormal::ORBVerdanRptNormal() = default;
ORBVerdanRptNormal::~ORBVerdanRptNormal() = default;

// Only the code and name columns exist at creation; AddIndex appends the indicator columns.
BOOL ORBVerdanRptNormal::OnCreate() {
  RECT rc;
  GetClientRect(m_hWnd, &rc);
  m_grid.InitInstance(m_hWnd, rc, kGridId);
  m_grid.InsertColumn(0, "代码", 90);
  m_grid.InsertColumn(1, "名称", 110);
  return TRUE;
}

void ORBVerdanRptNormal::OnSize(UINT, int cx, int cy) {
  if (m_grid.GetSafeHwnd()) MoveWindow(m_grid.GetSafeHwnd(), 0, 0, cx, cy, TRUE);
}

// Releases the preview request when the window's non-client area is destroyed.
void ORBVerdanRptNormal::OnNcDestory() { m_preview.reset(); }

LRESULT ORBVerdanRptNormal::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case kRptCmdQuery:
      Query(false);
      return 0;
    case kRptCmdRefresh:
      Query(true);
      return 0;
    case kRptMsgPreviewDone:
      OnPreviewReply();
      return 0;
    case kRptCmdClearCodes:
      ClearCodes();
      return 0;
    case kRptCmdClearIndexes:
      ClearIndexes();
      return 0;
    case kRptCmdSave:
      SavePlan();
      return 0;
    case kRptCmdExport:
      ExportToExcel();
      return 0;
    case kRptCmdEditParam:
      EditParam(static_cast<int>(wp));
      return 0;
    case kRptMsgAddPort:
      AddPortSecurities(kSysPort);
      return 0;
    case kRptMsgAddPorts:
      AddPortSecurities(kSysPortMul);
      return 0;
    case kRptMsgLoadPlan: {
      // The name is a C string owned by the sender (the plan list keeps it in a member); here it
      // is copied into a string before use.
      const char* name = reinterpret_cast<const char*>(lp);
      if (name && *name) LoadPlan(name);
      return 0;
    }
    case ReportView::TreeIndexData::kMsgAddIndex:
      if (lp) AddIndexNode(*reinterpret_cast<const ReportView::TreeIndexData::ReportNodeData*>(lp));
      return 0;
    case Plan::kMsgSavePlan:
    case Plan::kMsgLoadPlan: {
      // The reply object is released here for both messages, after its content has been copied.
      HttpMsgData* data = reinterpret_cast<HttpMsgData*>(lp);
      std::string body = data ? data->GetContent() : std::string();
      if (data) data->Release();
      if (m_pending > 0) --m_pending;
      if (msg == Plan::kMsgSavePlan)
        OnSaveReply(body);
      else
        OnLoadReply(body);
      return 0;
    }
    default:
      break;
  }
  return TavModule9::OnMessage(msg, wp, lp);
}

bool ORBVerdanRptNormal::AddSecurity(const utility::string_t& code, const utility::string_t& name) {
  if (code.empty()) return false;
  // Codes are unique in the grid: a code already listed is refused with false, as an empty code
  // is.
  for (int r = 0; r < m_grid.GetRowCount(); ++r)
    if (m_grid.GetItemText(r, 0) == code) return false;
  int row = m_grid.InsertItem(m_grid.GetRowCount(), code);
  m_grid.SetItemText(row, 1, name);
  m_grid.Invalidate();
  return true;
}

void ORBVerdanRptNormal::AddIndex(const ReportIndexDataPtr& index) {
  if (!index) return;
  m_indexes.push_back(index);
  // The column is appended at the end, which keeps grid column kFixedColumns + i paired with
  // m_indexes[i].
  m_grid.InsertColumn(m_grid.GetColumnCount(), index->name, 120);
  m_grid.Invalidate();
}

void ORBVerdanRptNormal::AddIndexNode(const ReportView::TreeIndexData::ReportNodeData& node) {
  if (!node.isIndex) return;
  auto index =
      std::make_shared<ReportIndexData>(node.name, node.key, node.valuetype ? node.valuetype : 3, node.returntype);
  for (const auto& p : node.parameters) index->AddParameter(p.paramname, p.displayname, p.type);
  AddIndex(index);
}

int ORBVerdanRptNormal::AddPortSecurities(const char* port) {
  int added = 0;
  GlobalHQData* hq = GlobalHQData::Existing();
  if (!hq) return 0;
  // kSysPort adds only the current security, as "code.suffix"; any other port adds each security
  // of the current list. The count leaves out codes refused as duplicates.
  if (std::string(port) == kSysPort) {
    const tagStockIndex& s = hq->CurrentStock();
    if (s.IsPresent() && AddSecurity(s.Code() + "." + s.Suffix(), s.name)) ++added;
    return added;
  }
  std::shared_ptr<HQ::StockList> list = hq->GetCurrentList();
  if (!list) return 0;
  for (int i = 0; i < list->GetCount(); ++i)
    if (AddSecurity(list->GetStock(i), list->GetStockName(i))) ++added;
  return added;
}

std::vector<utility::string_t> ORBVerdanRptNormal::GetCodes() const {
  std::vector<utility::string_t> codes;
  for (int r = 0; r < m_grid.GetRowCount(); ++r) codes.push_back(m_grid.GetItemText(r, 0));
  return codes;
}

void ORBVerdanRptNormal::ShowMessage(const utility::string_t& text) const {
  MyMessageBox(text, MyMessageBox::kDefaultCaption, MyMessageBox::kStyleOk).ShowNotice();
}

bool ORBVerdanRptNormal::Ask(const utility::string_t& question) const {
  return MyMessageBox(question, MyMessageBox::kDefaultCaption, MyMessageBox::kStyleOkCancel).DoModal() == IDOK;
}

void ORBVerdanRptNormal::Query(bool refresh) {
  if (m_grid.GetRowCount() == 0) return ShowMessage("请选择证券。");
  if (m_indexes.empty()) return ShowMessage("请选择指标。");
  // A refresh blanks the indicator cells first, so values missing from the new reply show empty
  // rather than stale.
  if (refresh)
    for (int r = 0; r < m_grid.GetRowCount(); ++r)
      for (int c = kFixedColumns; c < m_grid.GetColumnCount(); ++c) m_grid.SetItemText(r, c, "");
  // A new preview object replaces any earlier one, so OnPreviewReply reads only the latest query.
  m_preview = std::make_unique<ReportView::CDlgRecvData>(GetCodes(), m_indexes);
  m_preview->SetNotify(m_hWnd, kRptMsgPreviewDone);
  m_preview->Request();
}

namespace {
// A preview value as the grid shows it.
utility::string_t PreviewText(const Json::Value& v) {
  if (v.isString()) return v.asString();
  if (v.isBool()) return v.asBool() ? "1" : "0";
  if (v.isInt64()) return std::to_string(v.asInt64());
  if (v.isUInt64()) return std::to_string(v.asUInt64());
  if (v.isDouble()) return Text::Format("%.02f", v.asDouble());
  return utility::string_t();
}
}  // namespace

void ORBVerdanRptNormal::OnPreviewReply() {
  // Nothing is done until the current preview reports that it has finished.
  if (!m_preview || !m_preview->IsFinished()) return;
  if (m_preview->m_nCode != 0) {
    ShowMessage(m_preview->m_strMessage.empty() ? utility::string_t("发生错误，message未知。")
                                                : m_preview->m_strMessage);
    return;
  }
  // Each result row is [code, value per indicator in column order]; it fills the
  // indicator cells of the grid rows of that code.
  std::map<utility::string_t, std::vector<int>> rowsOf;
  for (int r = 0; r < m_grid.GetRowCount(); ++r) rowsOf[m_grid.GetItemText(r, 0)].push_back(r);
  // Example: with indicators PE and PB, a line ["600000.SH", 8.456, true] writes "8.46" under PE
  // and "1" under PB in every row whose code is 600000.SH; a shorter line leaves the remaining
  // columns alone.
  const int indicators = m_grid.GetColumnCount() - kFixedColumns;
  for (const Json::Value& line : m_preview->m_result) {
    // Lines without a string code first are skipped, as are codes that are not in the grid.
    if (!line.isArray() || line.empty() || !line[0].isString()) continue;
    auto rows = rowsOf.find(line[0].asString());
    if (rows == rowsOf.end()) continue;
    for (int k = 0; k < indicators && (Json::ArrayIndex)(k + 1) < line.size(); ++k)
      for (int r : rows->second) m_grid.SetItemText(r, kFixedColumns + k, PreviewText(line[(Json::ArrayIndex)(k + 1)]));
  }
  m_grid.Invalidate();
}

void ORBVerdanRptNormal::ClearCodes(bool ask) {
  if (ask && !Ask("确定清空全部代码吗?")) return;
  m_grid.DeleteAllItems();
  m_grid.Invalidate();
}

void ORBVerdanRptNormal::RemoveIndexColumns() {
  while (m_grid.GetColumnCount() > kFixedColumns) m_grid.DeleteColumn(m_grid.GetColumnCount() - 1);
  m_indexes.clear();
}

void ORBVerdanRptNormal::ClearIndexes(bool ask) {
  if (ask && !Ask("确定清空全部指标吗?")) return;
  RemoveIndexColumns();
  m_grid.Invalidate();
}

void ORBVerdanRptNormal::SavePlan() {
  Host::DialogModel m;
  m.title = "方案名称";
  // The field is prefilled with the current plan name, so a loaded plan is saved under its own
  // name unless the user changes it.
  m.fields = {{kNameFieldId, "方案名称", m_strPlanName}};
  m.buttons = {{kOkId, MyMessageBox::kTextOk}, {kCancelId, MyMessageBox::kTextCancel}};
  m.defaultButton = kOkId;
  m.cancelButton = kCancelId;
  Host::DialogAnswer a = Host::RunModalDialog(m);
  // Closing the dialog in any way other than OK, Cancel included, saves nothing.
  if (a.how != Host::DialogAnswer::How::Button || a.button != kOkId) return;
  // Surrounding spaces are trimmed, so a name made only of spaces counts as empty.
  const utility::string_t name = Text::Trim(a.fields.at(0));
  if (name.empty()) return ShowMessage("请输入方案名称。");
  SavePlanAs(name);
}

BOOL ORBVerdanRptNormal::SavePlanAs(const utility::string_t& name) {
  const std::string body = Plan::SavePlanBody(__logon_account__, name, GetCodes(), m_indexes);
  const utility::string_t url = Plan::PlanServiceUrl(Plan::kPathSavePlan);
  TavChartLog::LogNormal("[ORBVerdanRptNormal::SavePlan] url:%s. Post:\r\n%s", url.c_str(), body.c_str());
  // The name becomes the current plan name before the request is sent; it later gives the default
  // export file name and is passed to the parameter dialog.
  m_strPlanName = name;
  if (!RequestHttpCtrl(url, m_hWnd, Plan::kMsgSavePlan, 1, body, 1)) return FALSE;
  ++m_pending;
  return TRUE;
}

void ORBVerdanRptNormal::OnSaveReply(const std::string& body) {
  utility::string_t error;
  if (Plan::CheckResultReply(body, error)) {
    // The panel is told that plans changed, which makes the plan list reload.
    PanelPostMessage(kRptMsgPlansChanged, 0, 0);
    return;
  }
  TavChartLog::LogWarning("[ORBVerdanRptNormal::SavePlan] %s", error.c_str());
  ShowMessage(error);
}

void ORBVerdanRptNormal::EditParam(int gridColumn) {
  // Example: grid column kFixedColumns + 2 edits m_indexes[2]; the fixed columns and columns past
  // the last indicator do nothing.
  const int position = gridColumn - kFixedColumns;
  if (position < 0 || position >= (int)m_indexes.size()) return;
  ReportView::CDlgReportParam dlg(m_strPlanName, m_indexes[(size_t)position]);
  if (dlg.DoModal() != IDOK) return;
  // Values computed with the old parameters are blanked; the next query fills them again.
  for (int r = 0; r < m_grid.GetRowCount(); ++r) m_grid.SetItemText(r, gridColumn, "");
  m_grid.Invalidate();
}

BOOL ORBVerdanRptNormal::LoadPlan(const utility::string_t& name) {
  if (name.empty()) return FALSE;
  const std::string body = Plan::PlanNameBody(__logon_account__, name);
  const utility::string_t url = Plan::PlanServiceUrl(Plan::kPathSelectOne);
  TavChartLog::LogNormal("[ORBVerdanRptNormal::LoadPlan] url:%s. Post:\r\n%s", url.c_str(), body.c_str());
  // The grid is emptied first: while the plan loads, and when it fails to, the
  // previous plan's rows and columns must not pass for the new one's.
  m_grid.DeleteAllItems();
  RemoveIndexColumns();
  m_strPlanName.clear();
  m_grid.Invalidate();
  // Kept only to name the plan in the warning if its reply fails to parse.
  m_strLoading = name;
  if (!RequestHttpCtrl(url, m_hWnd, Plan::kMsgLoadPlan, 1, body, 1)) return FALSE;
  ++m_pending;
  return TRUE;
}

void ORBVerdanRptNormal::OnLoadReply(const std::string& body) {
  // Only a plan that passed every check fills the grid (emptied by LoadPlan).
  Plan::PlanDocument plan;
  if (!Plan::ParseLoadReply(body, plan)) {
    TavChartLog::LogWarning("[ORBVerdanRptNormal::LoadPlan] plan %s: reply is not a plan", m_strLoading.c_str());
    return;
  }
  ApplyPlan(plan);
}

void ORBVerdanRptNormal::ApplyPlan(const Plan::PlanDocument& plan) {
  // The grid is cleared again so rows or indicators added while the reply was awaited do not mix
  // with the plan; AddSecurity still drops duplicate codes from the plan.
  m_grid.DeleteAllItems();
  RemoveIndexColumns();
  m_strPlanName = plan.name;
  for (const ReportIndexDataPtr& index : plan.indexes) AddIndex(index);
  for (const utility::string_t& code : plan.codes) AddSecurity(code);
  m_grid.Invalidate();
}

ReportView::ReportExportTable ORBVerdanRptNormal::GetExportTable() const {
  ReportView::ReportExportTable t;
  const int cols = m_grid.GetColumnCount();
  // The export copies every column, fixed ones included, with its caption and width, and every
  // cell as text.
  for (int c = 0; c < cols; ++c) t.AddColumn(m_grid.GetColumnCaption(c), m_grid.GetColumnWidth(c));
  t.cells.reserve((size_t)m_grid.GetRowCount());
  for (int r = 0; r < m_grid.GetRowCount(); ++r) {
    std::vector<ReportView::ReportExportCell> line((size_t)cols);
    for (int c = 0; c < cols; ++c) line[(size_t)c].text = m_grid.GetItemText(r, c);
    t.cells.push_back(std::move(line));
  }
  return t;
}

bool ORBVerdanRptNormal::ExportToExcel() {
  // Only one export runs at a time; the flag is set when writing starts and cleared by the
  // completion callback.
  if (m_bExporting) return false;
  std::string path;
  // Without a plan name the suggested file name is "方案"; cancelling the path question exports
  // nothing.
  if (!ReportView::ReportExport::AskPath(m_strPlanName.empty() ? utility::string_t("方案") : m_strPlanName, path))
    return false;
  return ExportToExcel(path);
}

bool ORBVerdanRptNormal::ExportToExcel(const std::string& path) {
  if (m_bExporting || path.empty()) {
    TavChartLog::LogWarning("[ORBVerdanRptNormal::ExportToExcel] refused: an export is running");
    return false;
  }
  m_bExporting = true;
  // The table is a snapshot taken now, so grid changes made during writing do not reach the file.
  auto table = std::make_shared<ReportView::ReportExportTable>(GetExportTable());
  ReportView::ReportExport::StartWrite(table, m_strPlanName, path, m_hWnd,
                                       [this](const ReportView::ReportExport::Result& r) {
                                         // Runs when the write finishes; success shows nothing,
                                         // and a failure shows its error text.
                                         m_bExporting = false;
                                         if (!r.ok) ShowMessage("导出数据失败：" + r.error);
                                       });
  return true;
}

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
