// POST /sx-api/Competitor/getCompetitors {"userid"}: the user's competitor groups,
// {"code":0, "result":[{"byname", "list":[{"seccode", "secname"}]}]}: the groups the
// user edited on the group page, else three to five seeded groups, each the large
// caps of the industries its name says (banks for "银行同业", brokers for "券商对标",
// ...), chosen by the seed and the user.
#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "services/CompetitorGroups.h"
#include "services/Router.h"
#include "services/SampleData.h"
#include "services/SampleMarket.h"

namespace {

struct Group {
  const char* name;
  std::vector<const char*> industries;  // second level, or first level
};

const std::vector<Group>& Groups() {
  static const std::vector<Group> groups = {
      {"银行同业", {"银行"}},
      {"券商对标", {"证券"}},
      {"新能源龙头", {"电池", "光伏设备", "风电设备"}},
      {"消费白马", {"白酒", "饮料乳品", "白色家电", "调味发酵品"}},
      {"医药创新", {"化学制药", "生物制品", "医疗器械"}},
      {"半导体", {"半导体"}},
  };
  return groups;
}

Json::Value SeededGroups(const Quillon::Services::SampleData& data, const std::string& user) {
  const Quillon::Services::SampleMarket& market = Quillon::Services::SampleMarket::For(data);
  Json::Value result(Json::arrayValue);
  const int groups = data.Int("competitor/" + user + "/groups", 3, 5);
  const int first = data.Int("competitor/" + user + "/first", 0, 5);
  for (int g = 0; g < groups; ++g) {
    const Group& group = Groups()[(size_t)((first + g) % (int)Groups().size())];
    const std::string key = "competitor/" + user + "/" + std::to_string(g);
    // The group's A-share companies by market value; the user's list takes some of the largest.
    std::vector<const Quillon::Services::SampleCompany*> members;
    for (const auto& c : market.Companies()) {
      if (c.currency != "CNY" || c.code.compare(c.code.size() - 3, 3, ".st") == 0) continue;
      for (const char* industry : group.industries)
        if (c.level1 == industry || c.level2 == industry) members.push_back(&c);
    }
    std::stable_sort(members.begin(), members.end(), [](const auto* a, const auto* b) {
      return a->latestPrice * a->shares > b->latestPrice * b->shares;
    });
    Json::Value list(Json::arrayValue);
    const int size = data.Int(key + "/members", 3, 8);
    for (size_t i = 0; i < members.size() && (int)list.size() < size; ++i) {
      if (i >= 3 && data.Hash(key + "/" + members[i]->code) % 3 == 0) continue;
      Json::Value member;
      member["seccode"] = members[i]->code;
      member["secname"] = members[i]->name;
      list.append(member);
    }
    Json::Value entry;
    entry["byname"] = group.name;
    entry["list"] = list;
    result.append(entry);
  }
  return result;
}

// The groups users edited, by user; they live until exit (services may answer
// during static teardown).
struct EditedGroups {
  std::mutex mutex;
  std::map<std::string, Json::Value> byUser;  // guarded by mutex
};
EditedGroups& Edited() {
  static EditedGroups* edited = new EditedGroups;
  return *edited;
}

}  // namespace

namespace Quillon {
namespace Services {

Json::Value CompetitorGroupsOf(const SampleData& data, const std::string& user) {
  {
    EditedGroups& e = Edited();
    std::lock_guard<std::mutex> lock(e.mutex);
    auto it = e.byUser.find(user);
    if (it != e.byUser.end()) return it->second;
  }
  return SeededGroups(data, user);
}

void EditCompetitorGroups(const SampleData& data, const std::string& user,
                          const std::function<bool(Json::Value& groups)>& edit) {
  EditedGroups& e = Edited();
  std::lock_guard<std::mutex> lock(e.mutex);
  auto it = e.byUser.find(user);
  Json::Value groups = it != e.byUser.end() ? it->second : SeededGroups(data, user);
  if (edit(groups)) e.byUser[user] = groups;
}

}  // namespace Services
}  // namespace Quillon

VERDAN_SERVICE_ENDPOINT(CompetitorEndpoint) {
  Quillon::Services::Endpoint e;
  e.path = "/sx-api/Competitor/getCompetitors";
  e.methods = {"POST"};
  e.gzip = true;
  e.requiredFields = {"userid"};
  e.handler = [](const Quillon::Services::ServiceRequest& rq, Quillon::Services::ServiceReply& reply,
                 Quillon::Services::ServiceContext& ctx) {
    reply.json["code"] = 0;
    reply.json["result"] = Quillon::Services::CompetitorGroupsOf(ctx.data, rq.json["userid"].asString());
  };
  return e;
}
