// The user's feedback list: what the user sent through the feedback page, with the
// service's reply flags. Sample rule: users whose name begins with "unread" have
// one replied record they have not read yet; everybody else has read every reply.
#include <string>

#include "host/SysKit.h"
#include "services/Router.h"
#include "services/SampleData.h"

namespace {

using Quillon::Services::ServiceContext;
using Quillon::Services::ServiceReply;
using Quillon::Services::ServiceRequest;

const char* const kTopics[] = {"报表导出速度", "指标树搜索", "行情刷新", "数据分析图表", "登录提示"};

}  // namespace

// POST /ehr-interface/feed/selectAll {"userId", "page", "rows"}
VERDAN_SERVICE_ENDPOINT(FeedbackSelectAllEndpoint) {
  Quillon::Services::Endpoint e;
  e.path = "/ehr-interface/feed/selectAll";
  e.methods = {"POST"};
  e.requiredFields = {"userId"};
  e.handler = [](const ServiceRequest& rq, ServiceReply& reply, ServiceContext& ctx) {
    const Json::Value& user = rq.json["userId"];
    if (!user.isString() || Quillon::Text::Trim(user.asString()).empty())
      return reply.Error(400, "bad_user", "userId must be a non-empty text");
    const int page = rq.json.isMember("page") && rq.json["page"].isInt() ? rq.json["page"].asInt() : 1;
    const int rows = rq.json.isMember("rows") && rq.json["rows"].isInt() ? rq.json["rows"].asInt() : 10;
    if (page < 1 || rows < 1 || rows > 500) return reply.Error(400, "bad_page", "page >= 1 and 1 <= rows <= 500");

    const std::string name = user.asString();
    const bool unread = Quillon::Text::StartsWithNoCase(name, "unread");
    const int total = ctx.data.Int("feedback:" + name, 3, 7);
    Json::Value records(Json::arrayValue);
    for (int i = (page - 1) * rows; i < total && i < page * rows; ++i) {
      Json::Value r(Json::objectValue);
      const std::string key = "feedback:" + name + ":" + std::to_string(i);
      r["id"] = 10000 + ctx.data.Int(key + ":id", 0, 89999);
      r["userId"] = name;
      r["content"] = std::string("关于") + kTopics[ctx.data.Int(key + ":topic", 0, 4)] + "的建议";
      r["createTime"] = Quillon::Text::Format("2024-%02d-%02d 10:%02d:00", ctx.data.Int(key + ":m", 1, 12),
                                              ctx.data.Int(key + ":d", 1, 28), ctx.data.Int(key + ":min", 0, 59));
      const bool replied = i % 2 == 0;
      r["isReply"] = replied ? 1 : 0;
      // The last replied record stays unread for the "unread" users.
      r["isRead"] = replied && unread && i == 0 ? 0 : 1;
      if (replied)
        r["replyContent"] = "感谢反馈，问题已记录。";
      else
        r["replyContent"] = Json::Value();
      records.append(r);
    }
    reply.json["code"] = 0;
    reply.json["message"] = "success";
    Json::Value data(Json::objectValue);
    data["total"] = total;
    data["page"] = page;
    data["rows"] = rows;
    data["records"] = records;
    reply.json["data"] = data;
  };
  return e;
}
