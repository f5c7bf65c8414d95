/*
 * Lays out the report panel's toolbar. Create places the buttons from ReportToolbarButtons left to
 * right in one row, then the chart-type button, two labelled edits and a title label, with x
 * advancing after each control. Each button's control id is kButtonIdBase plus its number, which
 * is how Button and Buttons find them again. The chart-type index is kept here, and
 * SetChartTypeIndex shows it as the caption.
 */
#include "report/ReportToolbar.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {
namespace ReportView {

const std::vector<ReportToolbarButtonDef>& ReportToolbarButtons() {
  static const std::vector<ReportToolbarButtonDef> buttons = {
      {kBtnFetch, "提取数据"},        {kBtnRegenerate, "重新生成"}, {kBtnClearCodes, "清空代码"},
      {kBtnClearIndexes, "清空指标"}, {kBtnFilter, "数据筛选"},     {kBtnEditParam, "修改参数"},
      {kBtnSaveTemplate, "保存模板"}, {kBtnShowChart, "显示图形"},  {kBtnExport, "数据导出"},
  };
  return buttons;
}

const std::vector<utility::string_t>& ReportChartTypeItems() {
  static const std::vector<utility::string_t> items = {"线性图", "柱状图"};
  return items;
}

void ReportToolbar::Create(HWND parent) {
  controls_.SetParent(parent);
  int x = kButtonLeft;
  for (const ReportToolbarButtonDef& b : ReportToolbarButtons()) {
    // Id example: kBtnEditParam 13 gets 0x300D.
    controls_.CreateButton("CHART_EXTEND_BUTTON", b.caption, kButtonIdBase + (UINT)b.number, x, kButtonTop,
                           kButtonWidth, kButtonHeight);
    x += kButtonStep;
  }
  // The host's controls have no combo box: the chart type is a button showing the
  // current item; a press takes the other item (the chart-type message also sets it).
  chartType_ =
      controls_.CreateButton("CHART_EXTEND_COMBO", ReportChartTypeItems()[0], kChartTypeId, x, kButtonTop + 4, 80, 22);
  // With nine buttons x reaches 2 + 9 × 92 = 830 at the chart-type button, then 914, 976, 1070,
  // 1132 and 1226 for the controls after it; the +4 and +6 offsets centre the shorter controls in
  // the 28-pixel row.
  x += 84;
  controls_.CreateStatic("CHART_EXTEND_STATIC", "创建时间", x, kButtonTop + 6, 60, 20);
  x += 62;
  controls_.CreateEdit("CHART_EXTEND_EDIT", "", kTimeEdit1Id, x, kButtonTop + 4, 90, 22);
  x += 94;
  controls_.CreateStatic("CHART_EXTEND_STATIC", "创建时间", x, kButtonTop + 6, 60, 20);
  x += 62;
  controls_.CreateEdit("CHART_EXTEND_EDIT", "", kTimeEdit2Id, x, kButtonTop + 4, 90, 22);
  x += 94;
  controls_.CreateStatic("CHART_EXTEND_STATIC", "动态标题", x, kButtonTop + 6, 80, 20);
}

Quillon::UI::Control::SingleControl* ReportToolbar::Button(int number) const {
  return controls_.FindControl(kButtonIdBase + (UINT)number);
}

std::vector<Quillon::UI::Control::SingleControl*> ReportToolbar::Buttons() const {
  std::vector<Quillon::UI::Control::SingleControl*> out;
  for (Quillon::UI::Control::SingleControl* c : controls_.GetControls())
    if (c->GetKind() == Quillon::UI::Control::ControlKind::Button && c->GetId() < kChartTypeId) out.push_back(c);
  return out;
}

void ReportToolbar::SetChartTypeIndex(int index) {
  const auto& items = ReportChartTypeItems();
  // Negative values are stored as 0; any positive value is stored unchanged but shows item 1, so 3
  // stays 3 and shows "柱状图".
  chartTypeIndex_ = index < 0 ? 0 : index;
  if (chartType_) chartType_->SetWindowTextW(items[(size_t)(chartTypeIndex_ == 0 ? 0 : 1)]);
}

}  // namespace ReportView
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
