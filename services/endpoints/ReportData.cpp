// Report data: POST "/ehr-interface/Test/PostTestApi" and, for overseas
// securities, "/ehr-interface/Over/OverSeaApi" with {"userid", "symbol": [...],
// "index": {"guid", "name", "query"?}}; the reply carries "symbol", "index" and
// "data" (one value per symbol). POST "/ehr-interface/API/ReportIndexApi" previews
// a plan: {"userid", "scode": [...], "index": [{"guid", "title", "query"?}, ...]}.
#include <cstdio>

#include "services/Router.h"
#include "services/SampleData.h"
#if __has_include("services/endpoints/IndexTreeCatalogue.h")
#include "services/endpoints/IndexTreeCatalogue.h"
#define VERDAN_HAS_INDEX_CATALOGUE 1
#endif
#include "services/endpoints/ReportDataValues.h"

namespace Quillon {
namespace Services {

namespace {

const char* const kReturnTypes[] = {"int", "int64", "string", "double", "date", "double"};

std::string QueryKey(const Json::Value& query) {
  std::string key;
  if (!query.isArray()) return key;
  for (const auto& q : query) {
    if (!q.isObject()) continue;
    key += q["field"].asString() + "=" + q["value"].asString() + ";";
  }
  return key;
}

const char* const kOpinions[] = {"标准无保留意见", "保留意见", "带强调事项段的无保留意见", "无法表示意见",
                                 "否定意见"};

}  // namespace

std::string ReportReturnTypeOf(const SampleData& data, const std::string& guid) {
#ifdef VERDAN_HAS_INDEX_CATALOGUE
  if (const CatalogueIndicator* ind = IndexCatalogueFor(data).FindGuid(guid)) return ind->returntype;
#endif
  return kReturnTypes[data.Hash("returntype|" + guid) % (sizeof kReturnTypes / sizeof kReturnTypes[0])];
}

Json::Value ReportValue(const SampleData& data, const std::string& code, const std::string& guid,
                        const std::string& returntype, const Json::Value& query) {
  const Host::SecurityRecord* sec = data.FindSecurity(code);
  if (!sec) return Json::Value();
  const std::string key = code + "|" + guid + "|" + QueryKey(query);
  uint64_t h = data.Hash(key);
  if (h % 12 == 0) return Json::Value();
  bool asText = (h >> 8) % 3 == 0;  // a third of the numbers travel as strings
  char buf[64];
  if (returntype == "int") {
    int v = data.Int(key + "|v", -200000, 5000000);
    if (asText) return Json::Value(std::to_string(v));
    return Json::Value(v);
  }
  if (returntype == "int64") {
    int64_t v = (int64_t)data.Int(key + "|hi", 1, 90000) * 1000000 + data.Int(key + "|lo", 0, 999999);
    if (asText) return Json::Value(std::to_string(v));
    return Json::Value((Json::Int64)v);
  }
  if (returntype == "string") {
    if ((h >> 16) % 2 == 0) return Json::Value(sec->name);
    return Json::Value(kOpinions[(h >> 20) % (sizeof kOpinions / sizeof kOpinions[0])]);
  }
  if (returntype == "date") {
    int y = data.Int(key + "|y", 1990, 2025), m = data.Int(key + "|m", 1, 12), d = data.Int(key + "|d", 1, 28);
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d 00:00:00", y, m, d);
    return Json::Value(buf);
  }
  // "double", "float" and anything else: a decimal with up to four places.
  double v = (double)data.Int(key + "|v", -100000000, 900000000) / 100.0;
  if ((h >> 24) % 4 == 0) v = (double)data.Int(key + "|s", -5000, 5000) / 10000.0;
  if (asText) {
    std::snprintf(buf, sizeof buf, "%.4f", v);
    return Json::Value(buf);
  }
  return Json::Value(v);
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

VERDAN_SERVICE_ENDPOINT(ReportIndexPreviewEndpoint) {
  Quillon::Services::Endpoint e;
  e.path = "/ehr-interface/API/ReportIndexApi";
  e.gzip = true;
  e.requiredFields = {"userid", "scode", "index"};
  e.handler = [](const Quillon::Services::ServiceRequest& rq, Quillon::Services::ServiceReply& rp,
                 Quillon::Services::ServiceContext& ctx) {
    const Json::Value& scode = rq.json["scode"];
    const Json::Value& index = rq.json["index"];
    if (!scode.isArray() || !index.isArray()) {
      rp.json["code"] = 1;
      rp.json["message"] = "scode and index must be arrays";
      return;
    }
    Json::Value data(Json::arrayValue);
    for (const auto& ind : index) {
      if (!ind.isObject()) continue;
      const std::string guid = ind["guid"].asString();
      const std::string returntype = Quillon::Services::ReportReturnTypeOf(ctx.data, guid);
      Json::Value entry(Json::objectValue);
      entry["title"] = ind["title"];
      Json::Value result(Json::arrayValue);
      for (const auto& s : scode)
        result.append(s.isString() ? Quillon::Services::ReportValue(ctx.data, s.asString(), guid, returntype, ind["query"])
                                   : Json::Value());
      entry["result"] = result;
      data.append(entry);
    }
    rp.json["code"] = 0;
    rp.json["message"] = "success";
    rp.json["data"] = data;
  };
  return e;
}
