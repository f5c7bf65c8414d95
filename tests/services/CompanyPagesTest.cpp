// The web pages the search box and the company links open: the search result page
// lists the companies the suggestions know, each linked through the terminal's
// pseudo-address to its background page, which shows the sample market's own
// figures; unknown companies get a readable 404 page; every value is escaped.
#include <gtest/gtest.h>

#include <cpprest/http_client.h>
#include <json/json.h>

#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "frame/ORBFrameLeftUrl.h"
#include "host/JsonText.h"
#include "host/SysKit.h"
#include "services/SampleCompanyDirectory.h"
#include "services/SampleMarket.h"
#include "services/SampleServices.h"
#include "support/SampleServicesSuite.h"

namespace {

using namespace Quillon::Services;
namespace V = Quillon::ORB::VERDAN;

struct Page {
  int status = 0;
  std::string contentType, body;
};

class CompanyPagesTest : public verdan_test::SampleServicesSuite {
 protected:
  // GET of a path with its query (already encoded).
  static Page Get(const std::string& pathAndQuery) {
    web::http::client::http_client client(services_->BaseUrl());
    web::http::http_response rs = client.request(web::http::methods::GET, pathAndQuery).get();
    Page p;
    p.status = rs.status_code();
    p.contentType = rs.headers().content_type();
    p.body = rs.extract_utf8string(true).get();
    return p;
  }
  static Page Search(const std::string& key) {
    return Get("/verdoNew/mixSearchNew.html?key=" + V::UrlEncodeComponent(key) + "&userid=analyst01");
  }
  // The companies the search box suggests for a text.
  static std::vector<std::string> Suggestions(const std::string& key) {
    Json::Value body;
    body["method"] = "prompt";
    body["key"] = key;
    const Json::Value v = PostJson("/ehr-interface/api/roadShowQuery", body);
    std::vector<std::string> names;
    for (const Json::Value& c : v["data"]["response"]) names.push_back(c["fullname"].asString());
    return names;
  }
  // The links of a page as a browser reads them (entities undone).
  static std::vector<std::string> Links(const std::string& html) {
    std::vector<std::string> out;
    static const std::regex href("href=\"([^\"]*)\"");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), href); it != std::sregex_iterator(); ++it)
      out.push_back(Quillon::Text::ReplaceAll((*it)[1].str(), "&amp;", "&"));
    return out;
  }
};

// The page address a company link carries, read as the terminal's left frame reads
// a cmd_jumpurl pseudo-address; "" when the link is not one.
std::string JumpTarget(const std::string& link, std::string* title = nullptr) {
  V::ParsedUrl parsed;
  V::UrlQuery query;
  std::string fun, url, name;
  if (!V::ParseAbsoluteUrl(link, parsed) || parsed.host != V::kPseudoUrlHost ||
      !V::SplitUrlQuery(parsed.query, query) || !V::QueryValue(query, "fun", fun) || fun != "cmd_jumpurl" ||
      !V::QueryValue(query, "name", name) || !V::QueryValue(query, "url", url))
    return "";
  if (title) *title = name;
  return url;
}

TEST_F(CompanyPagesTest, SearchResultsLinkEveryCompanyToItsBackgroundPage) {
  const std::string base = services_->BaseUrl();
  for (const char* key : {"银行", "生物医药", "600036"}) {
    SCOPED_TRACE(key);
    const Page page = Search(key);
    ASSERT_EQ(page.status, 200) << page.body;
    EXPECT_EQ(page.contentType, "text/html; charset=utf-8");
    // Every company the search box suggests (by name), and every company whose code
    // begins with the text, is on the page.
    std::vector<std::string> suggested = Suggestions(key);
    for (const DirectoryCompany& d : CompanyDirectory(services_->Data()))
      if (!d.code.empty() && d.code.compare(0, strlen(key), key) == 0) suggested.push_back(d.fullName);
    ASSERT_FALSE(suggested.empty());
    for (const std::string& name : suggested)
      EXPECT_NE(page.body.find(">" + Quillon::Text::EscapeHtml(name) + "</a>"), std::string::npos) << name;
    // Each row's link opens its company's page in the terminal, on these services.
    const std::vector<std::string> links = Links(page.body);
    ASSERT_GE(links.size(), suggested.size());
    for (size_t i = 0; i < links.size() && i < 3; ++i) {
      std::string title;
      const std::string url = JumpTarget(links[i], &title);
      const std::string pagePrefix = base + "/verdoNew/companybgc.html?";
      ASSERT_EQ(url.compare(0, pagePrefix.size(), pagePrefix), 0) << links[i];
      EXPECT_NE(url.find("userid=analyst01"), std::string::npos) << url;
      EXPECT_NE(title.find("企业背景"), std::string::npos) << title;
      const Page company = Get(url.substr(base.size()));
      EXPECT_EQ(company.status, 200) << url;
      // The page is the company the row names.
      const size_t nameEnd = page.body.find("</a>", page.body.find(Quillon::Text::ReplaceAll(links[i], "&", "&amp;")));
      const size_t nameStart = page.body.rfind('>', nameEnd) + 1;
      EXPECT_NE(company.body.find("<h1>" + page.body.substr(nameStart, nameEnd - nameStart)), std::string::npos)
          << company.body;
    }
  }
  const Page none = Search("没有这样的公司");
  EXPECT_EQ(none.status, 200);
  EXPECT_NE(none.body.find("没有找到与“没有这样的公司”相关的公司"), std::string::npos) << none.body;
  EXPECT_TRUE(Links(none.body).empty());
  EXPECT_NE(Search("").body.find("请输入公司名称、证券代码或行业"), std::string::npos);
}

