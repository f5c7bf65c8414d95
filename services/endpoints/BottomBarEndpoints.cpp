// Services of the bottom strip: the single-logon check and the stock pool.
//
// POST /sx-api/API/searchLogInfo {"userid"} -> {"content": {"code": 0, "mac": text}}
//   the hardware address of the account's latest logon; {"content": {"code": 1}}
//   while the account has none.
// POST /__verdan/logonmac {"userid", "mac"}: records a logon of the account from the
//   computer with that address (a second logon elsewhere is simulated by another one).
// POST /API/StockPool {"pool": [names], "tick"?: N} -> {"code": 0, "time", "pool":
//   [{"name", "list": [{"symbol", "name"}]}]}: the members at the session tick
//   (services/SampleFeed.h); "龙头股" are the large caps leading the session so far.
#include <map>
#include <mutex>
#include <string>

#include "host/Securities.h"
#include "services/Router.h"
#include "services/SampleData.h"
#include "services/SampleFeed.h"

namespace {

using Quillon::Services::ServiceContext;
using Quillon::Services::ServiceReply;
using Quillon::Services::ServiceRequest;

struct LogonMacs {
  std::mutex mutex;  // guards byUser
  std::map<std::string, std::string> byUser;
};

LogonMacs& Macs() {
  static LogonMacs* macs = new LogonMacs();
  return *macs;
}

}  // namespace

VERDAN_SERVICE_ENDPOINT(SearchLogInfoEndpoint) {
  Quillon::Services::Endpoint e;
  e.path = "/sx-api/API/searchLogInfo";
  e.requiredFields = {"userid"};
  e.handler = [](const ServiceRequest& rq, ServiceReply& reply, ServiceContext&) {
    Json::Value& content = reply.json["content"];
    const std::string user = rq.json["userid"].isString() ? rq.json["userid"].asString() : std::string();
    std::lock_guard<std::mutex> lock(Macs().mutex);
    auto it = Macs().byUser.find(user);
    if (user.empty() || it == Macs().byUser.end()) {
      content["code"] = 1;
      content["message"] = "no logon record";
      return;
    }
    content["code"] = 0;
    content["mac"] = it->second;
  };
  return e;
}

VERDAN_SERVICE_ENDPOINT(LogonMacAdminEndpoint) {
  Quillon::Services::Endpoint e;
  e.path = "/__verdan/logonmac";
  e.requiredFields = {"userid", "mac"};
  e.handler = [](const ServiceRequest& rq, ServiceReply& reply, ServiceContext&) {
    if (!rq.json["userid"].isString() || !rq.json["mac"].isString())
      return reply.Error(400, "bad_parameter", "userid and mac must be texts");
    std::lock_guard<std::mutex> lock(Macs().mutex);
    Macs().byUser[rq.json["userid"].asString()] = rq.json["mac"].asString();
    reply.json["code"] = 0;
  };
  return e;
}

VERDAN_SERVICE_ENDPOINT(StockPoolEndpoint) {
  Quillon::Services::Endpoint e;
  e.path = "/API/StockPool";
  e.requiredFields = {"pool"};
  e.handler = [](const ServiceRequest& rq, ServiceReply& reply, ServiceContext& ctx) {
    if (!rq.json["pool"].isArray()) return reply.Error(400, "bad_parameter", "pool must be an array");
    int tick = Quillon::Services::FeedTickNow(ctx.data);
    if (rq.json.isMember("tick")) {
      if (!rq.json["tick"].isInt() || rq.json["tick"].asInt() < 0 ||
          rq.json["tick"].asInt() > Quillon::Services::kFeedTicks)
        return reply.Error(400, "bad_parameter", "tick must be a number of 0 to 4800");
      tick = rq.json["tick"].asInt();
    }
    Json::Value pools(Json::arrayValue);
    for (const Json::Value& name : rq.json["pool"]) {
      if (!name.isString()) continue;
      Json::Value pool;
      pool["name"] = name.asString();
      pool["list"] = Json::Value(Json::arrayValue);
      for (const auto& member : Quillon::Services::FeedPool(ctx.data, name.asString(), tick)) {
        Json::Value item;
        item["symbol"] = member.first;
        item["name"] = member.second;
        pool["list"].append(item);
      }
      pools.append(pool);
    }
    reply.json["code"] = 0;
    reply.json["time"] = Quillon::Services::FeedTimeOfTick(tick);
    reply.json["pool"] = pools;
  };
  return e;
}
