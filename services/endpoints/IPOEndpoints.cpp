// IPO outlook data: POST "/ehr-interface/API/busIncome", "/ehr-interface/API/profit",
// "/ehr-interface/API/cashFlow", "/ehr-interface/API/totalAssets" and
// "/ehr-interface/API/netAssets" with {"symbol": [codes], "condition": text}. The
// reply is one series for the asked companies taken together: "symbol" (the codes
// joined by ","), "data" (the annual report dates, oldest first), "field" (the sum of
// the companies' values in yuan for each date, null where none of them reported) and
// "enddate" (the last report date, null when nothing was reported at all).
// Values are deterministic from the seed, the path, the condition, the code and the
// date.
#include <string>

#include "services/Router.h"
#include "services/SampleData.h"

namespace Quillon {
namespace Services {

namespace {

const char* const kReportDates[] = {"2020-12-31", "2021-12-31", "2022-12-31", "2023-12-31", "2024-12-31"};

struct IpoMagnitude {
  const char* path;
  double lo, hi;  // yuan per company and year
};

const IpoMagnitude kIpoPaths[] = {
    {"/ehr-interface/API/busIncome", 2e8, 6e10},   {"/ehr-interface/API/profit", -3e8, 9e9},
    {"/ehr-interface/API/cashFlow", -1.5e9, 1.2e10}, {"/ehr-interface/API/totalAssets", 6e8, 2.5e11},
    {"/ehr-interface/API/netAssets", 2e8, 9e10},
};

Endpoint IpoEndpoint(const IpoMagnitude& m) {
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
    Json::Value data(Json::arrayValue), field(Json::arrayValue);
    Json::Value last;  // null until a date has a value
    for (const char* date : kReportDates) {
      double sum = 0;
      bool any = false;
      for (const auto& s : symbols) {
        if (!s.isString() || !ctx.data.FindSecurity(s.asString())) continue;
        const std::string key = std::string(m.path) + "|" + condition.asString() + "|" + s.asString() + "|" + date;
        if (ctx.data.Hash(key) % 9 == 0) continue;  // not reported for this year
        sum += ctx.data.Uniform(key + "|v", m.lo, m.hi);
        any = true;
      }
      data.append(date);
      field.append(any ? Json::Value((Json::Int64)sum) : Json::Value());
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
