// The toolbar of a report data panel: a row of buttons 90 x 28 pixels at y = 2,
// the first at x = 2 and each next one 92 pixels to the right, followed by the
// chart-type choice, the two "创建时间" edits and the "动态标题" static.
#pragma once

#include <string>
#include <vector>

#include "host/Controls.h"
#include "host/Types.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {
namespace ReportView {

// Button numbers (the event's first parameter).
enum ReportToolbarButton : int {
  kBtnFetch = 1,
  kBtnRegenerate = 2,
  kBtnClearIndexes = 3,
  kBtnClearCodes = 4,
  kBtnSaveTemplate = 5,
  kBtnExport = 7,
  kBtnShowChart = 8,
  kBtnFilter = 9,
  kBtnSaveBitmap = 10,
  kBtnEditParam = 13,
  kBtnUpload = 14,
};

// Event code of a button press.
constexpr int kToolbarEventPress = 3;

struct ReportToolbarButtonDef {
  int number;
  const char* caption;
};

// The buttons in display order.
const std::vector<ReportToolbarButtonDef>& ReportToolbarButtons();

// Chart-type choices: item 0 draws lines (host chart type 5), any other bars (120).
const std::vector<utility::string_t>& ReportChartTypeItems();
constexpr int kChartTypeLine = 5;
constexpr int kChartTypeBar = 120;

class ReportToolbar {
 public:
  static constexpr int kButtonWidth = 90;
  static constexpr int kButtonHeight = 28;
  static constexpr int kButtonTop = 2;
  static constexpr int kButtonLeft = 2;
  static constexpr int kButtonStep = 92;
  // Control ids: button number + kButtonIdBase.
  static constexpr UINT kButtonIdBase = 0x3000;
  static constexpr UINT kChartTypeId = 0x3100;
  static constexpr UINT kTimeEdit1Id = 0x3101;
  static constexpr UINT kTimeEdit2Id = 0x3102;

  // Creates the controls on parent.
  void Create(HWND parent);
  void Reposition() { controls_.RepositionControls(); }
  Quillon::UI::Control::SingleControl* Button(int number) const;
  // Buttons in display order.
  std::vector<Quillon::UI::Control::SingleControl*> Buttons() const;
  Quillon::UI::Control::SingleControl* ChartType() const { return chartType_; }
  void SetChartTypeIndex(int index);
  int GetChartTypeIndex() const { return chartTypeIndex_; }

 private:
  Quillon::UI::Control::ControlCreator controls_;
  Quillon::UI::Control::SingleControl* chartType_ = nullptr;
  int chartTypeIndex_ = 0;
};

}  // namespace ReportView
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
