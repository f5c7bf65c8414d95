// Indicator catalogue endpoints: one folder of the tree per request, the folder
// paths of indicators found by name, and the data preview of a plan.
#include <cstdio>
#include <string>

#include "services/Router.h"
#include "services/SampleData.h"
#include "services/endpoints/IndexTreeCatalogue.h"
#include "services/endpoints/ReportDataValues.h"

namespace {

using Quillon::Services::IndexCatalogue;
using Quillon::Services::IndexCatalogueFor;
using Quillon::Services::ServiceContext;
using Quillon::Services::ServiceReply;
using Quillon::Services::ServiceRequest;

// "sectionid" sent as a string ("1") or as a number (1); -1 when neither.
int SectionIdOf(const Json::Value& v) {
  // A JSON integer passes through unchanged, negatives included. Only a text of decimal digits is
  // parsed, so "01" also gives 1, while "-1", " 1" or "1a" give -1.
  if (v.isInt()) return v.asInt();
  if (!v.isString()) return -1;
  const std::string s = v.asString();
  // At most nine digits keeps the value below 2^31, so std::stoi cannot overflow or throw here.
  if (s.empty() || s.size() > 9 || s.find_first_not_of("0123456789") != std::string::npos) return -1;
  return std::stoi(s);
}

void Fail(ServiceReply& reply, int code, const std::string& message) {
  reply.json["code"] = code;
  reply.json["message"] = message;
}

}  // namespace

VERDAN_SERVICE_ENDPOINT(IndexTreeListEndpoint) {
  Quillon::Services::Endpoint e;
  e.path = "/ehr-interface/sxAPI/treeList";
  e.requiredFields = {"userid", "sectionid"};
  e.handler = [](const ServiceRequest& rq, ServiceReply& reply, ServiceContext& ctx) {
    const IndexCatalogue& cat = IndexCatalogueFor(ctx.data);
    // A sectionid that is neither an integer nor a digit text becomes -1 before the lookup; a null
    // folder turns into reply code 1.
    const auto* folder = cat.Folder(SectionIdOf(rq.json["sectionid"]));
    if (!folder) return Fail(reply, 1, "unknown sectionid");
    reply.json["code"] = 0;
    reply.json["result"] = cat.FolderElements(*folder);
  };
  return e;
}

VERDAN_SERVICE_ENDPOINT(IndexTreeNodePathEndpoint) {
  Quillon::Services::Endpoint e;
  e.path = "/ehr-interface/sxAPI/getNodepath";
  // "sectionid" is optional: without it every section is searched.
  e.requiredFields = {"userid", "indexname"};
  e.handler = [](const ServiceRequest& rq, ServiceReply& reply, ServiceContext& ctx) {
    const IndexCatalogue& cat = IndexCatalogueFor(ctx.data);
    // Only the presence of the key counts: "sectionid": null counts as given, goes through
    // SectionIdOf as -1 and is checked like any other id.
    const bool allSections = !rq.json.isMember("sectionid");
    int section = allSections ? -1 : SectionIdOf(rq.json["sectionid"]);
    if (!allSections && !cat.Folder(section)) return Fail(reply, 1, "unknown sectionid");
    // A missing or non-text indexname leaves the search text empty, so the reply is code 0 with an
    // empty nodepath.
    const std::string text = rq.json["indexname"].isString() ? rq.json["indexname"].asString() : std::string();
    Json::Value paths(Json::arrayValue);
    if (!text.empty()) {
      for (const auto& ind : cat.indicators) {
        // Matches come in catalogue order and stop at 50.
        if (paths.size() >= 50) break;
        // The section is found through the indicator's top-level folder, so every indicator needs
        // a non-empty folderPath whose first id is in sectionOf, or at() throws.
        if (!allSections && cat.sectionOf.at(ind.folderPath.front()) != section) continue;
        // Plain byte substring match, case-sensitive.
        if (ind.name.find(text) == std::string::npos) continue;
        std::string name, guidpath;
        // For folderPath {1, 12}, with folders named "A" and "B", and indicator "X" with guid "g",
        // this yields nodeName "A/B/X" and guidpath "1/12/g".
        for (int id : ind.folderPath) {
          name += cat.folders.at(id).name + "/";
          guidpath += std::to_string(id) + "/";
        }
        Json::Value p;
        p["nodeName"] = name + ind.name;
        p["guidpath"] = guidpath + ind.guid;
        paths.append(p);
      }
    }
    reply.json["code"] = 0;
    reply.json["nodepath"] = paths;
  };
  return e;
}

// Data preview: {"userid", "scode": [codes], "index": [{"guid", "title", "query"?}]}
// answers {"code": 0, "message", "data": {"title": [...], "result": [[code, values...]]}}.
VERDAN_SERVICE_ENDPOINT(ReportIndexPreviewEndpoint) {
  Quillon::Services::Endpoint e;
  e.path = "/ehr-interface/API/ReportIndexApi";
  e.requiredFields = {"userid", "scode", "index"};
  e.handler = [](const ServiceRequest& rq, ServiceReply& reply, ServiceContext& ctx) {
    const Json::Value& codes = rq.json["scode"];
    const Json::Value& indexes = rq.json["index"];
    if (!codes.isArray() || !indexes.isArray()) return Fail(reply, 2, "scode and index must be arrays");
    const IndexCatalogue& cat = IndexCatalogueFor(ctx.data);
    Json::Value titles(Json::arrayValue);
    titles.append("证券代码");
    std::vector<std::pair<const Quillon::Services::CatalogueIndicator*, std::string>> columns;
    // All guids are checked before any row is built; one unknown guid fails the whole request with
    // code 3.
    for (const auto& idx : indexes) {
      const std::string guid = idx["guid"].isString() ? idx["guid"].asString() : std::string();
      const auto* ind = cat.FindGuid(guid);
      if (!ind) return Fail(reply, 3, "unknown indicator " + guid);
      std::string key = guid;
      for (const auto& q : idx["query"]) key += "|" + q["field"].asString() + "=" + q["value"].asString();
      // A missing or non-text title falls back to the indicator name.
      titles.append(idx["title"].isString() ? idx["title"].asString() : ind->name);
      columns.emplace_back(ind, key);
    }
    Json::Value rows(Json::arrayValue);
    for (const auto& c : codes) {
      // Non-text codes are dropped without a row.
      if (!c.isString()) continue;
      const std::string code = c.asString();
      Json::Value row(Json::arrayValue);
      row.append(code);
      // Column k came from indexes[k], because columns is filled in request order and any failure
      // returned early, so the query passed belongs to that column. For example, two indexes and
      // codes ["600000.sh"] give titles ["证券代码", t1, t2] and one row ["600000.sh", v1, v2].
      for (size_t k = 0; k < columns.size(); ++k)
        row.append(Quillon::Services::ReportValue(ctx.data, code, columns[k].first->guid, columns[k].first->returntype,
                                                  indexes[(Json::ArrayIndex)k]["query"]));
      rows.append(row);
    }
    reply.json["code"] = 0;
    reply.json["message"] = "ok";
    reply.json["data"]["title"] = titles;
    reply.json["data"]["result"] = rows;
  };
  return e;
}
