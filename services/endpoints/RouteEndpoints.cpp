// Capital-market route data: POST with {"symbol": [codes], "name": indicator}.
//
//   "/ehr-interface/route/getRouteApi"  funds raised by the block's companies per
//   "/ehr-interface/out/getOutApi"      route position (1 to 40) and the exits of
//                                       large institutions: {"field": [{"x", "y",
//                                       "amount", "company", "count"}]}, not in X
//                                       order, positions without events left out;
//   "/ehr-interface/API/MarketRoute"    per company, x its 1-based position in
//                                       "symbol": "y" the cumulative funds raised or
//                                       dividends in 万元 (by "name"), "amount" the
//                                       same in 元, "count" the number of events;
//   "/ehr-interface/API/Route"          {"symbol", "x", "y"}: funds raised in 亿元
//                                       against the share of large-institution exits
//                                       in percent, one point per company.
// Values are deterministic from the seed, the path and the codes; some are null and
// some numbers travel as text, as the production services send them.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "services/Router.h"
#include "services/SampleData.h"

namespace Quillon {
namespace Services {

namespace {

constexpr int kRoutePositions = 40;

std::vector<std::string> KnownCodes(const ServiceContext& ctx, const Json::Value& symbols) {
  std::vector<std::string> codes;
  for (const auto& s : symbols)
    if (s.isString() && ctx.data.FindSecurity(s.asString())) codes.push_back(s.asString());
  return codes;
}

Json::Value Number(double v, bool asText, const char* format) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, v);
  if (asText) return Json::Value(buf);
  return Json::Value(std::stod(buf));
}

bool CheckSymbols(const ServiceRequest& rq, ServiceReply& rp) {
  if (rq.json["symbol"].isArray()) return true;
  rp.Error(400, "bad_request", "\"symbol\" must be an array of codes");
  return false;
}

// Route positions: for every position some of the block's companies raise funds
// (or see institutions leave); the item sums their amounts.
void RouteHandler(const std::string& path, const ServiceRequest& rq, ServiceReply& rp, ServiceContext& ctx) {
  if (!CheckSymbols(rq, rp)) return;
  std::vector<std::string> codes = KnownCodes(ctx, rq.json["symbol"]);
  const bool exits = path.find("getOutApi") != std::string::npos;
  Json::Value field(Json::arrayValue);
  std::vector<Json::Value> items;
  for (int x = 1; x <= kRoutePositions && !codes.empty(); ++x) {
    int companies = 0, events = 0;
    double amount = 0;
    for (const std::string& code : codes) {
      const std::string key = path + "|" + code + "|" + std::to_string(x);
      // Early positions are busier: listing and the first placements.
      double chance = exits ? 0.04 + 0.004 * x : 0.22 - 0.004 * x;
      if (ctx.data.Uniform(key + "|p", 0, 1) >= chance) continue;
      ++companies;
      int n = 1 + (int)(ctx.data.Hash(key + "|n") % 3);
      events += n;
      amount += n * ctx.data.Uniform(key + "|a", exits ? 2e6 : 5e7, exits ? 8e8 : 3e9);
    }
    if (companies == 0) continue;
    const std::string key = path + "|item|" + std::to_string(x) + "|" + std::to_string(codes.size());
    uint64_t h = ctx.data.Hash(key);
    Json::Value item(Json::objectValue);
    item["x"] = h % 7 == 0 ? Json::Value(std::to_string(x)) : Json::Value(x);
    item["y"] = h % 17 == 3 ? Json::Value() : Number(amount, (h >> 4) % 5 == 0, "%.0f");
    item["amount"] = Number(amount, false, "%.0f");
    item["company"] = companies;
    item["count"] = h % 11 == 5 ? Json::Value() : Json::Value(events);
    items.push_back(item);
  }
  // Replies are grouped by the service's own order, not by position.
  std::stable_sort(items.begin(), items.end(), [&](const Json::Value& a, const Json::Value& b) {
    return ctx.data.Hash(path + "|order|" + a["amount"].asString()) <
           ctx.data.Hash(path + "|order|" + b["amount"].asString());
  });
  for (const Json::Value& item : items) field.append(item);
  rp.json["field"] = field;
}

void MarketRouteHandler(const ServiceRequest& rq, ServiceReply& rp, ServiceContext& ctx) {
  if (!CheckSymbols(rq, rp)) return;
  const std::string name = rq.json["name"].isString() ? rq.json["name"].asString() : std::string("累计总募资");
  const bool dividends = name.find("分红") != std::string::npos;
  const Json::Value& symbols = rq.json["symbol"];
  Json::Value field(Json::arrayValue);
  for (Json::ArrayIndex i = 0; i < symbols.size(); ++i) {
    if (!symbols[i].isString() || !ctx.data.FindSecurity(symbols[i].asString())) continue;
    const std::string code = symbols[i].asString();
    const std::string key = "MarketRoute|" + code;
    double raised = ctx.data.Uniform(key + "|raised", 2e4, 4e6);  // 万元
    double paid = raised * ctx.data.Uniform(key + "|payout", 0.0, 2.2);
    double v = dividends ? paid : raised;
    uint64_t h = ctx.data.Hash(key + "|" + name);
    Json::Value item(Json::objectValue);
    item["x"] = (int)i + 1;
    item["y"] = h % 19 == 0 ? Json::Value() : Number(v, (h >> 3) % 4 == 0, "%.2f");
    item["amount"] = Number(v * 10000, false, "%.0f");
    item["company"] = 1;
    item["count"] = 1 + (int)(ctx.data.Hash(key + "|count|" + name) % (dividends ? 20 : 6));
    field.append(item);
  }
  rp.json["field"] = field;
}

void QuadrantHandler(const ServiceRequest& rq, ServiceReply& rp, ServiceContext& ctx) {
  if (!CheckSymbols(rq, rp)) return;
  const Json::Value& symbols = rq.json["symbol"];
  Json::Value xs(Json::arrayValue), ys(Json::arrayValue);
  for (const auto& s : symbols) {
    const std::string code = s.isString() ? s.asString() : std::string();
    const std::string key = "Route|" + code;
    if (code.empty() || !ctx.data.FindSecurity(code) || ctx.data.Hash(key) % 11 == 0) {
      xs.append(Json::Value());
      ys.append(Json::Value());
      continue;
    }
    xs.append(Number(ctx.data.Uniform(key + "|x", 0.5, 320), ctx.data.Hash(key + "|t") % 5 == 0, "%.2f"));
    ys.append(Number(ctx.data.Uniform(key + "|y", 0, 60), false, "%.2f"));
  }
  rp.json["symbol"] = symbols;
  rp.json["x"] = xs;
  rp.json["y"] = ys;
}

Endpoint RoutePost(const char* path, Handler handler) {
  Endpoint e;
  e.path = path;
  e.methods = {"POST"};
  e.gzip = true;
  e.requiredFields = {"symbol"};
  e.handler = std::move(handler);
  return e;
}

}  // namespace

VERDAN_SERVICE_ENDPOINT(RouteApiEndpoint) {
  const std::string p = "/ehr-interface/route/getRouteApi";
  return RoutePost("/ehr-interface/route/getRouteApi",
                   [p](const ServiceRequest& rq, ServiceReply& rp, ServiceContext& ctx) { RouteHandler(p, rq, rp, ctx); });
}
VERDAN_SERVICE_ENDPOINT(OutApiEndpoint) {
  const std::string p = "/ehr-interface/out/getOutApi";
  return RoutePost("/ehr-interface/out/getOutApi",
                   [p](const ServiceRequest& rq, ServiceReply& rp, ServiceContext& ctx) { RouteHandler(p, rq, rp, ctx); });
}
VERDAN_SERVICE_ENDPOINT(MarketRouteEndpoint) { return RoutePost("/ehr-interface/API/MarketRoute", &MarketRouteHandler); }
VERDAN_SERVICE_ENDPOINT(RouteQuadrantEndpoint) { return RoutePost("/ehr-interface/API/Route", &QuadrantHandler); }

}  // namespace Services
}  // namespace Quillon
