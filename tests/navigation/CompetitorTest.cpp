// Competitor groups and company ids against the sample services.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "frame/FrameMenu.h"
#include "host/SysKit.h"
#include "host/Window.h"
#include "module/StartupHooks.h"
#include "navigation/CompetitorData.h"
#include "navigation/GrobalCompanyID.h"
#include "support/TestHome.h"
#include "support/net_Services.h"

using Quillon::ORB::VERDAN::CompanyItem;
using Quillon::ORB::VERDAN::CompetitorData;
using Quillon::ORB::VERDAN::FrameMenu;
using Quillon::ORB::VERDAN::GrobalCompanyID;
using Quillon::Services::Fault;

namespace {

// Runs the competitor holder and the company id singleton against sample services started once per
// suite, with the frame menu's API base pointed at them for each test. Each test starts with
// faults and the access log cleared and the company ids reset, so every value it sees comes from
// what it served or from the sample data. ServeBody replaces a path's reply with a chosen body and
// status, which is how failing refreshes and odd documents are produced. Competitor tests check
// that UpdateData fills groups, blocks and the cache file, and that failures leave both untouched.
// Company id tests read the listed and roadshow ids and the log lines after page queries,
// suggestions and asynchronous lookups.
const char* const kCompetitorPath = "/sx-api/Competitor/getCompetitors";
const char* const kQueryPath = "/ehr-interface/api/query";

class CompetitorTest : public verdan_test::HostFixture {
 protected:
  // The services are shared by every test in the suite; release hands ownership to the raw
  // pointer, which TearDownTestSuite deletes.
  static void SetUpTestSuite() { services_ = Quillon::Testing::NetStartServices().release(); }
  static void TearDownTestSuite() {
    delete services_;
    services_ = nullptr;
  }
  void SetUp() override {
    HostFixture::SetUp();
    // Faults and the access log persist on the shared services between tests, so they are cleared
    // here before a test installs its own.
    ASSERT_TRUE(services_->IsRunning());
    services_->ClearFaults();
    services_->ClearAccessLog();
    FrameMenu::SetApiBaseOverride(services_->BaseUrl());
    // The company id holder is a process-wide singleton, and without this reset one test's ids
    // would show up in the next.
    GrobalCompanyID::GetInstance().Reset();
  }
  void TearDown() override {
    // An empty override undoes the redirect, so code run after this test does not reach the
    // services freed at suite end.
    FrameMenu::SetApiBaseOverride("");
    HostFixture::TearDown();
  }
  // The fault stays on the path until ClearFaults in the next SetUp, so every later call in the
  // same test gets this body and status.
  void ServeBody(const char* path, const std::string& body, int status = 0) {
    Fault f;
    f.body = body;
    f.status = status;
    services_->SetFault(path, f);
  }
  // Returns the codes in stored order with duplicates kept; a null list gives an empty vector
  // because the loop checks list before each read.
  static std::vector<std::string> Codes(const CompetitorData::StockListPtr& list) {
    std::vector<std::string> out;
    for (int i = 0; list && i < list->GetCount(); ++i) out.push_back(list->GetStock(i));
    return out;
  }
  // The file SaveJsonFile writes after a good update and LoadJsonFile reads, inside the per-test
  // home directory.
  std::string CachePath() const { return Home() + "locache/competitordata.json"; }

