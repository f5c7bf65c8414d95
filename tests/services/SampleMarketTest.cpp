// The sample market reads like a real one: over every company and report period
// the derived indicators agree with the fundamentals and with each other, stay in
// plausible ranges, and the industry classification holds companies of its
// industries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "host/SampleIndustries.h"
#include "host/Securities.h"
#include "services/SampleClassification.h"
#include "services/SampleData.h"
#include "services/SampleIndicators.h"
#include "services/SampleMarket.h"

namespace {

using namespace Quillon::Services;

// Built once on first call and then shared by every test here, so all of them read the same data
// set generated from this seed.
const SampleData& Data() {
  static const SampleData data(20261213);
  return data;
}
const SampleMarket& Market() { return SampleMarket::For(Data()); }

// A missing (null) indicator becomes NaN, so any EXPECT_NEAR, GE or LT on it fails instead of
// quietly comparing as 0.
double Num(const Json::Value& v) { return v.isNumeric() ? v.asDouble() : NAN; }

// The tolerance is relative to b, but its scale never drops below 1, so it acts as an absolute
// bound for small values: b = 50 with rel 1e-9 allows 5e-8, while b = 0.2 allows 1e-9.
bool Near(double a, double b, double rel = 1e-9) { return std::fabs(a - b) <= rel * std::max(1.0, std::fabs(b)); }

// A date of 0 means the quarter's last day, so the default reads valuations as of that quarter
// end.
Json::Value At(const SampleCompany& c, const char* name, int year, int quarter, int date = 0) {
  IndicatorAt at;
  at.year = year;
  at.quarter = quarter;
  at.date = date ? date : QuarterEnd(year, quarter);
  return IndicatorNumber(Market(), c, name, at);
}

// Stocks of the universe and companies of the market must match in number, and each company needs
// a reported latest quarter and a price, while the latest year's fourth-quarter report must still
// be unreported.
TEST(SampleMarket, EveryStockOfTheUniverseIsACompanyWithFundamentals) {
  size_t stocks = 0;
  for (const auto& s : Data().Securities()) stocks += s.kind == Quillon::Host::kKindStock;
  EXPECT_EQ(Market().Companies().size(), stocks);
  for (const SampleCompany& c : Market().Companies()) {
    Fundamentals latest = Market().At(c, kMarketLatestYear, kMarketLatestQuarter);
    EXPECT_TRUE(latest.reported) << c.code;
    EXPECT_GT(c.latestPrice, 0) << c.code;
    EXPECT_FALSE(Market().At(c, kMarketLatestYear, 4).reported) << c.code << ": the 2026 annual report is not out";
  }
}

// Price, shares, market value, P/E, P/B and EPS of every period agree.
TEST(SampleMarket, ValuationIdentitiesHoldForEveryCompanyAndPeriod) {
  // checked counts the quarter ends that had a price and a published base and TTM report; losses
  // counts those with EPS at or below zero; both are asserted at the end so that skipped loops
  // cannot pass vacuously.
  int checked = 0, losses = 0;
  for (const SampleCompany& c : Market().Companies()) {
    for (int year = kMarketFirstYear; year <= kMarketLatestYear; ++year) {
      for (int q = 1; q <= 4; ++q) {
        Fundamentals f = Market().At(c, year, q);
        if (!f.reported) continue;
        SCOPED_TRACE(c.code + " " + c.name + " " + std::to_string(year) + "Q" + std::to_string(q));
        // The period's own figures.
        EXPECT_NEAR(f.totalAssets, f.totalLiabilities + f.equity, 1e-6 * f.totalAssets);
        // EPS is tested against the current share count c.shares, not the period's f.shares; the
        // extra absolute 1 in the tolerance keeps a net profit near zero from demanding an exact
        // match.
        EXPECT_NEAR(Num(At(c, "每股收益", year, q)) * c.shares, f.netProfit, 1e-6 * std::fabs(f.netProfit) + 1);
        // Periods without a price carry 0, so the market value identity only applies when there is
        // a price; EXPECT_DOUBLE_EQ allows just a few ULPs, so the value must be computed as
        // exactly this product.
        if (f.price > 0) {
          EXPECT_DOUBLE_EQ(f.marketValue, f.price * f.shares);
        }
        // Valuations of the quarter end, on the report published by then.
        const int day = QuarterEnd(year, q);
        // PriceOn gives 0 when there is no close on or before the day; the negated test also skips
        // a NaN price.
        const double price = Market().PriceOn(c, day);
        if (!(price > 0)) continue;
        int ry = 0, rq = 0;
        // Fills ry and rq with the report period published by the quarter end, which can be
        // earlier than the quarter itself, so valuations use the figures known on that day.
        LatestPeriodOn(day, ry, rq);
        Fundamentals base = Market().At(c, ry, rq), ttm = Market().Ttm(c, ry, rq);
        if (!base.reported || !ttm.reported) continue;
        ++checked;
        EXPECT_DOUBLE_EQ(Num(At(c, "总市值", year, q)), price * c.shares);
        const double eps = ttm.netProfit / c.shares;
        Json::Value pe = At(c, "市盈率", year, q);
        // A positive EPS gives a P/E only up to 1000: price 50 with EPS 0.04 gives 1250, which
        // must be null, while exactly 1000 still counts as valued.
        if (eps > 0 && price / eps <= 1000) {
          ASSERT_TRUE(pe.isNumeric());
          EXPECT_TRUE(Near(pe.asDouble() * eps, price, 1e-9));
          EXPECT_GT(pe.asDouble(), 1);
        } else if (eps > 0) {
          EXPECT_TRUE(pe.isNull()) << "earnings too thin to value: " << price / eps;
        } else {
          // EPS of exactly zero also lands here, so zero profit is treated as a loss.
          ++losses;
          EXPECT_TRUE(pe.isNull()) << "no P/E for a loss";
          EXPECT_TRUE(At(c, "PEG", year, q).isNull());
        }
        const double pb = Num(At(c, "市净率", year, q));
        // P/B uses the base report's equity, not TTM, spread over the current share count.
        EXPECT_TRUE(Near(pb * base.equity / c.shares, price, 1e-9));
        EXPECT_GT(pb, 0.1);
        EXPECT_LT(pb, 80);
        // NaN fails the GE check below, so every priced quarter end must have a numeric dividend
        // yield.
        const double dy = Num(At(c, "股息率", year, q));
        EXPECT_GE(dy, 0);
        EXPECT_LT(dy, 20);
      }
    }
  }
  // Guards against the filters above skipping nearly everything; at least one loss must also
  // occur, so the null P/E branch is exercised.
  EXPECT_GT(checked, 100000);
  EXPECT_GT(losses, 0);
}

// Margins, leverage and liquidity in the ranges real companies have; growth
// rates are the ratio of the two periods; flows accumulate within the year.
TEST(SampleMarket, RatiosAreInRangeAndGrowthMatchesTwoPeriods) {
  // Inclusive bounds for one indicator; nullForFinancials marks indicators that financial
  // companies must report as null instead of a number.
  struct Range {
    const char* name;
    double lo, hi;
    bool nullForFinancials;
  };
  // Seven indicators, three of them null for financials.
  const Range ranges[] = {
      {"销售毛利率", 0, 100, true},      {"销售净利率", -100, 80, false}, {"资产负债率", 0, 97, false},
      {"流动比率", 0.2, 15, true},       {"速动比率", 0.02, 15, true},    {"净资产收益率", -150, 80, false},
      {"总资产周转率", 0.001, 5, false},
  };
  for (const SampleCompany& c : Market().Companies()) {
    // Starts one year late so that the same quarter a year before falls within the market's years.
    for (int year = kMarketFirstYear + 1; year <= kMarketLatestYear; ++year) {
      for (int q = 1; q <= 4; ++q) {
        Fundamentals f = Market().At(c, year, q), before = Market().At(c, year - 1, q);
        if (!f.reported) continue;
        SCOPED_TRACE(c.code + " " + c.level2 + " " + std::to_string(year) + "Q" + std::to_string(q));
        for (const Range& r : ranges) {
          Json::Value v = At(c, r.name, year, q);
          if (c.financial && r.nullForFinancials) {
            EXPECT_TRUE(v.isNull()) << r.name;
            continue;
          }
          ASSERT_TRUE(v.isNumeric()) << r.name;
          EXPECT_GE(v.asDouble(), r.lo) << r.name;
          EXPECT_LE(v.asDouble(), r.hi) << r.name;
        }
        EXPECT_GT(f.revenue, 0);
        // Flows are cumulative year to date, so each reported quarter's revenue must exceed the
        // previous quarter's of the same year.
        if (q > 1 && Market().At(c, year, q - 1).reported) {
          EXPECT_GT(f.revenue, Market().At(c, year, q - 1).revenue);
        }
        // Without a report for the same quarter a year before there is no growth base; the
        // continue also skips the checks below.
        if (!before.reported) {
          EXPECT_TRUE(At(c, "营业收入增长率", year, q).isNull());
          continue;
        }
        // Growth is in percent: revenue 120 against 100 gives (1.2 - 1) * 100 = 20.
        EXPECT_NEAR(Num(At(c, "营业收入增长率", year, q)), (f.revenue / before.revenue - 1) * 100, 1e-9);
        EXPECT_NEAR(Num(At(c, "总资产增长率", year, q)), (f.totalAssets / before.totalAssets - 1) * 100, 1e-9);
        Json::Value np = At(c, "净利润增长率", year, q);
        // A base at or below zero gives no growth rate: from -10 to 5 the formula would yield
        // -150.
        if (before.netProfit > 0)
          EXPECT_NEAR(Num(np), (f.netProfit / before.netProfit - 1) * 100, 1e-9);
        else
          EXPECT_TRUE(np.isNull()) << "no growth rate on a loss";
      }
    }
  }
}

TEST(SampleMarket, SizesAreThoseOfTheirIndustry) {
  for (const SampleCompany& c : Market().Companies()) {
    Fundamentals f = Market().At(c, kMarketLatestAnnual, 4);
    if (!f.reported) continue;
    SCOPED_TRACE(c.code + " " + c.name + " " + c.level2);
    // Revenue converted to CNY and expressed in units of 1e8 CNY, so the bounds are comparable
    // across currencies.
    const double revenueYi = f.revenue * SampleMarket::CnyPer(c.currency) / 1e8;
    EXPECT_GT(revenueYi, 0.005);
    EXPECT_LT(revenueYi, 40000);
    EXPECT_GT(c.latestPrice, 0.4);
    EXPECT_LT(c.latestPrice, 3000);
    // Companies whose level1 name matches must have a liability share above 0.8 and total assets
    // below the bound in the same units.
    if (c.level1 == "银行") {
      EXPECT_GT(f.totalLiabilities / f.totalAssets, 0.8);
      EXPECT_LT(f.totalAssets * SampleMarket::CnyPer(c.currency) / 1e8, 800000);
    }
  }
}

// Parameters change values the way they say: a currency converts at the fixed
// sample rate, a single quarter is the difference of two cumulative ones, TTM
// adds the rest of the year before.
TEST(SampleMarket, ParametersChangeValuesTheWayTheySay) {
  // The ASSERT below stops the test if either code is not found.
  const SampleCompany* hk = Market().Find("00700.hk");
  const SampleCompany* a = Market().Find("600519.sh");
  ASSERT_TRUE(hk && a);
  EXPECT_EQ(hk->currency, "HKD");
  IndicatorAt at;
  at.year = 2025;
  at.quarter = 2;
  const double own = Num(IndicatorNumber(Market(), *hk, "营业收入", at));
  at.currency = "CNY";
  // HKD converts at 0.91 into CNY, and CNY at 7.10 into USD: own 100 gives 91 CNY and about 12.82
  // USD.
  EXPECT_NEAR(Num(IndicatorNumber(Market(), *hk, "营业收入", at)), own * 0.91, 1e-6 * own);
  at.currency = "USD";
  EXPECT_NEAR(Num(IndicatorNumber(Market(), *hk, "营业收入", at)), own * 0.91 / 7.10, 1e-6 * own);
  // An empty currency returns to the company's own currency for the checks that follow.
  at.currency = "";

  at.year = 2025;
  at.quarter = 3;
  const double q3 = Num(IndicatorNumber(Market(), *a, "营业收入", at));
  // The single-quarter view subtracts the previous cumulative figure: Q3 300 minus H1 200 gives
  // 100.
  at.view = PeriodView::kSingleQuarter;
  const double single = Num(IndicatorNumber(Market(), *a, "营业收入", at));
  // TTM adds last year's full year minus last year's same cumulative period: 300 + 380 - 270 =
  // 410.
  at.view = PeriodView::kTtm;
  const double ttm = Num(IndicatorNumber(Market(), *a, "营业收入", at));
  const double h1 = Market().At(*a, 2025, 2).revenue;
  const double y24 = Market().At(*a, 2024, 4).revenue, q3y24 = Market().At(*a, 2024, 3).revenue;
  EXPECT_NEAR(single, q3 - h1, 1e-6 * q3);
  EXPECT_NEAR(ttm, q3 + y24 - q3y24, 1e-6 * q3);
  // A day on a weekend reads the Friday close.
  EXPECT_EQ(Market().PriceOn(*a, 20261212), Market().PriceOn(*a, 20261211));
  // The latest close equals latestPrice, and any later day reads 0.
  EXPECT_EQ(Market().PriceOn(*a, 20261211), a->latestPrice);
  EXPECT_EQ(Market().PriceOn(*a, 20261214), 0) << "no close after today";
}

// Members of an industry node are companies of that industry, in every market.
TEST(SampleClassification, IndustryNodesHoldCompaniesOfTheirIndustry) {
  const auto& industries = Quillon::Host::SampleIndustries();
  std::set<std::string> level1;
  for (const std::string& code : SampleIndustryCodes()) {
    SCOPED_TRACE(code);
    // A node can span several industries; a member only has to belong to one of them.
    const std::vector<int> own = SampleIndustriesOfNode(code);
    ASSERT_FALSE(own.empty());
    Json::Value doc = SampleNodeSecurities(Data(), code);
    ASSERT_EQ(doc["symbols"].size(), doc["names"].size());
    // Only six-character codes must have members; codes of other lengths may be empty.
    if (code.size() == 6) {
      EXPECT_GT(doc["symbols"].size(), 0u) << "an empty industry";
    }
    for (Json::ArrayIndex i = 0; i < doc["symbols"].size(); ++i) {
      const std::string symbol = doc["symbols"][i].asString();
      // A negative result means the symbol has no industry, which stops the test.
      const int industry = SampleIndustryOfSymbol(Data(), symbol);
      ASSERT_GE(industry, 0) << symbol;
      EXPECT_NE(std::find(own.begin(), own.end(), industry), own.end())
          << symbol << " " << doc["names"][i].asString() << " is a " << industries[(size_t)industry].level2;
    }
  }
  // The banks' node: the four kinds of banks, every member named a bank.
  const Json::Value& tree = SampleIndustryTree()["tree"];
  // Searches the top level only; if several children bear the name, the last one wins.
  const Json::Value* banks = nullptr;
  for (const Json::Value& n : tree["child"])
    if (n["name"].asString() == "银行") banks = &n;
  ASSERT_NE(banks, nullptr);
  std::vector<std::string> kinds;
  for (const Json::Value& n : (*banks)["child"]) kinds.push_back(n["name"].asString());
  // Order matters: the kinds must appear in exactly this order.
  EXPECT_EQ(kinds, (std::vector<std::string>{"国有大型银行", "股份制银行", "城商行", "农商行"}));
  Json::Value members = SampleNodeSecurities(Data(), (*banks)["industrycode"].asString());
  // Needs more than 20 members, so the name check below covers a real list.
  ASSERT_GT(members["names"].size(), 20u);
  for (const Json::Value& name : members["names"]) EXPECT_NE(name.asString().find("银行"), std::string::npos) << name;
}

TEST(SampleClassification, ANewRevisionKeepsTheIndustryButChangesTheList) {
  // Assumes at least two industry codes and takes the second.
  const std::string code = SampleIndustryCodes()[1];
  // The third argument asks for revision 1, whose list must differ from the default and be
  // shorter.
  Json::Value first = SampleNodeSecurities(Data(), code), second = SampleNodeSecurities(Data(), code, 1);
  EXPECT_NE(first, second);
  EXPECT_LT(second["symbols"].size(), first["symbols"].size());
  // An unknown node code gives a null document.
  EXPECT_TRUE(SampleNodeSecurities(Data(), "LF9999").isNull());
}

}  // namespace
