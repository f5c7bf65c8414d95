// The sample market behind the sample services: one company per stock of the
// sample universe, each with one set of fundamentals per report period, drawn
// from its industry's typical sizes and margins and deterministic from the seed.
// Every indicator the services answer is derived from these fundamentals, so
// the numbers agree with each other (P/E x EPS = price, market value = price x
// shares, growth rates = the ratio of two periods, ...).
//
// Periods: fiscal years 2013 to 2026, quarters 1 to 4 (4 = the annual report);
// flows are cumulative within the year as reports give them. The market's
// "today" is 2026-12-11: the latest report is the 2026 third quarter, the latest
// annual report 2025.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Quillon {
namespace Services {

class SampleData;

constexpr int kMarketFirstYear = 2013;
constexpr int kMarketLastYear = 2026;
constexpr int kMarketLatestYear = 2026;    // of the latest report
constexpr int kMarketLatestQuarter = 3;    // 2026 Q3
constexpr int kMarketLatestAnnual = 2025;  // latest annual report
constexpr int kMarketToday = 20261211;     // latest close (yyyymmdd)

// One report period of a company; flows cumulative from the start of the year.
struct Fundamentals {
  bool reported = false;  // false: the company published nothing for the period
  int year = 0, quarter = 0;
  // income statement (cumulative), currency units
  double revenue = 0, cost = 0, operatingProfit = 0, netProfit = 0, rnd = 0, ebitda = 0;
  // cash flow (cumulative)
  double operatingCashFlow = 0;
  // balance sheet at the period end
  double totalAssets = 0, totalLiabilities = 0, equity = 0, cash = 0, receivables = 0, inventory = 0;
  double currentAssets = 0, currentLiabilities = 0, interestDebt = 0;
  // capital and people
  double shares = 0, floatShares = 0;
  int64_t holders = 0, employees = 0;
  // market at the period end: 0 before the listing
  double price = 0, marketValue = 0;
  // capital market history up to the period end
  double raisedCumulative = 0, dividendsCumulative = 0;
  int disclosureDate = 0;  // yyyymmdd
};

struct CapitalEvent {
  int date = 0;       // yyyymmdd
  double amount = 0;  // currency units
  bool exit = false;  // a large institution selling out (false: funds raised)
};

struct SampleCompany {
  std::string code, name;
  int industry = 0;  // index into Host::SampleIndustries()
  std::string level1, level2;
  std::string currency;    // "CNY", "HKD", "USD"
  int listDate = 0;        // yyyymmdd
  int firstYear = 0;       // first fiscal year with reports
  bool financial = false;  // banks, brokers and insurers (no gross margin, EV/EBITDA)
  double shares = 0;
  double preIpoHolders = 0;
  std::vector<CapitalEvent> events;  // in date order
  std::string auditor;
  // per fiscal year (index year - kMarketFirstYear), annual values
  struct Year {
    double revenue, cost, operatingProfit, netProfit, rnd, ebitda, cfo;
    double assets, liabilities, equity, cash, receivables, inventory, currentAssets, currentLiabilities, interestDebt;
    double dividend;  // declared for the year, paid in June of the next
    int64_t holders, employees;
    double quarterShare[3];  // cumulative share of the year's flows after Q1, Q2, Q3
  };
  std::vector<Year> years;
  // quarter-end prices, index (year - kMarketFirstYear) * 4 + quarter - 1; 0 before listing
  std::vector<double> quarterPrice;
  double latestPrice = 0;  // close of kMarketToday
};

class SampleMarket {
 public:
  // The market of a data set (built once per seed).
  static const SampleMarket& For(const SampleData& data);

  const std::vector<SampleCompany>& Companies() const { return companies_; }
  const SampleCompany* Find(const std::string& code) const;

  // The period's fundamentals (reported false outside the company's reports).
  Fundamentals At(const SampleCompany& c, int year, int quarter) const;
  // Sum of a flow over the four quarters up to (year, quarter).
  Fundamentals Ttm(const SampleCompany& c, int year, int quarter) const;
  // Only the second quarter's own flows (quarter minus the one before).
  Fundamentals SingleQuarter(const SampleCompany& c, int year, int quarter) const;
  // Close on a day (the last trading day on or before it); 0 before the listing
  // or after kMarketToday.
  double PriceOn(const SampleCompany& c, int yyyymmdd) const;
  // Dividends paid per share in the twelve months up to the day.
  double DividendPerShareTtm(const SampleCompany& c, int yyyymmdd) const;
  // Funds raised and dividends paid up to the day, currency units.
  double RaisedUpTo(const SampleCompany& c, int yyyymmdd) const;
  double DividendsUpTo(const SampleCompany& c, int yyyymmdd) const;

  // Fixed sample rates: units of CNY per unit of the currency.
  static double CnyPer(const std::string& currency);

  explicit SampleMarket(const SampleData& data);

 private:
  std::vector<SampleCompany> companies_;
  std::map<std::string, size_t> byCode_;
};

// Report date helpers.
int QuarterEnd(int year, int quarter);  // yyyymmdd
// (year, quarter) of the report period a date names ("20250630" -> 2025 Q2);
// false for a date that is no quarter end.
bool PeriodOfDate(int yyyymmdd, int& year, int& quarter);
// The last report period that ends on or before the day and is published.
void LatestPeriodOn(int yyyymmdd, int& year, int& quarter);

}  // namespace Services
}  // namespace Quillon
