// Capital-market route data: POST with {"symbol": [codes], "name": indicator}.
// Every figure comes from the companies' capital events of the sample market
// (the listing, placements, large holders selling out) and their dividends, in
// CNY.
//
//   "/ehr-interface/route/getRouteApi"  funds raised by the block's companies per
//   "/ehr-interface/out/getOutApi"      year, and the exits of large institutions:
//                                       {"field": [{"x", "y", "amount", "company",
//                                       "count"}]}, x the position of the year (1 for
//                                       1987 to 40 for 2026), y and amount in yuan,
//                                       not in X order, years without events left out;
//   "/ehr-interface/API/MarketRoute"    cumulative funds raised ("累计总募资") or
//                                       dividends paid ("累计总分红") per company:
//                                       {"symbol": the codes as asked, "field": one
//                                       item per code in that order, x its 1-based
//                                       position, "y" in 万元, "amount" in yuan,
//                                       "company" 1, "count" the number of events;
//                                       an unknown code's item has no values},
//                                       "enddate";
//   "/ehr-interface/API/Route"          {"symbol", "x", "y"}: cumulative funds raised
//                                       in 亿元 against the large-institution exits in
//                                       percent of today's market value.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "services/Router.h"
#include "services/SampleData.h"
#include "services/SampleMarket.h"

