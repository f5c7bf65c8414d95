// The indicator search of the report views against the sample services: the
// request names only the user and the text, every section of the catalogue is
// searched, and replies that are not a success fill nothing.
#include <gtest/gtest.h>

#include <json/json.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "frame/FrameMenu.h"
#include "frame/IndexEditSearchOper.h"
#include "host/NetJson.h"
#include "host/SysKit.h"
#include "host/Window.h"
#include "services/SampleServices.h"
#include "services/endpoints/IndexTreeCatalogue.h"
#include "support/TestHome.h"
#include "support/net_Services.h"

namespace V = Quillon::ORB::VERDAN;
using Quillon::Host::MessageLoop;

namespace {

// One sample service process serves the whole suite. Each test clears its faults and points the
// menu API base at it.
class IndexEditSearchTest : public verdan_test::HostFixture {
 protected:
  static void SetUpTestSuite() {
    // release hands ownership to the static pointer, which TearDownTestSuite deletes.
    services_ = Quillon::Testing::NetStartServices().release();
    ASSERT_TRUE(services_->IsRunning());
  }
  static void TearDownTestSuite() {
    delete services_;
    services_ = nullptr;
  }
  void SetUp() override {
    HostFixture::SetUp();
    services_->ClearFaults();
    V::FrameMenu::SetApiBaseOverride(services_->BaseUrl());
  }

  // Starts the request for text, waits up to 10 s for it to finish, and returns what the operation
  // parsed.
  static std::vector<V::IndexEditSearchItem> Search(V::IndexEditSearchOper& op, const std::string& text) {
    EXPECT_TRUE(op.CreateDownloadTask(text));
    EXPECT_TRUE(MessageLoop::Instance().RunUntil([&] { return op.IsAsyncFinish(); }, std::chrono::seconds(10)));
    return op.GetItems();
  }

  // A name shared by indicators of two different sections, with the sections.
  static std::string NameInTwoSections(const Quillon::Services::IndexCatalogue& cat) {
    // Compares every pair of indicators, using the first folder of each one to find its section. A
    // pair with itself never qualifies, because its sections are equal. Returns the first shared
    // name, or an empty string when none exists.
    for (const auto& a : cat.indicators)
      for (const auto& b : cat.indicators)
        if (a.name == b.name && cat.sectionOf.at(a.folderPath.front()) != cat.sectionOf.at(b.folderPath.front()))
          return a.name;
    return std::string();
  }

  static Quillon::Services::SampleServices* services_;
};
Quillon::Services::SampleServices* IndexEditSearchTest::services_ = nullptr;

TEST_F(IndexEditSearchTest, SearchesEverySectionAndKeepsTheServicePaths) {
  const auto& cat = Quillon::Services::IndexCatalogueFor(services_->Data());
  const std::string name = NameInTwoSections(cat);
  ASSERT_FALSE(name.empty()) << "the sample catalogue has no name shared by two sections";

  V::IndexEditSearchOper op;
  services_->ClearAccessLog();
  std::vector<V::IndexEditSearchItem> items = Search(op, name);
  ASSERT_FALSE(services_->AccessLog().empty());
  // The last access must be the node-path endpoint and must have answered 200.
  EXPECT_EQ(services_->AccessLog().back().path, "/ehr-interface/sxAPI/getNodepath");
  EXPECT_EQ(services_->AccessLog().back().status, 200);
  EXPECT_TRUE(HasLine("Edit search start..."));

  std::set<int> sections;
  std::set<std::string> guids;
  for (const auto& item : items) {
    EXPECT_NE(item.nodeName.find(name), std::string::npos) << item.nodeName;
    // The guid is the segment after the last '/' of guidpath, and the indicator name is the last
    // segment of nodeName.
    const std::string guid = item.guidpath.substr(item.guidpath.rfind('/') + 1);
    const auto* ind = cat.FindGuid(guid);
    ASSERT_NE(ind, nullptr) << item.guidpath;
    EXPECT_EQ(item.nodeName.substr(item.nodeName.rfind('/') + 1), ind->name);
    sections.insert(cat.sectionOf.at(ind->folderPath.front()));
    guids.insert(guid);
  }
  EXPECT_GE(sections.size(), 2u) << "entries of one section only for " << name;
  size_t matching = 0;
  // Counts catalogue indicators whose name contains the searched text; adding the bool counts each
  // match as 1.
  for (const auto& ind : cat.indicators) matching += ind.name.find(name) != std::string::npos;
  // The reply holds every match but no more than 50; guids must not repeat.
  EXPECT_EQ(items.size(), std::min<size_t>(matching, 50));
  EXPECT_EQ(guids.size(), items.size());
}

// A separate service with a single endpoint records the raw body. The search text carries quotes
// and a comma that would add a sectionid member if copied into the JSON unescaped.
TEST_F(IndexEditSearchTest, RequestBodyHasOnlyUserAndTextSafelyQuoted) {
  std::string received;
  Quillon::Services::SampleServices recorder;
  ASSERT_TRUE(recorder.Start({}));
  Quillon::Services::Endpoint e;
  e.path = "/ehr-interface/sxAPI/getNodepath";
  e.handler = [&received](const Quillon::Services::ServiceRequest& rq, Quillon::Services::ServiceReply& rp,
                          Quillon::Services::ServiceContext&) {
    received = rq.body;
    rp.json["code"] = 0;
    rp.json["nodepath"][0]["nodeName"] = "a/b";
    rp.json["nodepath"][0]["guidpath"] = "1/g";
  };
  recorder.AddEndpoint(e);

  V::IndexEditSearchOper op;
  // The operation is given the host with its trailing slash.
  op.SetServiceHost(recorder.BaseUrl() + "/");
  std::vector<V::IndexEditSearchItem> items = Search(op, "营业\",\"sectionid\":\"1");
  // The quotes inside the text arrive escaped, so the body keeps exactly two members, checked by
  // name just below.
  EXPECT_EQ(received, "{\"userid\":\"analyst01\",\"indexname\":\"营业\\\",\\\"sectionid\\\":\\\"1\"}");
  Json::Value parsed;
  Json::Reader().parse(received, parsed);
  EXPECT_EQ(parsed.getMemberNames(), (std::vector<std::string>{"indexname", "userid"}));
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].nodeName, "a/b");
  EXPECT_EQ(items[0].guidpath, "1/g");
}