  static Quillon::Services::SampleServices* services_;
};

Quillon::Services::SampleServices* CompetitorTest::services_ = nullptr;

TEST_F(CompetitorTest, UpdateFromTheServiceFillsBothCollectionsAndTheCache) {
  CompetitorData data;
  ASSERT_EQ(data.UpdateData(), 1);
  EXPECT_TRUE(HasLine("[CompetitorData::UpdateData] Post:{\"userid\":\"analyst01\"}"));
  EXPECT_TRUE(HasLine("[CompetitorData::SaveJsonFile] save file:" + CachePath()));
  EXPECT_EQ(data.GetApiBase(), services_->BaseUrl());

  // The cache written by the update is the reference, so the holder's groups and blocks must match
  // it group by group and in the same order.
  Json::Value cache;
  ASSERT_TRUE(Json::Reader().parse(ReadHomeFile("locache/competitordata.json"), cache));
  const Json::Value& groups = cache["result"];
  ASSERT_GE(groups.size(), 3u);
  ASSERT_EQ(data.GetGroupCount(), (int)groups.size());
  ASSERT_EQ(data.GetBlockCount(), (int)groups.size());
  for (Json::ArrayIndex g = 0; g < groups.size(); ++g) {
    std::string name = groups[g]["byname"].asString();
    auto group = data.GetGroup((int)g);
    ASSERT_TRUE(group);
    EXPECT_EQ(group->GetName(), name);
    // Lookup by name returns the same shared object as lookup by index, not an equal copy.
    EXPECT_EQ(data.GetGroup(name), group);
    EXPECT_EQ(data.GetBlock(name)->GetName(), name);
    ASSERT_EQ(group->GetCount(), (int)groups[g]["list"].size());
    EXPECT_EQ(group->GetStock(0), groups[g]["list"][0]["seccode"].asString());
    EXPECT_EQ(group->GetStockName(0), groups[g]["list"][0]["secname"].asString());
  }
  // Indices out of range on either side and unknown names give null rather than failing.
  EXPECT_FALSE(data.GetGroup(-1));
  EXPECT_FALSE(data.GetGroup((int)groups.size()));
  EXPECT_FALSE(data.GetBlock("no such group"));
}

TEST_F(CompetitorTest, DocumentRules) {
  // Trace: the first group has no byname and is dropped; the second keeps three of six members
  // after skipping a null code, a null name and a missing code; the third has no list and stores
  // zero members; the last repeats the second's name.
  ServeBody(kCompetitorPath, R"({"result":[
      {"list":[{"seccode":"600000.sh","secname":"浦发银行"}]},
      {"byname":"银行","list":[{"seccode":"600000.sh","secname":"浦发银行"},{"seccode":null,"secname":"x"},
                              {"seccode":"600036.sh","secname":null},{"secname":"y"},
                              {"seccode":"601166.sh","secname":"兴业银行"},{"seccode":"600000.sh","secname":"浦发银行"}]},
      {"byname":"空组"},
      {"byname":"银行","list":[{"seccode":"000001.sz","secname":"平安银行"}]}]})");
  CompetitorData data;
  ASSERT_EQ(data.UpdateData(), 1);
  // The group without "byname" is not stored; the rest keep their order.
  ASSERT_EQ(data.GetGroupCount(), 3);
  EXPECT_EQ(data.GetGroup(0)->GetName(), "银行");
  EXPECT_EQ(data.GetGroup(1)->GetName(), "空组");
  EXPECT_EQ(data.GetGroup(1)->GetCount(), 0);
  // Members with a null or missing code or name are skipped.
  EXPECT_EQ(Codes(data.GetGroup(0)), (std::vector<std::string>{"600000.sh", "601166.sh", "600000.sh"}));
  // The block holds each security once.
  EXPECT_EQ(Codes(data.GetBlock(0)), (std::vector<std::string>{"600000.sh", "601166.sh"}));
  // By name, the first group of a name.
  EXPECT_EQ(data.GetGroup("银行"), data.GetGroup(0));
  // The second group with a repeated name can still be reached by index, although name lookup
  // returns the first.
  EXPECT_EQ(Codes(data.GetGroup(2)), std::vector<std::string>{"000001.sz"});
}

// One good update sets the baseline, then each failure kind must return 0, log its reason and
// leave the group count and the cache file unchanged byte for byte.
TEST_F(CompetitorTest, FailedRefreshKeepsHolderAndCache) {
  CompetitorData data;
  ASSERT_EQ(data.UpdateData(), 1);
  std::string cache = ReadHomeFile("locache/competitordata.json");
  int groups = data.GetGroupCount();

  struct Case {
    const char* name;
    int status;
    std::string body;
    const char* line;
  } cases[] = {
      {"server error", 500, "", "[CompetitorData::UpdateData] failed. status code :500"},
      {"no result", 0, "{\"code\":0}", "[CompetitorData::UpdateData] reply is not a competitor list"},
      {"null result", 0, "{\"result\":null}", "[CompetitorData::UpdateData] reply is not a competitor list"},
  };
  for (const auto& c : cases) {
    ServeBody(kCompetitorPath, c.body, c.status);
    // Each case installs its own fault on the same path, replacing the one before, so the cases
    // can share one holder.
    EXPECT_EQ(data.UpdateData(), 0) << c.name;
    EXPECT_TRUE(HasLine(c.line)) << c.name;
    EXPECT_EQ(data.GetGroupCount(), groups) << c.name;
    EXPECT_EQ(ReadHomeFile("locache/competitordata.json"), cache) << c.name;
  }
}

// A missing file, a JSON null and a truncated document all make LoadJsonFile return false, and the
// last two also empty a holder an earlier load had filled.
TEST_F(CompetitorTest, CacheFileLoading) {
  CompetitorData data;
  EXPECT_FALSE(data.LoadJsonFile());  // no file
  EXPECT_EQ(data.GetGroupCount(), 0);
  WriteHomeFile("locache/competitordata.json", "{\"result\":[{\"byname\":\"a\",\"list\":[]}]}");
  EXPECT_TRUE(data.LoadJsonFile());
  EXPECT_EQ(data.GetGroupCount(), 1);
  WriteHomeFile("locache/competitordata.json", "null");
  EXPECT_FALSE(data.LoadJsonFile());
  EXPECT_EQ(data.GetGroupCount(), 0);
  WriteHomeFile("locache/competitordata.json", "{\"result\":[{\"byname\":\"a\"}");  // cut off
  EXPECT_FALSE(data.LoadJsonFile());
  EXPECT_EQ(data.GetGroupCount(), 0);
}

