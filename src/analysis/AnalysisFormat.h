// Value texts of the analysis charts: the short Chinese-unit form of axis labels
// and list values, and the value text of a tooltip by indicator name.
//
//   FormatAnalysisNumber(123456789)      -> "1.23亿"
//   FormatIndexValue("净利润率", 12.3)   -> "12.30%"
//   FormatIndexValue("流动比率", 1.8)    -> "1.80"
//   FormatIndexValue("金额", 250000)     -> "25.00万元"
#pragma once

#include <string>

#include "host/Types.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {
namespace DataAnalysis {

// "0" near zero, "%.02f" below 10^4, then "万", "亿" and "万亿" steps.
utility::string_t FormatAnalysisNumber(double v);

enum class IndexValueForm { Percent, Plain, Amount, Short };

// How a series' values are written: rates, margins and growth figures (and the two
// derived indicators, which are percentages) as "%.02f%%"; turnovers, liquidity
// ratios, market value and book equity as "%.02f"; "金额" as an amount in 元;
// every other name in the short form of FormatAnalysisNumber.
IndexValueForm IndexValueFormOf(const utility::string_t& seriesName);
utility::string_t FormatIndexValue(const utility::string_t& seriesName, double v);

// A value (an amount in 元, a percentage or a plain figure) in the unit its
// caption announces: "市值（亿元）" 529348559783 -> "5293.49", "累计总募资（万元）"
// 4.2e10 -> "420.00万", "毛利率（%）" 12.345 -> "12.35" (the caption carries the
// "%"), anything else in the short form of FormatAnalysisNumber.
utility::string_t FormatListValue(const utility::string_t& caption, double v);

// Amount of "金额": "%.02f亿元" from 10^8, "%.02f万元" from 10^4, else "%.00f元".
utility::string_t FormatAmountYuan(double v);
// Route bar values: "%.02f亿" from 10^8, "%.02f万" from 10^4, else "%.00f".
utility::string_t FormatRouteValue(double v);

}  // namespace DataAnalysis
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
