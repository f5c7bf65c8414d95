// POST /sx-api/Competitor/getCompetitors {"userid"}: the user's competitor groups,
// {"code":0, "result":[{"byname", "list":[{"seccode", "secname"}]}]}, three to five
// groups of stocks chosen from the sample universe by the seed and the user.
#include <set>
#include <string>
#include <vector>

#include "host/Securities.h"
#include "services/Router.h"
#include "services/SampleData.h"

VERDAN_SERVICE_ENDPOINT(CompetitorEndpoint) {
  Quillon::Services::Endpoint e;
  e.path = "/sx-api/Competitor/getCompetitors";
  e.methods = {"POST"};
  e.gzip = true;
  e.requiredFields = {"userid"};
  e.handler = [](const Quillon::Services::ServiceRequest& rq, Quillon::Services::ServiceReply& reply,
                 Quillon::Services::ServiceContext& ctx) {
    static const char* const kNames[] = {"银行同业", "券商对标", "新能源龙头", "消费白马", "医药创新", "半导体"};
    const std::string user = rq.json["userid"].asString();
    std::vector<const Quillon::Host::SecurityRecord*> stocks;
    for (const auto& s : ctx.data.Securities())
      if (s.kind == Quillon::Host::kKindStock) stocks.push_back(&s);
    Json::Value result(Json::arrayValue);
    if (!stocks.empty()) {
      int groups = ctx.data.Int("competitor/" + user + "/groups", 3, 5);
      int first = ctx.data.Int("competitor/" + user + "/first", 0, 5);
      for (int g = 0; g < groups; ++g) {
        std::string key = "competitor/" + user + "/" + std::to_string(g);
        Json::Value group;
        group["byname"] = kNames[(first + g) % 6];
        Json::Value list(Json::arrayValue);
        std::set<size_t> taken;
        int members = ctx.data.Int(key + "/members", 3, 8);
        for (int m = 0; (int)list.size() < members && m < members * 4; ++m) {
          size_t index = (size_t)ctx.data.Int(key + "/" + std::to_string(m), 0, (int)stocks.size() - 1);
          if (!taken.insert(index).second) continue;
          Json::Value member;
          member["seccode"] = stocks[index]->code;
          member["secname"] = stocks[index]->name;
          list.append(member);
        }
        group["list"] = list;
        result.append(group);
      }
    }
    reply.json["code"] = 0;
    reply.json["result"] = result;
  };
  return e;
}