// The single group g can only come from the file written here, since the sample service answers
// with at least three groups.
TEST_F(CompetitorTest, StartupStepLoadsTheCacheIntoTheHolderInForce) {
  WriteHomeFile("locache/competitordata.json",
                "{\"result\":[{\"byname\":\"g\",\"list\":[{\"seccode\":\"600000.sh\",\"secname\":\"浦发银行\"}]}]}");
  ASSERT_TRUE(Quillon::ORB::VERDAN::RunStartupHook(Quillon::ORB::VERDAN::StartupHook::LoadCompetitorData));
  auto holder = CompetitorData::GetInstance();
  ASSERT_EQ(holder->GetGroupCount(), 1);
  EXPECT_EQ(Codes(holder->GetGroup("g")), std::vector<std::string>{"600000.sh"});
}

// Reload builds a new holder, makes it the instance and returns it; readers that kept the previous
// pointer keep its data.
TEST_F(CompetitorTest, ReloadReplacesTheHolderAndFallsBackToTheCache) {
  WriteHomeFile("locache/competitordata.json", "{\"result\":[{\"byname\":\"old\",\"list\":[]}]}");
  CompetitorData::GetInstance()->LoadJsonFile();
  auto before = CompetitorData::GetInstance();

  // The service answers here, so the new holder carries the service's groups and not the cached
  // group old.
  auto fresh = CompetitorData::Reload();
  EXPECT_NE(fresh, before);
  EXPECT_EQ(CompetitorData::GetInstance(), fresh);
  EXPECT_GE(fresh->GetGroupCount(), 3);
  EXPECT_FALSE(fresh->GetGroup("old"));
  // A reader that took the old holder keeps it whole.
  EXPECT_EQ(before->GetGroupCount(), 1);

  // The service fails: the new holder has what the cache had, nothing is lost.
  ServeBody(kCompetitorPath, "", 503);
  auto again = CompetitorData::Reload();
  EXPECT_NE(again, fresh);
  // The match depends on the cache file written by fresh's successful update.
  EXPECT_EQ(again->GetGroupCount(), fresh->GetGroupCount());
  EXPECT_EQ(again->GetGroup(0)->GetName(), fresh->GetGroup(0)->GetName());
}

// Each case resets the singleton, applies one query and checks both ids and the log line: an
// invalid cid in either case leaves the reset values, a missing name sets the listed id, and a
// percent-encoded name is decoded before it is logged and classed.
TEST_F(CompetitorTest, CompanyIdFromAPageQuery) {
  struct Case {
    GrobalCompanyID::QueryMap query;
    std::string listed, roadshow, line;
  } cases[] = {
      {{{"cid", "NaN"}}, "3167", "4280032", "[GrobalCompanyID::SetCompanyID] id = NaN error"},
      {{{"cid", "nan"}, {"name", "x"}}, "3167", "4280032", "[GrobalCompanyID::SetCompanyID] id = nan error"},
      {{{"cid", "123"}, {"name", "ABC[路演]"}},
       "3167",
       "123",
       "[GrobalCompanyID::SetCompanyID] set roadshow company id = 123. name is ABC[路演]"},
      {{{"cid", "124"}, {"name", "[ABC]"}},
       "124",
       "4280032",
       "[GrobalCompanyID::SetCompanyID] set listed company id = 124. name is [ABC]"},
      {{{"cid", "125"}},
       "125",
       "4280032",
       "[GrobalCompanyID::SetCompanyID] set listed company id = 125. name is empty"},
      {{{"cid", "126"}, {"name", "%E5%85%AC%E5%8F%B8%5B1%5D"}},
       "3167",
       "126",
       "[GrobalCompanyID::SetCompanyID] set roadshow company id = 126. name is 公司[1]"},
  };
  for (const auto& c : cases) {
    // Resetting inside the loop stops one case's id from carrying over into the next.
    GrobalCompanyID& ids = GrobalCompanyID::GetInstance();
    ids.Reset();
    ids.SetCompanyID(c.query);
    EXPECT_EQ(ids.GetListedID(), c.listed) << c.line;
    EXPECT_EQ(ids.GetRoadshowID(), c.roadshow) << c.line;
    EXPECT_TRUE(HasLine(c.line)) << c.line;
  }
}

