/*
 * Computes named indicators for one company. IndicatorNumber picks a fundamentals view from
 * SampleMarket (cumulative, single quarter or trailing twelve months) for the asked period, or a
 * price on the asked day, and derives the number from it. It returns JSON null where the value is
 * missing, meaningless or not finite. IndicatorText gives names, industry, dates and the audit
 * fields. The name string is the only selector, matched against fixed indicator names, so any
 * other name yields null.
 */
#include "services/SampleIndicators.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>

namespace Quillon {
namespace Services {

namespace {

using Getter = std::function<double(const Fundamentals&)>;

// Maps each plain amount to its field of Fundamentals. Several names are aliases for one field,
// such as the three for equity and the two for operating cash flow.
const std::map<std::string, Getter>& Amounts() {
  static const std::map<std::string, Getter> m = {
      {"营业收入", [](const Fundamentals& f) { return f.revenue; }},
      {"营业成本", [](const Fundamentals& f) { return f.cost; }},
      {"营业利润", [](const Fundamentals& f) { return f.operatingProfit; }},
      {"净利润", [](const Fundamentals& f) { return f.netProfit; }},
      {"研发费用", [](const Fundamentals& f) { return f.rnd; }},
      {"EBITDA", [](const Fundamentals& f) { return f.ebitda; }},
      {"经营活动现金流量净额", [](const Fundamentals& f) { return f.operatingCashFlow; }},
      {"经营现金流净额", [](const Fundamentals& f) { return f.operatingCashFlow; }},
      {"总资产", [](const Fundamentals& f) { return f.totalAssets; }},
      {"总负债", [](const Fundamentals& f) { return f.totalLiabilities; }},
      {"净资产", [](const Fundamentals& f) { return f.equity; }},
      {"股东权益", [](const Fundamentals& f) { return f.equity; }},
      {"账面权益", [](const Fundamentals& f) { return f.equity; }},
      {"货币资金", [](const Fundamentals& f) { return f.cash; }},
      {"应收账款", [](const Fundamentals& f) { return f.receivables; }},
      {"存货", [](const Fundamentals& f) { return f.inventory; }},
      {"累计总募资", [](const Fundamentals& f) { return f.raisedCumulative; }},
      {"累计总分红", [](const Fundamentals& f) { return f.dividendsCumulative; }},
  };
  return m;
}

// Flows are read in the asked view; balance sheet items always at the period end.
bool IsFlow(const std::string& name) {
  // Every name here is also in Amounts. A flow left out of this list would be read at the
  // cumulative view whatever view is asked.
  return name == "营业收入" || name == "营业成本" || name == "营业利润" || name == "净利润" || name == "研发费用" ||
         name == "EBITDA" || name == "经营活动现金流量净额" || name == "经营现金流净额";
}

bool Financial(const SampleCompany& c) { return c.financial; }

double Avg(double a, double b) { return (a + b) / 2; }

// Growth in percent between two values; NaN when the base is not positive.
double Growth(double now, double before) {
  // Written as !(before > 0) so a NaN base also gives NaN.
  if (!(before > 0)) return NAN;
  return (now / before - 1) * 100;
}

constexpr double kMaxPe = 1000;

Json::Value Num(double v) {
  // Infinity and NaN from a zero divisor become null rather than a number.
  if (!std::isfinite(v)) return Json::Value();
  return Json::Value(v);
}

}  // namespace

bool IsAmountIndicator(const std::string& name) {
  return Amounts().count(name) != 0 || name == "总市值" || name == "市值" || name == "流通市值" || name == "收盘价" ||
         name == "每股收益" || name == "每股净资产" || name == "每股股利" || name == "每股经营现金流";
}

Json::Value IndicatorNumber(const SampleMarket& market, const SampleCompany& c, const std::string& name,
                            const IndicatorAt& at) {
  // The rate is 1 for no currency, for "1" and for the company's own currency. Otherwise the value
  // goes through CNY: a HKD company asked in CNY uses 0.91 / 1.0, asked in USD 0.91 / 7.10.
  const double rate = at.currency.empty() || at.currency == "1" || at.currency == c.currency
                          ? 1.0
                          : SampleMarket::CnyPer(c.currency) / SampleMarket::CnyPer(at.currency);
  auto period = [&](PeriodView view) {
    switch (view) {
      case PeriodView::kSingleQuarter:
        return market.SingleQuarter(c, at.year, at.quarter);
      case PeriodView::kTtm:
        return market.Ttm(c, at.year, at.quarter);
      default:
        return market.At(c, at.year, at.quarter);
    }
  };

  // Amounts of the report period.
  auto amount = Amounts().find(name);
  if (amount != Amounts().end()) {
    // Balance sheet amounts always take the cumulative view, which holds the period-end balances,
    // so a single quarter or TTM view leaves them unchanged.
    Fundamentals f = period(IsFlow(name) ? at.view : PeriodView::kCumulative);
    if (!f.reported) return Json::Value();
    // Financial companies carry zero cost, receivables, inventory and EBITDA, and these three
    // checks show them as null instead of zero.
    if (name == "营业成本" && Financial(c)) return Json::Value();
    if ((name == "应收账款" || name == "存货") && Financial(c)) return Json::Value();
    if (name == "EBITDA" && Financial(c)) return Json::Value();
    return Num(amount->second(f) * rate);
  }

  // Market figures of a day: the latest report published by then.
  if (name == "收盘价" || name == "总市值" || name == "市值" || name == "流通市值" || name == "市盈率" ||
      name == "市净率" || name == "市销率" || name == "市现率" || name == "PEG" || name == "EV/EBITDA" ||
      name == "EV" || name == "股息率" || name == "市盈率倒数" || name == "市净率倒数" || name == "市销率倒数" ||
      name == "市现率倒数" || name == "区间涨跌幅") {
    // A day before the listing, or after the market's today, gives price 0 and so null.
    const double price = market.PriceOn(c, at.date);
    if (!(price > 0)) return Json::Value();
    if (name == "收盘价") return Num(price * rate);
    if (name == "区间涨跌幅") {
      // A fromDate of 0, or any start before the listing, falls to the listing date through max.
      const int from = std::max(at.fromDate, c.listDate);
      double start = market.PriceOn(c, from);
      // When the start day has no price, up to ten later days are tried, enough to pass a weekend.
      if (!(start > 0)) {
        // The first close after the listing.
        for (int d = from, n = 0; !(start > 0) && n < 10; ++n) start = market.PriceOn(c, ++d);
      }
      return start > 0 ? Num((price / start - 1) * 100) : Json::Value();
    }
    int y = 0, q = 0;
    // Market ratios use the latest report published by the day, not at.year and at.quarter.
    LatestPeriodOn(at.date, y, q);
    Fundamentals f = market.At(c, y, q), ttm = market.Ttm(c, y, q);
    const double value = price * c.shares;
    if (name == "总市值" || name == "市值") return Num(value * rate);
    // Float shares come from the report, so there is no float value before a report is published.
    if (name == "流通市值") return f.reported ? Num(price * f.floatShares * rate) : Json::Value();
    if (!f.reported || !ttm.reported) return Json::Value();
    // No P/E for a loss, nor for earnings too thin to value (over 1000 times).
    const double eps = ttm.netProfit / c.shares;
    // A price of 20 with EPS 0.01 is 2000 times, above kMaxPe, so the P/E is null.
    const double pe = eps > 0 && price / eps <= kMaxPe ? price / eps : NAN;
    const double pb = f.equity > 0 ? value / f.equity : NAN;
    const double ps = ttm.revenue > 0 ? value / ttm.revenue : NAN;
    const double pcf = ttm.operatingCashFlow > 0 ? value / ttm.operatingCashFlow : NAN;
    if (name == "市盈率") return Num(pe);
    if (name == "市净率") return Num(pb);
    if (name == "市销率") return Num(ps);
    if (name == "市现率") return Num(pcf);
    // Inverses in percent: the yield of each multiple; negative for losses.
    if (name == "市盈率倒数") return Num(ttm.netProfit / value * 100);
    if (name == "市净率倒数") return f.equity > 0 ? Num(f.equity / value * 100) : Json::Value();
    if (name == "市销率倒数") return Num(ttm.revenue / value * 100);
    if (name == "市现率倒数") return Num(ttm.operatingCashFlow / value * 100);
    // Dividend yield uses the dividends per share paid in the 365 days before the day.
    if (name == "股息率") return Num(market.DividendPerShareTtm(c, at.date) / price * 100);
    if (name == "PEG") {
      Fundamentals before = market.Ttm(c, y - 1, q);
      // PEG needs a finite P/E and positive growth of TTM profit against the same period a year
      // before. For example, a P/E of 30 with 15 % growth gives 2.
      const double g = before.reported ? Growth(ttm.netProfit, before.netProfit) : NAN;
      return std::isfinite(pe) && g > 0 ? Num(pe / g) : Json::Value();
    }
    // EV/EBITDA ("EV" on the valuation page).
    if (Financial(c) || !(ttm.ebitda > 0)) return Json::Value();
    // Enterprise value adds interest-bearing debt and subtracts cash. "EV" returns this ratio too,
    // not the value itself.
    return Num((value + f.interestDebt - f.cash) / ttm.ebitda);
  }

  // Ratios of the report period.
  Fundamentals f = period(PeriodView::kCumulative);
  if (!f.reported) return Json::Value();
  Fundamentals lastYearEnd = market.At(c, at.year - 1, 4);
  // Return on equity divides by the average of last year-end and current equity, or by current
  // equity alone when there is no prior annual report.
  const double equityAvg = lastYearEnd.reported ? Avg(lastYearEnd.equity, f.equity) : f.equity;
  if (name == "每股收益") {
    Fundamentals g = period(at.view);
    // EPS follows the asked view, unlike the other per-share figures, which use the cumulative
    // period.
    return g.reported ? Num(g.netProfit / c.shares * rate) : Json::Value();
  }
  if (name == "每股净资产") return Num(f.equity / c.shares * rate);
  if (name == "每股股利") {
    // Declared for the fiscal year of the period (annual reports only).
    if (at.quarter != 4) return Json::Value();
    // c.years is indexed from kMarketFirstYear, so at.year must lie within the market's years.
    return Num(c.years[(size_t)(at.year - kMarketFirstYear)].dividend / c.shares * rate);
  }
  if (name == "每股经营现金流") return Num(f.operatingCashFlow / c.shares * rate);
  if (name == "净资产收益率") {
    if (at.view == PeriodView::kTtm) {
      Fundamentals t = market.Ttm(c, at.year, at.quarter);
      return t.reported ? Num(t.netProfit / equityAvg * 100) : Json::Value();
    }
    // Cumulative ROE for an interim period is not annualised, so a first quarter shows about a
    // quarter of a year's return.
    return Num(f.netProfit / equityAvg * 100);
  }
  if (name == "毛利率" || name == "销售毛利率") {
    if (Financial(c) || !(f.revenue > 0)) return Json::Value();
    return Num((f.revenue - f.cost) / f.revenue * 100);
  }
  if (name == "净利润率" || name == "销售净利率")
    return f.revenue > 0 ? Num(f.netProfit / f.revenue * 100) : Json::Value();
  // Financial companies are included here; the debt ratio has no financial guard.
  if (name == "资产负债率") return Num(f.totalLiabilities / f.totalAssets * 100);
  if (name == "流动比率" || name == "速动比率") {
    if (Financial(c) || !(f.currentLiabilities > 0)) return Json::Value();
    // The quick ratio leaves inventory out of current assets.
    const double assets = name == "流动比率" ? f.currentAssets : f.currentAssets - f.inventory;
    return Num(assets / f.currentLiabilities);
  }
  // Turnovers over the period (not annualised) on average balances.
  const Fundamentals& open = lastYearEnd.reported ? lastYearEnd : f;
  if (name == "应收账款周转率") {
    const double avg = Avg(open.receivables, f.receivables);
    return Financial(c) || !(avg > 0) ? Json::Value() : Num(f.revenue / avg);
  }
  if (name == "存货周转率") {
    const double avg = Avg(open.inventory, f.inventory);
    // Inventory turnover divides cost, not revenue, by average inventory.
    return Financial(c) || !(avg > 0) ? Json::Value() : Num(f.cost / avg);
  }
  if (name == "总资产周转率") return Num(f.revenue / Avg(open.totalAssets, f.totalAssets));
  // Growth against the same period a year before.
  Fundamentals before = market.At(c, at.year - 1, at.quarter);
  // Every growth rate needs the same period a year before to be reported. A base of zero or less
  // gives null through Growth.
  if (!before.reported) return Json::Value();
  if (name == "营业收入增长率" || name == "营业收入同比增长率") return Num(Growth(f.revenue, before.revenue));
  if (name == "净利润增长率" || name == "净利润同比增长率") return Num(Growth(f.netProfit, before.netProfit));
  if (name == "营业利润增长率") return Num(Growth(f.operatingProfit, before.operatingProfit));
  if (name == "总资产增长率") return Num(Growth(f.totalAssets, before.totalAssets));
  if (name == "净资产增长率") return Num(Growth(f.equity, before.equity));
  // Unknown names end here as null.
  return Json::Value();
}

Json::Value IndicatorText(const SampleMarket& market, const SampleCompany& c, const std::string& name,
                          const IndicatorAt& at) {
  auto date = [](int ymd) {
    char buf[32];
    // ymd is split by division: the year by 10000, the month by 100 modulo 100, the day modulo
    // 100.
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d 00:00:00", ymd / 10000, ymd / 100 % 100, ymd % 100);
    return Json::Value(buf);
  };
  if (name == "公司名称") return Json::Value(c.name);
  if (name == "所属行业") return Json::Value(c.level1 + "-" + c.level2);
  if (name == "上市日期") return date(c.listDate);
  // Report fields take the cumulative report of at.year and at.quarter, and are null before the
  // company reports.
  Fundamentals f = market.At(c, at.year, at.quarter);
  if (!f.reported) return Json::Value();
  if (name == "报告披露日期") return date(f.disclosureDate);
  if (name == "审计意见" || name == "会计师事务所") {
    if (at.quarter != 4) return Json::Value();  // only annual reports are audited
    if (name == "会计师事务所") return Json::Value(c.auditor);
    // The qualified opinion goes to a loss year whose equity is under 5 % of total assets.
    return Json::Value(f.netProfit < 0 && f.equity < f.totalAssets * 0.05 ? "带强调事项段的无保留意见"
                                                                          : "标准无保留意见");
  }
  return Json::Value();
}

}  // namespace Services
}  // namespace Quillon
