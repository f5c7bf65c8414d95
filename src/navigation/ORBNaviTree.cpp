/*
 * Runs the classification tree panel. OnCreate builds the search edit, a border static and the
 * tree, binds the NaviTreeView and the search operation to the tree, and registers for competitor
 * notices, which OnNcDestory withdraws. Edit changes arrive through OnCommand and start a search,
 * while tree notifications and host messages arrive through OnMessage. A tree click and a chosen
 * search result both end in ChooseItem, which stores the node's block in m_currentBlock and
 * announces it. A double click refreshes an industry node instead.
 */
#include "navigation/ORBNaviTree.h"

#include "navigation/CompetitorData.h"

#include "host/Log.h"
#include "host/Window.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {

void AttachNaviSearch(NaviTreeSearchOperation& search, TavTreeCtrl& tree, const NaviTreeView& view) {
  // The lambdas capture the view by pointer, so the view must outlive every use of them by the
  // search operation.
  const NaviTreeView* v = &view;
  search.Attach(
      &tree,
      // A node is found by its label and its code; the name of the classification
      // it belongs to is no text of the node (a prefix of it would list every node).
      [v](HTREEITEM item, utility::string_t& second, utility::string_t& third) {
        const NaviTreeView::Entry* e = v->EntryFromItem(item);
        if (e) second = e->node->GetCode();
        third.clear();
      },
      [v](HTREEITEM item) { return v->ItemPath(item); });
}

BOOL ORBNaviTree::OnCreate() {
  ::SetWindowText(m_hWnd, "板块导航");
  m_controls.SetParent(m_hWnd);
  m_pSearchEdit = m_controls.CreateEdit("BLOCK_SEARCH_EDIT", "", kNaviSearchEditId, 0, 0, 0, 28);
  m_controls.CreateStatic("TREE_BORDER", "", 0, 30, 0, 0);
  RECT rc;
  GetClientRect(m_hWnd, &rc);
  RECT trc;
  trc.left = 1;
  trc.top = 31;
  // The tree sits one pixel inside the client area, below the 30-pixel search band and border. The
  // guards keep right and bottom no smaller than left and top, so a 0×0 client gives 1,31,1,31.
  trc.right = rc.right > 1 ? rc.right - 1 : 1;
  trc.bottom = rc.bottom > 31 ? rc.bottom - 1 : 31;
  m_treeCtrl.Create(TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, trc, m_hWnd, kNaviTreeCtrlId);
  m_view.Attach(&m_treeCtrl);
  AttachNaviSearch(m_search, m_treeCtrl, m_view);
  // This registration is paired with RemoveListener in OnNcDestory; reload notices reach OnMessage
  // as kMsgCompetitorsReloaded.
  CompetitorData::AddListener(m_hWnd);
  return TRUE;
}

void ORBNaviTree::OnNcDestory() { CompetitorData::RemoveListener(m_hWnd); }

BOOL ORBNaviTree::OnCommand(WPARAM wp, LPARAM) {
  // The search box's text changed (EN_CHANGE): search what it shows.
  constexpr WPARAM kEditChange = 0x0300;
  // WM_COMMAND packs the control id into the low word and the notification code into the high
  // word. Only EN_CHANGE from the search edit is handled; every other command returns FALSE.
  if ((wp & 0xFFFF) == kNaviSearchEditId && ((wp >> 16) & 0xFFFF) == kEditChange && m_pSearchEdit) {
    m_search.Search(m_pSearchEdit->GetWindowTextW());
    return TRUE;
  }
  return FALSE;
}

void ORBNaviTree::OnSize(UINT, int cx, int cy) {
  m_controls.RepositionControls();
  // This keeps the one-pixel inset and the 31-pixel top band. For example, cx 200 and cy 300 give
  // a 198×268 tree.
  m_treeCtrl.MoveWindow(1, 31, cx > 2 ? cx - 2 : 0, cy > 32 ? cy - 32 : 0);
}

LRESULT ORBNaviTree::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NOTIFY && lp) {
    const NMHDR* hdr = reinterpret_cast<const NMHDR*>(lp);
    if (hdr->idFrom == kNaviTreeCtrlId && hdr->code == NM_CLICK) OnClickTree();
    if (hdr->idFrom == kNaviTreeCtrlId && hdr->code == NM_DBLCLK) OnDblClickTree();
    // Every WM_NOTIFY with a non-null lParam is consumed here, including those from controls other
    // than the tree.
    return 0;
  }
  if (msg == kMsgSetClassification && wp) {
    SetClassificationName(*reinterpret_cast<const utility::string_t*>(wp));
    return 1;
  }
  // Returns the address of the member tree, which stays valid only while the panel lives.
  if (msg == kMsgGetNaviTreeCtrl) return reinterpret_cast<LRESULT>(&m_treeCtrl);
  if (msg == kMsgCompetitorsReloaded) {
    // The "自定义" nodes are built from the groups in force.
    if (m_view.GetClassification().find("自定义") != utility::string_t::npos)
      SetClassificationName(m_view.GetClassification());
    return 0;
  }
  return TavModule9::OnMessage(msg, wp, lp);
}

void ORBNaviTree::SetClassificationName(const utility::string_t& names) { m_view.SetClassification(names); }

Classification::StockListPtr ORBNaviTree::OnClickTree() { return ChooseItem(m_view.ClickedItem()); }

Classification::StockListPtr ORBNaviTree::ChooseItem(HTREEITEM item) {
  // A null item and a node whose block is not loaded yet both return null and leave m_currentBlock
  // unchanged.
  if (!item) return nullptr;
  Classification::StockListPtr block = m_view.GetItemSecurities(item);
  if (!block) {
    TavChartLog::LogNormal("[ORBNaviTree::OnClickTree] no block for %s yet", m_treeCtrl.GetItemText(item).c_str());
    return nullptr;
  }
  m_currentBlock = block;
  // The last argument is 0 for tree nodes; the self-block panel passes 1 for its list groups.
  AnnounceBlock(this, m_currentBlock, 0);
  return block;
}

void ORBNaviTree::OnDblClickTree() {
  const NaviTreeView::Entry* e = m_view.EntryFromItem(m_view.ClickedItem());
  // Only industry entries with a non-empty code are refreshed; double clicks on other kinds do
  // nothing.
  if (e && e->kind == NaviTreeView::Kind::Industry && !e->node->GetCode().empty()) e->node->UpdateData();
}

void ORBNaviTree::OnSearchText(const utility::string_t& text) {
  // The text is mirrored into the edit so the box shows what was searched, then the search runs
  // directly.
  if (m_pSearchEdit) m_pSearchEdit->SetWindowTextW(text);
  m_search.Search(text);
}

Classification::StockListPtr ORBNaviTree::ChooseSearchResult(int index) {
  const std::vector<HTREEITEM>& items = m_search.GetItems();
  if (index < 0 || index >= (int)items.size()) return nullptr;
  HTREEITEM item = items[(size_t)index];
  // The node is revealed and selected before ChooseItem, so the tree highlights the same node
  // whose block is announced.
  m_treeCtrl.EnsureVisible(item);
  m_treeCtrl.SelectItem(item);
  return ChooseItem(item);
}

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
