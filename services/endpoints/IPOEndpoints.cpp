// IPO outlook data: POST "/ehr-interface/API/busIncome", "/ehr-interface/API/profit",
// "/ehr-interface/API/cashFlow", "/ehr-interface/API/totalAssets" and
// "/ehr-interface/API/netAssets" with {"symbol": [codes], "condition": text}. The
// reply is one series for the asked companies taken together: "symbol" (the codes
// joined by ","), "data" (the annual report dates, oldest first), "field" (the sum of
// the companies' annual values in yuan, CNY, for each date, null where none of them
// reported) and "enddate" (the last report date, null when nothing was reported).
#include <cmath>
#include <string>

#include "services/Router.h"
#include "services/SampleData.h"
#include "services/SampleIndicators.h"
#include "services/SampleMarket.h"

namespace Quillon {
namespace Services {

namespace {

const char* const kReportDates[] = {"2021-12-31", "2022-12-31", "2023-12-31", "2024-12-31", "2025-12-31"};

struct IpoPath {
  const char* path;
  const char* indicator;
};

const IpoPath kIpoPaths[] = {
    {"/ehr-interface/API/busIncome", "营业收入"},      {"/ehr-interface/API/profit", "净利润"},
    {"/ehr-interface/API/cashFlow", "经营现金流净额"}, {"/ehr-interface/API/totalAssets", "总资产"},
    {"/ehr-interface/API/netAssets", "净资产"},
};

Endpoint IpoEndpoint(const IpoPath& m) {
  Endpoint e;
  e.path = m.path;
  e.methods = {"POST"};
  e.gzip = true;
  e.requiredFields = {"symbol", "condition"};
  e.handler = [m](const ServiceRequest& rq, ServiceReply& rp, ServiceContext& ctx) {
    const Json::Value& symbols = rq.json["symbol"];
    const Json::Value& condition = rq.json["condition"];
    if (!symbols.isArray() || !condition.isString()) {
      rp.Error(400, "bad_request", "\"symbol\" must be an array of codes and \"condition\" a text");
      return;
    }
    std::string joined;
    for (const auto& s : symbols) {
      if (!s.isString()) continue;
      if (!joined.empty()) joined += ",";
      joined += s.asString();
    }
    const SampleMarket& market = SampleMarket::For(ctx.data);
    Json::Value data(Json::arrayValue), field(Json::arrayValue);
    Json::Value last;  // null until a date has a value
    for (const char* date : kReportDates) {
      IndicatorAt at;
      at.year = std::stoi(std::string(date, 4));
      at.quarter = 4;
      at.currency = "CNY";
      double sum = 0;
      bool any = false;
      for (const auto& s : symbols) {
        const SampleCompany* c = s.isString() ? market.Find(s.asString()) : nullptr;
        if (!c) continue;
        Json::Value v = IndicatorNumber(market, *c, m.indicator, at);
        if (!v.isNumeric()) continue;
        sum += v.asDouble();
        any = true;
      }
      data.append(date);
      field.append(any ? Json::Value((Json::Int64)std::llround(sum)) : Json::Value());
      if (any) last = date;
    }
    rp.json["symbol"] = joined;
    rp.json["data"] = data;
    rp.json["field"] = field;
    rp.json["enddate"] = last;
  };
  return e;
}

}  // namespace

VERDAN_SERVICE_ENDPOINT(IpoBusIncomeEndpoint) { return IpoEndpoint(kIpoPaths[0]); }
VERDAN_SERVICE_ENDPOINT(IpoProfitEndpoint) { return IpoEndpoint(kIpoPaths[1]); }
VERDAN_SERVICE_ENDPOINT(IpoCashFlowEndpoint) { return IpoEndpoint(kIpoPaths[2]); }
VERDAN_SERVICE_ENDPOINT(IpoTotalAssetsEndpoint) { return IpoEndpoint(kIpoPaths[3]); }
VERDAN_SERVICE_ENDPOINT(IpoNetAssetsEndpoint) { return IpoEndpoint(kIpoPaths[4]); }

}  // namespace Services
}  // namespace Quillon
