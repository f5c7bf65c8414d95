// The market overview, notices and news pages of the sample services: their numbers
// are the moving quotes' and the sample market's own (breadth that adds up to the
// quoted stocks, the best and worst changes really the best and worst, notices no
// later than the market's today and newest first), and the menu's pages serve them.
#include <gtest/gtest.h>

#include <cpprest/http_client.h>

#include <string>

#include "host/Securities.h"
#include "services/MarketPages.h"
#include "services/SampleData.h"
#include "support/SampleServicesSuite.h"

namespace {

using namespace Quillon::Services;

class MarketPagesTest : public verdan_test::SampleServicesSuite {
 protected:
  static std::string Get(const std::string& path, int& status) {
    web::http::client::http_client client(services_->BaseUrl());
    web::http::http_response rs = client.request(web::http::methods::GET, path).get();
    status = rs.status_code();
    return rs.extract_utf8string(true).get();
  }
};

double ChangeOf(const FeedQuote& q) { return (q.price - q.preClose) / q.preClose; }

TEST_F(MarketPagesTest, OverviewBreadthAndMoversAgreeWithTheQuotes) {
  const SampleData& data = services_->Data();
  const int tick = 600;  // half an hour into the session: prices have moved
  const MarketOverview o = OverviewAt(data, tick);
  ASSERT_EQ(o.indexes.size(), 8u);
  EXPECT_EQ(o.indexes[0].name, "上证指数");

  int quoted = 0;
  double best = -1, worst = 1, amount = 0;
  FeedQuote q;
  for (const auto& s : data.Securities()) {
    const std::string suffix = s.code.substr(s.code.rfind('.') + 1);
    if (s.kind != Quillon::Host::kKindStock || (suffix != "sh" && suffix != "sz")) continue;
    if (!FeedQuoteAt(data, s.code, tick, q)) continue;
    ++quoted;
    best = std::max(best, ChangeOf(q));
    worst = std::min(worst, ChangeOf(q));
    amount += q.amount;
  }
  ASSERT_GT(quoted, 100);
  EXPECT_EQ(o.up + o.down + o.flat, quoted);
  EXPECT_GT(o.up, 0);
  EXPECT_GT(o.down, 0);
  EXPECT_NEAR(o.amount, amount, 1);
  EXPECT_GT(o.amount, 0);

  ASSERT_EQ(o.gainers.size(), 10u);
  ASSERT_EQ(o.losers.size(), 10u);
  EXPECT_DOUBLE_EQ(ChangeOf(o.gainers.front()), best);
  EXPECT_DOUBLE_EQ(ChangeOf(o.losers.front()), worst);
  for (size_t i = 1; i < o.gainers.size(); ++i) {
    EXPECT_LE(ChangeOf(o.gainers[i]), ChangeOf(o.gainers[i - 1]));
    EXPECT_GE(ChangeOf(o.losers[i]), ChangeOf(o.losers[i - 1]));
  }
  EXPECT_GT(ChangeOf(o.gainers.back()), 0);
  EXPECT_LT(ChangeOf(o.losers.back()), 0);
}

TEST_F(MarketPagesTest, NoticesAreTheCompaniesReportsNewestFirst) {
  const std::vector<ReportNotice> notices = LatestNotices(services_->Data(), 200);
  ASSERT_EQ(notices.size(), 200u);
  for (size_t i = 0; i < notices.size(); ++i) {
    const ReportNotice& n = notices[i];
    EXPECT_LE(n.date, kMarketToday) << n.title;
    if (i > 0) {
      EXPECT_LE(n.date, notices[i - 1].date);
    }
    const SampleCompany* c = Market().Find(n.code);
    ASSERT_NE(c, nullptr) << n.code;
    EXPECT_EQ(n.name, c->name);
    EXPECT_EQ(Market().At(*c, n.year, n.quarter).disclosureDate, n.date) << n.title;
    EXPECT_EQ(n.title.rfind(c->name + "：", 0), 0u) << n.title;
  }
}

TEST_F(MarketPagesTest, MenuPagesServeTheirContent) {
  const struct {
    const char* path;
    const char* heading;
    const char* content;  // a caption the page's data brings
  } cases[] = {
      {"/web/market/overview.html", "<h1>行情概览</h1>", "上涨家数"},
      {"/web/research/notices.html", "<h1>公司公告</h1>", "第三季度报告"},
      {"/web/news/index.html", "<h1>资讯</h1>", "上证指数"},
      {"/web/research/reports.html", "<h1>研究报告</h1>", "三季报点评：营收同比"},
      {"/unrestrict/index.html", "<h1>无权限访问</h1>", "没有使用此功能的权限"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    int status = 0;
    const std::string body = Get(c.path, status);
    EXPECT_EQ(status, 200);
    EXPECT_NE(body.find(c.heading), std::string::npos);
    EXPECT_NE(body.find(c.content), std::string::npos);
    EXPECT_EQ(body.find(c.path), std::string::npos) << "the page shows its own address instead of content";
  }
}

}  // namespace
