/*
 * Runs the self-selected group panel: a one-column list of group names from SelfBlockData, an edit
 * button, and a classification tree below them. SelfBlockData::Refresh copies the named groups out
 * of the CompetitorData instance, and the list reads them back through GetItem, highlighting the
 * row in selected_. List clicks arrive as kMsgChartExtendClick and go to ChooseRow; tree clicks go
 * to OnClickTree. Both store and announce a block. The edit button opens the editor page and
 * starts a background reload, whose completion message refreshes the list and tree through
 * OnGroupsReloaded.
 */
#include "navigation/ORBSelfCommBlockNavi.h"

#include "frame/FrameMenu.h"
#include "host/Browser.h"
#include "host/Log.h"
#include "host/SysKit.h"
#include "host/Window.h"
#include "navigation/CompetitorData.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {

namespace {
constexpr int kListHeight = 200;
constexpr int kButtonHeight = 26;
}  // namespace

// ---- SelfBlockData ----

void SelfBlockData::Refresh() {
  names_.clear();
  std::shared_ptr<CompetitorData> holder = CompetitorData::GetInstance();
  for (int i = 0; i < holder->GetGroupCount(); ++i) {
    auto group = holder->GetGroup(i);
    if (group && !group->GetName().empty()) names_.push_back(group->GetName());
  }
  // SetCount gives the base ChartData the new row count. The selection is reset because a row
  // number may now name a different group.
  SetCount((int)names_.size());
  selected_ = -1;
}

const utility::string_t& SelfBlockData::GetName(int row) const {
  // A function-local static empty string lets out-of-range rows return a reference without
  // creating a temporary.
  static const utility::string_t empty;
  return row >= 0 && row < (int)names_.size() ? names_[(size_t)row] : empty;
}

int SelfBlockData::FindName(const utility::string_t& name) const {
  // This is a linear scan, and with duplicate names the first row wins.
  for (size_t i = 0; i < names_.size(); ++i)
    if (names_[i] == name) return (int)i;
  return -1;
}

Quillon::UI::VirtualListItemBuffer* SelfBlockData::GetItem(int row, int col) {
  // Only column 0 exists; any other cell, or a row out of range, returns null.
  if (row < 0 || row >= (int)names_.size() || col != 0) return nullptr;
  // cell_ is reused on every call, so the returned buffer holds only the latest cell and the next
  // GetItem overwrites it.
  cell_.Empty();
  Quillon::UI::tagVirtualListItem item;
  item.text = names_[(size_t)row];
  if (row == selected_) {
    // Only the selected row gets the text-colour flag and highlight flag; all other rows keep the
    // defaults.
    item.flag = Quillon::UI::VLIF_TEXTCOLOR | kSelectedItemFlag;
    item.textColor = kSelectedTextColor;
  }
  cell_.Add(item);
  return &cell_;
}

// ---- ORBSelfCommBlockNavi ----

BOOL ORBSelfCommBlockNavi::OnCreate() {
  RECT rc;
  GetClientRect(m_hWnd, &rc);
  m_chart = std::make_unique<Quillon::UI::ChartContainer>();
  RECT lrc;
  lrc.right = rc.right;
  lrc.bottom = kListHeight;
  m_chart->Create(m_hWnd, lrc);
  // m_data is passed by pointer, so the list reads this panel's member for as long as the paint
  // exists.
  m_pList = m_chart->CreateChartExtendPaint(Quillon::UI::CHART_EXTEND_MULTILINE_LIST_TYPE, "SELF_BLOCK_LIST", &m_data);
  if (m_pList) {
    m_pList->SetAttribute("Chart_Extend_Left", 0);
    m_pList->SetAttribute("Chart_Extend_Top", 0);
    m_pList->SetAttribute("Chart_Extend_Right", 0);
    m_pList->SetAttribute("Chart_Extend_bottom", 0);
    m_pList->SetColumnCount(1);
    m_pList->SetColumn(0, "自选板块", 200);
  }
  m_controls.SetParent(m_hWnd);
  m_controls.CreateButton("SELF_BLOCK_EDIT", "编辑", kSelfBlockEditButton, 0, kListHeight, 0, kButtonHeight);
  RECT trc;
  trc.top = kListHeight + kButtonHeight;
  trc.right = rc.right;
  // The tree starts below the list and the button, 226 pixels down. On a short client its bottom
  // clamps to its top.
  trc.bottom = rc.bottom > trc.top ? rc.bottom : trc.top;
  m_treeCtrl.Create(TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, trc, m_hWnd, kSelfBlockTreeCtrlId);
  m_view.Attach(&m_treeCtrl);
  // The list is filled once at creation; later changes come through OnGroupsReloaded.
  RefreshList();
  CompetitorData::AddListener(m_hWnd);
  return TRUE;
}

void ORBSelfCommBlockNavi::OnSize(UINT, int cx, int cy) {
  // The list keeps a fixed height of kListHeight; only its width follows the panel.
  if (m_chart) MoveWindow(m_chart->GetSafeHwnd(), 0, 0, cx, kListHeight, TRUE);
  if (m_chart) m_chart->SizeChange(cx, kListHeight);
  m_controls.RepositionControls();
  int top = kListHeight + kButtonHeight;
  // For example, cy 500 leaves a 274-pixel tree, and any cy at or below 226 gives height 0.
  m_treeCtrl.MoveWindow(0, top, cx, cy > top ? cy - top : 0);
}