// Posts to the endpoint directly, bypassing the operation. A sectionid given as the text "1" or
// the number 1 limits matches to section 1, an unknown or non-numeric one answers code 1, and no
// member searches every section.
TEST_F(IndexEditSearchTest, EndpointStillHonoursAGivenSection) {
  const auto& cat = Quillon::Services::IndexCatalogueFor(services_->Data());
  const std::string name = NameInTwoSections(cat);
  ASSERT_FALSE(name.empty());
  struct Case {
    std::string sectionMember;  // appended to the body
    int code;
    bool oneSection;
  } cases[] = {
      {"", 0, false},
      {",\"sectionid\":\"1\"", 0, true},
      {",\"sectionid\":1", 0, true},
      {",\"sectionid\":\"999\"", 1, false},
      {",\"sectionid\":\"x\"", 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sectionMember);
    Json::Value text(name);
    // The writer quotes and escapes the name as a JSON string; the body is left open so the case's
    // member can follow.
    std::string body = "{\"userid\":\"analyst01\",\"indexname\":" + Json::FastWriter().write(text);
    body.pop_back();  // the writer's newline
    body += c.sectionMember + "}";
    std::string out;
    ASSERT_NE(HttpDownload("POST", "Content-Type: application/json", body,
                           services_->BaseUrl() + "/ehr-interface/sxAPI/getNodepath", out, 1),
              0);
    Json::Value reply;
    ASSERT_TRUE(Json::Reader().parse(out, reply));
    EXPECT_EQ(reply["code"].asInt(), c.code);
    // Failure replies carry no paths worth checking.
    if (c.code != 0) continue;
    std::set<int> sections;
    for (const auto& p : reply["nodepath"]) {
      const std::string guidpath = p["guidpath"].asString();
      const auto* ind = cat.FindGuid(guidpath.substr(guidpath.rfind('/') + 1));
      ASSERT_NE(ind, nullptr);
      sections.insert(cat.sectionOf.at(ind->folderPath.front()));
    }
    if (c.oneSection)
      EXPECT_EQ(sections, std::set<int>{1});
    else
      EXPECT_GE(sections.size(), 2u);
  }
}

TEST(IndexEditSearchReplyTest, OnlyASuccessWithStringPathsFillsTheList) {
  struct Case {
    const char* reply;
    size_t count;
  } cases[] = {
      {R"({"code":0,"nodepath":[{"nodeName":"a/x","guidpath":"1/g1"},{"nodeName":"a/y","guidpath":"1/g2"}]})", 2},
      {R"({"code":0,"nodepath":[{"nodeName":"a/x"},{"guidpath":"1/g"},{"nodeName":3,"guidpath":"1/g"},7,
          {"nodeName":"a/z","guidpath":"1/g3"}]})",
       1},
      {R"({"code":1,"message":"unknown sectionid","nodepath":[{"nodeName":"a/x","guidpath":"1/g1"}]})", 0},
      {R"({"code":"0","nodepath":[{"nodeName":"a/x","guidpath":"1/g1"}]})", 0},
      {R"({"nodepath":[{"nodeName":"a/x","guidpath":"1/g1"}]})", 0},
      {R"({"code":0,"nodepath":{"nodeName":"a/x","guidpath":"1/g1"}})", 0},
      {R"([1,2])", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    Json::Value v;
    ASSERT_TRUE(Json::Reader().parse(c.reply, v));
    V::IndexEditSearchOper op;
    EXPECT_EQ(op.FillJsonData(v), (int)c.count);
    EXPECT_EQ(op.GetItems().size(), c.count);
  }
}

}  // namespace