namespace Quillon {
namespace Services {

namespace {

constexpr int kRoutePositions = 40;
constexpr int kRouteFirstYear = 1987;  // x = 1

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

std::string LatestDate() {
  char date[16];
  const int end = QuarterEnd(kMarketLatestYear, kMarketLatestQuarter);
  std::snprintf(date, sizeof date, "%04d-%02d-%02d", end / 10000, end / 100 % 100, end % 100);
  return date;
}

void RouteHandler(const std::string& path, const ServiceRequest& rq, ServiceReply& rp, ServiceContext& ctx) {
  if (!CheckSymbols(rq, rp)) return;
  const SampleMarket& market = SampleMarket::For(ctx.data);
  const bool exits = path.find("getOutApi") != std::string::npos;
  struct Year {
    double amount = 0;
    int count = 0;
    std::set<std::string> companies;
  };
  std::vector<Year> years(kRoutePositions);
  std::set<std::string> seen;
  for (const auto& s : rq.json["symbol"]) {
    const SampleCompany* c = s.isString() ? market.Find(s.asString()) : nullptr;
    if (!c || !seen.insert(c->code).second) continue;
    for (const CapitalEvent& e : c->events) {
      const int x = e.date / 10000 - kRouteFirstYear + 1;
      if (e.exit != exits || x < 1 || x > kRoutePositions || e.date > kMarketToday) continue;
      Year& y = years[(size_t)x - 1];
      y.amount += e.amount * SampleMarket::CnyPer(c->currency);
      ++y.count;
      y.companies.insert(c->code);
    }
  }
  std::vector<Json::Value> items;
  for (int x = 1; x <= kRoutePositions; ++x) {
    const Year& y = years[(size_t)x - 1];
    if (y.count == 0) continue;
    uint64_t h = ctx.data.Hash(path + "|item|" + std::to_string(x));
    Json::Value item(Json::objectValue);
    // Some numbers travel as text, as the production services send them.
    item["x"] = h % 7 == 0 ? Json::Value(std::to_string(x)) : Json::Value(x);
    item["y"] = Number(y.amount, (h >> 4) % 5 == 0, "%.0f");
    item["amount"] = Number(y.amount, false, "%.0f");
    item["company"] = (int)y.companies.size();
    item["count"] = y.count;
    items.push_back(item);
  }
  // Replies are grouped by the service's own order, not by position.
  std::stable_sort(items.begin(), items.end(), [&](const Json::Value& a, const Json::Value& b) {
    return ctx.data.Hash(path + "|order|" + a["amount"].asString()) <
           ctx.data.Hash(path + "|order|" + b["amount"].asString());
  });
  Json::Value field(Json::arrayValue);
  for (const Json::Value& item : items) field.append(item);
  rp.json["field"] = field;
}

void MarketRouteHandler(const ServiceRequest& rq, ServiceReply& rp, ServiceContext& ctx) {
  if (!CheckSymbols(rq, rp)) return;
  const SampleMarket& market = SampleMarket::For(ctx.data);
  const std::string name = rq.json["name"].isString() ? rq.json["name"].asString() : std::string("累计总募资");
  const bool dividends = name.find("分红") != std::string::npos;
  const Json::Value& symbols = rq.json["symbol"];
  // Per company: the amount in yuan (CNY) and the number of events behind it.
  auto valueOf = [&](const SampleCompany& c, int& count) {
    const double rate = SampleMarket::CnyPer(c.currency);
    count = 0;
    if (dividends) {
      for (int y = c.listDate / 10000; y < kMarketLastYear; ++y)
        if ((y + 1) * 10000 + 620 <= kMarketToday) ++count;
      return market.DividendsUpTo(c, kMarketToday) * rate;
    }
    for (const CapitalEvent& e : c.events) count += !e.exit && e.date <= kMarketToday;
    return market.RaisedUpTo(c, kMarketToday) * rate;
  };
  // One item per asked code, in the asked order, beside the codes themselves: the
  // route store reads an item's company by its "x", the capital-market-lines store
  // by the "symbol" at the same position. A code the market does not know has an
  // item without values.
  Json::Value field(Json::arrayValue);
  for (Json::ArrayIndex i = 0; i < symbols.size(); ++i) {
    const SampleCompany* c = symbols[i].isString() ? market.Find(symbols[i].asString()) : nullptr;
    Json::Value item(Json::objectValue);
    item["x"] = (int)i + 1;
    if (!c) {
      item["y"] = Json::Value();
      item["amount"] = Json::Value();
      item["company"] = 0;
      item["count"] = 0;
      field.append(item);
      continue;
    }
    int count = 0;
    const double v = valueOf(*c, count);
    uint64_t h = ctx.data.Hash("MarketRoute|" + c->code + "|" + name);
    item["y"] = Number(v / 1e4, (h >> 3) % 4 == 0, "%.2f");
    item["amount"] = Number(v, false, "%.0f");
    item["company"] = 1;
    item["count"] = count;
    field.append(item);
  }
  rp.json["symbol"] = symbols;
  rp.json["enddate"] = LatestDate();
  rp.json["field"] = field;
}

void QuadrantHandler(const ServiceRequest& rq, ServiceReply& rp, ServiceContext& ctx) {
  if (!CheckSymbols(rq, rp)) return;
  const SampleMarket& market = SampleMarket::For(ctx.data);
  const Json::Value& symbols = rq.json["symbol"];
  Json::Value xs(Json::arrayValue), ys(Json::arrayValue);
  for (const auto& s : symbols) {
    const SampleCompany* c = s.isString() ? market.Find(s.asString()) : nullptr;
    const double value = c ? market.PriceOn(*c, kMarketToday) * c->shares : 0;
    if (!c || !(value > 0)) {
      xs.append(Json::Value());
      ys.append(Json::Value());
      continue;
    }
    double exited = 0;
    for (const CapitalEvent& e : c->events)
      if (e.exit && e.date <= kMarketToday) exited += e.amount;
    const double raised = market.RaisedUpTo(*c, kMarketToday) * SampleMarket::CnyPer(c->currency);
    xs.append(Number(raised / 1e8, ctx.data.Hash("Route|" + c->code) % 5 == 0, "%.2f"));
    ys.append(Number(exited / value * 100, false, "%.2f"));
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
  return RoutePost("/ehr-interface/route/getRouteApi", [p](const ServiceRequest& rq, ServiceReply& rp,
                                                           ServiceContext& ctx) { RouteHandler(p, rq, rp, ctx); });
}
VERDAN_SERVICE_ENDPOINT(OutApiEndpoint) {
  const std::string p = "/ehr-interface/out/getOutApi";
  return RoutePost("/ehr-interface/out/getOutApi", [p](const ServiceRequest& rq, ServiceReply& rp,
                                                       ServiceContext& ctx) { RouteHandler(p, rq, rp, ctx); });
}
VERDAN_SERVICE_ENDPOINT(MarketRouteEndpoint) {
  return RoutePost("/ehr-interface/API/MarketRoute", &MarketRouteHandler);
}
VERDAN_SERVICE_ENDPOINT(RouteQuadrantEndpoint) { return RoutePost("/ehr-interface/API/Route", &QuadrantHandler); }

}  // namespace Services
}  // namespace Quillon
