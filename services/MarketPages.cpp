/*
 * Builds the market and research pages from the sample data. OverviewAt turns one feed tick into
 * index quotes, a rise-and-fall count over Shanghai and Shenzhen stocks, and ranked gainer and
 * loser lists. LatestNotices collects the disclosed periodic reports up to kMarketToday.
 * OverviewPage, NoticesPage, NewsPage and ResearchReportsPage each call one or both of these, lay
 * the result out as HtmlTable markup and hand it to HtmlPage with status 200. Every text cell goes
 * through Html::Text, so ChangeCell's colour span is the only markup built here.
 */
#include "services/MarketPages.h"

#include <algorithm>

#include "host/Securities.h"
#include "host/SysKit.h"
#include "services/HtmlPage.h"
#include "services/SampleData.h"
#include "services/SampleMarket.h"

namespace Quillon {
namespace Services {

namespace {

using namespace Html;

// Names Html::Text in full, because Text:: also qualifies Format and EscapeHtml in this file.
HtmlCell Cell(const std::string& text) { return Html::Text(text); }

// Index codes in the order the overview lists them. A code for which FeedQuoteAt finds no quote is
// left out, so the list can be shorter than this array.
const char* const kMainIndexes[] = {"000001.sh", "399001.sz", "399006.sz", "000300.sh",
                                    "000016.sh", "000905.sh", "000688.sh", "000852.sh"};

// True when the text after the code's last dot begins with .sh or .sz. A code with no dot is
// false.
bool ShanghaiOrShenzhen(const std::string& code) {
  const size_t dot = code.rfind('.');
  return dot != std::string::npos && (code.compare(dot, 3, ".sh") == 0 || code.compare(dot, 3, ".sz") == 0);
}

// The change relative to the previous close: a price of 10.5 over 10.0 gives 0.05. A previous
// close of zero or less gives 0 instead of dividing.
double Change(const FeedQuote& q) { return q.preClose > 0 ? (q.price - q.preClose) / q.preClose : 0; }

std::string Fixed2(double v) { return Text::Format("%.2f", v); }
std::string Signed(double v, const char* suffix = "") {
  // Values within half a cent of zero print as 0.00 with no sign, so a tiny loss never shows as
  // -0.00. For example, -0.004 gives "0.00" and 0.126 gives "+0.13".
  const double r = v > -0.005 && v < 0.005 ? 0 : v;
  return Text::Format(r > 0 ? "+%.2f%s" : "%.2f%s", r, suffix);
}
// Converts yuan to units of 1e8 with two decimals: 123456789012 yuan gives 1234.57亿.
std::string Yi(double yuan) { return Text::Format("%.2f亿", yuan / 1e8); }
// Splits a yyyymmdd integer into a zero-padded year, month and day joined by hyphens.
std::string Date(int ymd) { return Text::Format("%04d-%02d-%02d", ymd / 10000, ymd / 100 % 100, ymd % 100); }

// A change cell coloured as the quote tables colour it: red up, green down.
HtmlCell ChangeCell(const std::string& text, double change) {
  // Only the sign of change is read. The breadth table passes 1 or -1 to colour its counts.
  const char* colour = change > 0 ? "#d42020" : change < 0 ? "#1a8f3a" : "#222";
  return Markup("<span style=\"color:" + std::string(colour) + "\">" + Text::EscapeHtml(text) + "</span>");
}

// Each quote gets five columns: bare code, name, price, then absolute and percent change. Both
// change cells are coloured by the relative change, so a quote with no previous close shows
// neutral.
std::string QuoteTable(const std::vector<FeedQuote>& quotes) {
  HtmlTable t({"代码", "名称", "最新", "涨跌", "涨幅"});
  for (const FeedQuote& q : quotes) {
    const double change = Change(q);
    t.Row({Cell(Host::BareCode(q.code)), Cell(q.name), Number(Fixed2(q.price)),
           ChangeCell(Signed(q.price - q.preClose), change), ChangeCell(Signed(change * 100, "%"), change)});
  }
  return t.Html();
}

std::string PeriodName(int year, int quarter) {
  static const char* const names[] = {"第一季度报告", "半年度报告", "第三季度报告", "年度报告"};
  // quarter must be 1 to 4: 1 is the first quarter, 2 the half year, 3 the third quarter and 4 the
  // annual report.
  return std::to_string(year) + "年" + names[quarter - 1];
}

}  // namespace

// One FeedQuote is reused for every lookup. Only quotes for which FeedQuoteAt returns true are
// copied into the result.
MarketOverview OverviewAt(const SampleData& data, int tick, size_t listed) {
  MarketOverview o;
  o.tick = tick;
  FeedQuote q;
  for (const char* code : kMainIndexes)
    if (FeedQuoteAt(data, code, tick, q)) o.indexes.push_back(q);
  std::vector<FeedQuote> stocks;
  for (const Host::SecurityRecord& s : data.Securities()) {
    // Only stocks whose code passes ShanghaiOrShenzhen and that have a quote at this tick count
    // toward breadth, turnover and the rankings.
    if (s.kind != Host::kKindStock || !ShanghaiOrShenzhen(s.code) || !FeedQuoteAt(data, s.code, tick, q)) continue;
    const double change = q.price - q.preClose;
    // Breadth uses the absolute price move, with thresholds just under half a cent: a move of
    // 0.004 counts as flat and 0.005 counts as up. The rankings below use the relative change
    // instead.
    if (change > 0.0049)
      ++o.up;
    else if (change < -0.0049)
      ++o.down;
    else
      ++o.flat;
    o.amount += q.amount;
    stocks.push_back(q);
  }
  auto byChange = [](const FeedQuote& a, const FeedQuote& b) {
    const double ca = Change(a), cb = Change(b);
    // Sorts by highest relative change first. Equal changes fall back to code order, so ties
    // always come out the same way.
    return ca != cb ? ca > cb : a.code < b.code;
  };
  std::sort(stocks.begin(), stocks.end(), byChange);
  // Takes up to listed stocks from the front, stopping at the first one without a positive change.
  // With only three risers and listed 10, exactly three gainers are kept.
  for (size_t i = 0; i < stocks.size() && i < listed && Change(stocks[i]) > 0; ++i) o.gainers.push_back(stocks[i]);
  // Walks from the back, worst first, and stops at the first change that is not negative. A stock
  // therefore never appears in both lists.
  for (size_t i = 0; i < stocks.size() && i < listed && Change(stocks[stocks.size() - 1 - i]) < 0; ++i)
    o.losers.push_back(stocks[stocks.size() - 1 - i]);
  return o;
}

std::vector<ReportNotice> LatestNotices(const SampleData& data, size_t count) {
  const SampleMarket& market = SampleMarket::For(data);
  std::vector<ReportNotice> notices;
  const int periods[][2] = {
      {kMarketLatestYear, kMarketLatestQuarter}, {kMarketLatestYear, 2}, {kMarketLatestAnnual, 4}};
  for (const SampleCompany& c : market.Companies())
    for (const auto& p : periods) {
      const Fundamentals f = market.At(c, p[0], p[1]);
      // Skips reports not yet made, reports with no disclosure day, and reports disclosed after
      // kMarketToday.
      if (!f.reported || f.disclosureDate == 0 || f.disclosureDate > kMarketToday) continue;
      notices.push_back({f.disclosureDate, c.code, c.name, c.name + "：" + PeriodName(p[0], p[1]), p[0], p[1]});
    }
  std::sort(notices.begin(), notices.end(), [](const ReportNotice& a, const ReportNotice& b) {
    return a.date != b.date ? a.date > b.date : a.code < b.code;
  });
  // Trimming happens after the sort, so the count newest notices are the ones kept.
  if (notices.size() > count) notices.resize(count);
  return notices;
}

void OverviewPage(const SampleData& data, int tick, ServiceReply& reply) {
  // Uses OverviewAt's default of ten stocks per ranking.
  const MarketOverview o = OverviewAt(data, tick);
  std::string body = "<h1>行情概览</h1>\n<p class=\"note\">" + std::string(kFeedDate) + " " + FeedTimeOfTick(tick) +
                     "，页面打开时的行情；刷新页面取最新。</p>\n";
  body += "<h2>主要指数</h2>\n" + QuoteTable(o.indexes);
  body += "<h2>沪深A股涨跌分布</h2>\n";
  HtmlTable breadth({"上涨家数", "下跌家数", "平盘家数", "成交额"});
  // Up and down counts are coloured by the fixed signs 1 and -1, not by their values, so an up
  // count of 0 still shows red.
  breadth.Row({ChangeCell(std::to_string(o.up), 1), ChangeCell(std::to_string(o.down), -1),
               Number(std::to_string(o.flat)), Number(Yi(o.amount))});
  body += breadth.Html();
  // An empty ranking shows a note instead of a table that would have only a head row.
  body += "<h2>涨幅前列</h2>\n" +
          (o.gainers.empty() ? std::string("<p class=\"note\">暂无上涨个股。</p>\n") : QuoteTable(o.gainers));
  body += "<h2>跌幅前列</h2>\n" +
          (o.losers.empty() ? std::string("<p class=\"note\">暂无下跌个股。</p>\n") : QuoteTable(o.losers));
  HtmlPage(reply, 200, "行情概览", body);
}

void NoticesPage(const SampleData& data, ServiceReply& reply) {
  // Lists at most the 100 latest notices.
  const std::vector<ReportNotice> notices = LatestNotices(data, 100);
  std::string body = "<h1>公司公告</h1>\n<p class=\"note\">最近的定期报告公告，截至 " + Date(kMarketToday) + "。</p>\n";
  HtmlTable t({"公告日期", "代码", "简称", "公告标题"});
  for (const ReportNotice& n : notices) t.Row({Cell(Date(n.date)), Cell(n.code), Cell(n.name), Cell(n.title)});
  body += t.Html();
  HtmlPage(reply, 200, "公司公告", body);
}

void NewsPage(const SampleData& data, int tick, ServiceReply& reply) {
  // Only the top gainer is used below, so three are enough.
  const MarketOverview o = OverviewAt(data, tick, 3);
  const std::string now = std::string(kFeedDate) + " " + FeedTimeOfTick(tick).substr(0, 5);
  HtmlTable t({"时间", "标题"});
  // The index headline reads the first three quotes found, so it is left out when fewer than three
  // indexes had quotes.
  if (o.indexes.size() >= 3) {
    auto move = [](const FeedQuote& q) {
      // At or above the previous close reads 涨, below it reads 跌, followed by the absolute
      // percent: 3000 over 2970 gives 涨1.01%.
      return q.name + (q.price >= q.preClose ? "涨" : "跌") + Text::Format("%.2f%%", std::abs(Change(q)) * 100);
    };
    t.Row({Cell(now), Cell("A股盘中：" + move(o.indexes[0]) + "报" + Fixed2(o.indexes[0].price) + "点，" +
                           move(o.indexes[1]) + "，" + move(o.indexes[2]))});
    t.Row({Cell(now), Cell(Text::Format("沪深两市%d家上涨、%d家下跌，成交额", o.up, o.down) + Yi(o.amount))});
  }
  if (!o.gainers.empty())
    t.Row({Cell(now), Cell(o.gainers[0].name + "领涨，报" + Fixed2(o.gainers[0].price) + "元，涨幅" +
                           Signed(Change(o.gainers[0]) * 100, "%"))});
  const SampleMarket& market = SampleMarket::For(data);
  // Each of the 20 latest notices becomes a headline with revenue. Profit growth is added only
  // when the same quarter a year earlier was reported with positive profit: 1.2e8 against 1.0e8
  // gives +20.00%.
  for (const ReportNotice& n : LatestNotices(data, 20)) {
    const SampleCompany* c = market.Find(n.code);
    if (!c) continue;
    const Fundamentals now_ = market.At(*c, n.year, n.quarter), before = market.At(*c, n.year - 1, n.quarter);
    std::string title = n.name + "发布" + PeriodName(n.year, n.quarter) + "：营业收入" + Yi(now_.revenue);
    if (before.reported && before.netProfit > 0)
      title += "，净利润同比" + Signed((now_.netProfit / before.netProfit - 1) * 100, "%");
    t.Row({Cell(Date(n.date)), Cell(title)});
  }
  HtmlPage(reply, 200, "资讯", "<h1>资讯</h1>\n" + t.Html());
}

// A note's rating from the profit growth of the report it reads.
static const char* Rating(double profitGrowth) {
  // Checked from the top down: 0.20 or more is 买入, 0.05 up to 0.20 is 增持, -0.10 up to 0.05 is 中性,
  // and anything lower is 减持. For example, 0.12 gives 增持.
  if (profitGrowth >= 0.20) return "买入";
  if (profitGrowth >= 0.05) return "增持";
  if (profitGrowth >= -0.10) return "中性";
  return "减持";
}

void ResearchReportsPage(const SampleData& data, ServiceReply& reply) {
  static const char* const kBrokers[] = {"沐川证券研究所", "汀岳证券研究所", "琨湾证券研究所", "澄峰证券研究所",
                                         "翊源证券研究所"};
  const SampleMarket& market = SampleMarket::For(data);
  HtmlTable t({"日期", "代码", "简称", "标题", "评级", "机构"});
  for (const ReportNotice& n : LatestNotices(data, 60)) {
    const SampleCompany* c = market.Find(n.code);
    if (!c) continue;
    const Fundamentals now = market.At(*c, n.year, n.quarter), before = market.At(*c, n.year - 1, n.quarter);
    // A note needs the year-earlier period reported with positive revenue and profit, so both
    // growth ratios are defined. The negated comparisons also reject NaN.
    if (!before.reported || !(before.revenue > 0) || !(before.netProfit > 0)) continue;
    const double revenueGrowth = now.revenue / before.revenue - 1, profitGrowth = now.netProfit / before.netProfit - 1;
    // substr(0, 4) takes the four year digits that PeriodName puts first.
    const std::string title = n.name + PeriodName(n.year, n.quarter).substr(0, 4) + "年" +
                              (n.quarter == 4   ? "年报"
                               : n.quarter == 2 ? "中报"
                                                : "三季报") +
                              "点评：营收同比" + Signed(revenueGrowth * 100, "%") + "，净利润同比" +
                              Signed(profitGrowth * 100, "%");
    // The broker depends only on the data's hash of the code, so every note on a company names the
    // same broker from the five.
    t.Row({Cell(Date(n.date)), Cell(n.code), Cell(n.name), Cell(title), Cell(Rating(profitGrowth)),
           Cell(kBrokers[data.Hash("broker/" + n.code) % 5])});
  }
  HtmlPage(reply, 200, "研究报告",
           "<h1>研究报告</h1>\n<p class=\"note\">券商对最近定期报告的点评，评级随净利润增速。</p>\n" + t.Html());
}

}  // namespace Services
}  // namespace Quillon
