// Analysis data: POST "/ehr-interface/API/Analysis", "/ehr-interface/API/ValuationAnalysis",
// "/ehr-interface/API/ManagementAnalysis" and "/ehr-interface/api/getPowerEfficiency"
// with {"symbol": [codes], "field": [], "name": indicator}. The reply carries
// "symbol" (the codes as asked), "field" (one value per code: a number, a numeric
// string or null) and "enddate" (the report date, null for some indicators).
// Values are deterministic from the seed, the path, the indicator and the code, and
// of the magnitude the indicator has: market values in yuan, rates in percent,
// turnovers and liquidity ratios as plain numbers.
#include <cstdio>
#include <string>

#include "services/Router.h"
#include "services/SampleData.h"

namespace Quillon {
namespace Services {

namespace {

struct Magnitude {
  const char* name;
  double lo, hi;
  bool integral;  // whole yuan amounts
};

const Magnitude kMagnitudes[] = {
    {"市值", 8e8, 6e11, true},           {"账面权益", 3e8, 2.5e11, true},    {"累计总募资", 1e8, 4e10, true},
    {"累计总分红", 0, 3e10, true},       {"金额", 1e6, 8e9, true},           {"股息率", 0, 8, false},
    {"净资产收益率", -25, 40, false},    {"净利润率", -30, 45, false},       {"总资产增长率", -20, 80, false},
    {"毛利率", 5, 75, false},            {"净资产增长率", -20, 60, false},   {"净利润增长率", -90, 150, false},
    {"营业收入增长率", -40, 120, false}, {"资产负债率", 8, 92, false},       {"营业利润增长率", -90, 150, false},
    {"应收账款周转率", 0.5, 40, false},  {"存货周转率", 0.3, 25, false},     {"流动比率", 0.4, 6, false},
    {"速动比率", 0.2, 5, false},         {"总资产周转率", 0.05, 2.5, false},
};

const Magnitude* MagnitudeOf(const std::string& name) {
  for (const Magnitude& m : kMagnitudes)
    if (name.find(m.name) != std::string::npos) return &m;
  return nullptr;
}

Json::Value AnalysisValue(const SampleData& data, const std::string& path, const std::string& name,
                          const std::string& code) {
  if (!data.FindSecurity(code)) return Json::Value();
  const std::string key = path + "|" + name + "|" + code;
  uint64_t h = data.Hash(key);
  if (h % 13 == 0) return Json::Value();  // not reported
  const Magnitude* m = MagnitudeOf(name);
  double lo = m ? m->lo : 1e6, hi = m ? m->hi : 5e9;
  double v = data.Uniform(key + "|v", lo, hi);
  bool asText = (h >> 8) % 4 == 0;
  char buf[64];
  if (m && m->integral) {
    long long whole = (long long)v;
    if (asText) {
      std::snprintf(buf, sizeof buf, "%lld", whole);
      return Json::Value(buf);
    }
    return Json::Value((Json::Int64)whole);
  }
  std::snprintf(buf, sizeof buf, "%.4f", v);
  if (asText) return Json::Value(buf);
  return Json::Value(std::stod(buf));
}

Endpoint AnalysisEndpoint(const char* path, bool withDate) {
  Endpoint e;
  e.path = path;
  e.methods = {"POST"};
  e.gzip = true;
  e.requiredFields = {"symbol"};
  const std::string p = path;
  e.handler = [p, withDate](const ServiceRequest& rq, ServiceReply& rp, ServiceContext& ctx) {
    const Json::Value& symbols = rq.json["symbol"];
    if (!symbols.isArray()) {
      rp.Error(400, "bad_request", "\"symbol\" must be an array of codes");
      return;
    }
    const std::string name = rq.json["name"].isString() ? rq.json["name"].asString() : std::string();
    Json::Value field(Json::arrayValue);
    for (const auto& s : symbols)
      field.append(s.isString() ? AnalysisValue(ctx.data, p, name, s.asString()) : Json::Value());
    rp.json["symbol"] = symbols;
    rp.json["field"] = field;
    // Some indicators carry no report date.
    if (withDate && ctx.data.Hash(p + "|enddate|" + name) % 5 != 0)
      rp.json["enddate"] = ctx.data.Hash(p + "|q|" + name) % 2 ? "2024-12-31" : "2025-06-30";
    else
      rp.json["enddate"] = Json::Value();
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
