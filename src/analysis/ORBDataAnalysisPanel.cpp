/*
 * Builds an analysis workspace inside the container's inner panel. CreatePanelContent settles the
 * panel name, maps it through ChoosePage to a module type, and adds the slots (navigation plus the
 * analysis module, and a browser on the competition page). It hands the navigation and the module
 * the same classification pair. LayoutSlots places each slot by dock area, both at creation and
 * again on each WM_SIZE the container receives.
 */
#include "analysis/ORBDataAnalysisPanel.h"

#include <algorithm>

#include "analysis/ORBDataAnalysis.h"
#include "host/Log.h"
#include "host/SysKit.h"
#include "host/Window.h"
#include "navigation/NaviTreeView.h"
#include "navigation/ORBNaviTree.h"
#include "navigation/ORBSelfCommBlockNavi.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {

namespace {
// Folds only ASCII A–Z to lower case; every other byte, including those of multibyte characters,
// must match exactly.
bool EqualsNoCase(const utility::string_t& a, const char* b) {
  utility::string_t bb(b);
  // Differing byte lengths can never be equal, and this check also keeps the loop within both
  // strings.
  if (a.size() != bb.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = bb[i];
    if (x >= 'A' && x <= 'Z') x = (char)(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = (char)(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}
}  // namespace

ORBDataAnalysisPanel::~ORBDataAnalysisPanel() = default;

// With "(A)X" the result is "X"; a name without a leading "(" or without any ")" comes back
// unchanged.
utility::string_t ORBDataAnalysisPanel::PageLabel(const utility::string_t& panelName) {
  if (!panelName.empty() && panelName[0] == '(') {
    size_t close = panelName.find(')');
    if (close != utility::string_t::npos && close > 0) return panelName.substr(close + 1);
  }
  return panelName;
}

ORBDataAnalysisPanel::PageChoice ORBDataAnalysisPanel::ChoosePage(const utility::string_t& panelName) {
  utility::string_t label = PageLabel(panelName);
  // Each label maps to a module type and caption; any unmatched label falls through to the default
  // page at the end.
  if (EqualsNoCase(label, "IPO前景展望")) return {"_@Tutu_VRN_IPODataAnalysis_", "维丹IPO前景展望", false};
  if (EqualsNoCase(label, "经营分析")) return {"_@Tutu_VRN_OperDataAnalysis_", "维丹经营分析", false};
  if (EqualsNoCase(label, "资本市场路线")) return {"_@Tutu_VRN_CMRDataAnalysis_", "资本市场路线", false};
  // The capital-market lines module shares the subject (and its caption) with the
  // route module; the menus name it "资本市场线".
  if (EqualsNoCase(label, "资本市场线")) return {"_@Tutu_VRN_CMLDataAnalysis_", "资本市场路线", false};
  // This is the only label that sets the competition flag, which selects the three-slot layout in
  // CreatePanelContent.
  if (EqualsNoCase(label, "竞争分析")) return {"_@Tutu_VRN_CompDataAnalysis_", "维丹竞争分析", true};
  return {"_@Tutu_VRN_DataAnalysis_", "维丹估值分析", false};
}

void ORBDataAnalysisPanel::SetAttribute(const utility::string_t& name, const utility::string_t& value) {
  if (name == kNameAttribute)
    m_strPanelName = value;
  else
    SetAttributeEx(name, value);
}

// On failure this logs and returns null without recording a slot, so m_slots holds only modules
// that were created. An empty caption keeps the module's own window text.
TavModule9* ORBDataAnalysisPanel::AddSlot(const std::string& id, const utility::string_t& caption, int dockArea,
                                          int dockFlag) {
  TavModule9* module = GetPanel()->AddModule(id);
  if (!module) {
    TavChartLog::LogWarning("[ORBDataAnalysisPanel::CreatePanelContent] cannot create %s", id.c_str());
    return nullptr;
  }
  if (!caption.empty()) SetWindowText(module->m_hWnd, caption);
  AnalysisPanelSlot slot;
  slot.module = module;
  slot.id = id;
  slot.dockArea = dockArea;
  slot.dockFlag = dockFlag;
  m_slots.push_back(slot);
  return module;
}

// The block navigation is called directly. Any other navigation gets a message carrying a pointer
// to a local copy, which stays valid because SendMessage waits until the message is handled.
void ORBDataAnalysisPanel::GiveClassification(TavModule9* navi, const utility::string_t& pair) {
  if (auto* self = dynamic_cast<ORBSelfCommBlockNavi*>(navi)) {
    self->SetClassificationName(pair);
  } else if (navi) {
    utility::string_t text = pair;
    SendMessage(navi->GetSafeHwnd(), kMsgSetClassification, reinterpret_cast<WPARAM>(&text), 0);
  }
}

TavModule9* ORBDataAnalysisPanel::GetNavigation() const {
  for (const AnalysisPanelSlot& s : m_slots)
    if (s.id == kNaviId) return s.module;
  return nullptr;
}

BOOL ORBDataAnalysisPanel::CreatePanelContent(const ORBModuleParams& params, int) {
  if (m_strPanelName.empty()) {
    // Looked at only when no name was set by SetAttribute; if several params carry the attribute,
    // the last one wins.
    for (const ORBModuleParam& p : params) {
      auto it = p.attributes.find(kNameAttribute);
      if (it != p.attributes.end()) m_strPanelName = it->second;
    }
  }
  if (m_strPanelName.empty()) m_strPanelName = GetAttributeEx(kNameAttribute);
  if (m_strPanelName.empty()) m_strPanelName = GetName();

  RECT rc{};
  GetClientRect(m_hWnd, &rc);
  TavPanel9* inner = GetPanel();
  // The inner panel is created only once, so a repeated call reuses it; if creation fails, nothing
  // else is built.
  if (!inner->GetSafeHwnd() && !inner->Create(m_hWnd, rc, this)) return FALSE;

  m_page = ChoosePage(m_strPanelName);
  // Slots are rebuilt from scratch, so a second call does not append duplicates to the layout.
  m_slots.clear();
  utility::string_t pair;
  TavModule9* navi = nullptr;
  if (!m_page.competition) {
    pair = Text::Format("%s|%s", "岚峰行业分类-沪深", "标签分类-沪深");
    // On the plain page the module is added first in the module area (0) and the navigation
    // second. The competition branch adds the navigation first, then the module in area 3 and the
    // browser in area 4.
    m_pModule = AddSlot(m_page.id, m_page.caption, 0, 0);
    navi = AddSlot(kNaviId, kNaviCaption, 1, 2);
  } else {
    pair = Text::Format("%s|%s", "岚峰行业分类-沪深新三板路演", "标签分类-沪深");
    navi = AddSlot(kNaviId, kNaviCaption, 1, 0);
    m_pModule = AddSlot(m_page.id, m_page.caption, 3, 2);
    AddSlot(kBrowserId, "Chrome浏览", 4, 2);
  }
  GiveClassification(navi, pair);
  if (auto* analysis = dynamic_cast<DataAnalysis::ORBDataAnalysis*>(m_pModule)) {
    analysis->SetName(m_strPanelName);
    analysis->SetClassificationName(pair);
  }
  MoveWindow(inner->GetSafeHwnd(), 0, 0, (int)rc.right, (int)rc.bottom, TRUE);
  ShowWindow(inner->GetSafeHwnd(), 1);
  LayoutSlots();
  // Success depends only on the analysis module; a missing navigation or browser slot does not
  // fail creation.
  return m_pModule ? TRUE : FALSE;
}

void ORBDataAnalysisPanel::LayoutSlots() {
  RECT rc{};
  if (!GetClientRect(GetPanel()->GetSafeHwnd(), &rc)) return;
  const int w = (int)rc.right, h = (int)rc.bottom;
  // The navigation column is 240 wide unless the panel is narrower than 480; with w = 400 it gets
  // 200.
  const int left = w > kNaviWidth ? kNaviWidth : w / 2;
  // The competition page: its report-type lists (dock area 3) in a strip on top, the
  // browser panel (dock area 4) with the generated page in all the room below them.
  bool hasPage = false;
  for (const AnalysisPanelSlot& s : m_slots) hasPage |= s.dockArea == 4;
  // The top strip exists only when a browser slot (area 4) is present, and it is capped at half
  // the height: with h = 150 it is 75.
  const int top = hasPage ? std::min(kTopDockHeight, h / 2) : 0;
  for (const AnalysisPanelSlot& s : m_slots) {
    if (!s.module) continue;
    // Area 0, and area 3 when no browser is present, fill the whole right column at full height.
    if (s.dockArea == 1)
      MoveWindow(s.module->m_hWnd, 0, 0, left, h, TRUE);
    else if (s.dockArea == 4)
      MoveWindow(s.module->m_hWnd, left, top, w - left, h - top, TRUE);
    else if (hasPage && s.dockArea == 3)
      MoveWindow(s.module->m_hWnd, left, 0, w - left, top, TRUE);
    else
      MoveWindow(s.module->m_hWnd, left, 0, w - left, h, TRUE);
  }
}

LRESULT ORBDataAnalysisPanel::OnContainerMessage(UINT msg, WPARAM wp, LPARAM lp) {
  // The navigation side posts the block to the modules itself; a copy reaching the
  // container must not start a second load.
  if (msg == kMsgNewBlock) return 0;
  // The inner panel follows the container's client size first, so LayoutSlots reads the new size
  // from it.
  if (msg == WM_SIZE) {
    RECT rc{};
    GetClientRect(m_hWnd, &rc);
    MoveWindow(GetPanel()->GetSafeHwnd(), 0, 0, (int)rc.right, (int)rc.bottom, TRUE);
    LayoutSlots();
    return 0;
  }
  return ORBPanelContainer::OnContainerMessage(msg, wp, lp);
}

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
