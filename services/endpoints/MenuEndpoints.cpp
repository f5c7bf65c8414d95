// The frame menu of a group, the workspace files it names, the edition's web pages
// and an admin switch that gives one workspace file a new revision (new content,
// new md5), as when the file is republished on the server.
#include "host/SysKit.h"
#include "services/Router.h"
#include "services/HtmlPage.h"
#include "services/MarketPages.h"
#include "services/SampleData.h"
#include "services/endpoints/MenuCatalog.h"

namespace {

using Quillon::Services::ServiceContext;
using Quillon::Services::ServiceReply;
using Quillon::Services::ServiceRequest;

std::string HostOf(const ServiceRequest& rq) {
  std::string host = rq.Header("host");
  return host.empty() ? std::string("127.0.0.1") : host;
}

}  // namespace

// POST /sx-api/API/sxGetMenu {"group": "..."}
VERDAN_SERVICE_ENDPOINT(MenuEndpoint) {
  Quillon::Services::Endpoint e;
  e.path = "/sx-api/API/sxGetMenu";
  e.methods = {"POST"};
  e.gzip = true;
  e.requiredFields = {"group"};
  e.handler = [](const ServiceRequest& rq, ServiceReply& reply, ServiceContext& ctx) {
    if (!rq.json["group"].isString() || Quillon::Text::Trim(rq.json["group"].asString()).empty())
      return reply.Error(400, "bad_group", "group must be a non-empty text");
    reply.json = Quillon::Services::MenuDocument(ctx.data, rq.json["group"].asString(), HostOf(rq));
  };
  return e;
}

// GET /sx-api/files/workspace/<key>: a workspace file at its current revision.
VERDAN_SERVICE_ENDPOINT(WorkspaceFileEndpoint) {
  Quillon::Services::Endpoint e;
  e.path = std::string(Quillon::Services::kWorkspaceFilePrefix) + "*";
  e.methods = {"GET"};
  e.jsonBody = false;
  e.handler = [](const ServiceRequest& rq, ServiceReply& reply, ServiceContext& ctx) {
    std::string key = rq.path.substr(std::string(Quillon::Services::kWorkspaceFilePrefix).size());
    if (!Quillon::Services::IsWorkspaceFileKey(key)) return reply.Error(404, "not_found", "no such workspace file");
    reply.raw = true;
    reply.rawBody = Quillon::Services::WorkspaceFileContent(ctx.data, key);
    reply.contentType = "application/octet-stream";
  };
  return e;
}

// POST /__verdan/menu/revision {"key": "<file key>", "revision": n}: republishes
// one workspace file (test and admin switch); without "revision" the file's
// revision goes up by one.
VERDAN_SERVICE_ENDPOINT(WorkspaceRevisionEndpoint) {
  Quillon::Services::Endpoint e;
  e.path = "/__verdan/menu/revision";
  e.methods = {"POST"};
  e.requiredFields = {"key"};
  e.handler = [](const ServiceRequest& rq, ServiceReply& reply, ServiceContext& ctx) {
    const std::string key = rq.json["key"].asString();
    if (!Quillon::Services::IsWorkspaceFileKey(key)) return reply.Error(404, "not_found", "no such workspace file");
    const Json::Value& revision = rq.json["revision"];
    if (!revision.isNull() && !revision.isInt()) return reply.Error(400, "bad_revision", "revision must be an integer");
    ctx.data.SetFileRevision(key, revision.isNull() ? ctx.data.FileRevision(key) + 1 : revision.asInt());
    reply.json["key"] = key;
    reply.json["revision"] = ctx.data.FileRevision(key);
    reply.json["md5"] = Md5_Encode(Quillon::Services::WorkspaceFileContent(ctx.data, key));
  };
  return e;
}

// GET /web/...: the menu's web pages (market overview, notices, research notes, news).
VERDAN_SERVICE_ENDPOINT(WebPagesEndpoint) {
  Quillon::Services::Endpoint e;
  e.path = "/web/*";
  e.methods = {"GET"};
  e.jsonBody = false;
  e.handler = [](const ServiceRequest& rq, ServiceReply& reply, ServiceContext& ctx) {
    using namespace Quillon::Services;
    if (rq.path == "/web/market/overview.html") return OverviewPage(ctx.data, FeedTickNow(ctx.data), reply);
    if (rq.path == "/web/research/notices.html") return NoticesPage(ctx.data, reply);
    if (rq.path == "/web/news/index.html") return NewsPage(ctx.data, FeedTickNow(ctx.data), reply);
    if (rq.path == "/web/research/reports.html") return ResearchReportsPage(ctx.data, reply);
    reply.Error(404, "not_found", "no such page");
  };
  return e;
}

// GET /unrestrict/index.html: what a menu entry the user has no right to shows.
VERDAN_SERVICE_ENDPOINT(UnrestrictPageEndpoint) {
  Quillon::Services::Endpoint e;
  e.path = "/unrestrict/index.html";
  e.methods = {"GET"};
  e.jsonBody = false;
  e.handler = [](const ServiceRequest&, ServiceReply& reply, ServiceContext&) {
    Quillon::Services::Html::HtmlPage(reply, 200, "无权限访问",
                                      "<h1>无权限访问</h1>\n<p class=\"note\">您的账号没有使用此功能的权限，"
                                      "请联系管理员开通。</p>\n");
  };
  return e;
}
