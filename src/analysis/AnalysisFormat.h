// Value texts of the analysis charts: the short Chinese-unit form of axis labels
// and list values, and the value text of a tooltip by indicator name.
//
// Units of the values the analysis services send: amounts (market value, book
// equity, funds raised, dividends, revenue) in 元, companies that report in another
// currency converted to 人民币 so that a block compares in one unit; rates, margins,
// yields and growth figures already in percent (12.3 is 12.3%); multiples (P/E, P/B)
// and turnovers as plain numbers. The short form groups by the Chinese myriad steps:
// 万 = 10^4, 亿 = 10^8, 万亿 = 10^12; it adds no currency, which the caption or
// the series name carries.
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

// "0" near zero (|v| < 10^-11), "%.02f" below 10^4, then v / 10^4 with "万",
// v / 10^8 with "亿" and v / 10^12 with "万亿" (by the absolute value, the sign kept:
// -25000 -> "-2.50万").
utility::string_t FormatAnalysisNumber(double v);

enum class IndexValueForm { Percent, Plain, Amount, Short };

// How a series' values are written: rates, margins, yields and growth figures (and
// the two derived indicators, premium and dividend ratio, which are percentages) as
// "%.02f%%"; turnovers (times per period) and liquidity ratios as "%.02f"; "金额" as
// an amount in 元; every other name, market value and book equity among them (amounts
// in 元), in the short form of FormatAnalysisNumber ("5996.52亿").
IndexValueForm IndexValueFormOf(const utility::string_t& seriesName);
utility::string_t FormatIndexValue(const utility::string_t& seriesName, double v);

// A value (an amount in 元, a percentage or a plain figure) in the unit its
// caption announces, as a plain number since the caption carries the unit:
// "市值（亿元）" 529348559783 -> "5293.49", "累计总募资（万元）" 4.2e10 -> "4200000.00",
// "毛利率（%）" 12.345 -> "12.35"; anything else in the short form of
// FormatAnalysisNumber.
utility::string_t FormatListValue(const utility::string_t& caption, double v);

// Amount of "金额" in 元: "%.02f亿元" from 10^8, "%.02f万元" from 10^4, else "%.00f元"
// (whole 元 below 万).
utility::string_t FormatAmountYuan(double v);
// Route bar values (cumulative funds raised or dividends paid, amounts in 元):
// "%.02f亿" from 10^8, "%.02f万" from 10^4, else "%.00f".
utility::string_t FormatRouteValue(double v);

}  // namespace DataAnalysis
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
