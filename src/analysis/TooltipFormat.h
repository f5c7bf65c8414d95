// Tooltip texts of the analysis series. Each bar, line or route-bar series has its
// own TooltipStringFormat over its value and label tables (filled by
// VirtualData::FillChartData); pies use the module's PieTooltipStringFormat, which
// reads the slice items of the hovered series.
//
//   bars, lines:  "<name>(<code>)\r\n<series>：<value>"
//   pies:         "<name>(<code>)\r\n<series>：<value>\r\n占比：<share>%"
//   route bars:   the value in 亿 / 万 steps
#pragma once

#include <string>

#include "host/Chart.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {
namespace DataAnalysis {

// Pie tooltip: with a code "%s(%s)\r\n%s：%s\r\n占比：%s", else "%s\r\n%s：%s\r\n占比：%s".
std::string PieTooltipText(const std::string& name, const std::string& code, const std::string& series,
                           const std::string& value, double share);

class TooltipStringFormat : public Quillon::UI::IChangeStringFormat {
 public:
  TooltipStringFormat() = default;
  TooltipStringFormat(Quillon::UI::ChartData* values, Quillon::UI::ChartData* labels, const std::string& seriesName,
                      int chartType)
      : values_(values), labels_(labels), name_(seriesName), type_(chartType) {}

  void SetData(Quillon::UI::ChartData* values, Quillon::UI::ChartData* labels) {
    values_ = values;
    labels_ = labels;
  }
  void SetSeries(const std::string& seriesName, int chartType) {
    name_ = seriesName;
    type_ = chartType;
  }

  bool ChangeStringFormat(Quillon::UI::IChartPainting* chart, int index, double value, std::string& text) override;

 private:
  Quillon::UI::ChartData* values_ = nullptr;
  Quillon::UI::ChartData* labels_ = nullptr;
  std::string name_;
  int type_ = 120;
};

class PieTooltipStringFormat : public Quillon::UI::IChangeStringFormat {
 public:
  bool ChangeStringFormat(Quillon::UI::IChartPainting* chart, int index, double value, std::string& text) override;
};

}  // namespace DataAnalysis
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
