// The workspace browse log: records per open workspace, the upload received by the
// sample services, and its failures.
#include <gtest/gtest.h>

#include <json/json.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "frame/FrameMenu.h"
#include "host/Environment.h"
#include "host/HostServices.h"
#include "host/Quotes.h"
#include "host/Securities.h"
#include "host/SysKit.h"
#include "host/Window.h"
#include "module/StartupHooks.h"
#include "navigation/GrobalCompanyID.h"
#include "net/NetRequest.h"
#include "quotes/GlobalHQData.h"
#include "services/SampleServices.h"
#include "services/endpoints/UserTrackLog.h"
#include "session/UserTrackOperation.h"
#include "support/TestHome.h"

namespace V = Quillon::ORB::VERDAN;
namespace S = Quillon::Services;

namespace {

constexpr const char* kPath = "/sx-api/API/AliyunLogWrite";

class UserTrackTest : public verdan_test::HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    // Each test starts its own server, so faults and the access log never carry over between
    // tests.
    ASSERT_TRUE(services_.Start({}));
    V::FrameMenu::SetApiBaseOverride(services_.BaseUrl());
    S::ClearUserTrackLog();
    __logon_group__ = "研究部";
    // Group and OEM type are read into each record's usergroup and oem fields.
    __orbOEMType__ = 7;
    std::vector<Quillon::Host::SecurityRecord> records = {
        {"600000.sh", "浦发银行", Quillon::Host::kQuoteMarketChina, Quillon::Host::kKindStock, 0, 1}};
    Quillon::Host::InstallQuoteTables(records);
    // Makes the one installed security current, which becomes the record's symbol.
    V::GlobalHQData::GetInstance()->SetStock("", "", "600000.sh");
    track_ = V::UserTrackOperation::GetInstance();
    // The singleton can still hold workspaces from earlier tests; closing them, waiting for the
    // uploads and then clearing the log keeps those records out of this test.
    track_->CloseAllWorkspace();
    Quillon::Host::TaskPool::WaitAll();
    S::ClearUserTrackLog();
  }
  void TearDown() override {
    // Pending uploads finish before the globals they read are reset, and the server stops last,
    // after the host home is torn down.
    Quillon::Host::TaskPool::WaitAll();
    __orbOEMType__ = 0;
    __logon_group__.clear();
    Quillon::Host::RemoveQuoteTables();
    V::FrameMenu::SetApiBaseOverride("");
    HostFixture::TearDown();
    services_.Stop();
  }
  // Waits until the services have received n records.
  std::vector<S::UserTrackLogEntry> Received(size_t n) {
    // Pumps the loop for up to 10 s and gives whatever arrived, which may be fewer than n, so
    // callers check the size.
    Quillon::Host::MessageLoop::Instance().RunUntil([&] { return S::UserTrackLogEntries().size() >= n; },
                                                    std::chrono::seconds(10));
    return S::UserTrackLogEntries();
  }
  void AdvanceTicksTo(uint32_t tick) {
    auto& loop = Quillon::Host::MessageLoop::Instance();
    // The unsigned difference is the forward distance modulo 2^32, so the clock only moves
    // forward, even when the target is below the current tick.
    loop.AdvanceClock((int64_t)(uint32_t)(tick - (uint32_t)loop.Now()));
    ASSERT_EQ(tick, V::UserTrackOperation::TickCount());
  }

  S::SampleServices services_;
  V::UserTrackOperation* track_ = nullptr;
};

