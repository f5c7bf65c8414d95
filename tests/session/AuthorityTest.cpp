// User and menu rights: downloads against the sample services, the parsing rules
// and the questions the frame panels ask.
#include <gtest/gtest.h>

#include <memory>

#include "frame/FrameMenu.h"
#include "host/Environment.h"
#include "services/SampleServices.h"
#include "session/Authority.h"
#include "support/TestHome.h"

namespace V = Quillon::ORB::VERDAN;
using Quillon::Services::Fault;

namespace verdan_test {
namespace {

// A parse failure is recorded with the text, but the test goes on with whatever value was
// produced.
Json::Value Parse(const std::string& text) {
  Json::Value v;
  Json::CharReaderBuilder b;
  std::string errors;
  std::unique_ptr<Json::CharReader> r(b.newCharReader());
  EXPECT_TRUE(r->parse(text.data(), text.data() + text.size(), &v, &errors)) << text;
  return v;
}

// Each test gets its own sample server, with the frame's API base pointed at it.
class AuthorityTest : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    services_ = std::make_unique<Quillon::Services::SampleServices>();
    ASSERT_TRUE(services_->Start({}));
    V::FrameMenu::SetApiBaseOverride(services_->BaseUrl());
  }
  void TearDown() override {
    // The override is cleared before the server goes, so nothing later is sent to a stopped
    // server.
    V::FrameMenu::SetApiBaseOverride("");
    services_.reset();
    HostFixture::TearDown();
  }
  std::unique_ptr<Quillon::Services::SampleServices> services_;
};

// Download returns 1 on success; an entry present in the reply can be refused (0), while an entry
// absent from the reply is allowed (1).
TEST_F(AuthorityTest, UserRightsFromTheServiceDecideMenuEntries) {
  ASSERT_EQ(V::DownloadUserAuthority("trial07", "sess-1"), 1);
  EXPECT_EQ(V::IsMenuEntryAllowed("IPO前景展望"), 0);
  EXPECT_EQ(V::IsMenuEntryAllowed("公司分析"), 1);
  EXPECT_EQ(V::IsMenuEntryAllowed("不在回复里的菜单"), 1);
  auto entry = V::UserAuthorityManage::GetInstance().Find("公司分析");
  ASSERT_TRUE(entry);
  EXPECT_TRUE(entry->HasValue("查看"));

  // A later download replaces entries of the same name.
  ASSERT_EQ(V::DownloadUserAuthority("analyst01", "sess-2"), 1);
  EXPECT_EQ(V::IsMenuEntryAllowed("IPO前景展望"), 1);
  EXPECT_TRUE(V::UserAuthorityManage::GetInstance().Find("IPO前景展望")->HasValue("导出"));
}

// A handler added after Start on the rights path receives all three requests, as the count shows,
// so the bodies sent can be compared.
TEST_F(AuthorityTest, UserRightsBodyCarriesOnlyNonEmptyArguments) {
  std::vector<Json::Value> bodies;
  Quillon::Services::Endpoint capture;
  capture.path = "/sx-api/API/sxGetAuthority";
  capture.handler = [&bodies](const Quillon::Services::ServiceRequest& rq, Quillon::Services::ServiceReply& rp,
                              Quillon::Services::ServiceContext&) {
    bodies.push_back(rq.json);
    rp.json["menu"] = Json::Value(Json::arrayValue);
  };
  services_->AddEndpoint(capture);
  V::DownloadUserAuthority("analyst01", "");
  V::DownloadUserAuthority("", "tok");
  V::DownloadUserAuthority("a\"b", "s");
  ASSERT_EQ(bodies.size(), 3u);
  // Empty arguments are left out of the body, and a quote inside a value arrives correctly
  // escaped.
  EXPECT_EQ(bodies[0], Parse(R"({"user":"analyst01"})"));
  EXPECT_EQ(bodies[1], Parse(R"({"session":"tok"})"));
  EXPECT_EQ(bodies[2], Parse(R"({"user":"a\"b","session":"s"})"));
  // The session token never reaches the log.
  EXPECT_FALSE(HasLineContaining("tok"));
}

