// Server plans: the save body on the wire, hostile load replies, and the
// save / list / load / delete round trip through the editor and the plan list
// against the sample services.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dialog/DialogDrivers.h"
#include "frame/FrameMenu.h"
#include "frame/MyMessageBox.h"
#include "host/JsonText.h"
#include "host/Module.h"
#include "host/NetJson.h"
#include "host/Securities.h"
#include "host/SysKit.h"
#include "host/Window.h"
#include "report/ORBReportViewPanel.h"
#include "report/ORBRptVerdanPlanMgr.h"
#include "report/ORBVerdanRptNavigate.h"
#include "report/ORBVerdanRptNormal.h"
#include "report/ReportPlan.h"
#include "quotes/GlobalHQData.h"
#include "services/SampleServices.h"
#include "services/endpoints/IndexTreeCatalogue.h"
#include "services/endpoints/ReportDataValues.h"
#include "support/TestHome.h"
#include "support/net_Services.h"

using namespace Quillon::ORB::VERDAN;
using namespace Quillon::ORB::VERDAN::ReportView;
using Quillon::Host::MessageLoop;
using Quillon::Host::ScriptedAnswer;
using Quillon::Host::ScriptedDialogDriver;

namespace {

// Column builds an indicator whose parameters are all typed 2, with a display name of the field
// plus "名". Each pair's second element becomes the stored value, so an empty second marks a
// parameter the user left unset. For example, {"rdate","20191231"} yields field rdate, display
// name "rdate名" and value 20191231, exactly as the save-body test expects.
ReportIndexDataPtr Column(const std::string& name, const std::string& guid, const std::string& rettype,
                          std::vector<std::pair<std::string, std::string>> params) {
  auto c = std::make_shared<ReportIndexData>(name, guid, kValueDecimal, rettype);
  for (auto& p : params) {
    c->AddParameter(p.first, p.first + "名", 2);
    // The value is written onto the last parameter, the one AddParameter has just appended.
    c->parameters.back().value = p.second;
  }
  return c;
}

// LoadReply wraps a plan text as the string member result.plan of a code-0 reply named "A". The
// outer reply then always parses, so each case exercises only the second, nested parse of the plan
// text.
std::string LoadReply(const std::string& planText) {
  Json::Value reply;
  reply["code"] = 0;
  reply["result"]["name"] = "A";
  reply["result"]["plan"] = planText;
  return Quillon::JsonText::CompactAscii(reply);
}

// The body nests the plan as an object, while a load reply carries it as text. Each index keeps
// rettype, guid and indexname. A query entry appears only for a parameter with a non-empty value.
TEST(ReportPlanBodyTest, EveryIndexKeepsItsReturnTypeAndOnlyRealParametersMakeAQuery) {
  std::vector<ReportIndexDataPtr> cols = {
      Column("代码名", "G1", "string", {{"scode", ""}}),
      Column("净利润", "G2", "double", {{"scode", ""}, {"rdate", "20191231"}, {"type", ""}}),
      Column("年份", "G3", "int", {{"year", "2019"}}),
  };
  const std::string body = ReportPlan::SavePlanBody("u\"1", "方案\\1", {"600000.sh", "000001.sz"}, cols);
  // Traced per index: G1 has only an empty scode, so it gets no query member at all. G2 has scode,
  // rdate and type, but only rdate has a value, so one query entry. G3's year=2019 gives one
  // entry.
  EXPECT_EQ(body,
            "{\"userid\":\"u\\\"1\",\"name\":\"方案\\\\1\",\"plan\":{\"scode\":[\"600000.sh\",\"000001.sz\"],"
            "\"index\":[{\"rettype\":\"string\",\"guid\":\"G1\",\"indexname\":\"代码名\"},"
            "{\"rettype\":\"double\",\"guid\":\"G2\",\"indexname\":\"净利润\",\"query\":[{\"field\":\"rdate\","
            "\"value\":\"20191231\",\"type\":2,\"displayname\":\"rdate名\"}]},"
            "{\"rettype\":\"int\",\"guid\":\"G3\",\"indexname\":\"年份\",\"query\":[{\"field\":\"year\","
            "\"value\":\"2019\",\"type\":2,\"displayname\":\"year名\"}]}]}}");
}

TEST(ReportPlanBodyTest, HostileLoadRepliesAreRefusedOrSkippedWithoutCrashing) {
  // 5000 unclosed brackets must be refused as too deep rather than parsed recursively until the
  // stack runs out.
  std::string deep(5000, '[');
  // Each case names the expected result of ParseLoadReply and how many indexes and codes it leaves
  // in the document.
  struct Case {
    const char* label;
    std::string body;
    bool ok;
    size_t indexes, codes;
  };
  // Refused, with nothing kept: a non-object reply, a non-object result, a plan given as an object
  // instead of text, a numeric name, unparseable or too-deep plan text, a missing scode, and a
  // scode that is no array. The last case is accepted. 1, null and the numeric guid are dropped
  // from index, leaving only G/N; of scode only "600000.sh" survives.
  const Case cases[] = {
      {"not json", "this is not json{", false, 0, 0},
      {"array", "[1,2]", false, 0, 0},
      {"result array", "{\"code\":0,\"result\":[]}", false, 0, 0},
      {"plan object", "{\"code\":0,\"result\":{\"name\":\"A\",\"plan\":{\"scode\":[],\"index\":[]}}}", false, 0, 0},
      {"name number", "{\"code\":0,\"result\":{\"name\":1,\"plan\":\"{}\"}}", false, 0, 0},
      {"plan text garbage", LoadReply("{\"scode\":["), false, 0, 0},
      {"plan deep nesting", LoadReply(deep), false, 0, 0},
      {"plan without scode", LoadReply("{\"index\":[]}"), false, 0, 0},
      {"scode not array", LoadReply("{\"index\":[],\"scode\":\"600000.sh\"}"), false, 0, 0},
      {"odd elements",
       LoadReply("{\"index\":[1,null,{\"guid\":5,\"indexname\":\"x\"},{\"guid\":\"G\",\"indexname\":\"N\","
                 "\"query\":[7,{\"field\":[],\"value\":{},\"type\":\"x\"}],\"rettype\":[]}],"
                 "\"scode\":[1,\"600000.sh\",null,{}]}"),
       true, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A fresh document per case, so the counts show what that reply alone left behind; a refused
    // reply must leave both lists empty.
    ReportPlan::PlanDocument doc;
    EXPECT_EQ(ReportPlan::ParseLoadReply(c.body, doc), c.ok);
    EXPECT_EQ(doc.indexes.size(), c.indexes);
    EXPECT_EQ(doc.codes.size(), c.codes);
  }
}

// Over-long fields are cut, not refused: an 80-character guid and a 100-character name come back
// as 64 characters, and a 30-character rettype as 16.
TEST(ReportPlanBodyTest, LongTextsAreCutToTheEntryLimits) {
  const std::string longName(100, 'n');
  ReportPlan::PlanDocument doc;
  // ASSERT, because a refused reply would make the length checks below meaningless.
  ASSERT_TRUE(ReportPlan::ParseLoadReply(
      LoadReply("{\"index\":[{\"guid\":\"" + std::string(80, 'g') + "\",\"indexname\":\"" + longName +
                "\",\"rettype\":\"" + std::string(30, 'r') + "\"}],\"scode\":[]}"),
      doc));
  ASSERT_EQ(doc.indexes.size(), 1u);
  EXPECT_EQ(doc.indexes[0]->guid.size(), 64u);
  EXPECT_EQ(doc.indexes[0]->name.size(), 64u);
  EXPECT_EQ(doc.indexes[0]->returntype.size(), 16u);
}

// One SampleServices instance serves the whole suite. Each test clears its faults, points
// FrameMenu's API base at it and installs a fresh scripted dialog driver. Containers opened by a
// test live in containers_ until TearDown.
class ReportPlanTest : public verdan_test::HostFixture {
 protected:
  static void SetUpTestSuite() {
    // release() hands ownership to the static raw pointer, which TearDownTestSuite deletes.
    services_ = Quillon::Testing::NetStartServices().release();
    ASSERT_TRUE(services_->IsRunning());
  }
  static void TearDownTestSuite() {
    delete services_;
    services_ = nullptr;
  }
  void SetUp() override {
    HostFixture::SetUp();
    // A fault set by an earlier test would otherwise keep answering its canned body here.
    services_->ClearFaults();
    // Every request the panels build then goes to the sample services' base URL.
    FrameMenu::SetApiBaseOverride(services_->BaseUrl());
    // A new driver per test gives each test its own queue of scripted answers and its own record
    // of shown dialogs, which ShownTexts reads.
    driver_ = std::make_shared<ScriptedDialogDriver>();
    Quillon::Host::SetDialogDriver(driver_);
  }
  void TearDown() override {
    // Containers are destroyed first, while the dialog driver and the host fixture they were
    // created under still exist.
    containers_.clear();
    Quillon::Host::SetDialogDriver(nullptr);
    HostFixture::TearDown();
  }

  // A container with the editor and the plan list.
  ORBPanelContainer* Open() {
    // Keeping the container in containers_ keeps the returned raw pointer valid for the rest of
    // the test.
    containers_.push_back(std::make_unique<ORBPanelContainer>(48));
    ORBPanelContainer* c = containers_.back().get();
    RECT rc{0, 0, 800, 600};
    c->CreateContainerWindow(rc, nullptr, 1);
    // Module 0 is the editor and module 1 is the plan list; Editor and Plans downcast by exactly
    // these positions.
    ORBModuleParams params(2);
    params[0].typeName = "@Verdan_ReportNormal";
    params[1].typeName = "@iRptMyPlan";
    EXPECT_TRUE(c->CreatePanelContent(params, 0));
    // Settling here lets the plan list's first load finish before a test reads GetPlanNames.
    Settle(c);
    return c;
  }
  static ORBVerdanRptNormal* Editor(ORBPanelContainer* c) { return dynamic_cast<ORBVerdanRptNormal*>(c->Modules()[0]); }
  static ORBRptVerdanPlanMgr* Plans(ORBPanelContainer* c) {
    return dynamic_cast<ORBRptVerdanPlanMgr*>(c->Modules()[1]);
  }
  // Runs the message loop until neither module has requests outstanding and no messages are
  // queued. After 20 seconds it gives up and returns false, which the callers ASSERT on.
  static bool Settle(ORBPanelContainer* c) {
    return MessageLoop::Instance().RunUntil(
        [c] {
          return Editor(c)->PendingRequests() == 0 && Plans(c)->PendingRequests() == 0 &&
                 MessageLoop::Instance().PendingMessages() == 0;
        },
        std::chrono::seconds(20));
  }
  // The first text of each dialog shown so far, in order; dialogs without texts are skipped.
  std::vector<std::string> ShownTexts() const {
    std::vector<std::string> out;
    for (const auto& m : driver_->Shown())
      if (!m.texts.empty()) out.push_back(m.texts[0]);
    return out;
  }

  static Quillon::Services::SampleServices* services_;
  std::shared_ptr<ScriptedDialogDriver> driver_;
  std::vector<std::unique_ptr<ORBPanelContainer>> containers_;
};
Quillon::Services::SampleServices* ReportPlanTest::services_ = nullptr;

TEST_F(ReportPlanTest, SaveListLoadDeleteRoundTripKeepsEveryParameterAndReturnType) {
  ORBPanelContainer* a = Open();
  // The list starts empty on the sample services, so after the delete below an empty list means
  // this plan is gone.
  EXPECT_TRUE(Plans(a)->GetPlanNames().empty());
  ORBVerdanRptNormal* editor = Editor(a);
  editor->AddSecurity("600000.sh", "浦发银行");
  editor->AddSecurity("000001.sz", "平安银行");
  // Saved, G-CAP keeps only edate and state (scode is empty), G-NAME keeps no parameter, and G-NP
  // keeps fyear and currency.
  editor->AddIndex(Column("总股本", "G-CAP", "int64", {{"scode", ""}, {"edate", "20191231"}, {"state", "2"}}));
  editor->AddIndex(Column("简称", "G-NAME", "string", {{"scode", ""}}));
  editor->AddIndex(Column("净利润", "G-NP", "double", {{"fyear", "2019"}, {"currency", "CNY"}}));
  ASSERT_TRUE(editor->SavePlanAs("我的计划"));
  ASSERT_TRUE(Settle(a));
  // The save makes the list reload, and it now holds the one name.
  EXPECT_EQ(Plans(a)->GetPlanNames(), std::vector<std::string>{"我的计划"});
  EXPECT_EQ(Plans(a)->GetGrid().GetItemText(0, 1), "更新时间");

  // A second editor opens it from the list.
  ORBPanelContainer* b = Open();
  // OpenPlan on b's list loads into b's own editor, not into a's.
  ASSERT_TRUE(Plans(b)->OpenPlan(0));
  ASSERT_TRUE(Settle(b));
  ORBVerdanRptNormal* loaded = Editor(b);
  EXPECT_EQ(loaded->GetPlanName(), "我的计划");
  EXPECT_EQ(loaded->GetCodes(), (std::vector<std::string>{"600000.sh", "000001.sz"}));
  ASSERT_EQ(loaded->GetIndexes().size(), 3u);
  // Each loaded index is compared with the one saved in the same position, so the order of indexes
  // must survive too.
  for (size_t i = 0; i < 3; ++i) {
    const ReportIndexData& saved = *editor->GetIndexes()[i];
    const ReportIndexData& got = *loaded->GetIndexes()[i];
    SCOPED_TRACE(saved.name);
    EXPECT_EQ(got.guid, saved.guid);
    EXPECT_EQ(got.name, saved.name);
    EXPECT_EQ(got.returntype, saved.returntype);
    // want holds only the saved parameters with a value, because empty ones are never sent: G-CAP
    // expects [edate, state], G-NAME expects [].
    std::vector<std::pair<std::string, std::string>> want, have;
    for (const auto& p : saved.parameters)
      if (!p.value.empty()) want.push_back({p.paramname, p.value});
    // have takes every loaded parameter, so an extra or reordered parameter also fails the
    // comparison.
    for (const auto& p : got.parameters) have.push_back({p.paramname, p.value});
    EXPECT_EQ(have, want);
  }
  // Grid column 4 is the third indicator: two fixed columns come first (an editor without indexes
  // has 2), then indexes 0, 1, 2.
  EXPECT_EQ(loaded->GetGrid().GetColumnCaption(4), "净利润");

  // Delete: the question is answered, the list reloads empty.
  Plans(b)->SelectRow(0);
  // The OK answer is queued first; the delete confirmation consumes it.
  driver_->Push(ScriptedAnswer::Press(MyMessageBox::kIdOk));
  ASSERT_TRUE(Plans(b)->DeleteSelected());
  ASSERT_TRUE(Settle(b));
  EXPECT_TRUE(Plans(b)->GetPlanNames().empty());
  EXPECT_EQ(ShownTexts().back(), "确定删除方案[我的计划]吗?");
}

// A load empties the grid first; a plan that fails to load leaves it empty (the
// previous plan's rows must not pass for the new one).
TEST_F(ReportPlanTest, FailedOrHostileLoadLeavesTheGridEmpty) {
  ORBPanelContainer* c = Open();
  ORBVerdanRptNormal* editor = Editor(c);
  editor->AddSecurity("600000.sh", "浦发银行");
  editor->AddIndex(Column("净利润", "G-NP", "double", {{"fyear", "2019"}}));
  // Three bodies the load must refuse: unparseable text, a plan sent as an object, and plan text
  // nested 3000 brackets deep and left unterminated.
  const std::string bodies[] = {
      "this is not json{",
      "{\"code\":0,\"result\":{\"name\":\"A\",\"plan\":{\"scode\":[],\"index\":[]}}}",
      LoadReply("{\"index\":[],\"scode\":" + std::string(3000, '[')),
  };
  for (const std::string& body : bodies) {
    // The editor is refilled before each load, so every body must empty a non-empty editor.
    editor->AddSecurity("600000.sh", "浦发银行");
    editor->AddIndex(Column("净利润", "G-NP", "double", {{"fyear", "2019"}}));
    Quillon::Services::Fault f;
    f.body = body;
    // selectOne then answers with the body instead of a stored plan.
    services_->SetFault("/ehr-interface/sxAPI/selectOne", f);
    // LoadPlan's true only means the request went out; the checks after Settle show the outcome.
    ASSERT_TRUE(editor->LoadPlan("A"));
    EXPECT_TRUE(editor->GetCodes().empty());  // emptied at once
    ASSERT_TRUE(Settle(c));
    EXPECT_TRUE(editor->GetCodes().empty());
    EXPECT_TRUE(editor->GetIndexes().empty());
    // Two columns left: the fixed ones, with no indicator column.
    EXPECT_EQ(editor->GetGrid().GetColumnCount(), 2);
  }
  // A missing plan (code 1) too.
  services_->ClearFaults();
  // Only an index is added here, and it must be gone after the missing plan's load as well.
  editor->AddIndex(Column("净利润", "G-NP", "double", {{"fyear", "2019"}}));
  ASSERT_TRUE(editor->LoadPlan("no such plan"));
  ASSERT_TRUE(Settle(c));
  EXPECT_TRUE(editor->GetIndexes().empty());
  // Every HTTP message object created for these loads, refused replies included, has been
  // released.
  EXPECT_EQ(HttpMsgData::LiveCount(), 0);
}

TEST_F(ReportPlanTest, SaveFailuresShowTheServerMessageOrAFixedText) {
  ORBPanelContainer* c = Open();
  ORBVerdanRptNormal* editor = Editor(c);
  editor->AddSecurity("600000.sh", "浦发银行");
  struct Case {
    const char* body;
    const char* shown;
  };
  // A non-zero code with a message shows that message; without one it shows the fixed "message未知"
  // text; a reply that is not JSON shows the parse-failure text.
  const Case cases[] = {
      {"{\"code\":7,\"message\":\"名称不可用\"}", "名称不可用"},
      {"{\"code\":7}", "发生错误，message未知。"},
      {"<html>", "JSON解析失败！"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.body);
    Quillon::Services::Fault f;
    f.body = k.body;
    services_->SetFault("/ehr-interface/sxAPI/savePlan", f);
    // Each case queues an OK answer for the message box the failure opens.
    driver_->Push(ScriptedAnswer::Press(MyMessageBox::kIdOk));
    ASSERT_TRUE(editor->SavePlanAs("X"));
    ASSERT_TRUE(Settle(c));
    ASSERT_FALSE(ShownTexts().empty());
    // back() is the newest dialog, so texts from earlier cases do not interfere.
    EXPECT_EQ(ShownTexts().back(), k.shown);
  }
}

TEST_F(ReportPlanTest, QueryNeedsSecuritiesAndIndicatorsAndClearingAsksFirst) {
  ORBPanelContainer* c = Open();
  ORBVerdanRptNormal* editor = Editor(c);
  // Securities are checked before indicators: the empty editor's query asks for a security, and
  // once a security exists it asks for an indicator.
  driver_->Push(ScriptedAnswer::Press(MyMessageBox::kIdOk));
  // SendMessage returns only after the handler ran, so any prompt has been shown by the time it
  // returns.
  SendMessage(editor->GetSafeHwnd(), kRptCmdQuery, 0, 0);
  editor->AddSecurity("600000.sh", "浦发银行");
  driver_->Push(ScriptedAnswer::Press(MyMessageBox::kIdOk));
  SendMessage(editor->GetSafeHwnd(), kRptCmdQuery, 0, 0);
  EXPECT_EQ(ShownTexts(), (std::vector<std::string>{"请选择证券。", "请选择指标。"}));

  editor->AddIndex(Column("净利润", "G-NP", "double", {{"fyear", "2019"}}));
  // Cancelling the question leaves the indicator in place.
  driver_->Push(ScriptedAnswer::Press(MyMessageBox::kIdCancel));
  SendMessage(editor->GetSafeHwnd(), kRptCmdClearIndexes, 0, 0);
  EXPECT_EQ(editor->GetIndexes().size(), 1u);
  driver_->Push(ScriptedAnswer::Press(MyMessageBox::kIdOk));
  SendMessage(editor->GetSafeHwnd(), kRptCmdClearIndexes, 0, 0);
  EXPECT_TRUE(editor->GetIndexes().empty());
  // Clearing the indicators leaves the two fixed columns.
  EXPECT_EQ(editor->GetGrid().GetColumnCount(), 2);
  driver_->Push(ScriptedAnswer::Press(MyMessageBox::kIdOk));
  SendMessage(editor->GetSafeHwnd(), kRptCmdClearCodes, 0, 0);
  EXPECT_EQ(editor->GetGrid().GetRowCount(), 0);
  // Dialog 2 is the cancelled clear-indicators question, after the two query prompts; the OK'd
  // repeat is dialog 3.
  EXPECT_EQ(ShownTexts()[2], "确定清空全部指标吗?");
  EXPECT_EQ(ShownTexts().back(), "确定清空全部代码吗?");
}

// The data preview (query, refresh): its reply fills the grid's indicator cells with
// the service's values; a refresh clears them and fills them again.
TEST_F(ReportPlanTest, DataPreviewFillsTheIndicatorCellsAndRefreshRefillsThem) {
  ORBPanelContainer* c = Open();
  ORBVerdanRptNormal* editor = Editor(c);
  // The catalogue is built from the same data the service answers from, so names and guids match
  // the service.
  const Quillon::Services::IndexCatalogue& cat = Quillon::Services::IndexCatalogueFor(services_->Data());
  const Quillon::Services::CatalogueIndicator* number = nullptr;
  // The first double indicator without parameters, so the column needs no parameter values for the
  // service to answer.
  for (const auto& i : cat.indicators)
    if (!number && i.returntype == "double" && i.params.empty()) number = &i;
  ASSERT_NE(number, nullptr);
  const std::vector<std::string> codes = {"600000.sh", "000001.sz"};
  for (const std::string& code : codes) editor->AddSecurity(code, "");
  editor->AddIndex(Column(number->name, number->guid, "double", {}));
  // The value the service gives for this code and guid, formatted as the grid shows it. A double
  // is printed with two decimals (1.5 becomes "1.50"), a null becomes an empty text, and anything
  // else is taken as a string.
  auto expected = [&](const std::string& code) {
    Json::Value v = Quillon::Services::ReportValue(services_->Data(), code, number->guid, "double", Json::Value());
    return v.isDouble() ? Quillon::Text::Format("%.02f", v.asDouble()) : v.isNull() ? std::string() : v.asString();
  };
  // Waits until a preview exists and has finished and no messages are queued, for at most 20
  // seconds.
  auto previewed = [&] {
    return MessageLoop::Instance().RunUntil(
        [&] {
          return editor->GetPreview() && editor->GetPreview()->IsFinished() &&
                 MessageLoop::Instance().PendingMessages() == 0;
        },
        std::chrono::seconds(20));
  };
  SendMessage(editor->GetSafeHwnd(), kRptCmdQuery, 0, 0);
  ASSERT_TRUE(previewed());
  // Column 2 is the first indicator column after the two fixed ones; row r is codes[r] because the
  // securities were added in that order.
  for (int r = 0; r < 2; ++r) EXPECT_EQ(editor->GetGrid().GetItemText(r, 2), expected(codes[(size_t)r])) << codes[r];
  // At least one cell must be non-empty, so the comparison cannot pass with both values null.
  EXPECT_FALSE(editor->GetGrid().GetItemText(0, 2).empty() && editor->GetGrid().GetItemText(1, 2).empty());

  SendMessage(editor->GetSafeHwnd(), kRptCmdRefresh, 0, 0);
  // The refresh clears the cells before its request is answered.
  EXPECT_EQ(editor->GetGrid().GetItemText(0, 2), "");  // cleared at once
  ASSERT_TRUE(previewed());
  for (int r = 0; r < 2; ++r) EXPECT_EQ(editor->GetGrid().GetItemText(r, 2), expected(codes[(size_t)r])) << codes[r];

  // A refusal is shown with the server's message.
  Quillon::Services::Fault refused;
  refused.body = R"({"code":3,"message":"指标不存在"})";
  // The preview endpoint now answers code 3 with a message.
  services_->SetFault("/ehr-interface/API/ReportIndexApi", refused);
  driver_->Push(ScriptedAnswer::Press(MyMessageBox::kIdOk));
  SendMessage(editor->GetSafeHwnd(), kRptCmdRefresh, 0, 0);
  ASSERT_TRUE(previewed());
  EXPECT_EQ(ShownTexts().back(), "指标不存在");
  // After the refusal the cells stay cleared.
  EXPECT_EQ(editor->GetGrid().GetItemText(0, 2), "");
  EXPECT_EQ(HttpMsgData::LiveCount(), 0);
}

// 0xA34A adds the current security, 0xA34B the current block's securities (each
// code once).
TEST_F(ReportPlanTest, PortMessagesAddTheCurrentSecurityAndTheCurrentBlock) {
  // Static, so the sample universe is generated only once per process.
  static const std::vector<Quillon::Host::SecurityRecord> universe = Quillon::Host::GenerateSampleSecurities();
  Quillon::Host::InstallQuoteTables(universe);
  GlobalHQData* hq = GlobalHQData::GetInstance();
  // The current security becomes 600519.sh, which kRptMsgAddPort then adds.
  ASSERT_EQ(1, hq->SetStock("", "", "600519.sh"));
  auto block = std::make_shared<HQ::StockList>();
  block->AddStock("600000.sh", "浦发银行");
  block->AddStock("600519.sh", "贵州茅台");
  block->AddStock("000001.sz", "平安银行");
  hq->SetCurrentList(block);
  ORBPanelContainer* c = Open();
  ORBVerdanRptNormal* editor = Editor(c);
  SendMessage(editor->GetSafeHwnd(), kRptMsgAddPort, 0, 0);
  EXPECT_EQ(editor->GetCodes(), (std::vector<std::string>{"600519.sh"}));
  // The block holds 600000.sh, 600519.sh and 000001.sz. 600519.sh is already listed, so only the
  // other two are appended, in block order, after it.
  SendMessage(editor->GetSafeHwnd(), kRptMsgAddPorts, 0, 0);
  EXPECT_EQ(editor->GetCodes(), (std::vector<std::string>{"600519.sh", "600000.sh", "000001.sz"}));
  // Row 1 is 600000.sh, and its name comes from the block entry.
  EXPECT_EQ(editor->GetGrid().GetItemText(1, 1), "浦发银行");
  // The current list and the quote tables are global, so they are reset for later tests.
  hq->SetCurrentList(nullptr);
  Quillon::Host::RemoveQuoteTables();
}

// The plan editor's indicator navigator: the catalogue's root, then folders clicked
// back to back; each folder gets its own children whatever order the requests run
// in (one folder is asked at a time).
TEST_F(ReportPlanTest, NavigatorFoldersClickedBackToBackGetTheirOwnChildren) {
  // The navigator is created alone in its own container, with no editor or plan list.
  containers_.push_back(std::make_unique<ORBPanelContainer>(48));
  ORBPanelContainer* c = containers_.back().get();
  RECT rc{0, 0, 300, 4000};
  c->CreateContainerWindow(rc, nullptr, 1);
  ORBModuleParams params(1);
  params[0].typeName = "@Verdan_ReportNav";
  ASSERT_TRUE(c->CreatePanelContent(params, 0));
  auto* nav = dynamic_cast<ORBVerdanRptNavigate*>(c->Modules()[0]);
  ASSERT_NE(nav, nullptr);
  auto settled = [&] {
    return MessageLoop::Instance().RunUntil(
        [&] { return nav->PendingDownloads() == 0 && MessageLoop::Instance().PendingMessages() == 0; },
        std::chrono::seconds(20));
  };
  // The catalogue's root is loaded when the navigator is created; this waits for it.
  ASSERT_TRUE(settled());
  const Quillon::Services::IndexCatalogue& cat = Quillon::Services::IndexCatalogueFor(services_->Data());
  TavTreeCtrl& tree = nav->GetTreeCtrl();
  std::vector<HTREEITEM> tops = tree.GetChildren(TVI_ROOT);
  // Folder 1 is the catalogue's root: its subfolders are the tree's top-level items.
  ASSERT_EQ(tops.size(), cat.Folder(1)->folders.size());
  ASSERT_GE(tops.size(), 2u);

  // The expected children of a folder, in catalogue order: a section element shows "name", an
  // indicator "index_name".
  auto names = [&](int folderId) {
    std::vector<std::string> out;
    for (const Json::Value& e : cat.FolderElements(*cat.Folder(folderId)))
      out.push_back(e.isMember("sectionid") ? e["name"].asString() : e["index_name"].asString());
    return out;
  };
  auto shown = [&](HTREEITEM item) {
    std::vector<std::string> out;
    for (HTREEITEM child : tree.GetChildren(item)) out.push_back(tree.GetItemText(child));
    return out;
  };
  // Both folders are clicked before the loop runs, so two downloads are outstanding at once.
  ASSERT_TRUE(tree.ClickItem(tops[0]));
  ASSERT_TRUE(tree.ClickItem(tops[1]));
  EXPECT_EQ(nav->PendingDownloads(), 2u);
  ASSERT_TRUE(settled());
  for (size_t i = 0; i < 2; ++i) {
    // A folder node's key is its catalogue id as text; stoi throws if it is not numeric.
    const int id = std::stoi(nav->NodeFromItem(tops[i])->key);
    EXPECT_EQ(shown(tops[i]), names(id)) << tree.GetItemText(tops[i]);
  }
  EXPECT_EQ(HttpMsgData::LiveCount(), 0);
}

// The plans' workspace as the menu opens it (a report entry whose target is the
// plan list), and its navigator's search box: typing lists the paths of this
// catalogue's indicators that match (the service searches every catalogue);
// choosing one opens the folders on its way, one request at a time, and selects
// the indicator, which a double click adds to the editor. A failed search lists
// nothing.
TEST_F(ReportPlanTest, NavigatorSearchBoxOpensTheChosenIndicatorInThePlansWorkspace) {
  Json::Value menu;
  // Two report entries: 指标方案 targets the plan list (@iRptMyPlan), and 财务报表 targets the data panel,
  // which does not make a plan workspace.
  ASSERT_TRUE(Quillon::JsonText::Parse(
      R"({"group":"default","menu":[{"name":"报表","type":0,"submenu":[{"name":"指标方案","type":4,"file":"@iRptMyPlan"},)"
      R"({"name":"财务报表","type":4,"file":"_@TuTU_VRN_ReportData_"}]}]})",
      menu));
  ASSERT_TRUE(FrameMenu::GetInstance().ParseMenu(menu));
  EXPECT_FALSE(ORBReportViewPanel::IsPlanWorkspace("财务报表"));
  auto panel = std::make_unique<ORBReportViewPanel>();
  panel->SetName("指标方案");
  RECT rc{0, 0, 1200, 800};
  panel->CreateContainerWindow(rc, nullptr, 1);
  // The plan workspace puts the editor at pane 0, the navigator at pane 1 and the plan list at
  // pane 2.
  ASSERT_TRUE(panel->CreatePanelContent({}, 0));
  auto* editor = dynamic_cast<ORBVerdanRptNormal*>(panel->GetPane(0));
  auto* nav = dynamic_cast<ORBVerdanRptNavigate*>(panel->GetPane(1));
  ASSERT_NE(editor, nullptr);
  ASSERT_NE(nav, nullptr);
  ASSERT_NE(dynamic_cast<ORBRptVerdanPlanMgr*>(panel->GetPane(2)), nullptr);
  auto& loop = MessageLoop::Instance();
  // Also waits for the search to finish and for any path being opened, not only for downloads and
  // messages.
  auto settled = [&] {
    return loop.RunUntil(
        [&] {
          return nav->IsSearchSettled() && !nav->IsOpeningPath() && nav->PendingDownloads() == 0 &&
                 loop.PendingMessages() == 0;
        },
        std::chrono::seconds(20));
  };
  ASSERT_TRUE(settled());
  Quillon::UI::Control::SingleControl* box = nav->GetSearchEdit();
  ASSERT_NE(box, nullptr);
  // Sets the box text, then sends WM_COMMAND with the edit-change notification code in the high
  // word and the search edit's id in the low word, as a typed change would.
  auto type = [&](const std::string& text) {
    box->SetWindowTextW(text);
    SendMessage(nav->GetSafeHwnd(), WM_COMMAND, (WPARAM)((0x0300 << 16) | ORBVerdanRptNavigate::kSearchEditId), 0);
  };
  type("营业利润");
  ASSERT_TRUE(settled());
  std::vector<IndexEditSearchItem> entries = nav->GetSearchEntries();
  // What this catalogue (the A-share section) holds under that name, in catalogue order.
  const Quillon::Services::IndexCatalogue& cat = Quillon::Services::IndexCatalogueFor(services_->Data());
  // Only indicators whose first folder belongs to section 1 are expected; matches the service
  // finds in other catalogues are left out.
  std::vector<std::string> guids;
  for (const auto& ind : cat.indicators)
    if (ind.name.find("营业利润") != std::string::npos && cat.sectionOf.at(ind.folderPath.front()) == 1)
      guids.push_back(ind.guid);
  ASSERT_EQ(entries.size(), guids.size());
  ASSERT_GE(entries.size(), 2u);
  for (size_t i = 0; i < entries.size(); ++i) {
    // The last segment of guidpath is the indicator's guid, and the entries keep catalogue order.
    EXPECT_EQ(entries[i].guidpath.substr(entries[i].guidpath.rfind('/') + 1), guids[i]);
    EXPECT_NE(entries[i].nodeName.find("营业利润"), std::string::npos);
  }

  // The last result: its folders are not loaded yet.
  const IndexEditSearchItem chosen = entries.back();
  // An index equal to the entry count is one past the end, so the choice is refused.
  EXPECT_FALSE(nav->ChooseSearchEntry((int)entries.size()));
  // The last entry's folders are not loaded, so choosing it makes the navigator open each folder
  // on its path before it can select the indicator.
  ASSERT_TRUE(nav->ChooseSearchEntry((int)entries.size() - 1));
  ASSERT_TRUE(settled());
  TavTreeCtrl& tree = nav->GetTreeCtrl();
  HTREEITEM item = tree.GetSelectedItem();
  ASSERT_NE(item, nullptr);
  ReportView::TreeIndexData::ReportNodeDataPtr node = nav->NodeFromItem(item);
  ASSERT_NE(node, nullptr);
  EXPECT_TRUE(node->isIndex);
  EXPECT_EQ(node->key, guids.back());
  // Its folders, outermost first, are the path's and are open.
  std::string path;
  // Walking from the innermost folder outward and prepending each key gives the path outermost
  // first with a trailing slash. For example, folders 3 then 12 give "3/12/", and adding the guid
  // must equal guidpath.
  for (HTREEITEM p = tree.GetParentItem(item); p; p = tree.GetParentItem(p)) {
    EXPECT_TRUE(tree.IsExpanded(p)) << tree.GetItemText(p);
    path = nav->NodeFromItem(p)->key + "/" + path;
  }
  EXPECT_EQ(path + node->key, chosen.guidpath);
  // The double click adds the indicator to the editor in the same workspace.
  tree.DoubleClickItem(item);
  loop.RunUntilIdle();
  ASSERT_EQ(editor->GetIndexes().size(), 1u);
  EXPECT_EQ(editor->GetIndexes()[0]->guid, guids.back());

  Quillon::Services::Fault fault;
  fault.body = R"({"code": 1, "message": "search is down"})";
  // The search endpoint now answers code 1.
  services_->SetFault("/ehr-interface/sxAPI/getNodepath", fault);
  type("净利润");
  ASSERT_TRUE(settled());
  // A failed search lists nothing; the earlier results are not kept.
  EXPECT_TRUE(nav->GetSearchEntries().empty());
  services_->ClearFaults();
  // The panel is destroyed before the fixture's TearDown.
  panel.reset();
}

}  // namespace