void ORBSelfCommBlockNavi::OnNcDestory() {
  CompetitorData::RemoveListener(m_hWnd);
  // The paint is removed from its container and the pointer cleared, so later messages and
  // RefreshList skip the list.
  if (m_chart && m_pList) m_chart->RemovePaint(m_pList);
  m_pList = nullptr;
}

LRESULT ORBSelfCommBlockNavi::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NOTIFY && lp) {
    const NMHDR* hdr = reinterpret_cast<const NMHDR*>(lp);
    if (hdr->idFrom == kSelfBlockTreeCtrlId && hdr->code == NM_CLICK) OnClickTree();
    return 0;
  }
  // Only clicks from this panel's own list paint are taken, with lParam giving the row.
  if (msg == kMsgChartExtendClick && m_pList && wp == reinterpret_cast<WPARAM>(m_pList)) {
    ChooseRow((int)lp);
    return 0;
  }
  if (msg == kMsgCompetitorsReloaded) {
    OnGroupsReloaded();
    return 0;
  }
  return TavModule9::OnMessage(msg, wp, lp);
}

BOOL ORBSelfCommBlockNavi::OnCommand(WPARAM wp, LPARAM) {
  // kSelfBlockEditClick is compared as the notification code in the high word of wParam.
  if ((wp & 0xFFFF) == kSelfBlockEditButton && ((wp >> 16) & 0xFFFF) == (WPARAM)kSelfBlockEditClick) {
    EditGroups();
    return TRUE;
  }
  return FALSE;
}

void ORBSelfCommBlockNavi::SetClassificationName(const utility::string_t& names) { m_view.SetClassification(names); }

void ORBSelfCommBlockNavi::RefreshList() {
  m_data.Refresh();
  if (m_pList) {
    m_pList->SetAttribute("V_List_Count", m_data.GetNameCount());
    // The list's data offset and selection are reset along with the reloaded names.
    m_pList->SetAttribute("CE_L_DataOffset", 0);
    m_pList->SetAttribute("CE_L_Sel_Nothing", 0);
  }
  m_data.SetSelected(-1);
  InvalidateRect(m_hWnd, nullptr, FALSE);
}

void ORBSelfCommBlockNavi::SelectByName(const utility::string_t& name) {
  // An empty name returns without a repaint; an unlisted name only repaints, and the selection
  // stays as it was.
  if (name.empty()) return;
  int row = m_data.FindName(name);
  if (row >= 0) {
    if (m_pList) m_pList->SetAttribute("CE_L_Click_Select_Row", row);
    m_data.SetSelected(row);
  }
  InvalidateRect(m_hWnd, nullptr, FALSE);
}

void ORBSelfCommBlockNavi::SelectTreeItemByName(const utility::string_t& name) {
  HTREEITEM item = m_view.FindItemByName(name);
  if (!item) return;
  m_treeCtrl.EnsureVisible(item);
  m_treeCtrl.SelectItem(item);
}

Classification::StockListPtr ORBSelfCommBlockNavi::ChooseRow(int row) {
  // The row is checked against the current names, and the group must still have a block in
  // CompetitorData. Any failure leaves the selection and m_currentBlock unchanged.
  if (row < 0 || row >= m_data.GetNameCount()) return nullptr;
  const utility::string_t& name = m_data.GetName(row);
  if (name.empty()) return nullptr;
  Classification::StockListPtr block = CompetitorData::GetInstance()->GetBlock(name);
  if (!block) return nullptr;
  m_data.SetSelected(row);
  m_currentBlock = block;
  // Groups from the list are announced with 1, while tree nodes use 0.
  AnnounceBlock(this, m_currentBlock, 1);
  InvalidateRect(m_hWnd, nullptr, FALSE);
  return block;
}

Classification::StockListPtr ORBSelfCommBlockNavi::OnClickTree() {
  HTREEITEM item = m_view.ClickedItem();
  Classification::StockListPtr block = m_view.GetItemSecurities(item);
  // If the node has no block, m_currentBlock keeps its previous value.
  if (!block) return nullptr;
  m_currentBlock = block;
  AnnounceBlock(this, m_currentBlock, 0);
  return block;
}

void ORBSelfCommBlockNavi::EditGroups() {
  utility::string_t url =
      Quillon::Text::Format("http://%s/verdoNew/addBenchCompanys.html?userid=%s",
                            FrameMenu::GetInstance().GetWebDomain().c_str(), __logon_account__.c_str());
  // The background reload below starts only once this call returns.
  IEInterface::ChromeDialogDoModal(url, 966, 592, "");
  // The groups come back in the background; OnGroupsReloaded shows them.
  CompetitorData::ReloadInBackground();
}

void ORBSelfCommBlockNavi::OnGroupsReloaded() {
  RefreshList();
  // The custom top nodes of the tree show the groups too.
  if (!m_view.GetClassification().empty()) m_view.SetClassification(m_view.GetClassification());
}

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
