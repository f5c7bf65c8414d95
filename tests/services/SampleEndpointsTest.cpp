// The data endpoints answer from the sample market: report cells follow their
// parameters, the analysis paths answer in the shape their store reads, and the
// capital-market route figures add up to the companies' own.
#include <gtest/gtest.h>

#include <cpprest/http_client.h>
#include <json/json.h>

#include <cmath>
#include <string>

#include "host/JsonText.h"
#include "services/SampleIndicators.h"
#include "services/SampleMarket.h"
#include "services/SampleServices.h"
#include "support/SampleServicesSuite.h"
#include "services/endpoints/IndexTreeCatalogue.h"

namespace {

using namespace Quillon::Services;

// Helpers that post JSON to the running sample services and find indicators in the services' own
// catalogue.
class SampleEndpointsTest : public verdan_test::SampleServicesSuite {
 protected:
  // The status check is non-fatal, so the caller goes on. A reply that does not parse leaves v
  // null, and the caller's later checks then fail instead of crashing.
  static Json::Value Post(const std::string& path, const Json::Value& body) {
    web::http::client::http_client client(services_->BaseUrl());
    web::http::http_response rs =
        client.request(web::http::methods::POST, path, Quillon::JsonText::CompactAscii(body), "application/json").get();
    EXPECT_EQ(rs.status_code(), 200) << path;
    Json::Value v;
    Json::Reader().parse(rs.extract_utf8string(true).get(), v);
    return v;
  }
  // The first indicator of a section with this name and these parameters.
  static const CatalogueIndicator* Find(int section, const std::string& name, const std::vector<std::string>& params) {
    // Indicators are scanned in catalogue order, so the first match wins. sectionOf.at throws if
    // an indicator's first folder has no section.
    const IndexCatalogue& cat = IndexCatalogueFor(services_->Data());
    for (const auto& ind : cat.indicators) {
      if (cat.sectionOf.at(ind.folderPath.front()) != section || ind.name != name) continue;
      std::vector<std::string> have;
      for (const auto& p : ind.params) have.push_back(p.paramname);
      // Parameter names are compared in order, so {"rdate", "type", "Source"} does not match the
      // same names in another order.
      if (have == params) return &ind;
    }
    return nullptr;
  }
  // Asks for a single cell: one symbol, the indicator's guid and name, and each query pair as a
  // field/value entry. With an empty query the "query" key is never created. The result is the
  // first element of "data".
  static Json::Value Cell(const CatalogueIndicator& ind, const std::string& code,
                          const std::vector<std::pair<std::string, std::string>>& query) {
    Json::Value body;
    body["userid"] = "u";
    body["symbol"].append(code);
    body["index"]["guid"] = ind.guid;
    body["index"]["name"] = ind.name;
    for (const auto& q : query) {
      Json::Value p;
      p["field"] = q.first;
      p["value"] = q.second;
      body["index"]["query"].append(p);
    }
    return Post("/ehr-interface/Test/PostTestApi", body)["data"][0];
  }
};

// Cells may come back as numeric strings or as numbers; std::stod throws on a string that is not a
// number.
double AsNumber(const Json::Value& v) { return v.isString() ? std::stod(v.asString()) : v.asDouble(); }

TEST_F(SampleEndpointsTest, ReportCellsFollowTheirParameters) {
  const SampleCompany* c = Market().Find("600036.sh");
  ASSERT_NE(c, nullptr);
  const CatalogueIndicator* revenue = Find(1, "营业收入", {"rdate", "type", "Source"});
  const CatalogueIndicator* ttm = Find(1, "营业收入(TTM)", {"rdate"});
  const CatalogueIndicator* listed = Find(1, "上市日期", {});
  const CatalogueIndicator* pe = Find(1, "市盈率", {});
  ASSERT_TRUE(revenue && ttm && listed && pe);
  // rdate 20250630 maps to At(2025, 2) and 20241231 to At(2024, 4). The TTM case uses Ttm(2026,
  // 3). 20260631 is not a real date, and 20261231 is a period with no report yet; both must give
  // null.
  struct Case {
    const CatalogueIndicator* ind;
    std::vector<std::pair<std::string, std::string>> query;
    double want;  // NAN: null
  } cases[] = {
      {revenue, {{"rdate", "20250630"}, {"type", "071001"}, {"Source", "033003"}}, Market().At(*c, 2025, 2).revenue},
      {revenue, {{"rdate", "20241231"}, {"type", "071001"}, {"Source", "033003"}}, Market().At(*c, 2024, 4).revenue},
      {ttm, {{"rdate", "20260930"}}, Market().Ttm(*c, 2026, 3).revenue},
      {revenue, {{"rdate", "20260631"}}, NAN},  // no report period
      {revenue, {{"rdate", "20261231"}}, NAN},  // not published yet
  };
  for (const Case& k : cases) {
    Json::Value v = Cell(*k.ind, c->code, k.query);
    SCOPED_TRACE(k.ind->name + " " + v.toStyledString());
    if (std::isnan(k.want)) {
      EXPECT_TRUE(v.isNull());
      continue;
    }
    // The 0.006 tolerance allows for values rounded to two decimals.
    EXPECT_NEAR(AsNumber(v), k.want, 0.006);
  }
  // listDate is a yyyymmdd integer; for example, 20020409 splits into 20020409 / 10000 = 2002, /
  // 100 % 100 = 4 and % 100 = 9, which prints as "2002-04-09 00:00:00".
  Json::Value date = Cell(*listed, c->code, {});
  char want[32];
  snprintf(want, sizeof want, "%04d-%02d-%02d 00:00:00", c->listDate / 10000, c->listDate / 100 % 100,
           c->listDate % 100);
  EXPECT_EQ(date.asString(), want);
  // A default IndicatorAt is compared with the cell sent with no query.
  IndicatorAt today;
  EXPECT_NEAR(AsNumber(Cell(*pe, c->code, {})), IndicatorNumber(Market(), *c, "市盈率", today).asDouble(), 0.0001);
}

TEST_F(SampleEndpointsTest, OverseasCellsConvertTheirCurrency) {
  const SampleCompany* hk = Market().Find("00700.hk");
  const CatalogueIndicator* revenue = Find(2, "营业收入", {"fyear", "type", "currency"});
  ASSERT_TRUE(hk && revenue);
  // currency "1" is compared with the company's own figures, and "CNY" with those figures times
  // 0.91. type "2" matches the full year At(2025, 4) and type "1" the half year At(2025, 2). type
  // "9" must give null.
  const double own = AsNumber(Cell(*revenue, hk->code, {{"fyear", "2025"}, {"type", "2"}, {"currency", "1"}}));
  const double cny = AsNumber(Cell(*revenue, hk->code, {{"fyear", "2025"}, {"type", "2"}, {"currency", "CNY"}}));
  const double half = AsNumber(Cell(*revenue, hk->code, {{"fyear", "2025"}, {"type", "1"}, {"currency", "1"}}));
  EXPECT_NEAR(own, Market().At(*hk, 2025, 4).revenue, 0.006);
  // The tolerance grows with the amount: 0.01 plus one part in a billion of the revenue.
  EXPECT_NEAR(cny, own * 0.91, 0.01 + own * 1e-9);
  EXPECT_NEAR(half, Market().At(*hk, 2025, 2).revenue, 0.006);
  EXPECT_TRUE(Cell(*revenue, hk->code, {{"fyear", "2025"}, {"type", "9"}, {"currency", "1"}}).isNull());
}

// The comparison page of both capital-market modules: one item per asked code in
// the asked order beside the codes, so the route store (by "x") and the
// capital-market-lines store (by "symbol") find the same company.
TEST_F(SampleEndpointsTest, MarketRouteAnswersAnItemPerCodeInOrder) {
  // nosuch.sh is not in the market. It sits third so that it shows whether an unknown code keeps
  // its place, with null values, instead of shifting the later items.
  const std::vector<std::string> codes = {"600000.sh", "600036.sh", "nosuch.sh", "601398.sh"};
  Json::Value body;
  for (const auto& c : codes) body["symbol"].append(c);
  body["name"] = "累计总募资";
  Json::Value items = Post("/ehr-interface/API/MarketRoute", body);
  // Adding an empty "field" array gives the request the second store's shape; the reply must match
  // the one without it.
  body["field"] = Json::Value(Json::arrayValue);
  EXPECT_EQ(Post("/ehr-interface/API/MarketRoute", body), items) << "both stores get the same reply";
  ASSERT_EQ(items["symbol"], body["symbol"]);
  ASSERT_EQ(items["field"].size(), codes.size());
  EXPECT_EQ(items["enddate"].asString(), "2026-09-30");
  for (Json::ArrayIndex i = 0; i < codes.size(); ++i) {
    const Json::Value& item = items["field"][i];
    // x is the 1-based position of the asked code, so item i has x = i + 1.
    EXPECT_EQ(AsNumber(item["x"]), i + 1.0);
    const SampleCompany* c = Market().Find(codes[i]);
    if (!c) {
      EXPECT_TRUE(item["y"].isNull());
      EXPECT_TRUE(item["amount"].isNull());
      continue;
    }
    const double raised = Market().RaisedUpTo(*c, kMarketToday);
    // y is the amount raised divided by 1e4; amount is the raw sum, allowed to differ by 1.
    EXPECT_NEAR(AsNumber(item["y"]), raised / 1e4, 0.006) << codes[i];
    EXPECT_NEAR(item["amount"].asDouble(), raised, 1);
  }
  body["name"] = "累计总分红";
  Json::Value paid = Post("/ehr-interface/API/MarketRoute", body);
  EXPECT_NEAR(paid["field"][0]["amount"].asDouble(), Market().DividendsUpTo(*Market().Find(codes[0]), kMarketToday), 1);
  // The route of the same companies adds up to the same funds, year by year.
  Json::Value route = Post("/ehr-interface/route/getRouteApi", body);
  // body still names 累计总分红 here. The x values of the route's items must lie between 1 and 40, and
  // their amounts are summed.
  double total = 0;
  for (const Json::Value& item : route["field"]) {
    const double x = AsNumber(item["x"]);
    EXPECT_GE(x, 1);
    EXPECT_LE(x, 40);
    total += item["amount"].asDouble();
  }
  // The expected total sums the events of the known codes that are not exits and whose year (date
  // / 10000 of a yyyymmdd date) is 1987 or later; nosuch.sh adds nothing.
  double want = 0;
  for (const std::string& code : codes)
    if (const SampleCompany* c = Market().Find(code))
      for (const CapitalEvent& e : c->events)
        if (!e.exit && e.date / 10000 >= 1987) want += e.amount;
  EXPECT_NEAR(total, want, 3);
}

TEST_F(SampleEndpointsTest, AnalysisPathsAnswerTheCompaniesOwnFigures) {
  // Index 1, 600000.sh, is the bank that the last check expects to have no gross margin.
  const std::vector<std::string> codes = {"600519.sh", "600000.sh", "300750.sz"};
  Json::Value body;
  for (const auto& c : codes) body["symbol"].append(c);
  body["field"] = Json::Value(Json::arrayValue);
  struct Case {
    const char* path;
    const char* name;
    const char* indicator;
  } cases[] = {
      {"/ehr-interface/API/Analysis", "市盈率", "市盈率"},
      {"/ehr-interface/API/Analysis", "EV", "EV/EBITDA"},
      {"/ehr-interface/API/ValuationAnalysis", "市值", "市值"},
      {"/ehr-interface/API/ValuationAnalysis", "股息率", "股息率"},
      {"/ehr-interface/API/ManagementAnalysis", "毛利率", "毛利率"},
      {"/ehr-interface/api/getPowerEfficiency", "营业收入增长率", "营业收入增长率"},
  };
  for (const Case& k : cases) {
    body["name"] = k.name;
    Json::Value reply = Post(k.path, body);
    ASSERT_EQ(reply["field"].size(), codes.size()) << k.path;
    for (size_t i = 0; i < codes.size(); ++i) {
      IndicatorAt at;
      // The expected figures are asked for in CNY.
      at.currency = "CNY";
      Json::Value want = IndicatorNumber(Market(), *Market().Find(codes[i]), k.indicator, at);
      SCOPED_TRACE(std::string(k.name) + " " + codes[i]);
      if (want.isNull()) {
        EXPECT_TRUE(reply["field"][(Json::ArrayIndex)i].isNull());
        continue;
      }
      // The tolerance is relative, 1e-4 of the value, but never below 1e-4, so values near zero
      // still get a margin.
      EXPECT_NEAR(reply["field"][(Json::ArrayIndex)i].asDouble(), want.asDouble(),
                  1e-4 * std::max(1.0, std::fabs(want.asDouble())));
    }
  }
  body["name"] = "毛利率";
  EXPECT_TRUE(Post("/ehr-interface/API/ManagementAnalysis", body)["field"][1].isNull()) << "a bank has no gross margin";
}

}  // namespace