TEST_F(UserTrackTest, ClosedWorkspaceIsUploadedWithItsTimeSpent) {
  auto& loop = Quillon::Host::MessageLoop::Instance();
  // The leading "(2)" is dropped, and the workspace is then known by its bare name.
  ASSERT_EQ(1, track_->OpenWorkspace("(2)个股资料"));
  EXPECT_TRUE(track_->IsOpen("个股资料"));
  loop.AdvanceClock(1500);
  ASSERT_EQ(1, track_->CloseWorkspace("(2)个股资料"));
  EXPECT_TRUE(HasLine("[UserTrackOperation::CloseWorkspace] [Name=个股资料]"));

  auto got = Received(1);
  ASSERT_EQ(1u, got.size());
  EXPECT_EQ("vizeroruvuv", got[0].project);
  const Json::Value& c = got[0].content;
  EXPECT_EQ("Browse Workspace", c["actionname"].asString());
  EXPECT_EQ(account_, c["user"].asString());
  EXPECT_EQ("研究部", c["usergroup"].asString());
  EXPECT_EQ("pc", c["os"].asString());
  ASSERT_TRUE(c["oem"].isInt());
  EXPECT_EQ(7, c["oem"].asInt());
  EXPECT_EQ("个股资料", c["workspacename"].asString());
  ASSERT_TRUE(c["totaltime"].isUInt());
  // totaltime is the loop clock's advance between open and close: 1500 ms.
  EXPECT_EQ(1500u, c["totaltime"].asUInt());
  EXPECT_EQ("600000.sh", c["symbol"].asString());
  EXPECT_EQ(V::GrobalCompanyID::GetInstance().GetListedID(), c["listed"].asString());
  EXPECT_EQ(V::GrobalCompanyID::GetInstance().GetRoadshowID(), c["roadshow"].asString());
  const std::regex time(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})");
  for (const char* key : {"datetime", "starttime", "endtime"})
    EXPECT_TRUE(std::regex_match(c[key].asString(), time)) << key << ": " << c[key].asString();
  EXPECT_LE(c["starttime"].asString(), c["endtime"].asString());

  // The members travel in their defined order, and the content is a JSON text.
  const std::string& text = got[0].contentText;
  size_t last = 0;
  for (const char* key : {"actionname", "user", "usergroup", "os", "oem", "datetime", "workspacename", "totaltime",
                          "starttime", "endtime", "symbol", "roadshow", "listed"}) {
    size_t at = text.find(std::string("\"") + key + "\":");
    ASSERT_NE(std::string::npos, at) << key;
    // Each key must be found after the previous one; the +1 lets a key found at offset 0 pass the
    // first comparison.
    EXPECT_GT(at + 1, last) << key;
    last = at + 1;
  }
  EXPECT_LT(got[0].body.find("\"project\""), got[0].body.find("\"content\""));
  EXPECT_FALSE(track_->IsOpen("个股资料"));
}

TEST_F(UserTrackTest, NamesWithoutRecordsSendNothing) {
  // An empty name is not recorded, and closing a name that was never opened returns 0 and sends
  // nothing.
  EXPECT_EQ(0, track_->OpenWorkspace(""));
  EXPECT_EQ(0, track_->CloseWorkspace("从未打开"));
  track_->OpenWorkspace("行情");
  EXPECT_EQ(1, track_->CloseWorkspace("行情"));
  EXPECT_EQ(0, track_->CloseWorkspace("行情"));  // the record went with the first close
  auto got = Received(1);
  // Waiting for the pool shows that no second upload follows the one already received.
  Quillon::Host::TaskPool::WaitAll();
  EXPECT_EQ(1u, S::UserTrackLogEntries().size());
  EXPECT_EQ("行情", got[0].content["workspacename"].asString());
}

TEST(UserTrackNames, ParenthesisedPrefixIsDropped) {
  struct Case {
    const char* in;
    const char* out;
  };
  // Only one leading parenthesised group is removed, even an empty one; an unclosed "(" or a group
  // that is not at the start is kept.
  const Case cases[] = {{"(3)行情", "行情"}, {"()行情", "行情"},     {"(12)(3)行情", "(3)行情"},
                        {"(行情", "(行情"},  {"行情(3)", "行情(3)"}, {"", ""}};
  for (const Case& c : cases) EXPECT_EQ(c.out, V::UserTrackOperation::NormalizeName(c.in)) << c.in;
}

TEST_F(UserTrackTest, TotalTimeSurvivesTheTickWrap) {
  // 0xFFFFFFFF - 499 is 4294966796; adding 1500 wraps the tick to 1000, and 1000 - 4294966796
  // modulo 2^32 is again 1500.
  AdvanceTicksTo(0xFFFFFFFFu - 499);
  track_->OpenWorkspace("财务报表");
  Quillon::Host::MessageLoop::Instance().AdvanceClock(1500);
  EXPECT_EQ(1000u, V::UserTrackOperation::TickCount());
  track_->CloseWorkspace("财务报表");
  auto got = Received(1);
  ASSERT_EQ(1u, got.size());
  EXPECT_EQ(1500u, got[0].content["totaltime"].asUInt());
}