TEST_F(CompanyPagesTest, CompanyPageShowsTheSampleMarketsFigures) {
  const SampleCompany* c = Market().Find("600036.sh");
  ASSERT_NE(c, nullptr);
  const int id = ListedCompanyId(services_->Data(), c->code);
  const Fundamentals annual = Market().At(*c, kMarketLatestAnnual, 4);
  const Fundamentals latest = Market().At(*c, kMarketLatestYear, kMarketLatestQuarter);
  ASSERT_TRUE(annual.reported && latest.reported);
  const double price = Market().PriceOn(*c, kMarketToday);
  const std::vector<std::string> want = {
      "<h1>" + c->name + "股份有限公司",
      "<th>证券代码</th><td>600036.sh</td>",
      "<th>所属行业</th><td>" + c->level1 + " · " + c->level2 + "</td>",
      Quillon::Text::Format("<th>上市日期</th><td>%04d-%02d-%02d</td>", c->listDate / 10000, c->listDate / 100 % 100,
                            c->listDate % 100),
      Quillon::Text::Format("<th>收盘价</th><td>%.2f 元</td>", price),
      Quillon::Text::Format("<th>总市值</th><td>%.2f 亿元</td>", price * c->shares / 1e8),
      // 营业收入 of the latest report, then of the latest annual report.
      Quillon::Text::Format("<th>营业收入（亿元）</th><td class=\"n\">%.2f</td><td class=\"n\">%.2f</td>",
                            latest.revenue / 1e8, annual.revenue / 1e8),
      Quillon::Text::Format("<th>净利润（亿元）</th><td class=\"n\">%.2f</td><td class=\"n\">%.2f</td>",
                            latest.netProfit / 1e8, annual.netProfit / 1e8),
  };
  // By code, by its company id, and by code in capitals: the same page.
  for (const std::string& query : std::vector<std::string>{"symbol=600036.sh", "symbol=600036.SH",
                                                           "cid=" + std::to_string(id) + "&isRoad=false"}) {
    SCOPED_TRACE(query);
    const Page page = Get("/verdoNew/companybgc.html?userid=analyst01&" + query);
    ASSERT_EQ(page.status, 200) << page.body;
    for (const std::string& w : want) EXPECT_NE(page.body.find(w), std::string::npos) << w << "\n" << page.body;
  }
  // A bank has no gross margin: shown as not applicable, not as a number.
  const Page bank = Get("/verdoNew/companybgc.html?userid=analyst01&symbol=600036.sh");
  EXPECT_NE(bank.body.find("<th>毛利率（%）</th><td class=\"n\">—</td>"), std::string::npos) << bank.body;

  // An unlisted roadshow company by its id: what is known of it, no figures.
  const DirectoryCompany* unlisted = nullptr;
  for (const DirectoryCompany& d : CompanyDirectory(services_->Data()))
    if (!unlisted && d.code.empty()) unlisted = &d;
  ASSERT_NE(unlisted, nullptr);
  const Page road =
      Get("/verdoNew/companybgc.html?userid=analyst01&cid=" + std::to_string(unlisted->id) + "&isRoad=true");
  ASSERT_EQ(road.status, 200);
  for (const std::string& w :
       std::vector<std::string>{"<h1>" + unlisted->fullName + "<span class=\"tag\">路演</span>",
                                "<th>所在地</th><td>" + unlisted->city + "</td>", "<th>上市状态</th><td>未上市</td>"})
    EXPECT_NE(road.body.find(w), std::string::npos) << w << "\n" << road.body;
  EXPECT_EQ(road.body.find("营业收入"), std::string::npos);
}

TEST_F(CompanyPagesTest, UnknownCompaniesGetAReadableNotFoundPage) {
  for (const char* query : {"symbol=999999.sh", "symbol=000001.sh.x", "cid=1", "cid=abc", "cid=99999999999999", ""}) {
    SCOPED_TRACE(query);
    const Page page = Get(std::string("/verdoNew/companybgc.html?userid=analyst01&") + query);
    EXPECT_EQ(page.status, 404);
    EXPECT_EQ(page.contentType, "text/html; charset=utf-8");
    EXPECT_NE(page.body.find("没有找到"), std::string::npos) << page.body;
  }
}

// Text from the address is shown, never run: what the user typed in the search box
// and a code that names no company come back as text.
TEST_F(CompanyPagesTest, EveryValueIsEscaped) {
  const std::string hostile = "<script>alert(\"x\")</script>' onmouseover='&";
  const Page search = Search(hostile);
  const Page company = Get("/verdoNew/companybgc.html?userid=analyst01&symbol=" + V::UrlEncodeComponent(hostile));
  for (const Page* p : {&search, &company}) {
    EXPECT_EQ(p->body.find("<script"), std::string::npos) << p->body;
    EXPECT_EQ(p->body.find("' onmouseover"), std::string::npos) << p->body;
    EXPECT_NE(p->body.find("&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt;&#39; onmouseover=&#39;&amp;"),
              std::string::npos)
        << p->body;
  }
}

}  // namespace
