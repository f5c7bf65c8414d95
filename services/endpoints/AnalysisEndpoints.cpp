// Analysis data: POST "/ehr-interface/API/Analysis", "/ehr-interface/API/ValuationAnalysis",
// "/ehr-interface/API/ManagementAnalysis" and "/ehr-interface/api/getPowerEfficiency"
// with {"symbol": [codes], "field": [], "name": indicator}. The reply carries
// "symbol" (the codes as asked), "field" (one value per code: a number or null)
// and "enddate" (the report date the values belong to; null on the efficiency
// path). Every value is the company's own, derived from its fundamentals of the
// latest report (valuations at the latest close): market values and amounts in
// yuan, rates in percent, multiples, turnovers and liquidity ratios as plain
// numbers; null where the figure means nothing for the company.
#include <cmath>
#include <cstdio>
#include <string>

#include "services/Router.h"
#include "services/SampleData.h"
#include "services/SampleIndicators.h"
#include "services/SampleMarket.h"

namespace Quillon {
namespace Services {

namespace {

// Figures outside the financial statements, from the company's size and age.
Json::Value BigDataValue(const SampleCompany& c, const Fundamentals& f, const std::string& name) {
  const double revenueYi = f.revenue * SampleMarket::CnyPer(c.currency) / 1e8;
  const double rndYi = f.rnd * SampleMarket::CnyPer(c.currency) / 1e8;
  const double salt = (double)(c.shares / 1e4 - std::floor(c.shares / 1e8) * 1e4) / 1e4;  // 0..1 per company
  if (name == "（IPO前）股东数量") return Json::Value((int)c.preIpoHolders);
  if (name == "专利数") return Json::Value((int)std::round(rndYi * (18 + 20 * salt) + 3));
  if (name == "招聘热度")
    return Json::Value(std::round(std::min(100.0, 12 + 14 * std::log1p(revenueYi) * (0.6 + 0.4 * salt)) * 100) / 100);
  if (name == "诉讼量") return Json::Value((int)std::round(std::sqrt(std::max(0.0, revenueYi)) * (0.5 + salt)));
  if (name == "舆情热度")
    return Json::Value(std::round(std::min(100.0, 20 + 10 * std::log1p(revenueYi) * (0.5 + salt)) * 100) / 100);
  return Json::Value();
}

Json::Value AnalysisValue(const SampleData& data, const std::string& name, const std::string& code) {
  const SampleMarket& market = SampleMarket::For(data);
  const SampleCompany* c = market.Find(code);
  if (!c) return Json::Value();
  IndicatorAt at;  // the latest report, the latest close
  // Funds and dividends are in CNY on every page; so are the valuation amounts.
  at.currency = "CNY";
  const std::string indicator = name == "EV" ? "EV/EBITDA" : name;
  const Fundamentals f = market.At(*c, at.year, at.quarter);
  Json::Value big = BigDataValue(*c, f, name);
  if (!big.isNull()) return big;
  Json::Value v = IndicatorNumber(market, *c, indicator, at);
  if (!v.isNumeric()) return v;
  if (IsAmountIndicator(name)) return Json::Value((Json::Int64)std::llround(v.asDouble()));
  return Json::Value(std::round(v.asDouble() * 10000) / 10000);
}

Endpoint AnalysisEndpoint(const char* path, bool withDate) {
  Endpoint e;
  e.path = path;
  e.methods = {"POST"};
  e.gzip = true;
  e.requiredFields = {"symbol"};
  e.handler = [withDate](const ServiceRequest& rq, ServiceReply& rp, ServiceContext& ctx) {
    const Json::Value& symbols = rq.json["symbol"];
    if (!symbols.isArray()) {
      rp.Error(400, "bad_request", "\"symbol\" must be an array of codes");
      return;
    }
    const std::string name = rq.json["name"].isString() ? rq.json["name"].asString() : std::string();
    Json::Value field(Json::arrayValue);
    for (const auto& s : symbols)
      field.append(s.isString() ? AnalysisValue(ctx.data, name, s.asString()) : Json::Value());
    rp.json["symbol"] = symbols;
    rp.json["field"] = field;
    if (withDate) {
      char date[16];
      const int end = QuarterEnd(kMarketLatestYear, kMarketLatestQuarter);
      std::snprintf(date, sizeof date, "%04d-%02d-%02d", end / 10000, end / 100 % 100, end % 100);
      rp.json["enddate"] = date;
    } else {
      rp.json["enddate"] = Json::Value();
    }
  };
  return e;
}

}  // namespace

VERDAN_SERVICE_ENDPOINT(AnalysisDataEndpoint) { return AnalysisEndpoint("/ehr-interface/API/Analysis", true); }
VERDAN_SERVICE_ENDPOINT(ValuationAnalysisEndpoint) {
  return AnalysisEndpoint("/ehr-interface/API/ValuationAnalysis", true);
}
VERDAN_SERVICE_ENDPOINT(ManagementAnalysisEndpoint) {
  return AnalysisEndpoint("/ehr-interface/API/ManagementAnalysis", true);
}
VERDAN_SERVICE_ENDPOINT(PowerEfficiencyEndpoint) {
  return AnalysisEndpoint("/ehr-interface/api/getPowerEfficiency", false);
}

}  // namespace Services
}  // namespace Quillon