TEST_F(UserTrackTest, CloseAllUploadsEveryOpenWorkspace) {
  track_->OpenWorkspace("行情");
  track_->OpenWorkspace("报表");
  // Reopening a name replaces its record, so two records are open, not three.
  track_->OpenWorkspace("行情");  // replaces the earlier record of that name
  EXPECT_EQ(2u, track_->OpenCount());
  track_->CloseAllWorkspace();
  EXPECT_EQ(0u, track_->OpenCount());
  auto got = Received(2);
  Quillon::Host::TaskPool::WaitAll();
  ASSERT_EQ(2u, S::UserTrackLogEntries().size());
  std::vector<std::string> names;
  for (const auto& e : got) names.push_back(e.content["workspacename"].asString());
  // The uploads arrive in no fixed order, so the names are sorted before comparing.
  std::sort(names.begin(), names.end());
  EXPECT_EQ((std::vector<std::string>{"报表", "行情"}), names);
}

TEST_F(UserTrackTest, FailedUploadIsLoggedAndNotRetried) {
  S::Fault fault;
  fault.status = 503;
  services_.SetFault(kPath, fault);
  services_.ClearAccessLog();
  track_->OpenWorkspace("行情");
  EXPECT_EQ(1, track_->CloseWorkspace("行情"));
  const std::string line = "[UserTrackOperation::UploadUserTrack] uploadFaild statuscode:503";
  // A 503 reply is logged with its status code; the log line is the only sign of the failure.
  EXPECT_TRUE(Quillon::Host::MessageLoop::Instance().RunUntil([&] { return HasLine(line); }, std::chrono::seconds(10)));
  Quillon::Host::TaskPool::WaitAll();
  size_t posts = 0;
  // Exactly one POST shows that the failed upload is not sent again, and the record is gone
  // anyway.
  for (const auto& a : services_.AccessLog()) posts += a.path == kPath;
  EXPECT_EQ(1u, posts);
  EXPECT_FALSE(track_->IsOpen("行情"));
}

TEST_F(UserTrackTest, UnreachableServiceIsLoggedAsException) {
  // Stopping the server makes the upload fail to connect, which goes through HandleError rather
  // than the status-code path; the wait is longer, 30 s.
  services_.Stop();
  track_->OpenWorkspace("行情");
  EXPECT_EQ(1, track_->CloseWorkspace("行情"));
  EXPECT_TRUE(Quillon::Host::MessageLoop::Instance().RunUntil(
      [&] { return HasLineContaining("[UserTrackOperation::HandleError] exception"); }, std::chrono::seconds(30)));
}

TEST_F(UserTrackTest, ServiceRejectsContentThatIsNotAnObjectText) {
  V::Net::Request r;
  r.tag = "[UserTrackTest]";
  r.baseUrl = services_.BaseUrl();
  r.path = kPath;
  r.method = V::Net::Method::PostText;
  // The endpoint answers 400 both when content is a string that is not JSON and when content is an
  // object rather than a JSON text, and it records neither.
  r.bodyText = R"({"project":"vizeroruvuv","content":"not json"})";
  EXPECT_EQ(400, V::Net::SendAndWait(r).status);
  r.bodyText = R"({"project":"vizeroruvuv","content":{"actionname":"x"}})";
  EXPECT_EQ(400, V::Net::SendAndWait(r).status);
  EXPECT_TRUE(S::UserTrackLogEntries().empty());
}

TEST_F(UserTrackTest, StartupStepInstallsTheOperation) {
  ASSERT_TRUE(V::RunStartupHook(V::StartupHook::InstallUserTracking));
  EXPECT_EQ(track_, ORBUserTrack::GetInstance()->GetTraceOperation());
  // Resetting the hook keeps the installed operation from being traced in later tests.
  ORBUserTrack::GetInstance()->SetTraceOperation(nullptr);
}

}  // namespace
