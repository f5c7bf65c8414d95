// Report data: POST "/ehr-interface/Test/PostTestApi" and, for overseas
// securities, "/ehr-interface/Over/OverSeaApi" with {"userid", "symbol": [...],
// "index": {"guid", "name", "query"?}}; the reply carries "symbol", "index" and
// "data" (one value per symbol): each value derived from the company's
// fundamentals for the period, day and currency the query names.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "services/Router.h"
#include "services/SampleData.h"
#include "services/SampleIndicators.h"
#include "services/SampleMarket.h"
#include "services/endpoints/IndexTreeCatalogue.h"
#include "services/endpoints/ReportDataValues.h"

namespace Quillon {
namespace Services {

namespace {

const char* const kReturnTypes[] = {"int", "int64", "string", "double", "date", "double"};

int ParseDate(const std::string& text) {
  if (text.size() != 8 || text.find_first_not_of("0123456789") != std::string::npos) return -1;
  return std::stoi(text);
}

// Reads the query of an indicator into the period, day and currency it asks for.
// False when a parameter names something that does not exist (a date that is no
// report period, an unknown report type).
bool ReadQuery(const Json::Value& query, IndicatorAt& at) {
  std::map<std::string, std::string> q;
  if (query.isArray())
    for (const auto& p : query)
      if (p.isObject() && p["field"].isString())
        q[p["field"].asString()] = p["value"].isString() ? p["value"].asString() : "";
  auto has = [&q](const char* k) { return q.count(k) && !q[k].empty(); };
  if (has("rdate")) {
    int d = ParseDate(q["rdate"]);
    if (d < 0 || !PeriodOfDate(d, at.year, at.quarter)) return false;
  }
  if (has("year")) {
    at.year = std::atoi(q["year"].c_str());
    at.quarter = 4;
  }
  if (has("fyear")) {
    at.year = std::atoi(q["fyear"].c_str());
    const std::string type = has("type") ? q["type"] : has("rpttype") ? q["rpttype"] : "ANN";
    if (type == "1" || type == "SEMI")
      at.quarter = 2;
    else if (type == "2" || type == "ANN")
      at.quarter = 4;
    else if (type == "QTR") {
      const std::string season = q["fseason"];
      if (season.size() != 2 || season[0] != 'Q' || season[1] < '1' || season[1] > '4') return false;
      at.quarter = season[1] - '0';
    } else {
      return false;
    }
  }
  if (has("edate")) {
    int d = ParseDate(q["edate"]);
    if (d < 0) return false;
    at.date = std::min(d, kMarketToday);
    if (!has("rdate") && !has("year") && !has("fyear")) LatestPeriodOn(at.date, at.year, at.quarter);
  }
  if (has("sdate")) {
    int d = ParseDate(q["sdate"]);
    if (d < 0) return false;
    at.fromDate = d;
  }
  if (has("currency")) {
    const std::string c = q["currency"];
    if (c != "1" && c != "CNY" && c != "HKD" && c != "USD") return false;
    at.currency = c == "1" ? "" : c;
  }
  return true;
}

Json::Value AsText(double v, const char* format) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, v);
  return Json::Value(buf);
}

}  // namespace

std::string ReportReturnTypeOf(const SampleData& data, const std::string& guid) {
  if (const CatalogueIndicator* ind = IndexCatalogueFor(data).FindGuid(guid)) return ind->returntype;
  return kReturnTypes[data.Hash("returntype|" + guid) % (sizeof kReturnTypes / sizeof kReturnTypes[0])];
}

Json::Value ReportValue(const SampleData& data, const std::string& code, const std::string& guid,
                        const std::string& returntype, const Json::Value& query) {
  const SampleMarket& market = SampleMarket::For(data);
  const SampleCompany* c = market.Find(code);
  const CatalogueIndicator* ind = IndexCatalogueFor(data).FindGuid(guid);
  if (!c || !ind) return Json::Value();
  IndicatorAt at;
  at.view = ind->view == 1 ? PeriodView::kSingleQuarter : ind->view == 2 ? PeriodView::kTtm : PeriodView::kCumulative;
  if (!ReadQuery(query, at)) return Json::Value();
  const std::string& term = ind->term;
  // Annual items without a fiscal year: the latest annual report.
  if ((term == "审计意见" || term == "会计师事务所" || term == "员工人数" || term == "每股股利") && at.quarter != 4) {
    at.year = kMarketLatestAnnual;
    at.quarter = 4;
  }
  if (returntype == "string" || returntype == "date") return IndicatorText(market, *c, term, at);
  if (returntype == "int" || returntype == "int64") {
    Fundamentals f = market.At(*c, at.year, at.quarter);
    if (term == "总股本" || term == "流通股本") {
      // Share capital on a day: the listing's shares, tradable as the lock-ups end.
      if (at.date < c->listDate) return Json::Value();
      int y = 0, q = 0;
      LatestPeriodOn(at.date, y, q);
      Fundamentals now = market.At(*c, y, q);
      if (!now.reported) return Json::Value();
      return Json::Value((Json::Int64)(term == "总股本" ? now.shares : now.floatShares));
    }
    if (!f.reported) return Json::Value();
    if (term == "员工人数") return at.quarter == 4 ? Json::Value((Json::Int64)f.employees) : Json::Value();
    if (term == "股东户数") return Json::Value((Json::Int64)f.holders);
    return Json::Value();
  }
  Json::Value v = IndicatorNumber(market, *c, term, at);
  if (!v.isDouble() && !v.isInt()) return v;
  // Amounts to the fen, everything else to four places, as the report service sends them.
  return AsText(v.asDouble(), IsAmountIndicator(term) && term.find("每股") == std::string::npos && term != "收盘价"
                                  ? "%.2f"
                                  : "%.4f");
}

namespace {

void ServeReportData(const ServiceRequest& rq, ServiceReply& rp, ServiceContext& ctx) {
  const Json::Value& symbol = rq.json["symbol"];
  const Json::Value& index = rq.json["index"];
  if (!symbol.isArray() || !index.isObject() || !index["guid"].isString()) {
    rp.Error(400, "bad_request", "symbol must be an array and index an object with a guid");
    return;
  }
  const std::string guid = index["guid"].asString();
  const std::string returntype = ReportReturnTypeOf(ctx.data, guid);
  Json::Value out(Json::arrayValue);
  for (const auto& s : symbol)
    out.append(s.isString() ? ReportValue(ctx.data, s.asString(), guid, returntype, index["query"]) : Json::Value());
  rp.json["code"] = 0;
  rp.json["symbol"] = symbol;
  rp.json["index"] = index;
  rp.json["data"] = out;
}

}  // namespace

}  // namespace Services
}  // namespace Quillon

static Quillon::Services::Endpoint ReportDataAt(const char* path) {
  Quillon::Services::Endpoint e;
  e.path = path;
  e.gzip = true;
  e.requiredFields = {"userid", "symbol", "index"};
  e.handler = &Quillon::Services::ServeReportData;
  return e;
}

VERDAN_SERVICE_ENDPOINT(ReportDataEndpoint) { return ReportDataAt("/ehr-interface/Test/PostTestApi"); }
VERDAN_SERVICE_ENDPOINT(ReportOverseaDataEndpoint) { return ReportDataAt("/ehr-interface/Over/OverSeaApi"); }
