// The operation analysis module ("_@Tutu_VRN_OperDataAnalysis_", "经营分析"): the
// company analysis with the operation menu ("规模份额指标", "能力效率指标"), the
// ability page spread over four label lists and, on the share (pie) page, a chart
// that takes the room of the list below it.
#pragma once

#include <string>
#include <vector>

#include "analysis/ORBDataAnalysis.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {
namespace OperationDataAnalysis {

class ORBDataAnalysis : public DataAnalysis::ORBDataAnalysis {
 public:
  ORBDataAnalysis();

  void OnSize(UINT type, int cx, int cy) override;
  void OnMenuItemSelected(int index) override;
  // A defined page that is not on the menu ("大数据指标") joins the menu first.
  void SelectMenuItem(const utility::string_t& label) override;

 protected:
  const std::vector<DataAnalysis::AnalysisPageDef>& Pages() const override;
  std::vector<utility::string_t> MenuLabels() const override;
  void FillLabelLists() override;

 private:
  // The share page's chart border, after the common layout.
  void ApplyPageLayout();
  // The four label groups of the ability page in rows of the module's width: two
  // groups share a row when both fit, else a group takes a row of its own (at most
  // three rows above the chart title), so that no caption overdraws a label.
  void ArrangeAbilityGroups();

  std::vector<utility::string_t> m_menu;
};

}  // namespace OperationDataAnalysis
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
