/*
 * Builds the panes of a report workspace from its name. It picks a layout (market, pane ids,
 * titles, classification names), creates each pane module in a host panel and places them, with
 * the data pane on the right and the other panes stacked in a left column. A workspace whose menu
 * entry targets the plan list gets the three-pane plan layout. Any other workspace is matched by a
 * market word in its name and falls back to 沪深. The container's WM_SIZE places the panes again.
 */
#include "report/ORBReportViewPanel.h"

#include "frame/FrameMenu.h"
#include "host/Log.h"
#include "host/SysKit.h"
#include "host/Window.h"
#include "navigation/ORBNaviTree.h"
#include "quotes/WorkspaceLookup.h"
#include "report/ORBReportData.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {

namespace {
constexpr const char* kDataPane = "_@TuTU_VRN_ReportData_";
constexpr const char* kNaviTree = "@Verdan_NaviTree";
constexpr const char* kIndexTitle = "指标导航";
constexpr const char* kPlanTitle = "我的方案";
constexpr const char* kNaviTitle = "导航树";
// The server plans' workspace: the plan editor, its indicator navigator and the
// list of the user's plans.
constexpr const char* kPlanEditorPane = "@Verdan_ReportNormal";
constexpr const char* kPlanNavigatorPane = "@Verdan_ReportNav";
constexpr const char* kPlanListPane = "@iRptMyPlan";

// This is a plain substring test, so a name holding several market words takes the first match in
// LayoutFor's order.
bool Contains(const utility::string_t& text, const char* word) { return text.find(word) != utility::string_t::npos; }

ReportViewLayout Make(const char* market, const char* indexTree, const char* myIndex,
                      const utility::string_t& classification) {
  ReportViewLayout l;
  l.market = market;
  // The order is fixed: 0 is the data pane, 1 the indicator tree, 2 the plans and 3 the navigation
  // tree. CreatePanelContent and LayoutPanes index panes by these positions, and only pane 3
  // carries classification names.
  l.panes = {{kDataPane, "", ""},
             {indexTree, kIndexTitle, ""},
             {myIndex, kPlanTitle, ""},
             {kNaviTree, kNaviTitle, classification}};
  return l;
}
}  // namespace

ReportViewLayout ORBReportViewPanel::LayoutFor(const utility::string_t& name) {
  // The checks run in the order 港股, 新三板, 海外; a name matching none, for example an empty one, gets
  // 沪深.
  if (Contains(name, "港股"))
    return Make("港股", "_@TuTU_VRN_ReportHKIndexTree_", "_@TuTU_VRN_ReportMyHKIndex_", "岚峰行业分类-港股");
  if (Contains(name, "新三板"))
    return Make("新三板", "_@TuTU_VRN_ReportNOIndexTree_", "_@TuTU_VRN_ReportMyNOTCBBIndex_",
                Text::Format("%s|%s|%s", "自定义-新三板", "岚峰行业分类-新三板", "标签分类-新三板"));
  if (Contains(name, "海外"))
    return Make("海外", "_@TuTU_VRN_ReportGBIndexTree_", "_@TuTU_VRN_ReportMyGBIndex_", "岚峰行业分类-海外");
  return Make("沪深", "_@TuTU_VRN_ReportIndexTree_", "_@TuTU_VRN_ReportMyIndex_",
              Text::Format("%s|%s|%s", "自定义-沪深", "岚峰行业分类-沪深", "标签分类-沪深"));
}

// With only three panes and no navigation tree, each check for more than three panes is false in
// this layout.
ReportViewLayout ORBReportViewPanel::PlanLayout() {
  ReportViewLayout l;
  l.market = "沪深";
  l.panes = {{kPlanEditorPane, "", ""}, {kPlanNavigatorPane, kIndexTitle, ""}, {kPlanListPane, kPlanTitle, ""}};
  return l;
}

bool ORBReportViewPanel::IsPlanWorkspace(const utility::string_t& workspaceName) {
  // The report entry of the menu names its workspace by its target.
  FrameMenuItemPtr item = FrameMenu::GetInstance().FindItemByName(workspaceName);
  // The lookup is retried with the menu number prefix stripped from the name.
  if (!item) item = FrameMenu::GetInstance().FindItemByName(StripMenuNumberPrefix(workspaceName));
  return item && item->GetType() == 4 && item->GetTarget() == kPlanListPane;
}

