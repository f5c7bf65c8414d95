/*
 * Runs the operation analysis page on top of the shared analysis module. On the ability page,
 * FillLabelLists splits the indicators across the ability groups, and ArrangeAbilityGroups packs
 * those groups into at most two per row. Resizing and menu changes rerun the page layout, which
 * hides the multiline list on the share page. SelectMenuItem can append known pages to the menu.
 */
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

// Width a label list gives a label: its text (13 px characters, narrower ASCII)
// between paddings, with the colour square of an unselected label, and the gap.
int EstimatedLabelWidth(const utility::string_t& caption) {
  // Counts bytes as UTF-8: ASCII adds 7.5 and each lead byte adds 13.5, while continuation bytes
  // add nothing. "AB" plus two CJK characters gives 15 + 27 = 42, and 42 + 37 = 79.
  double text = 0;
  for (size_t i = 0; i < caption.size(); ++i) {
    unsigned char c = (unsigned char)caption[i];
    if (c < 0x80)
      text += 7.5;
    else if (c >= 0xC0)
      text += 13.5;
  }
  return (int)text + 8 + 13 + 8 + 8;
}

constexpr int kGroupCaptionWidth = 77;  // "盈利能力" and its gap to the labels
constexpr int kGroupGap = 30;
}  // namespace

ORBDataAnalysis::ORBDataAnalysis() : m_menu(DataAnalysis::OperationMenu()) { m_strName = "经营分析"; }

const std::vector<AnalysisPageDef>& ORBDataAnalysis::Pages() const { return DataAnalysis::OperationPages(); }

std::vector<utility::string_t> ORBDataAnalysis::MenuLabels() const { return m_menu; }

void ORBDataAnalysis::OnSize(UINT type, int cx, int cy) {
  DataAnalysis::ORBDataAnalysis::OnSize(type, cx, cy);
  ApplyPageLayout();
  ArrangeAbilityGroups();
}

void ORBDataAnalysis::ArrangeAbilityGroups() {
  // Runs only on the ability page and only once a width is known.
  if (m_strCurrentMenu != DataAnalysis::kAbilityPageLabel || m_nWidth <= 0) return;
  const auto& groups = DataAnalysis::AbilityLabelGroups();
  std::vector<int> widths;
  for (size_t g = 0; g < groups.size(); ++g) {
    int w = kGroupCaptionWidth;
    // Group g uses label list g + 1; list 0 is not used by the ability groups.
    const auto& table = m_labelLists[g + 1];
    for (int k = 0; k < table.GetCount(); ++k)
      w += EstimatedLabelWidth(const_cast<ChartDataArray<tagAnalysisLabel>&>(table)[k].caption);
    widths.push_back(w);
  }
  // Rows of groups, in order; the second group of a row starts at 397 as designed
  // when the first leaves room.
  const int room = m_nWidth - 40;
  std::vector<std::vector<size_t>> rows;
  std::vector<int> used;
  for (size_t g = 0; g < groups.size(); ++g) {
    // A row takes at most two groups, and the second joins only when its width fits after the gap.
    if (!rows.empty() && rows.back().size() == 1 && used.back() + kGroupGap + widths[g] <= room) {
      rows.back().push_back(g);
      // Mirrors the x placement below, measured from the left margin. Widths 200 and 300 give
      // max(230, 377) + 300 = 677, and the second group starts at x = 397.
      used.back() = std::max(used.back() + kGroupGap, 377) + widths[g];
    } else {
      rows.push_back({g});
      used.push_back(widths[g]);
    }
  }
  // A third row tightens the row tops and heights. Only the first three rows are placed; groups in
  // later rows keep their old positions.
  const bool three = rows.size() > 2;
  const int rowTop[3] = {three ? 54 : 60, three ? 81 : 101, 108};
  for (size_t r = 0; r < rows.size() && r < 3; ++r) {
    int x = 20;
    for (size_t k = 0; k < rows[r].size(); ++k) {
      const size_t g = rows[r][k];
      if (k > 0) x = std::max(x + kGroupGap, 397);
      // The last group of a row stretches its list to the right margin; an earlier group's list
      // ends at its own estimated width.
      const int listRight = k + 1 < rows[r].size() ? x + widths[g] : m_nWidth - 20;
      if (m_pCaptions[g])
        m_pCaptions[g]->SetPlacement(x, three ? rowTop[r] : rowTop[r] + (r == 0 ? 0 : 4), 70, three ? 26 : 30);
      if (IExtendPainting* e = GetExtend(groups[g].listName)) {
        e->SetAttribute("Chart_Extend_Left", x + kGroupCaptionWidth);
        e->SetAttribute("Chart_Extend_Top", rowTop[r]);
        // The value given is the list's width, from its left edge at x + 77 to listRight.
        e->SetAttribute("Chart_Extend_Right", listRight - (x + kGroupCaptionWidth));
        e->SetAttribute("Chart_Extend_bottom", three ? 26 : 32);
      }
      x += widths[g];
    }
  }
  // Controls, chart layout and repaint follow every change of placement.
  m_controls.RepositionControls();
  if (m_pChart) m_pChart->RecalcLayout();
  InvalidateRect(m_hWnd, nullptr, TRUE);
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
  // Other pages keep the border that Layout set; only the share page gets its own border.
  if (!share) return;
  m_pChart->SetBorder(192, 138, 20, 20);
  m_pChart->RecalcLayout();
  InvalidateRect(m_hWnd, nullptr, TRUE);
}

void ORBDataAnalysis::SelectMenuItem(const utility::string_t& label) {
  bool onMenu = std::find(m_menu.begin(), m_menu.end(), label) != m_menu.end();
  // A label that is not on the menu but is a known page is appended as a new item, its text cut to
  // 64 characters; any other label goes straight to the base.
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
  // Every list is emptied, including ones this page does not refill.
  for (auto& table : m_labelLists) table.Empty();
  const std::vector<VirtaulIndexDataPtr>& indexes = m_pData->GetIndexes();
  const auto& groups = DataAnalysis::AbilityLabelGroups();
  size_t next = 0;
  for (size_t g = 0; g < groups.size(); ++g) {
    ChartDataArray<tagAnalysisLabel>& table = m_labelLists[g + 1];
    int firstSelected = -1;
    // Indicators are consumed in order, groups[g].count at a time; when they run out, later groups
    // stay short or empty.
    for (int k = 0; k < groups[g].count && next < indexes.size(); ++k, ++next) {
      int n = table.Add(DataAnalysis::MakeAnalysisLabel(*indexes[next]));
      // The group's list highlights its first selected indicator, or nothing (-1) when none is
      // selected.
      if (indexes[next]->selected && firstSelected < 0) firstSelected = n;
    }
    if (IExtendPainting* e = GetExtend(groups[g].listName)) {
      e->Show(TRUE);
      e->SetAttribute("CE_LabelList_Type", m_nLabelListType);
      e->SetAttribute("CE_LabelList_Selected", firstSelected);
    }
    if (m_pCaptions[g]) m_pCaptions[g]->ShowWindow(TRUE);
  }
  // The single index list and its caption are hidden on this page, with the list's selection
  // cleared.
  if (IExtendPainting* e = GetExtend(kIndexList)) {
    e->Show(FALSE);
    e->SetAttribute("CE_LabelList_Selected", -1);
  }
  if (m_pIndexCaption) m_pIndexCaption->ShowWindow(FALSE);
  ArrangeAbilityGroups();
}

}  // namespace OperationDataAnalysis
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
