// Company suggestions of the search box: POST /ehr-interface/api/roadShowQuery
// {"method": "prompt", "key": text} -> {"data": {"code": 100, "response":
// [{"fullname", "company_id", "is_roadshow"}]}}. The companies are the sample
// stocks (listed, with the ids of /ehr-interface/api/query) and a set of roadshow
// companies that are not listed; every value is a function of the seed.
#include <string>
#include <vector>

#include "host/SysKit.h"
#include "services/Router.h"
#include "services/SampleCompanyDirectory.h"
#include "services/SampleData.h"

namespace {

constexpr Json::ArrayIndex kMaxReply = 50;

}  // namespace

VERDAN_SERVICE_ENDPOINT(RoadShowQueryEndpoint) {
  Quillon::Services::Endpoint e;
  e.path = "/ehr-interface/api/roadShowQuery";
  e.requiredFields = {"method", "key"};
  e.handler = [](const Quillon::Services::ServiceRequest& rq, Quillon::Services::ServiceReply& reply,
                 Quillon::Services::ServiceContext& ctx) {
    Json::Value& data = reply.json["data"];
    if (!rq.json["method"].isString() || rq.json["method"].asString() != "prompt" || !rq.json["key"].isString()) {
      data["code"] = 200;
      data["message"] = "method must be prompt and key a text";
      return;
    }
    const std::string key = Quillon::Text::Trim(rq.json["key"].asString());
    Json::Value response(Json::arrayValue);
    if (!key.empty()) {
      for (const Quillon::Services::DirectoryCompany& c : Quillon::Services::CompanyDirectory(ctx.data)) {
        if (response.size() >= kMaxReply) break;
        if (c.fullName.find(key) == std::string::npos) continue;
        Json::Value item;
        item["fullname"] = c.fullName;
        item["company_id"] = c.id;
        item["is_roadshow"] = c.roadshow ? "1" : "0";
        response.append(item);
      }
    }
    data["code"] = 100;
    data["response"] = response;
  };
  return e;
}