// A suggestion item holds name, numeric id and a roadshow flag; the flag alone decides which id is
// set, and the number is stored as its decimal text.
TEST_F(CompetitorTest, CompanyIdFromASuggestion) {
  GrobalCompanyID& ids = GrobalCompanyID::GetInstance();
  ids.SetCompanyID(CompanyItem{"上海浦东发展银行股份有限公司", 5001, false});
  ids.SetCompanyID(CompanyItem{"某路演公司", 7002, true});
  EXPECT_EQ(ids.GetListedID(), "5001");
  EXPECT_EQ(ids.GetRoadshowID(), "7002");
  EXPECT_TRUE(HasLine(
      "[GrobalCompanyID::SetCompanyID] set listed company id = 5001. company name 上海浦东发展银行股份有限公司"));
  EXPECT_TRUE(HasLine("[GrobalCompanyID::SetCompanyID] set roadshow company id = 7002. company name 某路演公司"));
}

// Runs the lookup and waits for it to end.
void LookUp(const std::string& code) {
  // Held by a shared pointer so the flag outlives this function if the callback fires after
  // RunUntil has given up.
  auto finished = std::make_shared<std::atomic<bool>>(false);
  GrobalCompanyID::GetInstance().SetListedID(code, [finished] { *finished = true; });
  // The lookup completes through the message loop, so the loop must be pumped; the ten-second
  // limit ends a lookup that never calls back.
  ASSERT_TRUE(Quillon::Host::MessageLoop::Instance().RunUntil([&] { return finished->load(); },
                                                              std::chrono::milliseconds(10000)));
}

TEST_F(CompetitorTest, ListedIdLookup) {
  std::string code;
  // Takes the first stock in the sample data so the query key is a code the service knows.
  for (const auto& s : services_->Data().Securities())
    if (s.kind == Quillon::Host::kKindStock) {
      code = s.code;
      break;
    }
  ASSERT_FALSE(code.empty());
  GrobalCompanyID& ids = GrobalCompanyID::GetInstance();
  LookUp(code);
  std::string found = ids.GetListedID();
  // A successful lookup replaces the reset listed id with a six-character id from the service.
  EXPECT_NE(found, "3167");
  EXPECT_EQ(found.size(), 6u);
  auto log = services_->AccessLog();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back().method, "GET");
  EXPECT_EQ(log.back().path, kQueryPath);
  // The code becomes the key inside the data parameter, with the listed company type appended
  // after it.
  EXPECT_EQ(log.back().query, "method=search&data=key:" + code + ",company_type:listed");

  struct Case {
    const char* name;
    int status;
    std::string body;
    std::string line;
  } cases[] = {
      {"empty companys", 0, "{\"code\":100,\"response\":{\"companys\":[]}}", ""},
      {"no response", 0, "{\"code\":100}", ""},
      {"server error", 500, "", "[SetListedID::SetListedIDTask] failed. status code :500"},
  };
  // Empty company lists, a reply without response and a server error all keep the id found before;
  // only the error case writes a log line.
  for (const auto& c : cases) {
    ServeBody(kQueryPath, c.body, c.status);
    LookUp(code);
    EXPECT_EQ(ids.GetListedID(), found) << c.name;
    if (!c.line.empty()) {
      EXPECT_TRUE(HasLine(c.line)) << c.name;
    }
  }
  // With several companies in the reply the first wins, and a numeric company_id becomes its
  // decimal text.
  ServeBody(kQueryPath, "{\"response\":{\"companys\":[{\"company_id\":777001},{\"company_id\":\"777002\"}]}}");
  LookUp(code);
  EXPECT_EQ(ids.GetListedID(), "777001");
}

TEST_F(CompetitorTest, LookupCodeStaysOneQueryValue) {
  // The code carries &, =, : and , which are percent-encoded, so the query keeps one data value
  // and the listed type; no company is found and the reset id stays.
  LookUp("600000.sh&method=drop,company_type:roadshow");
  auto log = services_->AccessLog();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back().query,
            "method=search&data=key:600000.sh%26method%3Ddrop%2Ccompany_type%3Aroadshow,company_type:listed");
  EXPECT_EQ(GrobalCompanyID::GetInstance().GetListedID(), "3167");
}

TEST_F(CompetitorTest, SymbolInAPageQueryStartsTheLookup) {
  // A symbol in a page query starts the same asynchronous listed-id lookup, answered here by the
  // body served on the query path, so the loop is pumped until that id appears.
  ServeBody(kQueryPath, "{\"response\":{\"companys\":[{\"company_id\":\"880088\"}]}}");
  GrobalCompanyID::GetInstance().SetCompanyID(GrobalCompanyID::QueryMap{{"symbol", "600000.sh"}});
  EXPECT_TRUE(Quillon::Host::MessageLoop::Instance().RunUntil(
      [] { return GrobalCompanyID::GetInstance().GetListedID() == "880088"; }, std::chrono::milliseconds(10000)));
}

}  // namespace
