// The page on which a user edits the competitor groups: each form of the page
// changes the groups (or says why not) and comes back to the page with a message;
// getCompetitors answers with the edited groups; every text is escaped.
#include <gtest/gtest.h>

#include <cpprest/http_client.h>
#include <json/json.h>

#include <string>
#include <vector>

#include "frame/ORBFrameLeftUrl.h"
#include "host/JsonText.h"
#include "support/SampleServicesSuite.h"

namespace {

namespace V = Quillon::ORB::VERDAN;

struct Reply {
  int status = 0;
  std::string location, body;
};

class BenchCompanysPageTest : public verdan_test::SampleServicesSuite {
 protected:
  static std::string PagePath(const std::string& user) {
    return "/verdoNew/addBenchCompanys.html?userid=" + V::UrlEncodeComponent(user);
  }
  static Reply Send(const web::http::method& method, const std::string& pathAndQuery, const std::string& form = "") {
    web::http::client::http_client_config config;
    config.set_max_redirects(0);  // the test reads where a post sends the browser
    web::http::client::http_client client(services_->BaseUrl(), config);
    web::http::http_response rs =
        method == web::http::methods::GET
            ? client.request(method, pathAndQuery).get()
            : client.request(method, pathAndQuery, form, "application/x-www-form-urlencoded").get();
    Reply r;
    r.status = rs.status_code();
    if (rs.headers().has("Location")) r.location = rs.headers()["Location"];
    r.body = rs.extract_utf8string(true).get();
    return r;
  }
  // Posts a form of the page as a browser sends it: name=value pairs, encoded.
  static Reply Post(const std::string& user, const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string form;
    for (const auto& f : fields) form += (form.empty() ? "" : "&") + f.first + "=" + V::UrlEncodeComponent(f.second);
    return Send(web::http::methods::POST, PagePath(user), form);
  }
  // The message the page shows after a post (the redirect's "msg"), and whether it
  // is an error.
  static std::string Message(const Reply& r, bool* error = nullptr) {
    EXPECT_EQ(r.status, 303) << r.body;
    V::ParsedUrl parsed;
    V::UrlQuery query;
    std::string msg, err;
    if (!V::ParseAbsoluteUrl("http://x" + r.location, parsed) || !V::SplitUrlQuery(parsed.query, query)) return "";
    if (error) *error = V::QueryValue(query, "err", err) && err == "1";
    return V::QueryValue(query, "msg", msg) ? msg : "";
  }
  // The groups getCompetitors gives the user: name -> member codes.
  static std::vector<std::pair<std::string, std::vector<std::string>>> Groups(const std::string& user) {
    Json::Value body;
    body["userid"] = user;
    const Json::Value v = PostJson("/sx-api/Competitor/getCompetitors", body);
    std::vector<std::pair<std::string, std::vector<std::string>>> out;
    for (const Json::Value& g : v["result"]) {
      std::vector<std::string> codes;
      for (const Json::Value& m : g["list"]) codes.push_back(m["seccode"].asString());
      out.push_back({g["byname"].asString(), codes});
    }
    return out;
  }
  static const std::vector<std::string>* Members(const std::string& user, const std::string& group) {
    static std::vector<std::pair<std::string, std::vector<std::string>>> last;
    last = Groups(user);
    for (const auto& g : last)
      if (g.first == group) return &g.second;
    return nullptr;
  }
};

TEST_F(BenchCompanysPageTest, EachFormChangesTheGroupsOrSaysWhyNot) {
  const std::string user = "bench_edit_user";
  const size_t seeded = Groups(user).size();
  ASSERT_GE(seeded, 3u);
  std::string longName;
  for (int i = 0; i < 21; ++i) longName += "长";
  struct Case {
    std::vector<std::pair<std::string, std::string>> form;
    const char* message;  // part of the message
    bool error;
  } cases[] = {
      {{{"action", "addGroup"}, {"name", "港口 对标"}}, "已新建分组“港口 对标”", false},
      {{{"action", "addGroup"}, {"name", "港口 对标"}}, "已有分组", true},
      {{{"action", "addGroup"}, {"name", "  "}}, "请输入分组名称", true},
      {{{"action", "addGroup"}, {"name", longName}}, "最多20个字", true},
      {{{"action", "addMember"}, {"group", "港口 对标"}, {"security", "600000"}}, "(600000.sh)加入“港口 对标”", false},
      {{{"action", "addMember"}, {"group", "港口 对标"}, {"security", "600000.SH"}}, "已在", true},
      {{{"action", "addMember"}, {"group", "港口 对标"}, {"security", "银行"}}, "家公司符合", true},
      {{{"action", "addMember"}, {"group", "港口 对标"}, {"security", "无此公司"}}, "没有找到证券“无此公司”", true},
      {{{"action", "addMember"}, {"group", "港口 对标"}, {"security", ""}}, "请输入证券代码或名称", true},
      {{{"action", "addMember"}, {"group", "无此组"}, {"security", "600000"}}, "没有分组“无此组”", true},
      {{{"action", "addMember"}, {"group", "港口 对标"}, {"security", "000001.sz"}}, "(000001.sz)加入", false},
      {{{"action", "removeMember"}, {"group", "港口 对标"}, {"code", "600000.sh"}}, "移除600000.sh", false},
      {{{"action", "removeMember"}, {"group", "港口 对标"}, {"code", "600000.sh"}}, "中没有600000.sh", true},
      {{{"action", "rename"}, {"group", "港口 对标"}}, "不认识的操作", true},
  };
  for (const Case& c : cases) {
    bool error = false;
    const std::string message = Message(Post(user, c.form), &error);
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
    EXPECT_EQ(error, c.error) << message;
  }
  // What the terminal loads: the seeded groups and the new one with what is left in it.
  auto groups = Groups(user);
  ASSERT_EQ(groups.size(), seeded + 1);
  EXPECT_EQ(groups.back().first, "港口 对标");
  EXPECT_EQ(groups.back().second, std::vector<std::string>{"000001.sz"});
  // Removing a group; another user's groups are untouched.
  EXPECT_EQ(Message(Post(user, {{"action", "removeGroup"}, {"group", "港口 对标"}})), "已删除分组“港口 对标”");
  EXPECT_EQ(Groups(user).size(), seeded);
  EXPECT_EQ(Members("bench_other_user", "港口 对标"), nullptr);
}

TEST_F(BenchCompanysPageTest, PageListsTheGroupsWithEveryTextEscaped) {
  const std::string user = "bench<page>user";
  Message(Post(user, {{"action", "addGroup"}, {"name", "<b>组</b>&"}}));
  Message(Post(user, {{"action", "addMember"}, {"group", "<b>组</b>&"}, {"security", "600000.sh"}}));
  Reply page = Send(web::http::methods::GET, PagePath(user) + "&msg=" + V::UrlEncodeComponent("<i>done</i>"));
  ASSERT_EQ(page.status, 200);
  EXPECT_NE(page.body.find("<h1>编辑自选板块</h1>"), std::string::npos);
  EXPECT_NE(page.body.find("&lt;b&gt;组&lt;/b&gt;&amp;"), std::string::npos);
  EXPECT_EQ(page.body.find("<b>组</b>"), std::string::npos);
  EXPECT_NE(page.body.find("&lt;i&gt;done&lt;/i&gt;"), std::string::npos);
  EXPECT_EQ(page.body.find("<i>done</i>"), std::string::npos);
  // The forms post back to the page of the same user.
  EXPECT_NE(page.body.find("action=\"/verdoNew/addBenchCompanys.html?userid=bench%3Cpage%3Euser\""), std::string::npos);
  EXPECT_NE(page.body.find("<td>600000.sh</td>"), std::string::npos);
  for (const auto& g : Groups(user))
    EXPECT_NE(page.body.find(g.first == "<b>组</b>&" ? "&lt;b&gt;" : g.first), std::string::npos) << g.first;

  EXPECT_EQ(Send(web::http::methods::GET, "/verdoNew/addBenchCompanys.html").status, 400);
  EXPECT_EQ(Send(web::http::methods::POST, "/verdoNew/addBenchCompanys.html", "action=addGroup&name=x").status, 400);
}

}  // namespace
