#include "analysis/AnalysisFormat.h"

#include <cmath>

#include "host/SysKit.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {
namespace DataAnalysis {

namespace {

// Figures that arrive in percent: premium (market value over book equity, less one),
// dividend yield (TTM dividends per share over the price), return on equity, margins,
// year-on-year growth of the report period, debt ratio, and the dividend ratio
// (cumulative dividends over cumulative funds raised, less one).
const char* const kPercentNames[] = {
    "溢价率",       "股息率",       "净资产收益率",   "净利润率",   "总资产增长率",   "毛利率",
    "净资产增长率", "净利润增长率", "营业收入增长率", "资产负债率", "营业利润增长率", "分红超募资比例",
};
// Plain numbers: turnovers (times per period) and liquidity ratios (current assets,
// or quick assets, over current liabilities). Market value and book equity are
// amounts in 元 and take the short form ("5996.52亿").
const char* const kPlainNames[] = {
    "应收账款周转率", "存货周转率", "流动比率", "速动比率", "总资产周转率",
};

template <size_t N>
bool Listed(const char* const (&names)[N], const utility::string_t& name) {
  for (const char* n : names)
    if (name == n) return true;
  return false;
}

// Steps from 10^4 and 10^8 with their suffixes; below the first step `small`.
utility::string_t Stepped(double v, const char* tenThousand, const char* hundredMillion, const char* small) {
  if (v >= 1e8) return Quillon::Text::Format("%.02f%s", v / 1e8, hundredMillion);
  if (v >= 10000) return Quillon::Text::Format("%.02f%s", v / 10000, tenThousand);
  return Quillon::Text::Format(small, v);
}

}  // namespace

utility::string_t FormatAnalysisNumber(double v) {
  if (v > -1e-11 && v < 1e-11) return "0";
  double a = std::fabs(v);
  if (a < 10000) return Quillon::Text::Format("%.02f", v);
  if (a < 1e8) return Quillon::Text::Format("%.02f万", v / 10000);
  if (a < 1e12) return Quillon::Text::Format("%.02f亿", v / 1e8);
  return Quillon::Text::Format("%.02f万亿", v / 1e12);
}

IndexValueForm IndexValueFormOf(const utility::string_t& seriesName) {
  if (Listed(kPercentNames, seriesName)) return IndexValueForm::Percent;
  if (Listed(kPlainNames, seriesName)) return IndexValueForm::Plain;
  if (seriesName == "金额") return IndexValueForm::Amount;
  return IndexValueForm::Short;
}

utility::string_t FormatIndexValue(const utility::string_t& seriesName, double v) {
  switch (IndexValueFormOf(seriesName)) {
    case IndexValueForm::Percent:
      return Quillon::Text::Format("%.02f%%", v);
    case IndexValueForm::Plain:
      return Quillon::Text::Format("%.02f", v);
    case IndexValueForm::Amount:
      return FormatAmountYuan(v);
    case IndexValueForm::Short:
      break;
  }
  return FormatAnalysisNumber(v);
}

utility::string_t FormatListValue(const utility::string_t& caption, double v) {
  // The unit a caption announces in brackets or as its last character. Amounts come
  // in 元: a caption in 亿元 or 万元 shows them divided to its unit as a plain number
  // (the caption carries the unit; the short form would add a second one, "1209.17万"
  // under "（万元）"); a caption in % shows the percentage without the sign.
  auto announces = [&caption](const char* unit) { return caption.find(unit) != utility::string_t::npos; };
  if (announces("亿元")) return Quillon::Text::Format("%.02f", v / 1e8);
  if (announces("万元")) return Quillon::Text::Format("%.02f", v / 1e4);
  if (announces("%")) return Quillon::Text::Format("%.02f", v);
  return FormatAnalysisNumber(v);
}

utility::string_t FormatAmountYuan(double v) { return Stepped(v, "万元", "亿元", "%.00f元"); }

utility::string_t FormatRouteValue(double v) { return Stepped(v, "万", "亿", "%.00f"); }

}  // namespace DataAnalysis
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
