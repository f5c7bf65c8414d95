/*
 * Generates a synthetic fundamentals and price history for every sample stock, once per seed.
 * BuildCompany draws from a per-code generator seeded by SampleData::Hash and an industry profile,
 * and stores everything in SampleCompany: yearly revenue, margins, balance sheet, a market value
 * per quarter end, shares, prices, holders and capital events. SampleMarket::For caches the built
 * market per seed. At, Ttm and SingleQuarter then turn a company's yearly figures into report
 * views, and PriceOn interpolates daily closes between quarter ends. The calendar helpers convert
 * between yyyymmdd and a day count so dates can be compared and stepped.
 */
#include "services/SampleMarket.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "host/SampleIndustries.h"
#include "host/Securities.h"
#include "platform/quotes/SplitMix64.h"
#include "services/SampleData.h"

namespace Quillon {
namespace Services {

namespace {

// kYears counts the data years inclusive. Quarter indexes below run 0..kYears*4-1 from the first
// quarter of kMarketFirstYear.
constexpr int kYears = kMarketLastYear - kMarketFirstYear + 1;
constexpr double kYi = 1e8;  // 亿

// What companies of a first-level industry typically look like (A shares, CNY).
struct Profile {
  const char* level1;
  double revenue;            // median annual revenue, 亿
  double spread;             // log spread of the size
  double grossLo, grossHi;   // gross margin, %; negative: not meaningful (financials)
  double netLo, netHi;       // net margin, %
  double peLo, peHi;         // P/E the market pays
  double pbFloor;            // P/B below which the market value does not fall
  double assetTurn;          // revenue / total assets
  double equityRatio;        // equity / total assets
  double payout;             // dividends / net profit
  double growth, growthSd;   // revenue growth per year, %
  double rnd;                // R&D / revenue, %
  double recvDays, invDays;  // receivables and inventory in days of revenue and cost
  double curLo, curHi;       // current ratio
  double cfo;                // operating cash flow / net profit
  int lossPct;               // chance of a loss year, %
  double employeesPerYi;     // employees per 亿 of revenue
};

// Each row gives values in the field order of Profile, because the initialisers are positional. A
// negative gross range marks a financial industry, which BuildCompany turns into c.financial.
const Profile kProfiles[] = {
    {"银行", 150, 0.8, -1, -1, 28, 40, 4, 7, 0.35, 0.022, 0.08, 0.30, 5, 4, 0, 0, 0, 0, 0, 1.0, 0, 12},
    {"非银金融", 60, 1.1, -1, -1, 15, 35, 10, 22, 0.8, 0.08, 0.22, 0.30, 6, 14, 0, 0, 0, 0, 0, 1.0, 3, 20},
    {"房地产", 120, 1.2, 15, 30, 2, 10, 8, 18, 0.3, 0.22, 0.22, 0.20, 0, 14, 0, 10, 900, 1.2, 1.8, 0.8, 22, 10},
    {"建筑装饰", 150, 1.3, 8, 16, 2, 5, 6, 14, 0.5, 0.6, 0.25, 0.20, 6, 8, 3, 120, 120, 1.0, 1.4, 0.7, 8, 15},
    {"建筑材料", 60, 1.0, 20, 35, 5, 14, 8, 18, 0.7, 0.65, 0.55, 0.35, 4, 12, 2, 60, 50, 1.0, 2.2, 1.2, 8, 18},
    {"钢铁", 300, 1.0, 6, 12, 1, 5, 6, 14, 0.5, 0.8, 0.42, 0.30, 2, 12, 2.5, 15, 50, 0.7, 1.2, 1.3, 15, 12},
    {"有色金属", 150, 1.1, 8, 25, 3, 12, 10, 22, 1.0, 1.0, 0.45, 0.30, 8, 16, 2, 20, 70, 1.0, 1.8, 1.1, 8, 10},
    {"基础化工", 40, 1.1, 15, 32, 5, 14, 14, 30, 1.0, 0.75, 0.55, 0.30, 8, 14, 3.5, 50, 60, 1.2, 2.5, 1.1, 8, 25},
    {"石油石化", 800, 1.5, 10, 22, 2, 6, 8, 14, 0.6, 1.1, 0.50, 0.50, 3, 10, 0.8, 15, 40, 0.8, 1.3, 1.6, 5, 8},
    {"煤炭", 250, 1.0, 25, 45, 12, 22, 6, 11, 0.8, 0.5, 0.50, 0.55, 0, 14, 1, 25, 20, 1.0, 2.0, 1.4, 3, 20},
    {"电力设备", 60, 1.2, 15, 30, 4, 12, 18, 40, 1.2, 0.65, 0.45, 0.25, 15, 18, 5, 100, 90, 1.2, 2.2, 0.9, 10, 30},
    {"机械设备", 30, 1.1, 20, 35, 5, 13, 20, 40, 1.3, 0.6, 0.55, 0.30, 9, 14, 5, 110, 120, 1.4, 2.8, 0.9, 8, 40},
    {"国防军工", 40, 1.0, 18, 32, 5, 12, 35, 70, 2.0, 0.5, 0.50, 0.20, 10, 12, 6, 150, 150, 1.5, 2.8, 0.7, 6, 35},
    {"汽车", 80, 1.3, 12, 22, 3, 8, 15, 30, 1.0, 0.8, 0.45, 0.30, 8, 12, 4, 70, 60, 1.0, 1.8, 1.1, 8, 25},
    {"家用电器", 80, 1.2, 18, 32, 5, 11, 10, 20, 1.2, 0.9, 0.40, 0.45, 7, 10, 3.5, 30, 45, 1.1, 1.8, 1.3, 5, 25},
    {"纺织服饰", 25, 1.0, 25, 50, 4, 12, 12, 25, 1.0, 0.7, 0.60, 0.45, 4, 12, 2, 40, 150, 1.5, 3.0, 1.0, 10, 60},
    {"轻工制造", 30, 1.0, 18, 35, 4, 10, 14, 28, 1.0, 0.75, 0.55, 0.35, 6, 12, 3, 50, 70, 1.2, 2.2, 1.0, 8, 45},
    {"商贸零售", 60, 1.1, 12, 28, 1, 5, 15, 35, 0.8, 1.0, 0.40, 0.30, 3, 12, 0.5, 15, 60, 0.8, 1.5, 1.2, 15, 30},
    {"社会服务", 20, 1.0, 30, 55, 5, 15, 25, 50, 1.5, 0.5, 0.55, 0.30, 10, 16, 1, 20, 15, 1.0, 2.0, 1.3, 12, 60},
    {"美容护理", 15, 0.9, 50, 75, 8, 18, 25, 45, 2.5, 0.7, 0.65, 0.30, 12, 14, 3, 20, 120, 1.5, 3.5, 1.0, 5, 50},
    {"食品饮料", 40, 1.2, 30, 60, 8, 20, 20, 38, 2.0, 0.75, 0.65, 0.50, 8, 8, 1, 10, 90, 1.5, 3.5, 1.1, 4, 40},
    {"农林牧渔", 40, 1.1, 8, 22, 2, 9, 15, 35, 1.0, 0.8, 0.45, 0.25, 6, 20, 1.5, 15, 120, 0.9, 1.8, 1.1, 20, 50},
    {"医药生物", 30, 1.1, 40, 80, 8, 20, 25, 45, 2.0, 0.55, 0.68, 0.30, 8, 14, 9, 90, 120, 1.8, 4.0, 0.9, 10, 35},
    {"公用事业", 100, 1.2, 15, 35, 8, 18, 12, 20, 0.9, 0.25, 0.38, 0.50, 5, 6, 0.5, 60, 10, 0.6, 1.2, 1.8, 6, 8},
    {"环保", 20, 1.0, 20, 40, 6, 15, 15, 28, 0.9, 0.3, 0.40, 0.30, 6, 10, 2, 180, 30, 1.0, 1.8, 1.0, 10, 25},
    {"交通运输", 100, 1.3, 10, 30, 4, 14, 12, 22, 0.9, 0.55, 0.45, 0.45, 5, 12, 0.5, 30, 5, 0.8, 1.5, 1.6, 8, 20},
    {"电子", 40, 1.2, 18, 40, 4, 14, 30, 60, 2.0, 0.6, 0.60, 0.25, 12, 18, 8, 80, 90, 1.5, 3.5, 1.1, 12, 40},
    {"计算机", 20, 1.1, 30, 60, 3, 13, 40, 80, 2.5, 0.55, 0.65, 0.20, 10, 16, 13, 150, 60, 1.6, 3.5, 0.7, 18, 45},
    {"传媒", 20, 1.1, 25, 50, 4, 14, 25, 50, 1.8, 0.55, 0.65, 0.30, 6, 18, 6, 60, 30, 1.4, 3.0, 1.0, 15, 40},
    {"通信", 40, 1.2, 20, 38, 5, 12, 25, 45, 1.8, 0.6, 0.55, 0.30, 10, 14, 9, 100, 100, 1.3, 2.5, 1.0, 10, 30},
};

const Profile& ProfileOf(const std::string& level1) {
  for (const Profile& p : kProfiles)
    if (level1 == p.level1) return p;
  // An unknown first level takes kProfiles[11], the 机械设备 row, so inserting a row before it changes
  // this fallback.
  return kProfiles[11];
}

// Size of a second-level industry's companies against its first level.
double Level2Scale(const std::string& level2) {
  // These factors multiply the first level's median revenue. A factor above 1 also narrows the
  // size spread in BuildCompany.
  if (level2 == "国有大型银行") return 40;
  if (level2 == "股份制银行") return 8;
  if (level2 == "城商行") return 0.6;
  if (level2 == "农商行") return 0.2;
  if (level2 == "保险") return 10;
  if (level2 == "白酒") return 1.5;
  if (level2 == "乘用车") return 5;
  if (level2 == "汽车零部件") return 0.35;
  if (level2 == "工程机械") return 3;
  if (level2 == "通信服务") return 10;
  if (level2 == "炼化及贸易") return 2;
  if (level2 == "油服工程") return 0.2;
  if (level2 == "化学制品" || level2 == "元件" || level2 == "医疗器械" || level2 == "软件开发") return 0.6;
  return 1;
}

// Wraps Host::SplitMix64. Every BuildCompany draw comes from one instance in a fixed order, so
// adding, removing or reordering a draw changes all later values of that company.
class Rng {
 public:
  explicit Rng(uint64_t seed) : r_(seed) {}
  // The top 53 bits over 2^53 give a value in [0, 1).
  double U() { return (double)(r_.Next() >> 11) / (double)(1ULL << 53); }
  double U(double lo, double hi) { return lo + (hi - lo) * U(); }
  // Four uniforms sum to mean 2 with variance 1/3. Subtracting 2 and scaling by about the square
  // root of 3 gives mean 0 and variance 1, bounded to about ±3.46.
  double N() { return (U() + U() + U() + U() - 2.0) * 1.7320508; }  // about N(0, 1)
  // Both ends are inclusive because U() stays below 1: I(1, 12) gives 1..12.
  int I(int lo, int hi) { return lo + (int)(U() * (hi - lo + 1)); }
  bool P(double pct) { return U() * 100 < pct; }

