// The web pages the terminal opens from its search box and company links:
//
//   GET /verdoNew/mixSearchNew.html?key=<text>&userid=<account>
//       the companies whose name, code or industry holds the text, each linked to
//       its background page through the terminal's pseudo-address (cmd_jumpurl)
//   GET /verdoNew/companybgc.html?userid=<account>&symbol=<code>
//   GET /verdoNew/companybgc.html?userid=<account>&cid=<id>&isRoad=true|false
//       a company's background: names, code, industry, listing, key market
//       figures and its main report figures of the last three reports
//
// Pages of the sample company directory and market; every value put into a page is
// escaped for HTML, and values put into links are percent-encoded first.

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "host/SysKit.h"
#include "services/HtmlPage.h"
#include "services/Router.h"
#include "services/SampleCompanyDirectory.h"
#include "services/SampleData.h"
#include "services/SampleIndicators.h"
#include "services/SampleMarket.h"

namespace {

using Quillon::Services::DirectoryCompany;
using Quillon::Services::SampleCompany;
using Quillon::Services::SampleMarket;
using Quillon::Services::ServiceContext;
using Quillon::Services::ServiceReply;
using Quillon::Services::ServiceRequest;
using Quillon::Text::EscapeHtml;
using namespace Quillon::Services::Html;

constexpr size_t kMaxResults = 100;
constexpr const char* kPseudoAddress = "http://quillon.chrome.function";

// The company's page address on these services (their own base: the server sets
// the Host header to its own address before endpoints see a request).
std::string CompanyPageUrl(const ServiceRequest& rq, const DirectoryCompany& c, const std::string& user) {
  std::string url = "http://" + rq.Header("host") + "/verdoNew/companybgc.html?userid=" + UrlComponent(user);
  if (!c.code.empty()) return url + "&symbol=" + UrlComponent(c.code);
  return url + "&cid=" + std::to_string(c.id) + "&isRoad=" + (c.roadshow ? "true" : "false");
}

// A link the terminal opens as a web workspace: its pseudo-address with the page
// and the tab's title.
std::string JumpLink(const std::string& title, const std::string& page) {
  return std::string(kPseudoAddress) + "?fun=cmd_jumpurl&name=" + UrlComponent(title) + "&url=" + UrlComponent(page);
}

std::string Industry(const SampleMarket& market, const DirectoryCompany& c) {
  if (c.code.empty()) return c.trade;
  const SampleCompany* s = market.Find(c.code);
  return s ? s->level1 + " · " + s->level2 : std::string();
}

bool Matches(const SampleMarket& market, const DirectoryCompany& c, const std::string& key,
             const std::string& lowerKey) {
  if (c.fullName.find(key) != std::string::npos) return true;
  if (!c.code.empty() && c.code.compare(0, lowerKey.size(), lowerKey) == 0) return true;
  if (c.code.empty()) return c.trade.find(key) != std::string::npos;
  const SampleCompany* s = market.Find(c.code);
  return s && (s->level1.find(key) != std::string::npos || s->level2.find(key) != std::string::npos);
}

void SearchPage(const ServiceRequest& rq, ServiceReply& reply, ServiceContext& ctx) {
  const std::string key = Quillon::Text::Trim(rq.Query("key"));
  const std::string user = rq.Query("userid");
  const SampleMarket& market = SampleMarket::For(ctx.data);
  std::string body = "<h1>搜索结果：“" + EscapeHtml(key) + "”</h1>\n";
  if (key.empty()) {
    body += "<p class=\"note\">请输入公司名称、证券代码或行业。</p>\n";
    return HtmlPage(reply, 200, "通用结果搜索", body);
  }
  const std::string lowerKey = Quillon::Text::ToLowerAscii(key);
  std::vector<const DirectoryCompany*> found;
  size_t total = 0;
  for (const DirectoryCompany& c : Quillon::Services::CompanyDirectory(ctx.data)) {
    if (!Matches(market, c, key, lowerKey)) continue;
    ++total;
    if (found.size() < kMaxResults) found.push_back(&c);
  }
  if (total == 0) {
    body += "<p class=\"note\">没有找到与“" + EscapeHtml(key) + "”相关的公司。</p>\n";
    return HtmlPage(reply, 200, "通用结果搜索 - " + key, body);
  }
  body += "<p class=\"note\">共找到 " + std::to_string(total) + " 家公司" +
          (total > found.size() ? "，显示前 " + std::to_string(found.size()) + " 家" : std::string()) + "。</p>\n";
  HtmlTable table({"公司名称", "证券代码", "所属行业", "类型"});
  for (const DirectoryCompany* c : found) {
    const std::string title = "(" + std::to_string(c->id) + ")" + c->shortName + "企业背景";
    std::string kind = c->code.empty() ? "未上市" : "上市公司";
    if (c->roadshow) kind += " · 路演";
    table.Row({Markup("<a href=\"" + EscapeHtml(JumpLink(title, CompanyPageUrl(rq, *c, user))) + "\">" +
                      EscapeHtml(c->fullName) + "</a>"),
               Text(c->code.empty() ? "—" : c->code), Text(Industry(market, *c)), Text(kind)});
  }
  body += table.Html();
  HtmlPage(reply, 200, "通用结果搜索 - " + key, body);
}

// ---- the company page ----

std::string Unit(const std::string& currency) {
  if (currency == "HKD") return "港元";
  if (currency == "USD") return "美元";
  return "元";
}

std::string Date(int yyyymmdd) {
  return Quillon::Text::Format("%04d-%02d-%02d", yyyymmdd / 10000, yyyymmdd / 100 % 100, yyyymmdd % 100);
}

// A number of the sample indicators as the page shows it: amounts in 亿 of the
// company's currency, the rest with two decimals; "—" for none.
std::string Figure(const Json::Value& v, double divisor = 1) {
  if (!v.isNumeric()) return "—";
  return Quillon::Text::Format("%.2f", v.asDouble() / divisor);
}

std::string ListedBody(const SampleMarket& market, const SampleCompany& s, const DirectoryCompany& c,
                       const std::string& user) {
  using Quillon::Services::IndicatorAt;
  using Quillon::Services::IndicatorNumber;
  const std::string unit = Unit(s.currency);
  IndicatorAt today;
  const Quillon::Services::Fundamentals annual = market.At(s, Quillon::Services::kMarketLatestAnnual, 4);
  HtmlTable facts;
  facts.Field("证券简称", s.name).Field("证券代码", s.code).Field("所属行业", s.level1 + " · " + s.level2);
  facts.Field("上市日期", Date(s.listDate)).Field("公司编号", std::to_string(c.id));
  if (!s.auditor.empty()) facts.Field("会计师事务所", s.auditor);
  facts.Field("总股本", Quillon::Text::Format("%.2f 亿股", s.shares / 1e8));
  if (annual.reported) {
    facts.Field("员工人数", Quillon::Text::Format("%lld 人（%d年末）", (long long)annual.employees, annual.year));
    facts.Field("股东户数", Quillon::Text::Format("%lld 户（%d年末）", (long long)annual.holders, annual.year));
  }
  std::string body = facts.Html();

  HtmlTable figures;
  figures.Field("收盘价", Figure(IndicatorNumber(market, s, "收盘价", today)) + " " + unit);
  figures.Field("总市值", Figure(IndicatorNumber(market, s, "总市值", today), 1e8) + " 亿" + unit);
  figures.Field("市盈率（TTM）", Figure(IndicatorNumber(market, s, "市盈率", today)));
  figures.Field("市净率", Figure(IndicatorNumber(market, s, "市净率", today)));
  figures.Field("股息率（%）", Figure(IndicatorNumber(market, s, "股息率", today)));
  body += "<h2>市场数据（" + EscapeHtml(Date(today.date)) + "）</h2>\n" + figures.Html();

  // The latest report and the two annual reports before it.
  struct Period {
    int year, quarter;
  };
  const Period periods[] = {{Quillon::Services::kMarketLatestYear, Quillon::Services::kMarketLatestQuarter},
                            {Quillon::Services::kMarketLatestAnnual, 4},
                            {Quillon::Services::kMarketLatestAnnual - 1, 4}};
  static const char* const kQuarter[] = {"一季报", "中报", "三季报", "年报"};
  struct Line {
    const char* name;
    const char* caption;
    bool amount;
  };
  const Line lines[] = {{"营业收入", "营业收入（亿%s）", true},
                        {"营业收入同比增长率", "营业收入同比增长（%%）", false},
                        {"净利润", "净利润（亿%s）", true},
                        {"净利润同比增长率", "净利润同比增长（%%）", false},
                        {"毛利率", "毛利率（%%）", false},
                        {"净资产收益率", "净资产收益率（%%）", false},
                        {"资产负债率", "资产负债率（%%）", false},
                        {"每股收益", "每股收益（%s）", false},
                        {"经营活动现金流量净额", "经营活动现金流量净额（亿%s）", true}};
  std::vector<std::string> captions = {"报告期"};
  for (const Period& p : periods) captions.push_back(std::to_string(p.year) + "年" + kQuarter[p.quarter - 1]);
  HtmlTable report(captions);
  for (const Line& l : lines) {
    std::vector<HtmlCell> cells = {Caption(Quillon::Text::Format(l.caption, unit.c_str()))};
    for (const Period& p : periods) {
      IndicatorAt at;
      at.year = p.year;
      at.quarter = p.quarter;
      cells.push_back(Number(Figure(IndicatorNumber(market, s, l.name, at), l.amount ? 1e8 : 1)));
    }
    report.Row(cells);
  }
  body += "<h2>主要财务指标</h2>\n" + report.Html();
  body += "<p class=\"note\">金额单位为亿" + EscapeHtml(unit) + "；“—”表示该期未披露或不适用。</p>\n";
  // The company analysis of the terminal for this company.
  const std::string analysis = std::string(kPseudoAddress) + "?fun=dataanalysis&name=" + UrlComponent("公司分析") +
                               "&symbol=" + UrlComponent(s.code) + "&stockname=" + UrlComponent(s.name) +
                               "&industryname=" + UrlComponent(s.level2) + "&cid=" + std::to_string(c.id) +
                               "&userid=" + UrlComponent(user);
  body += "<p><a href=\"" + EscapeHtml(analysis) + "\">在终端中打开公司分析</a></p>\n";
  return body;
}

std::string UnlistedBody(const DirectoryCompany& c) {
  HtmlTable facts;
  facts.Field("所在地", c.city).Field("行业领域", c.trade).Field("公司编号", std::to_string(c.id));
  facts.Field("上市状态", "未上市");
  return facts.Html() + "<p class=\"note\">未上市公司，暂无公开披露的财务数据。</p>\n";
}

void CompanyPage(const ServiceRequest& rq, ServiceReply& reply, ServiceContext& ctx) {
  const SampleMarket& market = SampleMarket::For(ctx.data);
  const std::string symbol = Quillon::Text::ToLowerAscii(Quillon::Text::Trim(rq.Query("symbol")));
  const std::string cid = Quillon::Text::Trim(rq.Query("cid"));
  const DirectoryCompany* c = nullptr;
  if (!symbol.empty()) {
    for (const DirectoryCompany& d : Quillon::Services::CompanyDirectory(ctx.data))
      if (!c && d.code == symbol) c = &d;
  } else if (!cid.empty() && cid.size() <= 9 && cid.find_first_not_of("0123456789") == std::string::npos) {
    c = Quillon::Services::FindCompanyById(ctx.data, std::stoi(cid));
  }
  const SampleCompany* listed = c && !c->code.empty() ? market.Find(c->code) : nullptr;
  if (!c || (!c->code.empty() && !listed)) {
    const std::string asked = symbol.empty() ? "公司编号 " + cid : "证券代码 " + rq.Query("symbol");
    return HtmlPage(reply, 404, "企业背景",
                    "<h1>企业背景</h1>\n<p class=\"note\">没有找到" + EscapeHtml(asked) + "对应的公司。</p>\n");
  }
  // A roadshow company as the link says (isRoad), else as the directory knows it.
  const std::string road = rq.Query("isRoad");
  const bool roadshow = road.empty() ? c->roadshow : road == "true";
  std::string body = "<h1>" + EscapeHtml(c->fullName) + (roadshow ? "<span class=\"tag\">路演</span>" : "") + "</h1>\n";
  body += listed ? ListedBody(market, *listed, *c, rq.Query("userid")) : UnlistedBody(*c);
  HtmlPage(reply, 200, c->shortName + " 企业背景", body);
}

// A page endpoint: GET, no JSON body, gzip where the client takes it.
Quillon::Services::Endpoint PageEndpoint(const char* path, Quillon::Services::Handler page) {
  Quillon::Services::Endpoint e;
  e.path = path;
  e.methods = {"GET"};
  e.jsonBody = false;
  e.gzip = true;
  e.handler = std::move(page);
  return e;
}

}  // namespace

VERDAN_SERVICE_ENDPOINT(SearchResultPageEndpoint) { return PageEndpoint("/verdoNew/mixSearchNew.html", SearchPage); }

VERDAN_SERVICE_ENDPOINT(CompanyBackgroundPageEndpoint) {
  return PageEndpoint("/verdoNew/companybgc.html", CompanyPage);
}
