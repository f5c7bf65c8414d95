// The report server the generated pages call from the browser (file pages, so the
// replies allow any origin and answer the pre-flight OPTIONS):
//   POST /sx-api/API/getReport {"userid"}          -> {"code": 0, "data": [{"name", "time"}]}
//   POST /sx-api/API/getReport {"userid", "name"}  -> {"code": 0, "data": {"name", "time", "tree"}}
//   POST /sx-api/API/insertReport {"userid", "name", "time"?, "tree"} -> {"code": 0, "message"}
// Every user starts with two sample reports; inserted reports are kept in memory
// (a report of the same name is replaced). Errors answer {"code": 1, "message"}.
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "services/Router.h"

namespace {

using Quillon::Services::ServiceReply;

// One saved report. tree starts as an empty array, so a report saved without a tree still replies
// with "tree": [].
struct Report {
  std::string name, time;
  Json::Value tree = Json::Value(Json::arrayValue);
};

// The whole in-memory state of both endpoints; nothing is written out, so it is gone when the
// process ends.
struct ReportStore {
  std::mutex mutex;  // guards byUser
  // Each user's reports in insertion order, with the two samples first.
  std::map<std::string, std::vector<Report>> byUser;
};

ReportStore& Reports() {
  static ReportStore* s = new ReportStore;  // lives until exit: services may answer during teardown
  return *s;
}

// Builds a node of type "title" with an empty children array for callers to append to.
Json::Value Node(const std::string& title, const std::string& guid) {
  Json::Value n;
  n["title"] = title;
  n["type"] = "title";
  n["guid"] = guid;
  n["children"] = Json::Value(Json::arrayValue);
  return n;
}

// Fixed seed content: the first report has one chapter with two sections plus a second chapter,
// and the second report has a single node.
std::vector<Report> SampleReports() {
  Report a;
  a.name = "行业研究周报";
  a.time = "2026-01-05 09:30:00";
  Json::Value root = Node("第一章 行业概况", "00000000-0000-4000-8000-000000000001");
  root["children"].append(Node("1.1 竞争格局", "00000000-0000-4000-8000-000000000002"));
  root["children"].append(Node("1.2 发展趋势", "00000000-0000-4000-8000-000000000003"));
  a.tree.append(root);
  a.tree.append(Node("第二章 重点公司", "00000000-0000-4000-8000-000000000004"));
  Report b;
  b.name = "公司深度报告";
  b.time = "2026-01-12 14:00:00";
  b.tree.append(Node("投资要点", "00000000-0000-4000-8000-000000000005"));
  return {a, b};
}

// Callers must hold s.mutex. A userid not yet in the map is seeded with the samples on first use,
// including on a read, so that user's first insert lands after them. The returned reference stays
// valid while other users are added, because std::map does not move its elements.
std::vector<Report>& UserReports(ReportStore& s, const std::string& user) {
  auto it = s.byUser.find(user);
  if (it == s.byUser.end()) it = s.byUser.emplace(user, SampleReports()).first;
  return it->second;
}

// Added to every reply of both endpoints, errors included, because Preflight calls it before it
// looks at the method.
void AllowBrowser(ServiceReply& rp) {
  rp.headers.push_back({"Access-Control-Allow-Origin", "*"});
  rp.headers.push_back({"Access-Control-Allow-Methods", "POST, OPTIONS"});
  rp.headers.push_back({"Access-Control-Allow-Headers", "Content-Type"});
}

bool Preflight(const Quillon::Services::ServiceRequest& rq, ServiceReply& rp) {
  AllowBrowser(rp);
  // A pre-flight request ends here with code 0 and the headers. Any other method continues into
  // the handler body.
  if (rq.method != "OPTIONS") return false;
  rp.json["code"] = 0;
  return true;
}

void Fail(ServiceReply& rp, const std::string& message) {
  rp.json["code"] = 1;
  rp.json["message"] = message;
}

}  // namespace

using Quillon::Services::Endpoint;
using Quillon::Services::ServiceContext;
using Quillon::Services::ServiceRequest;

VERDAN_SERVICE_ENDPOINT(GetReportEndpoint) {
  Endpoint e;
  e.path = "/sx-api/API/getReport";
  e.methods = {"POST", "OPTIONS"};
  e.handler = [](const ServiceRequest& rq, ServiceReply& rp, ServiceContext&) {
    if (Preflight(rq, rp)) return;
    const Json::Value& user = rq.json["userid"];
    if (!user.isString() || user.asString().empty()) return Fail(rp, "userid is required");
    ReportStore& s = Reports();
    std::lock_guard<std::mutex> lock(s.mutex);
    std::vector<Report>& reports = UserReports(s, user.asString());
    rp.json["code"] = 0;
    // The presence of "name" picks the mode. Without it, the reply lists every report's name and
    // time; with it, one report is returned with its tree.
    if (!rq.json.isMember("name")) {
      rp.json["data"] = Json::Value(Json::arrayValue);
      for (const Report& r : reports) {
        Json::Value item;
        item["name"] = r.name;
        item["time"] = r.time;
        rp.json["data"].append(item);
      }
      return;
    }
    for (const Report& r : reports) {
      if (r.name != rq.json["name"].asString()) continue;
      rp.json["data"]["name"] = r.name;
      rp.json["data"]["time"] = r.time;
      rp.json["data"]["tree"] = r.tree;
      return;
    }
    Fail(rp, "no such report");
  };
  return e;
}

VERDAN_SERVICE_ENDPOINT(InsertReportEndpoint) {
  Endpoint e;
  e.path = "/sx-api/API/insertReport";
  e.methods = {"POST", "OPTIONS"};
  e.handler = [](const ServiceRequest& rq, ServiceReply& rp, ServiceContext&) {
    if (Preflight(rq, rp)) return;
    const Json::Value& user = rq.json["userid"];
    const Json::Value& name = rq.json["name"];
    if (!user.isString() || user.asString().empty() || !name.isString() || name.asString().empty())
      return Fail(rp, "userid and name are required");
    // A tree member that is present must be an array; an explicit null counts as the wrong type.
    if (rq.json.isMember("tree") && !rq.json["tree"].isArray()) return Fail(rp, "tree must be an array");
    ReportStore& s = Reports();
    std::lock_guard<std::mutex> lock(s.mutex);
    std::vector<Report>& reports = UserReports(s, user.asString());
    Report* target = nullptr;
    // Replacement is by name: an existing report is updated in place and keeps its position in the
    // list.
    for (Report& r : reports)
      if (r.name == name.asString()) target = &r;
    if (!target) {
      // The pointer to back() is only used before the vector could grow again, and the mutex is
      // held throughout.
      reports.push_back(Report());
      target = &reports.back();
      target->name = name.asString();
    }
    // time is written only when it is sent as a string. A new report without one keeps an empty
    // time, and a replaced report keeps its old time.
    if (rq.json["time"].isString()) target->time = rq.json["time"].asString();
    // If tree is absent, a replaced report's tree is reset to an empty array rather than kept.
    target->tree = rq.json.isMember("tree") ? rq.json["tree"] : Json::Value(Json::arrayValue);
    rp.json["code"] = 0;
    rp.json["message"] = "ok";
  };
  return e;
}