// A menu that is not an array adds nothing. Entries need a string name and an array value; null
// values are dropped, and an empty array is kept. Of six entries only the two with a name and an
// array value remain.
TEST_F(AuthorityTest, UserRightsParsing) {
  V::UserAuthorityManage registry;
  registry.Parse(Parse(R"({"menu":{"name":"x","value":["无权限"]}})"));
  EXPECT_TRUE(registry.GetItems().empty());
  registry.Parse(Parse(R"({"menu":[
      {"name":"甲","value":["查看",null,"无权限"]},
      {"name":null,"value":["无权限"]},
      {"value":["无权限"]},
      {"name":"乙"},
      {"name":"丙","value":"无权限"},
      {"name":"丁","value":[]}]})"));
  ASSERT_EQ(registry.GetItems().size(), 2u);
  EXPECT_EQ(registry.Find("甲")->GetValues(), (std::set<std::string>{"查看", "无权限"}));
  EXPECT_TRUE(registry.Find("丁")->GetValues().empty());
  // A later parse replaces an entry's values instead of merging them.
  registry.Parse(Parse(R"({"menu":[{"name":"甲","value":["查看"]}]})"));
  EXPECT_FALSE(registry.Find("甲")->HasValue("无权限"));
}

TEST_F(AuthorityTest, MenuRightsFromTheService) {
  // Cleared so the variable check below reflects only this download.
  g_ORBEnvirormentVariables.Clear();
  ASSERT_EQ(V::DownloadMenuAuthority("analyst01"), 1);
  auto market = V::FindMenuGroup("行情");
  ASSERT_TRUE(market);
  EXPECT_EQ(market->GetId(), 10);
  EXPECT_EQ(V::MenuAuthorityManage::GetInstance().FindGroup(10), market);
  // Pages are looked up by name; an unknown page, an empty name or a null group all give 0.
  EXPECT_EQ(V::CanViewPage(market, "行情概览"), 1);
  EXPECT_EQ(V::CanViewPage(market, "不存在"), 0);
  EXPECT_EQ(V::CanViewPage(market, ""), 0);
  EXPECT_EQ(V::CanViewPage(nullptr, "行情概览"), 0);
  EXPECT_FALSE(V::FindMenuGroup(""));
  EXPECT_FALSE(V::FindMenuGroup("无此组"));
  EXPECT_EQ(g_ORBEnvirormentVariables.GetVariable("@@VerdanMenuAttrSet"), "1");

  // A second download finds the groups again and adds no page twice.
  const size_t pages = market->GetPages().size();
  // The second download must return the same group object and add no page twice.
  ASSERT_EQ(V::DownloadMenuAuthority("analyst01"), 1);
  EXPECT_EQ(V::FindMenuGroup("行情"), market);
  EXPECT_EQ(market->GetPages().size(), pages);
}

