// The moving session of the sample services: index quotes and the stock pool move
// from tick to tick, the same tick always answers the same, and the quotes read
// like a trading day (open, high, low and price agree; stocks inside their limits).
#include <gtest/gtest.h>

#include <cpprest/http_client.h>
#include <json/json.h>

#include <cmath>
#include <string>

#include "host/Securities.h"
#include "services/SampleMarket.h"
#include "services/SampleServices.h"
#include "support/SampleServicesSuite.h"

namespace {

// Helpers that call the feed endpoints by any HTTP method and return the parsed JSON reply.
class SampleFeedTest : public verdan_test::SampleServicesSuite {
 protected:
  // A body is set only when it is non-empty, so GET requests carry none. The status comes back
  // through the pointer, and a reply that does not parse gives a null value.
  static Json::Value Call(const std::string& method, const std::string& path, const std::string& body, int* status) {
    web::http::client::http_client client(services_->BaseUrl());
    web::http::http_request rq(method);
    rq.set_request_uri(path);
    if (!body.empty()) rq.set_body(body, "application/json");
    web::http::http_response rs = client.request(rq).get();
    *status = rs.status_code();
    Json::Value v;
    Json::Reader().parse(rs.extract_utf8string(true).get(), v);
    return v;
  }
  // codes is put into the query as given, without URL encoding.
  static Json::Value Quotes(const std::string& codes, int tick) {
    int status = 0;
    Json::Value v = Call("GET", "/verdan/quotes?codes=" + codes + "&tick=" + std::to_string(tick), "", &status);
    EXPECT_EQ(status, 200) << v;
    return v;
  }
  // The JSON body is built by string concatenation, so name must not contain a quote or a
  // backslash. Only the first pool's list is returned.
  static Json::Value Pool(const std::string& name, int tick) {
    int status = 0;
    Json::Value v =
        Call("POST", "/API/StockPool", "{\"pool\":[\"" + name + "\"],\"tick\":" + std::to_string(tick) + "}", &status);
    EXPECT_EQ(status, 200) << v;
    return v["pool"][0]["list"];
  }
};

// Five mainland indexes and HSI.hk, six codes, which matches the six quotes the first test
// expects.
const char* const kIndexes = "000001.sh,399001.sz,399006.sz,000300.sh,000688.sh,HSI.hk";

TEST_F(SampleFeedTest, IndexQuotesMoveThroughTheSessionAndRepeatPerTick) {
  // Ticks are 3 seconds apart and skip the midday break. Tick 2399 is 7197 s after 09:30, which is
  // 11:29:57. Tick 2400 resumes at 13:00:00, and tick 4800 (14400 s of trading) is 15:00:00, the
  // final tick.
  Json::Value open = Quotes(kIndexes, 0), again = Quotes(kIndexes, 0), noon = Quotes(kIndexes, 2400),
              close = Quotes(kIndexes, 4800);
  EXPECT_EQ(open, again);
  EXPECT_EQ(open["time"].asString(), "09:30:00");
  EXPECT_EQ(Quotes(kIndexes, 2399)["time"].asString(), "11:29:57");
  EXPECT_EQ(noon["time"].asString(), "13:00:00");
  EXPECT_EQ(close["time"].asString(), "15:00:00");
  EXPECT_FALSE(noon["final"].asBool());
  EXPECT_TRUE(close["final"].asBool());
  ASSERT_EQ(close["quotes"].size(), 6u);
  int moved = 0;
  for (Json::ArrayIndex i = 0; i < 6; ++i) {
    const Json::Value& q = close["quotes"][i];
    SCOPED_TRACE(q.toStyledString());
    EXPECT_EQ(q["preclose"], open["quotes"][i]["preclose"]);
    // Counts the indexes whose closing price differs from the opening one; at least 5 of the 6
    // must have moved.
    moved += q["price"].asDouble() != open["quotes"][i]["price"].asDouble();
    EXPECT_GE(q["high"].asDouble(), q["price"].asDouble());
    EXPECT_LE(q["low"].asDouble(), q["price"].asDouble());
    EXPECT_GE(q["high"].asDouble(), q["open"].asDouble());
    EXPECT_LE(q["low"].asDouble(), q["open"].asDouble());
    EXPECT_NEAR(q["change"].asDouble(), q["price"].asDouble() - q["preclose"].asDouble(), 0.006);
    EXPECT_NEAR(q["ratio"].asDouble(), q["change"].asDouble() / q["preclose"].asDouble() * 100, 0.006);
    EXPECT_LT(std::fabs(q["ratio"].asDouble()), 6) << "an index moves a few percent a day at most";
    EXPECT_EQ(q["indexvalue"], q["price"]);
    // The turnover is shares at share prices, whatever the index level.
    ASSERT_GT(q["volume"].asDouble(), 0);
    // Amount over volume is the average price per share traded, which must lie between 2 and 100
    // whatever the index level.
    const double perShare = q["amount"].asDouble() / q["volume"].asDouble();
    EXPECT_GT(perShare, 2);
    EXPECT_LT(perShare, 100);
  }
  EXPECT_GE(moved, 5);
  EXPECT_EQ(open["quotes"][0]["name"].asString(), "上证指数");
  // The first index's previous close must be exactly 3382.17.
  EXPECT_NEAR(open["quotes"][0]["preclose"].asDouble(), 3382.17, 1e-9);
}

TEST_F(SampleFeedTest, StocksStartFromTheLatestCloseAndStayInsideTheirLimits) {
  const auto& market = Quillon::Services::SampleMarket::For(services_->Data());
  std::string codes;
  int n = 0;
  for (const auto& c : market.Companies())
    if (c.currency == "CNY" && c.code.back() != 't' && n++ < 40) codes += (codes.empty() ? "" : ",") + c.code;
  for (int tick : {0, 777, 4800}) {
    Json::Value v = Quotes(codes, tick);
    ASSERT_EQ(v["quotes"].size(), 40u);
    for (const Json::Value& q : v["quotes"]) {
      SCOPED_TRACE(q.toStyledString());
      // Each stock's previous close is the sample market's latestPrice.
      EXPECT_DOUBLE_EQ(q["preclose"].asDouble(), market.Find(q["code"].asString())->latestPrice);
      // 20.01 allows a 20% daily limit plus rounding.
      EXPECT_LE(std::fabs(q["ratio"].asDouble()), 20.01);
      EXPECT_GE(q["volume"].asDouble(), 0);
      if (tick == 0) {
        // Tick 0 is the open, so nothing has traded yet.
        EXPECT_EQ(q["volume"].asDouble(), 0);
      }
      if (q["volume"].asDouble() > 0) {
        const double perShare = q["amount"].asDouble() / q["volume"].asDouble();
        // The average traded price must fall within the day's low and high, with 0.01 of slack for
        // rounding.
        EXPECT_GE(perShare, q["low"].asDouble() - 0.01);
        EXPECT_LE(perShare, q["high"].asDouble() + 0.01);
      }
    }
  }
}

TEST_F(SampleFeedTest, UnknownCodesAndBadTicksAreSaidSo) {
  // Only 000001.sh is quoted; USDCNY.fe and nosuch.sh are both listed as unknown.
  Json::Value v = Quotes("000001.sh,USDCNY.fe,nosuch.sh", 10);
  EXPECT_EQ(v["quotes"].size(), 1u);
  EXPECT_EQ(v["unknown"].size(), 2u);
  int status = 0;
  // 4800 is the last tick, so 4801 is refused.
  Call("GET", "/verdan/quotes?codes=000001.sh&tick=4801", "", &status);
  EXPECT_EQ(status, 400);
  // An empty code list is refused.
  Call("GET", "/verdan/quotes?codes=&tick=1", "", &status);
  EXPECT_EQ(status, 400);
  // A POST must carry codes as an array and give a tick; this one does neither.
  Call("POST", "/verdan/quotes", "{\"codes\":\"000001.sh\"}", &status);
  EXPECT_EQ(status, 400);
  // A well-formed POST must answer the same quotes as the GET for the same codes and tick.
  Json::Value posted = Call("POST", "/verdan/quotes", "{\"codes\":[\"000001.sh\"],\"tick\":10}", &status);
  EXPECT_EQ(status, 200);
  EXPECT_EQ(posted["quotes"], v["quotes"]);
}

// The pool of leaders is the large caps with the best change so far: it follows
// the quotes, so it changes during the session.
TEST_F(SampleFeedTest, StockPoolFollowsTheSession) {
  const auto& market = Quillon::Services::SampleMarket::For(services_->Data());
  // The same pool at ticks 100 and 4800 must differ, and asking again at tick 100 must give the
  // same list.
  Json::Value early = Pool("龙头股", 100), late = Pool("龙头股", 4800);
  ASSERT_EQ(early.size(), 20u);
  EXPECT_NE(early, late);
  EXPECT_EQ(Pool("龙头股", 100), early);
  // Starts above any ratio, so the first leader passes; each later leader's closing change must
  // not exceed the one before it.
  double previous = 1e9;
  for (const Json::Value& m : late) {
    const auto* c = market.Find(m["symbol"].asString());
    ASSERT_NE(c, nullptr) << m;
    EXPECT_EQ(m["name"].asString(), c->name);
    // A leader's market value at its latest price must be at least 3e10.
    EXPECT_GE(c->latestPrice * c->shares, 3e10) << "a leader is a large cap";
    Json::Value q = Quotes(c->code, 4800)["quotes"][0];
    EXPECT_LE(q["ratio"].asDouble(), previous + 1e-9) << "leaders in order of their change";
    previous = q["ratio"].asDouble();
  }
  // A pool named after an industry holds that industry's companies.
  Json::Value banks = Pool("银行", 100);
  ASSERT_GT(banks.size(), 3u);
  for (const Json::Value& m : banks) EXPECT_EQ(market.Find(m["symbol"].asString())->level1, "银行") << m;
}

}  // namespace
