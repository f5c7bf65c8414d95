// The page on which a user edits the competitor groups (the terminal's self-selected
// blocks), opened by the terminal's 编辑 button in a modal browser dialog:
//
//   GET  /verdoNew/addBenchCompanys.html?userid=<account>[&msg=<text>&err=1]
//        the groups with their companies, a remove button per company, an add box
//        per group (a code such as 600000.sh or 600000, or a name or part of one), a
//        delete button per group and a box for a new group
//   POST /verdoNew/addBenchCompanys.html?userid=<account>   (a form of the page)
//        action=addGroup&name=... | removeGroup&group=... |
//        addMember&group=...&security=... | removeMember&group=...&code=...
//        -> 303 to the page again with what was done (or why not) as its message
//
// Changes are kept by the services (getCompetitors answers with them); the terminal
// reloads its groups when the dialog closes. Every text put into the page is escaped.
#include <algorithm>
#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "host/SysKit.h"
#include "services/CompetitorGroups.h"
#include "services/HtmlPage.h"
#include "services/Router.h"
#include "services/SampleData.h"
#include "services/SampleMarket.h"

namespace {

using Quillon::Services::SampleCompany;
using Quillon::Services::SampleMarket;
using Quillon::Services::ServiceContext;
using Quillon::Services::ServiceReply;
using Quillon::Services::ServiceRequest;
using Quillon::Text::EscapeHtml;
using namespace Quillon::Services::Html;

constexpr const char* kPath = "/verdoNew/addBenchCompanys.html";
constexpr size_t kMaxGroups = 20;
constexpr size_t kMaxMembers = 50;
constexpr size_t kMaxNameChars = 20;
constexpr size_t kMaxCandidates = 5;

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n"), e = s.find_last_not_of(" \t\r\n");
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

std::string Lower(std::string s) {
  for (char& c : s) c = (char)std::tolower((unsigned char)c);
  return s;
}

int FindGroup(const Json::Value& groups, const std::string& name) {
  for (Json::ArrayIndex i = 0; i < groups.size(); ++i)
    if (groups[i]["byname"].asString() == name) return (int)i;
  return -1;
}

// What a typed text names: an exact code (600000.sh), a bare code (600000), an exact
// name, or the one name holding it. On no or several matches, `error` says so.
const SampleCompany* FindSecurity(const SampleMarket& market, const std::string& typed, std::string& error) {
  const std::string text = Trim(typed);
  if (text.empty()) {
    error = "请输入证券代码或名称";
    return nullptr;
  }
  const std::string lower = Lower(text);
  std::vector<const SampleCompany*> bare, exactName, partName;
  for (const SampleCompany& c : market.Companies()) {
    if (Lower(c.code) == lower) return &c;
    if (c.code.compare(0, c.code.find('.'), text) == 0 && c.code.find('.') == text.size()) bare.push_back(&c);
    if (c.name == text) exactName.push_back(&c);
    if (c.name.find(text) != std::string::npos) partName.push_back(&c);
  }
  for (const auto* found : {&bare, &exactName, &partName}) {
    if (found->size() == 1) return found->front();
    if (found->size() > 1) {
      error = "“" + text + "”有" + std::to_string(found->size()) + "家公司符合：";
      for (size_t i = 0; i < found->size() && i < kMaxCandidates; ++i)
        error += (i ? "、" : "") + (*found)[i]->name + "(" + (*found)[i]->code + ")";
      error += found->size() > kMaxCandidates ? "……，请输入代码" : "，请输入代码";
      return nullptr;
    }
  }
  error = "没有找到证券“" + text + "”";
  return nullptr;
}

// Applies one form of the page to the groups; the message says what was done or,
// with `failed`, why nothing was.
std::string Apply(const SampleMarket& market, Json::Value& groups, const std::map<std::string, std::string>& form,
                  bool& failed) {
  auto field = [&form](const char* name) {
    auto it = form.find(name);
    return it == form.end() ? std::string() : Trim(it->second);
  };
  failed = true;
  const std::string action = field("action");
  const std::string groupName = field("group");
  const int group = FindGroup(groups, groupName);
  if (action == "addGroup") {
    const std::string name = field("name");
    if (name.empty()) return "请输入分组名称";
    if (Quillon::Text::CharCount(name) > kMaxNameChars) return "分组名称最多" + std::to_string(kMaxNameChars) + "个字";
    if (FindGroup(groups, name) >= 0) return "已有分组“" + name + "”";
    if (groups.size() >= kMaxGroups) return "最多" + std::to_string(kMaxGroups) + "个分组";
    Json::Value entry;
    entry["byname"] = name;
    entry["list"] = Json::Value(Json::arrayValue);
    groups.append(entry);
    failed = false;
    return "已新建分组“" + name + "”";
  }
  if (action != "removeGroup" && action != "addMember" && action != "removeMember") return "不认识的操作";
  if (group < 0) return "没有分组“" + groupName + "”";
  Json::Value& list = groups[group]["list"];
  if (action == "removeGroup") {
    Json::Value kept(Json::arrayValue);
    for (Json::ArrayIndex i = 0; i < groups.size(); ++i)
      if ((int)i != group) kept.append(groups[i]);
    groups = kept;
    failed = false;
    return "已删除分组“" + groupName + "”";
  }
  if (action == "removeMember") {
    const std::string code = field("code");
    Json::Value kept(Json::arrayValue);
    for (const Json::Value& m : list)
      if (m["seccode"].asString() != code) kept.append(m);
    if (kept.size() == list.size()) return "“" + groupName + "”中没有" + code;
    list = kept;
    failed = false;
    return "已从“" + groupName + "”移除" + code;
  }
  std::string error;
  const SampleCompany* c = FindSecurity(market, field("security"), error);
  if (!c) return error;
  for (const Json::Value& m : list)
    if (m["seccode"].asString() == c->code) return c->name + "(" + c->code + ")已在“" + groupName + "”中";
  if (list.size() >= kMaxMembers) return "每个分组最多" + std::to_string(kMaxMembers) + "家公司";
  Json::Value member;
  member["seccode"] = c->code;
  member["secname"] = c->name;
  list.append(member);
  failed = false;
  return "已把" + c->name + "(" + c->code + ")加入“" + groupName + "”";
}

// A form of the page posting back to it: hidden fields, then `inputs` (markup).
std::string Form(const std::string& action, const std::string& user,
                 const std::vector<std::pair<std::string, std::string>>& hidden, const std::string& inputs,
                 const std::string& button) {
  std::string html = "<form class=\"inline\" method=\"post\" action=\"" + std::string(kPath) +
                     "?userid=" + EscapeHtml(UrlComponent(user)) +
                     "\"><input type=\"hidden\" name=\"action\" value=\"" + action + "\">";
  for (const auto& h : hidden)
    html += "<input type=\"hidden\" name=\"" + h.first + "\" value=\"" + EscapeHtml(h.second) + "\">";
  return html + inputs + "<button type=\"submit\">" + EscapeHtml(button) + "</button></form>";
}

void Page(const ServiceRequest& rq, ServiceReply& reply, ServiceContext& ctx) {
  const std::string user = rq.Query("userid");
  if (user.empty()) return HtmlPage(reply, 400, "编辑自选板块", "<h1>编辑自选板块</h1><p>缺少用户（userid）。</p>\n");
  const Json::Value groups = Quillon::Services::CompetitorGroupsOf(ctx.data, user);
  std::string body = "<h1>编辑自选板块</h1>\n";
  const std::string msg = rq.Query("msg");
  if (!msg.empty())
    body += std::string("<p class=\"msg") + (rq.Query("err") == "1" ? " err" : "") + "\">" + EscapeHtml(msg) + "</p>\n";
  if (groups.empty()) body += "<p class=\"note\">还没有分组。</p>\n";
  for (const Json::Value& g : groups) {
    const std::string name = g["byname"].asString();
    body += "<h2>" + EscapeHtml(name) + " <span class=\"note\">" + std::to_string(g["list"].size()) + "家</span> " +
            Form("removeGroup", user, {{"group", name}}, "", "删除分组") + "</h2>\n";
    HtmlTable table({"代码", "名称", ""});
    for (const Json::Value& m : g["list"]) {
      const std::string code = m["seccode"].asString();
      table.Row({Text(code), Text(m["secname"].asString()),
                 Markup(Form("removeMember", user, {{"group", name}, {"code", code}}, "", "移除"))});
    }
    body += table.Html();
    body += "<p>" +
            Form("addMember", user, {{"group", name}},
                 "<input type=\"text\" name=\"security\" placeholder=\"代码或名称\"> ", "添加") +
            "</p>\n";
  }
  body += "<h2>新建分组</h2><p>" +
          Form("addGroup", user, {}, "<input type=\"text\" name=\"name\" placeholder=\"分组名称\"> ", "新建") +
          "</p>\n<p class=\"note\">修改随即保存；关闭窗口后，终端重新载入自选板块。</p>\n";
  HtmlPage(reply, 200, "编辑自选板块", body);
}

void Post(const ServiceRequest& rq, ServiceReply& reply, ServiceContext& ctx) {
  const std::string user = rq.Query("userid");
  if (user.empty()) return HtmlPage(reply, 400, "编辑自选板块", "<h1>编辑自选板块</h1><p>缺少用户（userid）。</p>\n");
  bool failed = false;
  std::string msg;
  Quillon::Services::EditCompetitorGroups(ctx.data, user, [&](Json::Value& groups) {
    msg = Apply(SampleMarket::For(ctx.data), groups, FormFields(rq.body), failed);
    return !failed;
  });
  // Back to the page (a reload does not post the form again).
  reply.status = 303;
  reply.raw = true;
  reply.contentType = "text/plain; charset=utf-8";
  reply.headers.push_back({"Location", std::string(kPath) + "?userid=" + UrlComponent(user) +
                                           "&msg=" + UrlComponent(msg) + (failed ? "&err=1" : "")});
}

}  // namespace

VERDAN_SERVICE_ENDPOINT(BenchCompanysPage) {
  Quillon::Services::Endpoint e;
  e.path = kPath;
  e.methods = {"GET", "POST"};
  e.jsonBody = false;
  e.handler = [](const ServiceRequest& rq, ServiceReply& reply, ServiceContext& ctx) {
    if (rq.method == "POST")
      Post(rq, reply, ctx);
    else
      Page(rq, reply, ctx);
  };
  return e;
}