BOOL ORBReportViewPanel::CreatePanelContent(const ORBModuleParams& params, int) {
  utility::string_t name = GetName();
  // An unnamed panel takes the "Name" attribute of its first parameter, if there is one.
  if (name.empty() && !params.empty()) {
    auto it = params[0].attributes.find("Name");
    if (it != params[0].attributes.end()) name = it->second;
  }
  layout_ = IsPlanWorkspace(name) ? PlanLayout() : LayoutFor(name);
  // The navigation tree reads its classification names from the container.
  if (layout_.panes.size() > 3) SetAttributeEx("Classification", layout_.panes[3].classification);
  SetAttributeEx("Market", layout_.market);
  TavPanel9* panel = GetPanel();
  RECT rc;
  GetClientRect(m_hWnd, &rc);
  // The host panel is created only when it has no window yet; if that creation fails, no pane is
  // added.
  if (!panel->GetSafeHwnd() && !panel->Create(m_hWnd, rc, this)) return FALSE;
  panes_.clear();
  BOOL all = TRUE;
  for (const ReportViewPane& pane : layout_.panes) {
    TavModule9* module = panel->AddModule(pane.id);
    if (!module) {
      TavChartLog::LogWarning("[ORBReportViewPanel::CreatePanelContent] cannot create %s", pane.id.c_str());
      all = FALSE;
    } else if (!pane.title.empty()) {
      SetWindowText(module->m_hWnd, pane.title);
    }
    // A module that fails is kept as a null entry, so indices keep matching the layout's panes;
    // the other panes are still created and the result is FALSE.
    panes_.push_back(module);
  }
  // The market is set only when the first pane is an ORBReportData; a null entry casts to null and
  // is skipped.
  if (auto* data = dynamic_cast<ReportView::ORBReportData*>(panes_[0])) data->SetMarket(layout_.market);
  // The navigation pane shows the layout's classifications.
  if (panes_.size() > 3 && panes_[3]) {
    utility::string_t names = layout_.panes[3].classification;
    // SendMessage returns only after the pane has handled the message, so a local string passed by
    // address is enough.
    SendMessage(panes_[3]->GetSafeHwnd(), kMsgSetClassification, reinterpret_cast<WPARAM>(&names), 0);
  }
  MoveWindow(panel->GetSafeHwnd(), 0, 0, (int)rc.right, (int)rc.bottom, TRUE);
  LayoutPanes();
  return all;
}

void ORBReportViewPanel::LayoutPanes() {
  RECT rc;
  if (!GetClientRect(GetPanel()->GetSafeHwnd(), &rc)) return;
  const int w = (int)rc.right, h = (int)rc.bottom;
  // When the panel is not wider than twice kLeftWidth, the left column takes half the width.
  const int left = w > kLeftWidth * 2 ? kLeftWidth : w / 2;
  // Left panes: indicator tree, plans and navigation tree (45, 20 and 35 per
  // cent), or the plan workspace's navigator and plan list (60 and 40).
  const bool three = panes_.size() > 3;
  // For example, h = 1000 with four panes gives heights of 450, 200 and 350; with three panes it
  // gives 600 and 400, and the unused third slot is 0. Any remainder from integer division goes to
  // the last slot.
  const int treeH = h * (three ? 45 : 60) / 100, planH = three ? h * 20 / 100 : h - treeH;
  const int tops[] = {0, treeH, treeH + planH};
  const int heights[] = {treeH, planH, h - treeH - planH};
  // Pane 0 fills the right side at full height; pane i takes slot i-1 of the left column.
  for (size_t i = 0; i < panes_.size() && i < 4; ++i) {
    if (!panes_[i]) continue;
    if (i == 0)
      MoveWindow(panes_[i]->m_hWnd, left, 0, w - left, h, TRUE);
    else
      MoveWindow(panes_[i]->m_hWnd, 0, tops[i - 1], left, heights[i - 1], TRUE);
  }
}

LRESULT ORBReportViewPanel::OnContainerMessage(UINT msg, WPARAM wp, LPARAM lp) {
  // The base handler runs first, and then the panes are placed again for the new size.
  LRESULT r = ORBPanelContainer::OnContainerMessage(msg, wp, lp);
  if (msg == WM_SIZE) LayoutPanes();
  return r;
}

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
