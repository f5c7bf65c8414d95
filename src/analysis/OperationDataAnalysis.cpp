#include "analysis/OperationDataAnalysis.h"

#include <algorithm>
#include <cstring>

#include "analysis/CompanyPages.h"
#include "host/SysKit.h"
#include "host/Window.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {
namespace OperationDataAnalysis {

using namespace Quillon::UI;
using DataAnalysis::AnalysisPageDef;
using DataAnalysis::tagAnalysisLabel;
using DataAnalysis::VirtaulIndexDataPtr;

namespace {
constexpr const char* kIndexList = "INDEX_LABEL_LIST";

tagAnalysisLabel LabelOf(const DataAnalysis::VirtaulIndexData& index) {
  tagAnalysisLabel l{};
  std::string cap = Text::CutChars(index.caption, 40);
  std::strncpy(l.caption, cap.c_str(), sizeof l.caption - 1);
  l.colour = index.colour;
  l.selected = index.selected;
  l.column = index.column;
  return l;
}
}  // namespace

ORBDataAnalysis::ORBDataAnalysis() : m_menu(DataAnalysis::OperationMenu()) { m_strName = "经营分析"; }

const std::vector<AnalysisPageDef>& ORBDataAnalysis::Pages() const { return DataAnalysis::OperationPages(); }

std::vector<utility::string_t> ORBDataAnalysis::MenuLabels() const { return m_menu; }

void ORBDataAnalysis::OnSize(UINT type, int cx, int cy) {
  DataAnalysis::ORBDataAnalysis::OnSize(type, cx, cy);
  ApplyPageLayout();
}

void ORBDataAnalysis::OnMenuItemSelected(int index) {
  DataAnalysis::ORBDataAnalysis::OnMenuItemSelected(index);
  // Leaving or entering the share page changes the chart border.
  if (m_nWidth > 0 && m_nHeight > 0) {
    Layout(m_nWidth, m_nHeight);
    ApplyPageLayout();
  }
}

void ORBDataAnalysis::ApplyPageLayout() {
  if (!m_pChart) return;
  const bool share = m_strCurrentMenu == DataAnalysis::kSharePageLabel;
  // The pie needs no list below it: the list is hidden on the share page.
  if (Quillon::UI::IExtendPainting* list = GetExtend("CHART_EXTEND_MULTILINE_LIST")) list->Show(share ? FALSE : TRUE);
  if (!share) return;
  m_pChart->SetBorder(192, 138, 20, 20);
  m_pChart->RecalcLayout();
  InvalidateRect(m_hWnd, nullptr, TRUE);
}

void ORBDataAnalysis::SelectMenuItem(const utility::string_t& label) {
  bool onMenu = std::find(m_menu.begin(), m_menu.end(), label) != m_menu.end();
  if (!onMenu && DataAnalysis::FindPage(Pages(), label)) {
    m_menu.push_back(label);
    int n = m_menuItems.GetCount();
    m_menuItems.SetCount(n + 1);
    m_menuItems.SetItemText(n, Text::CutChars(label, 64));
  }
  DataAnalysis::ORBDataAnalysis::SelectMenuItem(label);
}

void ORBDataAnalysis::FillLabelLists() {
  if (m_strCurrentMenu != DataAnalysis::kAbilityPageLabel || !m_pData) {
    DataAnalysis::ORBDataAnalysis::FillLabelLists();
    return;
  }
  for (auto& table : m_labelLists) table.Empty();
  const std::vector<VirtaulIndexDataPtr>& indexes = m_pData->GetIndexes();
  const auto& groups = DataAnalysis::AbilityLabelGroups();
  size_t next = 0;
  for (size_t g = 0; g < groups.size(); ++g) {
    ChartDataArray<tagAnalysisLabel>& table = m_labelLists[g + 1];
    int firstSelected = -1;
    for (int k = 0; k < groups[g].count && next < indexes.size(); ++k, ++next) {
      int n = table.Add(LabelOf(*indexes[next]));
      if (indexes[next]->selected && firstSelected < 0) firstSelected = n;
    }
    if (IExtendPainting* e = GetExtend(groups[g].listName)) {
      e->Show(TRUE);
      e->SetAttribute("CE_LabelList_Type", m_nLabelListType);
      e->SetAttribute("CE_LabelList_Selected", firstSelected);
    }
    if (m_pCaptions[g]) m_pCaptions[g]->ShowWindow(TRUE);
  }
  if (IExtendPainting* e = GetExtend(kIndexList)) {
    e->Show(FALSE);
    e->SetAttribute("CE_LabelList_Selected", -1);
  }
  if (m_pIndexCaption) m_pIndexCaption->ShowWindow(FALSE);
}

}  // namespace OperationDataAnalysis
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
