/*
 * Shows the user's plans on the plan service in a grid and drives three actions: list, open and
 * delete. LoadList and DeleteSelected send a request whose reply comes back to this window as
 * kMsgListPlans or kMsgDeletePlan, and m_pending counts the replies still due. A successful delete
 * posts kRptMsgPlansChanged to the panel, and receiving that message reloads the list, so the grid
 * follows the server after each change. Opening a plan only posts its name to the panel for the
 * editor to fetch.
 */
#include "report/ORBRptVerdanPlanMgr.h"

#include "frame/MyMessageBox.h"
#include "host/Log.h"
#include "host/NetJson.h"
#include "host/SysKit.h"
#include "host/Window.h"
#include "report/ORBVerdanRptNormal.h"
#include "report/ReportPlan.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {

namespace Plan = ReportView::ReportPlan;

namespace {
constexpr UINT kGridId = 0x2002;
constexpr const char* kUpdateTimeText = "更新时间";
}  // namespace

BOOL ORBRptVerdanPlanMgr::OnCreate() {
  RECT rc;
  GetClientRect(m_hWnd, &rc);
  // The grid fills the client area from creation on, and OnSize keeps it that way.
  m_grid.InitInstance(m_hWnd, rc, kGridId);
  m_grid.InsertColumn(0, "方案名称", 160);
  m_grid.InsertColumn(1, kUpdateTimeText, 120);
  LoadList();
  return TRUE;
}

void ORBRptVerdanPlanMgr::OnSize(UINT, int cx, int cy) {
  if (m_grid.GetSafeHwnd()) MoveWindow(m_grid.GetSafeHwnd(), 0, 0, cx, cy, TRUE);
}

BOOL ORBRptVerdanPlanMgr::LoadList() {
  const std::string body = Plan::ListPlansBody(__logon_account__);
  const utility::string_t url = Plan::PlanServiceUrl(Plan::kPathListPlan);
  TavChartLog::LogNormal("[ORBRptVerdanPlanMgr::LoadList] url:%s. Post:\r\n%s", url.c_str(), body.c_str());
  // m_pending rises only once the request has gone out, so a request that fails to send leaves no
  // reply to wait for.
  if (!RequestHttpCtrl(url, m_hWnd, Plan::kMsgListPlans, 1, body, 1)) return FALSE;
  ++m_pending;
  return TRUE;
}

std::vector<utility::string_t> ORBRptVerdanPlanMgr::GetPlanNames() const {
  std::vector<utility::string_t> names;
  for (int r = 0; r < m_grid.GetRowCount(); ++r) names.push_back(m_grid.GetItemText(r, 0));
  return names;
}

BOOL ORBRptVerdanPlanMgr::OpenPlan(int row) {
  if (row < 0 || row >= m_grid.GetRowCount()) return FALSE;
  // The name is kept in a member because only its pointer travels with the posted message; a local
  // string would be gone before the editor reads it.
  m_strOpening = m_grid.GetItemText(row, 0);
  if (m_strOpening.empty()) return FALSE;
  return PanelPostMessage(kRptMsgLoadPlan, 0, reinterpret_cast<LPARAM>(m_strOpening.c_str()));
}

BOOL ORBRptVerdanPlanMgr::DeleteSelected() {
  const int row = m_grid.GetSelectedRow();
  const utility::string_t name = row >= 0 ? m_grid.GetItemText(row, 0) : utility::string_t();
  // No selection (row -1) and a row with an empty name are treated alike.
  if (name.empty()) {
    MyMessageBox("请选择方案。", MyMessageBox::kDefaultCaption, MyMessageBox::kStyleOk).ShowNotice();
    return FALSE;
  }
  MyMessageBox ask(Text::Format("确定删除方案[%s]吗?", name.c_str()), MyMessageBox::kDefaultCaption,
                   MyMessageBox::kStyleOkCancel);
  if (ask.DoModal() != IDOK) return FALSE;
  const std::string body = Plan::PlanNameBody(__logon_account__, name);
  const utility::string_t url = Plan::PlanServiceUrl(Plan::kPathDeletePlan);
  TavChartLog::LogNormal("[ORBRptVerdanPlanMgr::DeletePlan] url:%s. Post:\r\n%s", url.c_str(), body.c_str());
  if (!RequestHttpCtrl(url, m_hWnd, Plan::kMsgDeletePlan, 1, body, 1)) return FALSE;
  ++m_pending;
  return TRUE;
}

LRESULT ORBRptVerdanPlanMgr::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == kRptMsgPlansChanged) {
    LoadList();
    return 0;
  }
  if (msg != Plan::kMsgListPlans && msg != Plan::kMsgDeletePlan) return TavModule9::OnMessage(msg, wp, lp);
  // The reply object is read once and released here for both messages, before any parse can return
  // early.
  HttpMsgData* data = reinterpret_cast<HttpMsgData*>(lp);
  const std::string body = data ? data->GetContent() : std::string();
  if (data) data->Release();
  // The count never drops below zero, even for a reply that was not counted.
  if (m_pending > 0) --m_pending;
  if (msg == Plan::kMsgListPlans) {
    std::vector<utility::string_t> names;
    // A reply that does not parse leaves the previous rows in place.
    if (!Plan::ParseListReply(body, names)) {
      TavChartLog::LogWarning("[ORBRptVerdanPlanMgr::LoadList] reply is not a plan list (status %d)", (int)wp);
      return 0;
    }
    m_grid.DeleteAllItems();
    for (const utility::string_t& name : names) {
      int row = m_grid.InsertItem(m_grid.GetRowCount(), name);
      m_grid.SetItemText(row, 1, kUpdateTimeText);
    }
    m_grid.Invalidate();
    return 0;
  }
  utility::string_t error;
  if (Plan::CheckResultReply(body, error)) {
    // The grid is not edited here; the plans-changed message brings a fresh list from the server,
    // the same path a save in the editor takes.
    PanelPostMessage(kRptMsgPlansChanged, 0, 0);
  } else {
    TavChartLog::LogWarning("[ORBRptVerdanPlanMgr::DeletePlan] %s", error.c_str());
    MyMessageBox(error, MyMessageBox::kDefaultCaption, MyMessageBox::kStyleOk).ShowNotice();
  }
  return 0;
}

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
