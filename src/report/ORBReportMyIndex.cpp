/*
 * Fills the my-plan panel's two-column list (name, date) from the shared MyIndexData store for the
 * panel's market, and turns a chosen row into a posted 0x65E9 message carrying that row's
 * indicator set. OnCreate builds the chart and list, registers the window with the store and then
 * fills the list. A refresh message or a data request refills it, a plan-saved message asks the
 * store to download again, and a select message applies a row. KeepSet makes the copy behind the
 * posted pointer and holds it for as long as the process runs.
 */
#include "report/ORBReportMyIndex.h"

#include <map>
#include <mutex>

#include "host/Log.h"
#include "host/SysKit.h"
#include "host/Window.h"
#include "report/ORBReportData.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {
namespace ReportView {
namespace ReportMyIndex {

namespace {

constexpr UINT kChartId = 0x3210;

// Sets sent with 0x65E9 travel as a pointer in a posted message; they stay here,
// one per chosen set, so a message that arrives late never reads freed memory.
const ReportIndexSet* KeepSet(const MyIndexItemPtr& item) {
  static std::mutex mutex;  // guards kept
  // Each entry also holds the item's shared pointer, so the item stays alive and its address, used
  // as the key, cannot be taken by another item while the entry exists.
  static std::map<const MyIndexItem*, std::pair<MyIndexItemPtr, std::shared_ptr<ReportIndexSet>>>* kept =
      new std::map<const MyIndexItem*, std::pair<MyIndexItemPtr, std::shared_ptr<ReportIndexSet>>>;
  std::lock_guard<std::mutex> lock(mutex);
  auto it = kept->find(item.get());
  // The copy is made once per item: every later choice of the same item posts the same pointer,
  // holding the indicators as they were at the first choice.
  if (it == kept->end()) {
    auto set = std::make_shared<ReportIndexSet>();
    for (const ReportIndexData& index : item->indicators) set->push_back(std::make_shared<ReportIndexData>(index));
    it = kept->emplace(item.get(), std::make_pair(item, set)).first;
  }
  return it->second.second.get();
}

}  // namespace

// The items are taken by value and swapped in, so a caller can move its vector in without a copy.
void VirtualListData::SetItems(std::vector<MyIndexItemPtr> items) {
  items_.swap(items);
  SetCount((int)items_.size());
}

MyIndexItemPtr VirtualListData::GetAt(int row) const {
  // Any row outside 0..size-1, such as -1 or size, gives nullptr.
  return row >= 0 && row < (int)items_.size() ? items_[(size_t)row] : nullptr;
}

Quillon::UI::VirtualListItemBuffer* VirtualListData::GetItem(int row, int col) {
  // One shared buffer is emptied and reused on each call, so a returned pointer holds its text
  // only until the next GetItem.
  buffer_.Empty();
  MyIndexItemPtr item = GetAt(row);
  // Unknown rows and columns other than 0 and 1 get the empty buffer rather than nullptr.
  if (!item || col < 0 || col > 1) return &buffer_;
  Quillon::UI::tagVirtualListItem it;
  // The date is printed as a plain integer, so 20251231 shows as "20251231".
  it.text = col == 0 ? item->name : Text::Format("%d", item->date);
  buffer_.Add(it);
  return &buffer_;
}

ORBReportMyIndex::~ORBReportMyIndex() { MyIndexData::GetInstance().UnregisterPanel(m_hWnd); }

BOOL ORBReportMyIndex::OnCreate() {
  RECT rc;
  GetClientRect(m_hWnd, &rc);
  // A failed chart creation ends OnCreate before the panel registers with the store.
  if (!m_chart.Create(m_hWnd, rc, kChartId)) return FALSE;
  m_chart.SetBorder(0, 0, 0, 0);
  m_pList = m_chart.CreateChartExtendPaint(Quillon::UI::CHART_EXTEND_MULTILINE_LIST_TYPE, "MyIndexList", &m_data);
  if (m_pList) {
    m_pList->SetAttribute("Chart_Extend_Left", 0);
    m_pList->SetAttribute("Chart_Extend_Top", 0);
    m_pList->SetAttribute("Chart_Extend_Right", -1);
    m_pList->SetAttribute("Chart_Extend_bottom", -1);
    m_pList->SetAttribute("CE_B_Enable_HScrollbar", 1);
    m_pList->SetAttribute("CE_B_Row_Spitline", 1);
    m_pList->SetAttribute("CE_B_Column_Spitline", 1);
    m_pList->SetAttribute("CE_L_Click_Select_Row", 1);
    m_pList->SetColumnCount(2);
    m_pList->SetColumn(0, "方案名称", 140);
    m_pList->SetColumn(1, "日期", 80);
  }
  m_chart.RecalcLayout();
  MyIndexData::GetInstance().RegisterPanel(m_hWnd);
  FillList();
  return TRUE;
}

void ORBReportMyIndex::OnNcDestory() { MyIndexData::GetInstance().UnregisterPanel(m_hWnd); }

void ORBReportMyIndex::OnSize(UINT, int cx, int cy) {
  // OnSize can arrive before OnCreate has made the chart window.
  if (!m_chart.GetSafeHwnd()) return;
  MoveWindow(m_chart.GetSafeHwnd(), 0, 0, cx, cy, TRUE);
  m_chart.SizeChange(cx, cy);
  m_chart.RecalcLayout();
}

void ORBReportMyIndex::FillList() {
  m_data.SetItems(MyIndexData::GetInstance().GetItems(m_strMarket));
  // When the store has no sets for this market, the count is zero.
  if (m_pList) m_pList->SetAttribute("V_List_Count", (int)m_data.GetItems().size());
  if (m_chart.GetSafeHwnd()) InvalidateRect(m_chart.GetSafeHwnd(), nullptr, FALSE);
}

bool ORBReportMyIndex::ApplyRow(int row) {
  MyIndexItemPtr item = m_data.GetAt(row);
  if (!item) return false;
  const ReportIndexSet* set = KeepSet(item);
  TavChartLog::LogNormal("[ORBReportMyIndex::ApplyRow] %s", item->name.c_str());
  // Without a container nothing is posted, yet the row still counts as applied and true is
  // returned.
  if (m_pContainer) PanelPostMessage(kMsgReportApplyIndexSet, 0, reinterpret_cast<LPARAM>(set));
  return true;
}

LRESULT ORBReportMyIndex::OnRequestData(WPARAM, LPARAM) {
  FillList();
  return 0;
}

LRESULT ORBReportMyIndex::OnMessage(UINT msg, WPARAM wp, LPARAM) {
  switch (msg) {
    case kMsgReportPlanSaved:
      // This case does not refill the list; the list refills when kMsgMyIndexRefreshed arrives.
      MyIndexData::GetInstance().DownloadData();
      return 0;
    case kMsgMyIndexRefreshed:
      FillList();
      return 0;
    case kMsgMyIndexSelect:
      // A row outside the list is ignored, because ApplyRow returns false for it.
      ApplyRow((int)wp);
      return 0;
    default:
      return 0;
  }
}

}  // namespace ReportMyIndex
}  // namespace ReportView
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
