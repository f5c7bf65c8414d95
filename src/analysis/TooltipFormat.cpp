/*
 * Builds the hover text of analysis series. Bars and lines look up the hovered index in the
 * series' label table for name and code. Pies read name, code, value and share straight from the
 * slice item, and route bars format only the hovered value. Fixed-size text fields are read up to
 * their first NUL or their end, so a field filled to the last byte still gives a bounded string.
 */
#include "analysis/TooltipFormat.h"

#include "analysis/AnalysisFormat.h"
#include "analysis/VirtualData.h"
#include "host/SysKit.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {
namespace DataAnalysis {

namespace {

// Fixed-size text field of an item: up to the first NUL or the field's end.
std::string FieldText(const char* p, size_t bytes) {
  size_t n = 0;
  while (n < bytes && p[n]) ++n;
  return std::string(p, n);
}

std::string SeriesName(const std::string& own, const Quillon::UI::IChartPainting* chart) {
  // A series created without its own name falls back to the chart's name.
  return own.empty() && chart ? chart->GetName() : own;
}

bool PieText(Quillon::UI::ChartData* data, const std::string& series, int index, std::string& text) {
  // With no table or no item at this index the text is left unchanged and false is returned, so no
  // tooltip shows.
  const tagAnalysisPieItem* item = data ? data->Item<tagAnalysisPieItem>(index) : nullptr;
  if (!item) return false;
  text = PieTooltipText(FieldText(item->name, sizeof item->name), FieldText(item->code, sizeof item->code), series,
                        FormatIndexValue(series, item->value), item->share);
  return true;
}

}  // namespace

std::string PieTooltipText(const std::string& name, const std::string& code, const std::string& series,
                           const std::string& value, double share) {
  // share is already in percent, because FillPieData multiplies by 100: 12.5 prints as "12.50%".
  std::string percent = Quillon::Text::Format("%.02f%%", share);
  // A slice without a code drops the parentheses rather than showing "()".
  if (code.empty())
    return Quillon::Text::Format("%s\r\n%s：%s\r\n占比：%s", name.c_str(), series.c_str(), value.c_str(),
                                 percent.c_str());
  return Quillon::Text::Format("%s(%s)\r\n%s：%s\r\n占比：%s", name.c_str(), code.c_str(), series.c_str(),
                               value.c_str(), percent.c_str());
}

bool TooltipStringFormat::ChangeStringFormat(Quillon::UI::IChartPainting* chart, int index, double value,
                                             std::string& text) {
  const std::string series = SeriesName(name_, chart);
  switch (type_) {
    case kChartTypePie:
      // A pie series with its own formatter reads the values table it was given, else the chart's
      // current table.
      return PieText(values_ ? values_ : (chart ? chart->GetChartData() : nullptr), series, index, text);
    case kChartTypeRouteBar:
      // Route bars need no label: the text is the hovered value alone.
      text = FormatRouteValue(value);
      return true;
    default: {
      // Bars and lines need the label at the hovered index. Without a label table or item there is
      // no tooltip, even though the value is known.
      const tagAnalysisLabelItem* label = labels_ ? labels_->Item<tagAnalysisLabelItem>(index) : nullptr;
      if (!label) return false;
      text = Quillon::Text::Format("%s(%s)\r\n%s：%s", FieldText(label->name, sizeof label->name).c_str(),
                                   FieldText(label->code, sizeof label->code).c_str(), series.c_str(),
                                   FormatIndexValue(series, value).c_str());
      return true;
    }
  }
}

bool PieTooltipStringFormat::ChangeStringFormat(Quillon::UI::IChartPainting* chart, int index, double,
                                                std::string& text) {
  // The value argument is not used: the slice item carries its own value and share.
  if (!chart) return false;
  return PieText(chart->GetChartData(), chart->GetName(), index, text);
}

}  // namespace DataAnalysis
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
