// Indicators of the sample market, each derived from a company's fundamentals in
// its own unit: amounts in currency units (yuan unless converted), per-share
// figures in currency units per share, rates and margins in percent, turnovers
// and liquidity ratios as plain numbers, multiples as plain numbers. A value that
// means nothing for the company (P/E of a loss, gross margin of a bank, a period
// before its reports) is null.
#pragma once

#include <json/json.h>

#include <string>

#include "services/SampleMarket.h"

namespace Quillon {
namespace Services {

enum class PeriodView { kCumulative, kSingleQuarter, kTtm };

struct IndicatorAt {
  int year = kMarketLatestYear;  // report period
  int quarter = kMarketLatestQuarter;
  int date = kMarketToday;  // market day (yyyymmdd)
  int fromDate = 0;         // start of an interval (yyyymmdd), 0: the listing
  PeriodView view = PeriodView::kCumulative;
  std::string currency;  // "", "CNY", "HKD", "USD": converted at the fixed rates
};

// A number, or null. Unknown names give null.
Json::Value IndicatorNumber(const SampleMarket& market, const SampleCompany& c, const std::string& name,
                            const IndicatorAt& at);
// True when the name is an amount in currency units (converted by "currency").
bool IsAmountIndicator(const std::string& name);
// Texts and dates: "公司名称", "所属行业", "审计意见", "会计师事务所" (annual), and
// "上市日期", "报告披露日期" as "yyyy-mm-dd 00:00:00". Null when not known.
Json::Value IndicatorText(const SampleMarket& market, const SampleCompany& c, const std::string& name,
                          const IndicatorAt& at);

}  // namespace Services
}  // namespace Quillon
