// Rights of the sample users: per menu entry (sxGetAuthority) and per page group
// and page (getLimit_v2). Users whose name begins with "trial" are refused the
// premium entries and may not view the market overview page (group 10, page 10001).
#include <string>
#include <vector>

#include "host/SysKit.h"
#include "services/Router.h"

namespace {

using Quillon::Services::ServiceContext;
using Quillon::Services::ServiceReply;
using Quillon::Services::ServiceRequest;

// Both endpoints decide the trial case only through this prefix test on the user name, so every
// right that differs for trial users depends on it.
bool IsTrialUser(const std::string& user) { return Quillon::Text::StartsWithNoCase(user, "trial"); }

// One menu entry of sxGetAuthority and whether trial users are refused it.
struct EntryRight {
  const char* name;
  bool premium;
};

// The list is built once on the first call and returned by reference, and its order is the order
// of the reply's "menu".
const std::vector<EntryRight>& EntryRights() {
  static const std::vector<EntryRight> rights = {
      {"沪深行情", false}, {"港股行情", true},     {"全球指数", true},     {"财务报表", false},
      {"日期报表", false}, {"指标方案", false},    {"公司分析", false},    {"资本市场路线", true},
      {"竞争分析", true},  {"IPO前景展望", true},  {"经营分析", true},     {"估值分析模板", true},
      {"公司档案", true},  {"A股我的指标", false}, {"港股我的指标", true},
  };
  return rights;
}

struct PageRight {
  int pid;
  const char* pname;
  int pageid;
  const char* name;
  bool premium;
};

// Rows must stay in consecutive runs of equal pid, because MenuAuthorityEndpoint opens a new block
// whenever pid changes; a pid-10 row placed after pid-20 rows would produce a second block for
// group 10.
const std::vector<PageRight>& PageRights() {
  static const std::vector<PageRight> rights = {
      {10, "行情", 10001, "行情概览", true},        {10, "行情", 10002, "沪深行情", false},
      {10, "行情", 10003, "港股行情", true},        {20, "报表", 20001, "财务报表", false},
      {20, "报表", 20002, "日期报表", false},       {30, "数据分析", 30001, "公司分析", false},
      {30, "数据分析", 30002, "IPO前景展望", true}, {30, "数据分析", 30003, "竞争分析", true},
      {40, "公司研究", 40001, "公司公告", false},   {40, "公司研究", 40002, "研究报告", true},
  };
  return rights;
}

}  // namespace

// POST /sx-api/API/sxGetAuthority {"user", "session"}
VERDAN_SERVICE_ENDPOINT(UserAuthorityEndpoint) {
  Quillon::Services::Endpoint e;
  e.path = "/sx-api/API/sxGetAuthority";
  e.methods = {"POST"};
  e.gzip = true;
  // Only "user" is required and read.
  e.requiredFields = {"user"};
  e.handler = [](const ServiceRequest& rq, ServiceReply& reply, ServiceContext&) {
    const bool trial = IsTrialUser(rq.json["user"].asString());
    Json::Value menu(Json::arrayValue);
    for (const EntryRight& r : EntryRights()) {
      Json::Value entry;
      entry["name"] = r.name;
      Json::Value values(Json::arrayValue);
      // A trial user gets ["无权限"] for premium entries, such as 港股行情, and ["查看"] for the rest, such
      // as 沪深行情; any other user gets ["查看", "导出"] for every entry.
      if (trial && r.premium) {
        values.append("无权限");
      } else {
        values.append("查看");
        if (!trial) values.append("导出");
      }
      entry["value"] = values;
      menu.append(entry);
    }
    reply.json["code"] = 0;
    reply.json["menu"] = menu;
  };
  return e;
}

// GET /sx-api/API/getLimit_v2?userid=...
VERDAN_SERVICE_ENDPOINT(MenuAuthorityEndpoint) {
  Quillon::Services::Endpoint e;
  e.path = "/sx-api/API/getLimit_v2";
  e.methods = {"GET"};
  e.gzip = true;
  // The user comes from the query string, so no JSON body is expected.
  e.jsonBody = false;
  e.handler = [](const ServiceRequest& rq, ServiceReply& reply, ServiceContext&) {
    const std::string user = rq.Query("userid");
    // A missing or empty userid is answered with 400 before any rights are built.
    if (user.empty()) return reply.Error(400, "missing_field", "userid is required");
    const bool trial = IsTrialUser(user);
    Json::Value data(Json::arrayValue);
    // -1 means no block is open yet, which holds only while no page group uses pid -1.
    int blockPid = -1;
    Json::Value block;
    for (const PageRight& r : PageRights()) {
      if (r.pid != blockPid) {
        // A block is appended only when the next pid begins; the last one is appended after the
        // loop.
        if (blockPid != -1) data.append(block);
        block = Json::Value(Json::objectValue);
        block["authority"] = Json::Value(Json::arrayValue);
        blockPid = r.pid;
      }
      Json::Value page;
      page["pid"] = r.pid;
      page["pname"] = r.pname;
      page["pageid"] = r.pageid;
      page["name"] = r.name;
      Json::Value watch(Json::arrayValue);
      Json::Value view;
      view["name"] = "查看";
      // Example: a trial user gets view 0 and export 0 for page 10001, and view 1 and export 0 for
      // page 10002.
      view["value"] = trial && r.premium ? 0 : 1;
      watch.append(view);
      Json::Value exportOp;
      exportOp["name"] = "导出";
      exportOp["value"] = trial ? 0 : 1;
      watch.append(exportOp);
      page["operation"]["watch"] = watch;
      block["authority"].append(page);
    }
    // This appends the block still open after the loop; if there were no rows, "data" stays an
    // empty array.
    if (blockPid != -1) data.append(block);
    reply.json["code"] = 0;
    reply.json["data"] = data;
  };
  return e;
}