TEST_F(AuthorityTest, MenuRightsParsing) {
  struct Case {
    const char* what;
    const char* view;  // "查看" of group 10, page 10001
    bool attrSet;
  };
  for (const Case& c :
       {Case{"view granted", "1", true}, Case{"view withheld", "0", false}, Case{"view null", "null", false}}) {
    SCOPED_TRACE(c.what);
    g_ORBEnvirormentVariables.Clear();
    V::MenuAuthorityManage registry;
    registry.Parse(Parse(std::string(R"({"data":[{"authority":[
        {"pid":10,"pname":"行情","pageid":10001,"name":"行情概览","operation":{"watch":[{"name":"查看","value":)") +
                         c.view + R"(}]}}]}]})"));
    // The variable is only set when the view value is 1; 0 and null leave it unset.
    EXPECT_EQ(g_ORBEnvirormentVariables.HasVariable("@@VerdanMenuAttrSet"), c.attrSet);
  }

  V::MenuAuthorityManage registry;
  registry.Parse(Parse(R"({"data":[
      {"authority":[
        {"pid":20,"pname":"报表","pageid":20001,"name":"财务报表","operation":{"watch":[{"name":"查看","value":1},{"name":"","value":1}]}},
        {"pid":20,"pname":"报表","pageid":20001,"name":"财务报表","operation":{"watch":[{"name":"查看","value":0}]}},
        {"pid":20,"pname":"报表","pageid":20002,"name":"日期报表"},
        null,
        {"pid":30,"pname":null,"pageid":30001,"name":"公司分析"},
        {"pid":30,"pname":"数据分析","pageid":30001,"name":null}]},
      {"noauthority":[]},
      {"authority":[{"pid":20,"pname":"报表","pageid":20003,"name":"指标方案","operation":{"watch":[{"name":"查看","value":2}]}}]}]})"));
  // Only one group survives: both entries of group 30 lack a pname or a name, and the null item
  // and the object without authority are skipped.
  EXPECT_EQ(registry.GetGroupsByName().size(), 1u);
  auto report = registry.FindGroup("报表");
  ASSERT_TRUE(report);
  ASSERT_EQ(report->GetPages().size(), 3u);                      // the repeated page occurs once
  EXPECT_EQ(report->GetPages()[0]->GetOperations().size(), 1u);  // nameless operation skipped
  // The repeated page 20001 keeps its first occurrence, so the later value 0 does not revoke the
  // grant; a page without operations grants nothing, and a value of 2 also grants.
  EXPECT_TRUE(report->GetPages()[0]->Grants("查看"));
  EXPECT_FALSE(report->GetPages()[1]->Grants("查看"));
  EXPECT_TRUE(report->GetPages()[2]->Grants("查看"));
  EXPECT_FALSE(registry.FindGroup("数据分析"));

  V::MenuAuthorityManage none;
  // A data member that is not an array yields no groups.
  none.Parse(Parse(R"({"data":{"authority":[]}})"));
  EXPECT_TRUE(none.GetGroupsByName().empty());
}

TEST_F(AuthorityTest, FailedDownloadsKeepTheRegistries) {
  ASSERT_EQ(V::DownloadUserAuthority("trial07", "s"), 1);
  ASSERT_EQ(V::DownloadMenuAuthority("analyst01"), 1);
  auto market = V::FindMenuGroup("行情");
  ASSERT_TRUE(market);

  Fault status;
  status.status = 503;
  services_->SetFault("/sx-api/API/sxGetAuthority", status);
  services_->SetFault("/sx-api/API/getLimit_v2", status);
  // Failed downloads still return 1 and log the status code, while both registries keep their
  // earlier contents.
  EXPECT_EQ(V::DownloadUserAuthority("analyst01", "s"), 1);
  EXPECT_EQ(V::DownloadMenuAuthority("analyst01"), 1);
  EXPECT_TRUE(HasLine("[UserAuthorityManage::DownLoad] failed. status code :503"));
  EXPECT_TRUE(HasLine("[MenuAuthorityManage::DownLoad] failed. status code :503"));
  EXPECT_EQ(V::IsMenuEntryAllowed("IPO前景展望"), 0);  // still the trial user's rights
  EXPECT_EQ(V::FindMenuGroup("行情"), market);

  // With the server stopped, the request throws; the exception is logged and the rights stay as
  // they were.
  services_->Stop();
  EXPECT_EQ(V::DownloadUserAuthority("analyst01", "s"), 1);
  EXPECT_TRUE(HasLineContaining("[UserAuthorityManage::DownLoad] exception"));
  EXPECT_EQ(V::IsMenuEntryAllowed("IPO前景展望"), 0);
}

TEST_F(AuthorityTest, UnrestrictPageUsesTheWebDomain) {
  V::FrameMenu& menu = V::FrameMenu::GetInstance();
  // The menu reply names the web domain, which in the sample services is the server's own host and
  // port.
  ASSERT_EQ(menu.UpdateMenu("standard"), 1);  // the reply names the web domain
  EXPECT_EQ(V::GetUnrestrictUrl(), "http://" + menu.GetWebDomain() + "/unrestrict/index.html");
  EXPECT_EQ(V::GetUnrestrictUrl(), services_->BaseUrl() + "/unrestrict/index.html");
}

}  // namespace
}  // namespace verdan_test
