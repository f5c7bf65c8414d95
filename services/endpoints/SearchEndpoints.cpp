// Company suggestions of the search box: POST /ehr-interface/api/roadShowQuery
// {"method": "prompt", "key": text} -> {"data": {"code": 100, "response":
// [{"fullname", "company_id", "is_roadshow"}]}}. The companies are the sample
// stocks (listed, with the ids of /ehr-interface/api/query) and a set of roadshow
// companies that are not listed; every value is a function of the seed.
#include <string>
#include <vector>

#include "host/SampleIndustries.h"
#include "host/Securities.h"
#include "host/SysKit.h"
#include "services/Router.h"
#include "services/SampleData.h"

namespace {

using Quillon::Services::SampleData;

constexpr Json::ArrayIndex kMaxReply = 50;

const char* const kCities[] = {"深圳市", "杭州", "苏州", "成都", "武汉", "南京", "合肥", "西安"};
const char* const kTrades[] = {"科技", "生物医药", "新能源", "信息技术", "精密制造", "数据服务"};

struct Company {
  std::string fullName;
  int id;
  bool roadshow;
};

std::vector<Company> Companies(const SampleData& data) {
  std::vector<Company> out;
  for (const Quillon::Host::SecurityRecord& s : data.Securities()) {
    if (s.kind != Quillon::Host::kKindStock) continue;
    // The same id as the listed-company query gives for this code.
    const int id = 100000 + (int)(data.Hash("company/" + s.code) % 900000);
    out.push_back({s.name + "股份有限公司", id, data.Hash("roadshow/" + s.code) % 4 == 0});
  }
  for (int i = 0; i < 60; ++i) {
    const std::string key = Quillon::Text::Format("private/%d", i);
    std::string name = kCities[data.Hash(key + "/city") % 8];
    const auto& heads = Quillon::Host::SampleNameHeads();
    name += heads[data.Hash(key + "/word") % heads.size()];
    name += kTrades[data.Hash(key + "/trade") % 6];
    name += "有限公司";
    out.push_back({name, 4000000 + (int)(data.Hash(key) % 900000), true});
  }
  return out;
}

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
      for (const Company& c : Companies(ctx.data)) {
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