 private:
  Host::SplitMix64 r_;
};

// Counts days from the Unix epoch for a civil date. It treats March as the first month of a
// shifted year so the leap day falls last; y -= m <= 2 moves January and February to the year
// before.
int DaysFromCivil(int y, int m, int d) {
  y -= m <= 2;
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}
int DaysOf(int ymd) { return DaysFromCivil(ymd / 10000, ymd / 100 % 100, ymd % 100); }
// Inverse of DaysFromCivil, so YmdOf(DaysOf(ymd)) returns ymd. PriceOn and A use this to step back
// over weekends and add disclosure lags.
int YmdOf(int days) {
  days += 719468;
  const int era = (days >= 0 ? days : days - 146096) / 146097;
  const int doe = days - era * 146097;
  const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int mp = (5 * doy + 2) / 153;
  const int d = doy - (153 * mp + 2) / 5 + 1;
  const int m = mp + (mp < 10 ? 3 : -9);
  return (yoe + era * 400 + (m <= 2)) * 10000 + m * 100 + d;
}

// Board of a stock by its code.
unsigned BoardOf(const Host::SecurityRecord& s) {
  // Tables 2, 4 and 5 decide the board directly; other stocks go by the prefix of their bare code.
  if (s.table == 2) return Host::kBoardThird;
  if (s.table == 4) return Host::kBoardUS;
  if (s.table == 5) return Host::kBoardHongKong;
  const std::string bare = Host::BareCode(s.code);
  if (bare.compare(0, 3, "688") == 0) return Host::kBoardStar;
  if (bare.compare(0, 3, "300") == 0 || bare.compare(0, 3, "301") == 0) return Host::kBoardChiNext;
  return Host::kBoardMain;
}

// Listing year range of a code.
void ListingYears(const Host::SecurityRecord& s, int& lo, int& hi) {
  const std::string bare = Host::BareCode(s.code);
  auto starts = [&bare](const char* p) { return bare.compare(0, std::char_traits<char>::length(p), p) == 0; };
  // These are the defaults for codes that match no rule below.
  lo = 1995, hi = 2015;
  if (s.table == 2) {
    if (starts("43"))
      lo = 2008, hi = 2013;
    else if (starts("83"))
      lo = 2014, hi = 2016;
    else
      lo = 2016, hi = 2019;
  } else if (s.table == 4 || s.table == 5) {
    lo = 1992, hi = 2021;
  } else if (starts("688")) {
    lo = 2020, hi = 2024;
  } else if (starts("300")) {
    lo = 2010, hi = 2019;
  } else if (starts("301") || starts("003") || starts("605")) {
    lo = 2020, hi = 2023;
  } else if (starts("600")) {
    lo = 1993, hi = 2005;
  } else if (starts("601")) {
    lo = 2006, hi = 2012;
  } else if (starts("603")) {
    lo = 2011, hi = 2019;
  } else if (starts("002")) {
    lo = 2004, hi = 2012;
  } else if (s.table == 1) {
    lo = 1991, hi = 2000;
  }
}

// The market as a whole: one level per quarter end, moving like an index.
double MarketLevel(int q) {
  // Seeded with a fixed constant rather than the data seed, so every seed shares one market path.
  // Each quarter moves by about 1 % drift and 9 % noise, clamped between 0.75 and 1.35.
  static const std::vector<double> levels = [] {
    Rng r(0x4D41524B4554ULL);
    std::vector<double> v((size_t)kYears * 4 + 1);
    double level = 1.0;
    for (size_t i = 0; i < v.size(); ++i) {
      level *= std::exp(0.01 + 0.09 * r.N());
      level = std::min(1.35, std::max(0.75, level));
      v[i] = level;
    }
    return v;
  }();
  // Quarters outside the table take the nearest end.
  return levels[(size_t)std::max(0, std::min<int>(q, (int)levels.size() - 1))];
}

const char* const kAuditors[] = {"岚信会计师事务所", "汀澜会计师事务所", "曜石会计师事务所",
                                 "沐川会计师事务所", "霁原会计师事务所", "朔屿会计师事务所"};

double Round2(double v) { return std::round(v * 100) / 100; }

// Fills c for one stock; r's draws must keep their order. Values are in the company's currency,
// because revenue is divided by CnyPer, so a USD company's figures are in dollars.
void BuildCompany(const SampleData& data, const Host::SecurityRecord& s, int industry, SampleCompany& c) {
  const Host::SampleIndustry& ind = Host::SampleIndustries()[(size_t)industry];
  const Profile& p = ProfileOf(ind.level1);
  Rng r(data.Hash("company/" + s.code));
  const unsigned board = BoardOf(s);
  c.code = s.code;
  c.name = s.name;
  c.industry = industry;
  c.level1 = ind.level1;
  c.level2 = ind.level2;
  c.currency = board == Host::kBoardHongKong ? "HKD" : board == Host::kBoardUS ? "USD" : "CNY";
  c.financial = p.grossLo < 0;
  // ST and *ST names get a smaller revenue and forced losses in the most recent years.
  const bool special = s.name.compare(0, 2, "ST") == 0 || s.name.compare(0, 3, "*ST") == 0;

  int lo, hi;
  ListingYears(s, lo, hi);
  const int listYear = r.I(lo, hi);
  const int month = r.I(1, 12), day = r.I(1, 28);
  // Days run only to 28, so every month gives a valid date.
  c.listDate = listYear * 10000 + month * 100 + day;
  // Data starts up to three years before the listing, but never before the market's first year.
  c.firstYear = std::max(kMarketFirstYear, listYear - 3);

  // Size: revenue of 2025 in the company's currency.
  double scale = board == Host::kBoardStar      ? 0.25
                 : board == Host::kBoardChiNext ? 0.2
                 : board == Host::kBoardThird   ? 0.015
                 : board == Host::kBoardUS      ? 2.5
                                                : 1.0;
  scale *= Level2Scale(ind.level2);
  // The second levels with their own size (the large banks, insurers) vary less.
  const double spread = Level2Scale(ind.level2) > 1 ? p.spread * 0.4 : p.spread;
  // The normal draw is clamped to ±2.2, so sizes stay within e^(±2.2·spread) of the median. For a
  // bank with scale 1 and spread 0.8, that is about 0.17 to 5.8 times 150 亿.
  double revenue2025 = p.revenue * kYi * scale * std::exp(spread * std::max(-2.2, std::min(2.2, r.N()))) /
                       SampleMarket::CnyPer(c.currency);
  // ST revenue keeps 30 %. A flagship code is then raised to at least 1.0 to 1.4 times its scaled
  // median in a large second level, otherwise 3 to 8 times.
  if (special) revenue2025 *= 0.3;
  // The well-known codes are the leaders of their industries.
  if (Host::IsSampleFlagship(s.code))
    revenue2025 = std::max(revenue2025, p.revenue * kYi * Level2Scale(ind.level2) *
                                            (Level2Scale(ind.level2) > 1 ? r.U(1.0, 1.4) : r.U(3, 8)) /
                                            SampleMarket::CnyPer(c.currency));

  // Character of the company: where it sits in its industry's ranges.
  double grossLo = p.grossLo, grossHi = p.grossHi, netLo = p.netLo, netHi = p.netHi;
  // 白酒 overrides the profile's margin ranges.
  if (ind.level2 == "白酒") grossLo = 70, grossHi = 92, netLo = 28, netHi = 48;
  const double grossBase = c.financial ? 0 : r.U(grossLo, grossHi);
  const double netBase = r.U(netLo, netHi);
  const double turn = p.assetTurn * std::exp(0.25 * r.N()) * (ind.level2 == "白酒" ? 0.5 : 1.0);
  const double equityRatio = std::min(0.92, std::max(0.04, p.equityRatio * std::exp(0.15 * r.N())));
  const double curRatio = p.curLo > 0 ? r.U(p.curLo, p.curHi) : 0;
  const double recvDays = p.recvDays * std::exp(0.3 * r.N());
  // Liquor ages in the cellar: years of stock.
  const double invDays = p.invDays * std::exp(0.3 * r.N()) * (ind.level2 == "白酒" ? 10 : 1);
  const double rndShare = p.rnd * std::exp(0.3 * r.N()) / 100;
  const double cfoFactor = p.cfo * std::exp(0.2 * r.N());
  const double cashShare = c.financial ? 0.08 : r.U(0.06, 0.25);
  const double debtShare = c.financial ? 0.0 : r.U(0.2, 0.6);

  // Revenue path: 2025 known, the other years by growth.
  std::vector<double> rev(kYears);
  const int i2025 = 2025 - kMarketFirstYear;
  rev[i2025] = revenue2025;
  std::vector<double> growth(kYears);
  // Each year's growth is clamped to -35 % .. 90 % and applies going into that year.
  for (int i = 0; i < kYears; ++i) growth[i] = std::max(-35.0, std::min(90.0, p.growth + p.growthSd * r.N())) / 100;
  // Years before the anchor divide back by the following year's growth. With 10 % growth in the
  // anchor year, the year before has the anchor revenue / 1.1.
  for (int i = i2025 - 1; i >= 0; --i) rev[i] = rev[i + 1] / (1 + growth[i + 1]);
  for (int i = i2025 + 1; i < kYears; ++i) rev[i] = rev[i - 1] * (1 + growth[i]);

  c.years.resize(kYears);
  double equityPrev = 0;
  for (int i = 0; i < kYears; ++i) {
    SampleCompany::Year& y = c.years[(size_t)i];
    const int year = kMarketFirstYear + i;
    y.revenue = rev[(size_t)i];
    double net = netBase + (netHi - netLo) * 0.12 * r.N();
    // A loss year draws a margin of -2 % to -25 % instead of the base.
    if (r.P(p.lossPct) || (special && year >= 2024)) net = -r.U(2, 25);
    y.netProfit = y.revenue * net / 100;
    // Gross margin is floored at 1 %, so cost stays below revenue.
    y.cost = c.financial ? 0 : y.revenue * (1 - std::max(1.0, grossBase + 2 * r.N()) / 100);
    // Net profit is taken as 84 % of operating profit; a loss is made 5 % deeper at the operating
    // level.
    y.operatingProfit = y.netProfit >= 0 ? y.netProfit / 0.84 : y.netProfit * 1.05;
    y.rnd = y.revenue * rndShare;
    y.assets = y.revenue / turn * std::exp(0.05 * r.N());
    y.equity = y.assets * equityRatio;
    if (equityPrev > 0) y.equity = std::max(y.equity, equityPrev * 0.6);  // no collapse in one year
    // Equity is capped at 95 % of assets by growing assets, so liabilities stay at least 5 %.
    if (y.equity > y.assets * 0.95) y.assets = y.equity / 0.95;
    equityPrev = y.equity;
    y.liabilities = y.assets - y.equity;
    y.cash = y.assets * cashShare * std::exp(0.15 * r.N());
    y.cash = std::min(y.cash, y.assets * 0.3);
    y.receivables = c.financial ? 0 : std::min(y.assets * 0.3, y.revenue * recvDays / 365);
    y.inventory = c.financial ? 0 : std::min(y.assets * 0.55, y.cost * invDays / 365);
    y.currentAssets =
        c.financial ? 0 : std::min(y.assets * 0.95, y.cash + y.receivables + y.inventory + y.assets * 0.05);
    // curRatio is 0 only for financial profiles, which never reach the division.
    y.currentLiabilities = c.financial ? 0 : y.currentAssets / (curRatio * std::exp(0.08 * r.N()));
    y.interestDebt = y.liabilities * debtShare;
    y.ebitda = c.financial ? 0 : y.operatingProfit + y.assets * 0.03 + y.interestDebt * 0.045;
    // A loss year's cash flow is a random multiple of the loss plus revenue-scaled noise, so it
    // can take either sign.
    y.cfo = y.netProfit >= 0 ? y.netProfit * cfoFactor * std::exp(0.35 * r.N())
                             : y.netProfit * r.U(-0.5, 1.2) + y.revenue * 0.02 * r.N();
    y.dividend = y.netProfit > 0 ? y.netProfit * p.payout * r.U(0.7, 1.3) : 0;
    y.employees = (int64_t)std::max(
        12.0, y.revenue * SampleMarket::CnyPer(c.currency) / kYi * p.employeesPerYi * std::exp(0.2 * r.N()));
    // quarterShare holds cumulative shares of the year's flows after Q1, Q2 and Q3. Q1 is 0.21 to
    // 0.26 and each later quarter adds 0.23 to 0.27, so Q3 ends between 0.67 and 0.79 and Q4 takes
    // the rest.
    const double q1 = r.U(0.21, 0.26), q2 = q1 + r.U(0.23, 0.27), q3 = q2 + r.U(0.23, 0.27);
    y.quarterShare[0] = q1;
    y.quarterShare[1] = q2;
    y.quarterShare[2] = q3;
    y.holders = 0;
  }

  // Valuation: the market pays a P/E in the industry range on the trailing profit,
  // never less than a floor on the book value.
  const double pe = r.U(p.peLo, p.peHi);
  const double pbFloor = p.pbFloor * r.U(0.8, 1.3);
  const int quarters = kYears * 4;
  std::vector<double> cap((size_t)quarters, 0);
  // cap[q] is the market value at each quarter end, in the company's currency.
  for (int q = 0; q < quarters; ++q) {
    const int i = q / 4, qq = q % 4;
    const SampleCompany::Year& y = c.years[(size_t)i];
    auto cum = [&](const SampleCompany::Year& yr, int k, double v) { return k == 3 ? v : v * yr.quarterShare[k]; };
    // TTM profit at quarter qq is this year's cumulative share plus the previous year's full
    // profit minus its cumulative share to the same quarter. The first data year stands in as its
    // own previous year.
    double ttm = cum(y, qq, y.netProfit);
    // Equity between year ends is interpolated linearly by quarter.
    double eq = qq == 3 || i == 0
                    ? y.equity
                    : c.years[(size_t)i - 1].equity + (y.equity - c.years[(size_t)i - 1].equity) * (qq + 1) / 4;
    if (qq != 3) {
      const SampleCompany::Year& prev = i > 0 ? c.years[(size_t)i - 1] : y;
      ttm += prev.netProfit - cum(prev, qq, prev.netProfit);
    }
    const double m = MarketLevel(q);
    // The value is the larger of two figures. One is P/E times TTM profit times the market level,
    // with 8 % noise; the other is a book-value floor scaled by the square root of the market
    // level. A loss therefore still leaves a positive value.
    cap[(size_t)q] = std::max(ttm * pe * m * std::exp(0.08 * r.N()), eq * pbFloor * std::sqrt(m));
  }
  // A dividend stays within 8 % of the market value over the year it counts in
  // (paid in June of the next year).
  for (int i = 0; i + 1 < kYears; ++i) {
    double low = 0;
    // For dividend year i, the window runs from the second quarter end of year i+1 through the
    // second quarter end of year i+2. The lowest market value in that window caps the dividend.
    for (int q = (i + 1) * 4 + 1; q < std::min(quarters, (i + 2) * 4 + 2); ++q)
      low = low == 0 ? cap[(size_t)q] : std::min(low, cap[(size_t)q]);
    if (low > 0) c.years[(size_t)i].dividend = std::min(c.years[(size_t)i].dividend, low * 0.08);
  }
  // Shares: so that the latest price lands in the board's usual range.
  double priceTarget = c.currency == "USD" ? 45 : c.currency == "HKD" ? 9 : board == Host::kBoardThird ? 4 : 16;
  // Targets are set by currency and board, banks are lowered to 6, and the result is spread by a
  // log-normal draw.
  if (ind.level1 == "银行") priceTarget = 6;
  priceTarget *= std::exp(0.7 * r.N());
  const int latestQ = (kMarketLatestYear - kMarketFirstYear) * 4 + kMarketLatestQuarter - 1;
  // Shares round to 10,000 and never fall below 20 million. A cap of 1.6e10 with target 16 gives
  // 1e9 shares.
  c.shares = std::max(2e7, std::round(cap[(size_t)latestQ] / priceTarget / 1e4) * 1e4);

  // This is the quarter index of the listing. Earlier quarters keep price 0, which PriceOn reads
  // as no price.
  const int listQ = (listYear - kMarketFirstYear) * 4 + (month - 1) / 3;
  c.quarterPrice.assign((size_t)quarters, 0);
  for (int q = 0; q < quarters; ++q)
    if (q >= listQ) c.quarterPrice[(size_t)q] = std::max(0.5, Round2(cap[(size_t)q] / c.shares));
  // Today's close: the last quarter end moved by a quarter of the next.
  {
    const double a = c.quarterPrice[(size_t)latestQ], b = c.quarterPrice[(size_t)latestQ + 1];
    // The close moves 80 % of the way from the latest quarter end's price to the next one's, so 10
    // and 12 give 11.60.
    c.latestPrice = a > 0 ? std::max(0.5, Round2(a + (b - a) * 0.8)) : 0;
  }

  // Shareholders: more for larger and older companies.
  for (int i = 0; i < kYears; ++i) {
    SampleCompany::Year& y = c.years[(size_t)i];
    // Market value at year end, in 亿 of CNY and at least 1, sets the holder count through a 0.6
    // power.
    const double capYi = std::max(1.0, cap[(size_t)i * 4 + 3] * SampleMarket::CnyPer(c.currency) / kYi);
    double holders = (board == Host::kBoardThird ? 40 : 4000) * std::pow(capYi, 0.6) * std::exp(0.3 * r.N());
    // Years before the listing get only a handful of holders.
    if (kMarketFirstYear + i < listYear) holders = r.U(8, 180);
    y.holders = (int64_t)std::max(2.0, holders);
  }
  c.preIpoHolders = std::round(r.U(8, 190));

  // Capital events: the listing, placements and large holders leaving.
  auto capOn = [&](int year) {
    // Clamps the year into the data range and takes that year-end value. Years before the data
    // shrink by 9 % a year going back.
    int q = (std::min(std::max(year, kMarketFirstYear), kMarketLastYear) - kMarketFirstYear) * 4 + 3;
    double v = cap[(size_t)q];
    if (year < kMarketFirstYear) v /= std::pow(1.09, kMarketFirstYear - year);
    return v;
  };
  // The listing raises 12 % to 25 % of the listing year's value, divided by 2.2.
  c.events.push_back({c.listDate, capOn(listYear) * r.U(0.12, 0.25) / 2.2, false});
  const int placements = board == Host::kBoardThird ? r.I(0, 1) : r.I(0, 3);
  for (int k = 0; k < placements; ++k) {
    int year = r.I(listYear + 2, listYear + 14);
    // Drawn years after 2026 are skipped, so a company can get fewer events than drawn.
    if (year > 2026) continue;
    c.events.push_back({year * 10000 + r.I(1, 12) * 100 + r.I(1, 28), capOn(year) * r.U(0.05, 0.15), false});
  }
  const int exits = r.I(0, 4);
  for (int k = 0; k < exits; ++k) {
    int year = r.I(listYear + 1, listYear + 12);
    if (year > 2026) continue;
    c.events.push_back({year * 10000 + r.I(1, 12) * 100 + r.I(1, 28), capOn(year) * r.U(0.01, 0.05), true});
  }
  // Events end up in date order.
  std::sort(c.events.begin(), c.events.end(),
            [](const CapitalEvent& a, const CapitalEvent& b) { return a.date < b.date; });
  c.auditor = kAuditors[r.I(0, 5)];
}

int Weekday(int ymd) {  // 0 Monday .. 6 Sunday
  int d = DaysOf(ymd);
  // The +7 keeps the remainder non-negative for days before the epoch.
  return ((d % 7) + 7 + 3) % 7;  // 1970-01-01 was a Thursday
}

}  // namespace

int QuarterEnd(int year, int quarter) {
  static const int ends[] = {331, 630, 930, 1231};
  // Quarter numbers outside 1..4 are clamped, so quarter 0 gives the first quarter end.
  return year * 10000 + ends[std::max(1, std::min(4, quarter)) - 1];
}

// Only the four exact quarter-end month-days succeed. Any other day returns false, with year set
// and quarter untouched.
bool PeriodOfDate(int ymd, int& year, int& quarter) {
  year = ymd / 10000;
  switch (ymd % 10000) {
    case 331:
      quarter = 1;
      return true;
    case 630:
      quarter = 2;
      return true;
    case 930:
      quarter = 3;
      return true;
    case 1231:
      quarter = 4;
      return true;
    default:
      return false;
  }
}

void LatestPeriodOn(int ymd, int& year, int& quarter) {
  // Reports come out a month after the quarter (four for the annual report).
  year = ymd / 10000;
  const int md = ymd % 10000;
  // From month-day 1031 the third quarter is out, from 0831 the half-year, and from 0430 the first
  // quarter. Earlier days fall back to the previous year's third quarter, so quarter 4 is never
  // returned.
  if (md >= 1031)
    quarter = 3;
  else if (md >= 831)
    quarter = 2;
  else if (md >= 430)
    quarter = 1;
  else {
    year -= 1;
    quarter = 3;
  }
  // year*10+quarter orders periods, so a day after the last data clamps to the latest reported
  // period.
  if (year * 10 + quarter > kMarketLatestYear * 10 + kMarketLatestQuarter) {
    year = kMarketLatestYear;
    quarter = kMarketLatestQuarter;
  }
}

double SampleMarket::CnyPer(const std::string& currency) {
  if (currency == "USD") return 7.10;
  if (currency == "HKD") return 0.91;
  return 1.0;
}

// Stocks without an industry are left out, so Find returns null for them and FeedQuoteAt gives no
// quote.
SampleMarket::SampleMarket(const SampleData& data) {
  const auto& industries = Host::SampleIndustryOfStocks(data.Seed());
  for (const Host::SecurityRecord& s : data.Securities()) {
    if (s.kind != Host::kKindStock) continue;
    auto it = industries.find(s.code);
    if (it == industries.end()) continue;
    companies_.emplace_back();
    BuildCompany(data, s, it->second, companies_.back());
    byCode_[s.code] = companies_.size() - 1;
  }
}

const SampleMarket& SampleMarket::For(const SampleData& data) {
  static std::mutex mutex;  // guards bySeed
  static std::map<unsigned, std::unique_ptr<SampleMarket>> bySeed;
  std::lock_guard<std::mutex> lock(mutex);
  // Built once per seed under the lock and never freed, so the reference lasts the process.
  auto& slot = bySeed[data.Seed()];
  if (!slot) slot.reset(new SampleMarket(data));
  return *slot;
}

const SampleCompany* SampleMarket::Find(const std::string& code) const {
  auto it = byCode_.find(code);
  return it == byCode_.end() ? nullptr : &companies_[it->second];
}

Fundamentals SampleMarket::At(const SampleCompany& c, int year, int quarter) const {
  Fundamentals f;
  f.year = year;
  f.quarter = quarter;
  // Anything outside 1..4, before firstYear or after the latest reported period comes back
  // unreported with zero figures. Interim reports also need a quarter end on or after the listing
  // date; annual figures exist for the prospectus years.
  if (quarter < 1 || quarter > 4 || year < c.firstYear || year > kMarketLatestYear ||
      (year == kMarketLatestYear && quarter > kMarketLatestQuarter))
    return f;
  // Quarterly reports only since the listing (annual ones from the prospectus).
  if (quarter != 4 && QuarterEnd(year, quarter) < c.listDate) return f;
  f.reported = true;
  const int i = year - kMarketFirstYear;
  const SampleCompany::Year& y = c.years[(size_t)i];
  // Flows scale by the cumulative quarter share, and interim operating cash flow is shown at 80 %
  // of that share.
  const double share = quarter == 4 ? 1.0 : y.quarterShare[quarter - 1];
  f.revenue = y.revenue * share;
  f.cost = y.cost * share;
  f.operatingProfit = y.operatingProfit * share;
  f.netProfit = y.netProfit * share;
  f.rnd = y.rnd * share;
  f.ebitda = y.ebitda * share;
  f.operatingCashFlow = y.cfo * (quarter == 4 ? 1.0 : share * 0.8);
  // Balance sheet items move from the last year end to this one.
  const SampleCompany::Year& prev = i > 0 ? c.years[(size_t)i - 1] : y;
  // Balance sheet items move linearly from last year end. The first data year uses its own year
  // end, so its balances stay flat.
  const double w = quarter / 4.0;
  auto mix = [&](double a, double b) { return a + (b - a) * w; };
  f.totalAssets = mix(prev.assets, y.assets);
  f.equity = mix(prev.equity, y.equity);
  f.totalLiabilities = f.totalAssets - f.equity;
  f.cash = mix(prev.cash, y.cash);
  f.receivables = mix(prev.receivables, y.receivables);
  f.inventory = mix(prev.inventory, y.inventory);
  f.currentAssets = mix(prev.currentAssets, y.currentAssets);
  f.currentLiabilities = mix(prev.currentLiabilities, y.currentLiabilities);
  f.interestDebt = mix(prev.interestDebt, y.interestDebt);
  f.shares = c.shares;
  const int end = QuarterEnd(year, quarter);
  // Shares locked up at the listing become tradable over three years.
  const int daysListed = DaysOf(end) - DaysOf(c.listDate);
  // daysListed / 365 is integer division, so the float steps up once per full year. 400 days
  // listed gives 50 %, and from three full years on all shares float.
  f.floatShares =
      daysListed < 0 ? 0 : std::round(c.shares * std::min(1.0, 0.25 + 0.25 * (daysListed / 365)) / 100) * 100;
  f.holders = y.holders;
  f.employees = y.employees;
  const int q = i * 4 + quarter - 1;
  f.price = c.quarterPrice[(size_t)q];
  f.marketValue = f.price * f.shares;
  f.raisedCumulative = RaisedUpTo(c, end);
  f.dividendsCumulative = DividendsUpTo(c, end);
  // Disclosure: a month after a quarter, four months after the year.
  static const int lag[] = {28, 55, 28, 110};
  // The lag is shortened by 0 to 8 days taken from the share count, which spreads disclosure dates
  // among companies.
  f.disclosureDate = YmdOf(DaysOf(end) + lag[quarter - 1] - (int)(c.shares / 1e4) % 9);
  return f;
}

Fundamentals SampleMarket::Ttm(const SampleCompany& c, int year, int quarter) const {
  Fundamentals f = At(c, year, quarter);
  // A fourth quarter TTM is the annual report itself.
  if (!f.reported || quarter == 4) return f;
  Fundamentals lastYear = At(c, year - 1, 4), same = At(c, year - 1, quarter);
  // Without a prior annual report there is no TTM.
  if (!lastYear.reported) {
    f.reported = false;
    return f;
  }
  // Quarters before the listing are not published; the year's share stands in.
  const SampleCompany::Year& py = c.years[(size_t)(year - 1 - kMarketFirstYear)];
  const double share = py.quarterShare[quarter - 1];
  // When last year's same period is not reported, the annual figure times the quarter share stands
  // in. Operating cash flow is first cut to 80 % to match At's interim figure.
  auto back = [&](double annual, double published, bool ok) { return ok ? published : annual * share; };
  f.revenue += lastYear.revenue - back(lastYear.revenue, same.revenue, same.reported);
  f.cost += lastYear.cost - back(lastYear.cost, same.cost, same.reported);
  f.operatingProfit += lastYear.operatingProfit - back(lastYear.operatingProfit, same.operatingProfit, same.reported);
  f.netProfit += lastYear.netProfit - back(lastYear.netProfit, same.netProfit, same.reported);
  f.rnd += lastYear.rnd - back(lastYear.rnd, same.rnd, same.reported);
  f.ebitda += lastYear.ebitda - back(lastYear.ebitda, same.ebitda, same.reported);
  f.operatingCashFlow +=
      lastYear.operatingCashFlow - back(lastYear.operatingCashFlow * 0.8, same.operatingCashFlow, same.reported);
  return f;
}

Fundamentals SampleMarket::SingleQuarter(const SampleCompany& c, int year, int quarter) const {
  Fundamentals f = At(c, year, quarter);
  // A first quarter is already a single quarter.
  if (!f.reported || quarter == 1) return f;
  Fundamentals before = At(c, year, quarter - 1);
  if (!before.reported) {
    f.reported = false;
    return f;
  }
  // Only flows are differenced; balance sheet items remain the period-end values from At.
  f.revenue -= before.revenue;
  f.cost -= before.cost;
  f.operatingProfit -= before.operatingProfit;
  f.netProfit -= before.netProfit;
  f.rnd -= before.rnd;
  f.ebitda -= before.ebitda;
  f.operatingCashFlow -= before.operatingCashFlow;
  return f;
}

double SampleMarket::PriceOn(const SampleCompany& c, int ymd) const {
  // Days before the listing, or before the data, give 0.
  if (ymd < c.listDate || ymd / 10000 < kMarketFirstYear) return 0;
  // The last trading day on or before the day (weekends closed).
  int days = DaysOf(ymd);
  while (Weekday(YmdOf(days)) >= 5) --days;
  // A Sunday has stepped back two days to Friday by here.
  ymd = YmdOf(days);
  if (ymd < c.listDate || ymd > kMarketToday) return 0;
  if (ymd == kMarketToday) return c.latestPrice;
  int year = ymd / 10000;
  if (year < kMarketFirstYear) return 0;
  // Between two quarter ends: a straight line in log price with a little daily noise.
  int q = (year - kMarketFirstYear) * 4 + (ymd % 10000 - 1) / 300;
  q = std::max(0, std::min(q, (int)c.quarterPrice.size() - 1));
  int qEnd = QuarterEnd(kMarketFirstYear + q / 4, q % 4 + 1);
  if (ymd > qEnd) ++q, qEnd = QuarterEnd(kMarketFirstYear + q / 4, q % 4 + 1);
  // Beyond the last stored quarter the latest price is used.
  if (q >= (int)c.quarterPrice.size()) return c.latestPrice;
  const double b = c.quarterPrice[(size_t)q];
  // The first traded quarter has no earlier price and runs flat at its own.
  const double a = q > 0 && c.quarterPrice[(size_t)q - 1] > 0 ? c.quarterPrice[(size_t)q - 1] : b;
  if (b <= 0) return 0;
  const int qStart = q > 0 ? QuarterEnd(kMarketFirstYear + (q - 1) / 4, (q - 1) % 4 + 1) : qEnd - 300;
  const double w =
      std::min(1.0, std::max(0.0, (double)(DaysOf(ymd) - DaysOf(qStart)) / std::max(1, DaysOf(qEnd) - DaysOf(qStart))));
  // Interpolation is in log price, so halfway between 10 and 40 gives 20.
  double v = std::exp(std::log(a) + (std::log(b) - std::log(a)) * w);
  if (ymd != qEnd) {
    uint64_t h = (uint64_t)ymd * 0x9E3779B97F4A7C15ULL ^ (uint64_t)c.shares;
    h ^= h >> 29;
    // The noise is a fixed per-day factor within ±1.5 %, keyed by the date and share count.
    // Quarter ends stay exact.
    v *= 1 + ((double)(h % 2001) / 1000.0 - 1.0) * 0.015;
  }
  return std::max(0.5, Round2(v));
}

double SampleMarket::DividendPerShareTtm(const SampleCompany& c, int ymd) const {
  // The dividend of year y is paid on June 20 of y + 1.
  double paid = 0;
  for (int y = kMarketFirstYear; y <= kMarketLastYear; ++y) {
    const int payDate = (y + 1) * 10000 + 620;
    // A dividend counts when paid on or before the day, less than 365 days before it, and not
    // before the listing.
    if (payDate > ymd || DaysOf(ymd) - DaysOf(payDate) >= 365 || payDate < c.listDate) continue;
    paid += c.years[(size_t)(y - kMarketFirstYear)].dividend;
  }
  return c.shares > 0 ? paid / c.shares : 0;
}

double SampleMarket::RaisedUpTo(const SampleCompany& c, int ymd) const {
  double sum = 0;
  // Only the listing and placements count; exits are skipped.
  for (const CapitalEvent& e : c.events)
    if (!e.exit && e.date <= ymd) sum += e.amount;
  return sum;
}

double SampleMarket::DividendsUpTo(const SampleCompany& c, int ymd) const {
  // Years before the data: the first year's dividend shrinking by 8 % a year back.
  double sum = 0;
  const int listYear = c.listDate / 10000;
  // Sums dividends from the listing year, each paid the following June, and stops at the first pay
  // date after ymd.
  for (int y = listYear; y < kMarketLastYear; ++y) {
    const int payDate = (y + 1) * 10000 + 620;
    if (payDate > ymd) break;
    // Years before the data scale back from the first data year's dividend, so two years earlier
    // 1e8 becomes about 8.57e7.
    double d = y >= kMarketFirstYear ? c.years[(size_t)(y - kMarketFirstYear)].dividend
                                     : c.years[0].dividend / std::pow(1.08, kMarketFirstYear - y);
    sum += d;
  }
  return sum;
}

}  // namespace Services
}  // namespace Quillon
