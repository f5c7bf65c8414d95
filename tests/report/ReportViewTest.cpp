// The report workspace: layouts by workspace name, the data panel's toolbar,
// adding indicators through their parameter dialog, column commands, the
// company page and the table upload against the sample services.
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "dialog/DialogDrivers.h"
#include "frame/FrameMenu.h"
#include "frame/MyMessageBox.h"
#include "frame/ORBFrameLeftUrl.h"
#include "host/ChartRender.h"
#include "host/SysKit.h"
#include "host/Module.h"
#include "host/NetJson.h"
#include "host/Window.h"
#include "report/ORBReportData.h"
#include "navigation/ORBNaviTree.h"
#include "report/ORBReportViewPanel.h"
#include "report/ORBReportMyIndex.h"
#include "report/MyIndexData.h"
#include "report/ParamDialogs.h"
#include "report/ReportNodeData.h"
#include "report/ReportParamClock.h"
#include "services/SampleServices.h"
#include "support/TestHome.h"
#include "support/net_Services.h"

using namespace Quillon::ORB::VERDAN;
using namespace Quillon::ORB::VERDAN::ReportView;
using Quillon::Host::MessageLoop;
using Quillon::Host::ScriptedAnswer;
using Quillon::Host::ScriptedDialogDriver;

namespace {

// Each workspace name maps to a market, its index-tree and my-index panes, and a navigation
// classification. 海外与港股对比 is laid out as 港股, not as 海外, and the empty name falls back to the 沪深
// layout.
TEST(ReportViewLayoutTest, WorkspaceNameChoosesTheLayout) {
  struct Case {
    const char* name;
    const char* market;
    const char* indexTree;
    const char* myIndex;
    const char* classification;
  };
  const Case cases[] = {
      {"沪深财务报表", "沪深", "_@TuTU_VRN_ReportIndexTree_", "_@TuTU_VRN_ReportMyIndex_",
       "自定义-沪深|岚峰行业分类-沪深|标签分类-沪深"},
      {"港股报表", "港股", "_@TuTU_VRN_ReportHKIndexTree_", "_@TuTU_VRN_ReportMyHKIndex_", "岚峰行业分类-港股"},
      {"海外与港股对比", "港股", "_@TuTU_VRN_ReportHKIndexTree_", "_@TuTU_VRN_ReportMyHKIndex_", "岚峰行业分类-港股"},
      {"新三板报表", "新三板", "_@TuTU_VRN_ReportNOIndexTree_", "_@TuTU_VRN_ReportMyNOTCBBIndex_",
       "自定义-新三板|岚峰行业分类-新三板|标签分类-新三板"},
      {"海外报表", "海外", "_@TuTU_VRN_ReportGBIndexTree_", "_@TuTU_VRN_ReportMyGBIndex_", "岚峰行业分类-海外"},
      {"", "沪深", "_@TuTU_VRN_ReportIndexTree_", "_@TuTU_VRN_ReportMyIndex_",
       "自定义-沪深|岚峰行业分类-沪深|标签分类-沪深"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReportViewLayout l = ORBReportViewPanel::LayoutFor(c.name);
    EXPECT_EQ(l.market, c.market);
    // Always four panes in the same order: the data pane, then the index tree, my index and the
    // navigation tree. Only the two middle ids and the classification change with the name.
    ASSERT_EQ(l.panes.size(), 4u);
    EXPECT_EQ(l.panes[0].id, "_@TuTU_VRN_ReportData_");
    EXPECT_EQ(l.panes[1].id, c.indexTree);
    EXPECT_EQ(l.panes[1].title, "指标导航");
    EXPECT_EQ(l.panes[2].id, c.myIndex);
    EXPECT_EQ(l.panes[2].title, "我的方案");
    EXPECT_EQ(l.panes[3].id, "@Verdan_NaviTree");
    EXPECT_EQ(l.panes[3].title, "导航树");
    EXPECT_EQ(l.panes[3].classification, c.classification);
  }
}

// The caption is the name, a \r, then the parameter summary. scode never shows. The year shows as
// "2019年", and rpttype and currency show their display texts (年报, and 美元 in parentheses) rather
// than the raw 1 and USD.
TEST(ReportViewLayoutTest, CaptionCarriesTheParameterSummary) {
  ReportIndexData index("净利润", "G", kValueDecimal, "double");
  index.AddParameter("scode");
  index.AddParameter("fyear");
  index.AddParameter("rpttype");
  index.AddParameter("currency");
  index.SetParameter("scode", "600000.sh");
  index.SetParameter("fyear", "2019");
  index.SetParameter("rpttype", "1");
  index.SetParameterText("rpttype", "年报");
  index.SetParameter("currency", "USD");
  index.SetParameterText("currency", "美元");
  EXPECT_EQ(ColumnCaption(index), "净利润\r2019年 年报 (美元)");
  // The statement type and source the report-date dialog always sends are no
  // choice of the user's: only the report date shows; other values still show.
  struct Case {
    const char *type, *source, *caption;
  } cases[] = {{"071001", "033003", "营业收入\r20251231"}, {"071002", "033003", "营业收入\r20251231 071002"}};
  for (const Case& c : cases) {
    ReportIndexData revenue("营业收入", "R", kValueDecimal, "double");
    for (const char* p : {"scode", "rdate", "type", "Source"}) revenue.AddParameter(p);
    revenue.SetParameter("rdate", "20251231");
    revenue.SetParameter("type", c.type);
    revenue.SetParameter("Source", c.source);
    EXPECT_EQ(ColumnCaption(revenue), c.caption);
  }
}

class ReportViewTest : public verdan_test::HostFixture {
 protected:
  static void SetUpTestSuite() {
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
    // The access log is cleared so that counts of requests, such as saves(), cover this test only.
    services_->ClearAccessLog();
    FrameMenu::SetApiBaseOverride(services_->BaseUrl());
    driver_ = std::make_shared<ScriptedDialogDriver>();
    Quillon::Host::SetDialogDriver(driver_);
    // A fixed date makes the year combo's items stand for the same years in every run: item 29 is
    // 2019 and item 28 is 2018 in the captions below. TearDown restores the clock.
    ReportParamClock::SetToday(2020, 1, 15);
  }
  void TearDown() override {
    // The panel is destroyed before the dialog driver is removed.
    panel_.reset();
    Quillon::Host::SetDialogDriver(nullptr);
    ReportParamClock::Reset();
    HostFixture::TearDown();
  }

  // Each call replaces panel_ and destroys the previous panel. It returns pane 0 as ORBReportData,
  // or null if the pane has another type.
  ORBReportData* Open(const std::string& workspace) {
    panel_ = std::make_unique<ORBReportViewPanel>();
    panel_->SetName(workspace);
    RECT rc{0, 0, 1400, 800};
    panel_->CreateContainerWindow(rc, nullptr, 1);
    panel_->CreatePanelContent({}, 0);
    // Waits up to 10 seconds for queued messages; the result is not checked.
    MessageLoop::Instance().RunUntil([] { return MessageLoop::Instance().PendingMessages() == 0; },
                                     std::chrono::seconds(10));
    return dynamic_cast<ORBReportData*>(panel_->GetPane(0));
  }
  // Builds an indicator node whose key is "GUID-" plus the name, a decimal double, with one
  // parameter entry for each name given (built from the name and the name plus 名).
  static TreeIndexData::ReportNodeData Node(const std::string& name, std::vector<std::string> params) {
    TreeIndexData::ReportNodeData n;
    n.name = name;
    n.key = "GUID-" + name;
    n.isIndex = true;
    n.valuetype = kValueDecimal;
    n.returntype = "double";
    for (auto& p : params) n.parameters.push_back({p + "名", p, 0});
    return n;
  }
  // Each entry is title:text, so the checks cover both the dialog's title and its first text.
  std::vector<std::string> ShownTexts() const {
    std::vector<std::string> out;
    for (const auto& m : driver_->Shown())
      if (!m.texts.empty()) out.push_back(m.title + ":" + m.texts[0]);
    return out;
  }

  static Quillon::Services::SampleServices* services_;
  std::shared_ptr<ScriptedDialogDriver> driver_;
  std::unique_ptr<ORBReportViewPanel> panel_;
};
Quillon::Services::SampleServices* ReportViewTest::services_ = nullptr;

TEST_F(ReportViewTest, PanelCreatesTheFourPanesAndTheToolbarInOrder) {
  ORBReportData* data = Open("新三板报表");
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->GetMarket(), "新三板");
  EXPECT_EQ(data->GetListData()->GetMarket(), "新三板");
  EXPECT_EQ(panel_->GetAttributeEx("Classification"), "自定义-新三板|岚峰行业分类-新三板|标签分类-新三板");
  // The navigation pane shows them: the custom node heads its tree.
  auto* navi = dynamic_cast<Quillon::ORB::VERDAN::ORBNaviTree*>(panel_->GetPane(3));
  ASSERT_NE(navi, nullptr);
  EXPECT_EQ(navi->GetClassificationName(), "自定义-新三板|岚峰行业分类-新三板|标签分类-新三板");
  std::vector<HTREEITEM> tops = navi->GetTreeCtrl().GetChildren(TVI_ROOT);
  ASSERT_FALSE(tops.empty());
  EXPECT_EQ(navi->GetTreeCtrl().GetItemText(tops[0]), "自定义");
  // Panes 1 to 3 carry the module id and the window title from the layout.
  for (size_t i = 1; i < 4; ++i) {
    ASSERT_NE(panel_->GetPane(i), nullptr);
    EXPECT_EQ(panel_->GetPane(i)->GetModuleName(), panel_->GetLayout().panes[i].id);
    EXPECT_EQ(GetWindowText(panel_->GetPane(i)->m_hWnd), panel_->GetLayout().panes[i].title);
  }
  // Nine buttons, each 90 wide and 28 high at top 2, spaced 92 apart. For example, 清空指标 (i=3)
  // spans left 278 to right 368, leaving a 2-pixel gap before the next button.
  const std::vector<std::string> captions = {"提取数据", "重新生成", "清空代码", "清空指标", "数据筛选",
                                             "修改参数", "保存模板", "显示图形", "数据导出"};
  auto buttons = data->GetToolbar().Buttons();
  ASSERT_EQ(buttons.size(), captions.size());
  for (size_t i = 0; i < buttons.size(); ++i) {
    SCOPED_TRACE(captions[i]);
    EXPECT_EQ(buttons[i]->GetWindowTextW(), captions[i]);
    RECT r = buttons[i]->GetRect();
    EXPECT_EQ(r.left, 2 + 92 * (int)i);
    EXPECT_EQ(r.top, 2);
    EXPECT_EQ(r.right - r.left, 90);
    EXPECT_EQ(r.bottom - r.top, 28);
  }
}

TEST_F(ReportViewTest, AddingIndicatorsFollowsTheScodeRuleAndTheDialog) {
  ORBReportData* data = Open("沪深财务报表");
  HWND hwnd = data->GetSafeHwnd();
  data->AddSecurity("600000.sh", "浦发银行");
  data->AddSecurity("000001.sz", "平安银行");
  EXPECT_EQ(data->GetList()->GetInt("V_List_Count"), 2);

  // Only "scode": no dialog, the column is there at once.
  TreeIndexData::ReportNodeData code = Node("证券代码", {"scode"});
  // The node is passed by address in the LPARAM; SendMessage is synchronous, so the stack object
  // outlives the handler.
  SendMessage(hwnd, kMsgReportAddIndex, 0, reinterpret_cast<LPARAM>(&code));
  EXPECT_TRUE(driver_->Shown().empty());
  ASSERT_EQ(data->GetListData()->GetColumnCount(), 1);
  // A node whose only parameter is scode opens no dialog and keeps no parameters on its column.
  EXPECT_TRUE(data->GetListData()->GetColumn(0)->parameters.empty());

  // A year parameter: cancelled adds nothing, confirmed adds the column.
  TreeIndexData::ReportNodeData year = Node("营业收入", {"SCODE", "year"});
  driver_->Push(ScriptedAnswer::Escape());
  SendMessage(hwnd, kMsgReportAddIndex, 0, reinterpret_cast<LPARAM>(&year));
  EXPECT_EQ(data->GetListData()->GetColumnCount(), 1);
  // OK with year item 29 gives 2019 under the fixed clock.
  driver_->Push(ScriptedAnswer::Press(IDOK).Choose(kIdYearCombo, 29));
  SendMessage(hwnd, kMsgReportAddIndex, 0, reinterpret_cast<LPARAM>(&year));
  ASSERT_EQ(data->GetListData()->GetColumnCount(), 2);
  EXPECT_EQ(data->GetList()->GetColumnCaption(3), "营业收入\r2019年");
  // Two dialogs in all: the escaped one and the confirmed one. The scode-only column opened none.
  EXPECT_EQ(driver_->Shown().size(), 2u);

  // Header click sorts and keeps the arrow in the caption.
  SendMessage(hwnd, kMsgReportHeaderClick, 0, 0);
  EXPECT_EQ(data->GetList()->GetColumnCaption(0), "证券代码↓");
  EXPECT_EQ(data->GetListData()->GetRow(data->GetListData()->GetRowOrder()[0])->code, "000001.sz");

  // "修改参数" without a selected column; then the menu deletes the selected one.
  driver_->Push(ScriptedAnswer::Press(MyMessageBox::kIdOk));
  SendMessage(hwnd, kMsgReportToolbar, kBtnEditParam, kToolbarEventPress);
  EXPECT_EQ(ShownTexts().back(), "提示:请选择指标列");
  // The header menu at grid column 2, the first indicator column, is answered with delete, which
  // removes the 证券代码 indicator and clears the selection.
  driver_->Push(ScriptedAnswer::Press(kCmdReportDeleteColumn));
  SendMessage(hwnd, kMsgReportHeaderMenu, 2, 0);
  EXPECT_EQ(data->GetListData()->GetColumnCount(), 1);
  EXPECT_EQ(data->GetSelectedColumn(), -1);

  // The column menu's 修改参数 (0x1958): the dialog opens with the column's values,
  // the new year rebuilds the caption.
  driver_->Push(ScriptedAnswer::Press(kCmdReportEditParam));
  driver_->Push(ScriptedAnswer::Press(IDOK).Choose(kIdYearCombo, 28));
  SendMessage(hwnd, kMsgReportHeaderMenu, 2, 0);
  // With the first indicator gone, 营业收入 moved from grid column 3 to column 2 and is now data
  // column 0.
  EXPECT_EQ(data->GetList()->GetColumnCaption(2), "营业收入\r2018年");
  EXPECT_EQ(data->GetListData()->GetColumn(0)->GetParameter("year"), "2018");
  // Cancelled: nothing changes.
  driver_->Push(ScriptedAnswer::Escape());
  // OnCommand reports the command handled even though the dialog was cancelled.
  EXPECT_TRUE(data->OnCommand(kCmdReportEditParam, 0));
  EXPECT_EQ(data->GetList()->GetColumnCaption(2), "营业收入\r2018年");

  // Clearing codes and indicators through the toolbar.
  SendMessage(hwnd, kMsgReportToolbar, kBtnClearCodes, kToolbarEventPress);
  EXPECT_EQ(data->GetList()->GetInt("V_List_Count"), 0);
  SendMessage(hwnd, kMsgReportToolbar, kBtnClearIndexes, kToolbarEventPress);
  EXPECT_EQ(data->GetListData()->GetColumnCount(), 0);
}

// "保存模板": the name is asked, the set is saved (0x65E7 then has the my-plan pane
// reload the sets); saving under a name that exists asks "方案名重复，是否覆盖？"
// first: 取消 sends nothing, 确定 overwrites.
TEST_F(ReportViewTest, SaveTemplateAsksBeforeOverwritingAndTheMyPlanPaneReloads) {
  // MyIndexData is a shared instance; clearing it keeps sets from earlier tests out of the list.
  ReportMyIndex::MyIndexData::GetInstance().Clear();
  ORBReportData* data = Open("沪深财务报表");
  HWND hwnd = data->GetSafeHwnd();
  data->AddSecurity("600000.sh", "浦发银行");
  TreeIndexData::ReportNodeData code = Node("证券代码", {"scode"});
  SendMessage(hwnd, kMsgReportAddIndex, 0, reinterpret_cast<LPARAM>(&code));
  auto* mine = dynamic_cast<ReportMyIndex::ORBReportMyIndex*>(panel_->GetPane(2));
  ASSERT_NE(mine, nullptr);
  // True once the my-plan pane lists an item with that name.
  auto listed = [&](const std::string& name) {
    for (const auto& item : mine->GetListData().GetItems())
      if (item->name == name) return true;
    return false;
  };
  // Counts the save requests the service has received since SetUp cleared the log.
  auto saves = [&] {
    size_t n = 0;
    for (const auto& a : services_->AccessLog()) n += a.path == "/sx-api/API/sxPlanOp";
    return n;
  };
  // The process id makes the template name differ from process to process.
  const std::string name = "模板-" + std::to_string(::getpid());
  driver_->Push(ScriptedAnswer::Press(1001).Field(1, name));
  SendMessage(hwnd, kMsgReportToolbar, kBtnSaveTemplate, kToolbarEventPress);
  ASSERT_TRUE(MessageLoop::Instance().RunUntil([&] { return listed(name); }, std::chrono::seconds(20)));
  EXPECT_EQ(saves(), 1u);

  // The same name again: the question, then 取消.
  driver_->Push(ScriptedAnswer::Press(1001).Field(1, name));
  // Two answers: the name, then Cancel for the duplicate-name question.
  driver_->Push(ScriptedAnswer::Press(MyMessageBox::kIdCancel));
  SendMessage(hwnd, kMsgReportToolbar, kBtnSaveTemplate, kToolbarEventPress);
  EXPECT_EQ(ShownTexts().back(), "提示:方案名重复，是否覆盖？");
  // The loop runs first, so any save sent after the cancel would already be logged before the
  // count.
  MessageLoop::Instance().RunUntilIdle();
  EXPECT_EQ(saves(), 1u);

  // 确定: saved with the overwrite operation.
  driver_->Push(ScriptedAnswer::Press(1001).Field(1, name));
  driver_->Push(ScriptedAnswer::Press(MyMessageBox::kIdOk));
  SendMessage(hwnd, kMsgReportToolbar, kBtnSaveTemplate, kToolbarEventPress);
  ASSERT_TRUE(MessageLoop::Instance().RunUntil([&] { return saves() == 2u; }, std::chrono::seconds(20)));
  // The repeated save carries optype 1, the overwrite operation, together with the name.
  EXPECT_TRUE(HasLineContaining("\"optype\":1,\"name\":\"" + name + "\""));
  // Both queued answers were consumed, so the question really was asked.
  EXPECT_EQ(driver_->Remaining(), 0u);
  MessageLoop::Instance().RunUntil([&] { return MessageLoop::Instance().PendingMessages() == 0; },
                                   std::chrono::seconds(5));
}

TEST_F(ReportViewTest, ColumnsAreNotChangedWhileAnExportRuns) {
  ORBReportData* data = Open("沪深财务报表");
  TreeIndexData::ReportNodeData code = Node("证券代码", {"scode"});
  // While an export runs, adding an indicator is ignored.
  data->SetExporting(true);
  SendMessage(data->GetSafeHwnd(), kMsgReportAddIndex, 0, reinterpret_cast<LPARAM>(&code));
  EXPECT_EQ(data->GetListData()->GetColumnCount(), 0);
  // Progress is shown in the splash title; at 100 the splash is turned off.
  SendMessage(data->GetSafeHwnd(), kMsgReportExportProgress, 40, 0);
  EXPECT_EQ(data->GetChart().GetSplashTitle(), "导出数据 (40%)");
  EXPECT_TRUE(data->GetChart().IsSplashEnabled());
  SendMessage(data->GetSafeHwnd(), kMsgReportExportProgress, 100, 0);
  EXPECT_FALSE(data->GetChart().IsSplashEnabled());
  data->SetExporting(false);
  SendMessage(data->GetSafeHwnd(), kMsgReportAddIndex, 0, reinterpret_cast<LPARAM>(&code));
  EXPECT_EQ(data->GetListData()->GetColumnCount(), 1);
}

TEST_F(ReportViewTest, CompanyPageOpensThroughTheLeftFrameExceptAbroad) {
  // A window whose procedure returns 0 for every message is registered as FrameMenu's notify
  // window.
  HWND left = Quillon::Host::CreateHostWindow([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
  FrameMenu::GetInstance().SetNotifyWindow(left);
  // A 海外 workspace refuses to open the company page.
  ORBReportData* abroad = Open("海外报表");
  abroad->AddSecurity("AAPL.fg", "Apple");
  EXPECT_FALSE(abroad->OpenCompanyPage(0));

  // Opening a second panel destroys the 海外 one.
  ORBReportData* data = Open("沪深财务报表");
  data->AddSecurity("600000.sh", "浦发银行");
  // The title of each page carries the counter as it was before the open. With 1000, the page is
  // "(C1000)企业背景" and the counter becomes 1001.
  const int counter = ORBReportData::PeekCompanyPageCounter();
  EXPECT_GE(counter, 1000);
  ASSERT_TRUE(data->OpenCompanyPage(0));
  EXPECT_EQ(ORBReportData::PeekCompanyPageCounter(), counter + 1);
  const std::string url = FrameMenu::GetInstance().GetPendingUrl();
  // rfind with position 0 matches only at the start, so this checks that the URL begins with the
  // jump prefix.
  EXPECT_EQ(url.rfind("http://quillon.chrome.function?fun=cmd_jumpurl&name=", 0), 0u) << url;
  EXPECT_NE(url.find(UrlEncodeComponent(Quillon::Text::Format("(C%d)企业背景", counter))), std::string::npos);
  // The company page path carries the user id and the row's code, URL-encoded into the jump link.
  EXPECT_NE(url.find(UrlEncodeComponent("/verdoNew/companybgc.html?userid=analyst01&symbol=600000.sh")),
            std::string::npos);
  FrameMenu::GetInstance().SetNotifyWindow(nullptr);
  DestroyWindow(left);
}

TEST_F(ReportViewTest, UploadPostsTheTableAndWarnsOnFailure) {
  ORBReportData* data = Open("沪深财务报表");
  data->AddSecurity("600000.sh", "浦发银行");
  auto column = std::make_shared<ReportIndexData>("净利润", "G-NP", kValueDecimal, "double");
  ASSERT_TRUE(data->AddIndex(column, false));
  Json::Value body;
  Json::CharReaderBuilder b;
  // Three entries: the fixed 证券代码 column (id -1), the name column (id -2) whose values are the
  // security names, and the indicator, whose value is empty because no data was fetched.
  std::string errs, text = data->BuildUploadBody();
  std::unique_ptr<Json::CharReader> r(b.newCharReader());
  ASSERT_TRUE(r->parse(text.data(), text.data() + text.size(), &body, &errs));
  const Json::Value& content = body["jsonContent"];
  EXPECT_EQ(content["indexcount"].asInt(), 3);
  ASSERT_EQ(content["indexlist"].size(), 3u);
  EXPECT_EQ(content["indexlist"][0]["name"].asString(), "证券代码");
  EXPECT_EQ(content["indexlist"][0]["id"].asInt(), -1);
  EXPECT_EQ(content["indexlist"][1]["id"].asInt(), -2);
  EXPECT_EQ(content["indexlist"][1]["value"][0].asString(), "浦发银行");
  EXPECT_EQ(content["indexlist"][2]["valuetype"].asString(), "double");
  EXPECT_EQ(content["indexlist"][2]["value"][0].asString(), "");
  // The text starts with jsonContent, then indexcount before indexlist, so key order is checked as
  // well as content.
  EXPECT_EQ(text.find("{\"jsonContent\":{\"indexcount\":3,\"indexlist\":[{\"name\":"), 0u);

  // Settled once every HTTP message has been released and no messages are queued.
  auto settled = [] {
    return MessageLoop::Instance().RunUntil(
        [] { return HttpMsgData::LiveCount() == 0 && MessageLoop::Instance().PendingMessages() == 0; },
        std::chrono::seconds(10));
  };
  // On success the request reaches the upload endpoint and no dialog is shown.
  ASSERT_TRUE(data->Upload());
  ASSERT_TRUE(MessageLoop::Instance().RunUntil(
      [] {
        for (const auto& a : services_->AccessLog())
          if (a.path == "/ehr-interface/oss/fileUpload") return true;
        return false;
      },
      std::chrono::seconds(10)));
  ASSERT_TRUE(settled());
  EXPECT_TRUE(driver_->Shown().empty());

  Quillon::Services::Fault f;
  // A code-1 reply makes the upload show a warning, which the queued OK answers.
  f.body = "{\"code\":1,\"message\":\"no\"}";
  services_->SetFault("/ehr-interface/oss/fileUpload", f);
  driver_->Push(ScriptedAnswer::Press(MyMessageBox::kIdOk));
  ASSERT_TRUE(data->Upload());
  // The reply is handled asynchronously, so the test waits for the warning to appear.
  ASSERT_TRUE(MessageLoop::Instance().RunUntil([this] { return !driver_->Shown().empty(); }, std::chrono::seconds(10)));
  EXPECT_EQ(ShownTexts().back(), "提示:上传浏览器数据失败");
}

TEST_F(ReportViewTest, DateTimePanelHasTheToolbarButHandlesNoMessages) {
  // The container is on the stack and is destroyed when the test returns, before TearDown.
  ORBPanelContainer c(48);
  RECT rc{0, 0, 1200, 600};
  c.CreateContainerWindow(rc, nullptr, 1);
  ORBModuleParams params(1);
  params[0].typeName = "_@TuTU_VRN_ReportData2_";
  ASSERT_TRUE(c.CreatePanelContent(params, 0));
  auto* data = dynamic_cast<DateTime::ORBReportData*>(c.Modules()[0]);
  ASSERT_NE(data, nullptr);
  // The date-time data panel has the same nine-button toolbar, yet the add-index message adds no
  // column.
  EXPECT_EQ(data->GetToolbar().Buttons().size(), 9u);
  TreeIndexData::ReportNodeData code = Node("证券代码", {"scode"});
  SendMessage(data->GetSafeHwnd(), kMsgReportAddIndex, 0, reinterpret_cast<LPARAM>(&code));
  EXPECT_EQ(data->GetListData()->GetColumnCount(), 0);
}

// The price chart under the list: one indicator over the dates its columns are
// taken at, for the list's top security. Columns of other indicators, and dates
// that are none, stay out; the chart-type combo, a refresh after the values
// changed, and the picture save (a real bitmap file for a ".bmp" name).
TEST_F(ReportViewTest, PriceChartPlotsTheIndicatorOverItsReportDates) {
  ORBReportData* data = Open("财务报表");
  ASSERT_NE(data, nullptr);
  VirtualListData& list = *data->GetListData();
  data->AddSecurity("600000.sh", "浦发银行");
  data->AddSecurity("600519.sh", "贵州茅台");
  // Adds a double indicator column with an rdate parameter set to date and returns its column id,
  // which the cells are stored under.
  auto column = [&](const char* name, const char* guid, const char* date) {
    auto c = std::make_shared<ReportIndexData>(name, guid, kValueDecimal, "double");
    c->AddParameter("scode");
    c->AddParameter("rdate", "报告期", 2);
    c->SetParameter("rdate", date);
    EXPECT_TRUE(data->AddIndex(c, false));
    return c->columnid;
  };
  // Added out of date order; a second indicator; a day that does not exist.
  const int y2025 = column("营业收入", "REV", "20251231");
  const int y2023 = column("营业收入", "REV", "20231231");
  const int profit = column("净利润", "NP", "20241231");
  const int y2024 = column("营业收入", "REV", "2024-12-31");
  const int bad = column("营业收入", "REV", "20230229");
  // Cells must exist for each row and column before values are stored into them.
  list.PrepareCells();
  auto store = [&](const char* code, int columnId, double v) {
    list.FindRow(code)->Cell(columnId)->Store(Json::Value(v), kValueDecimal);
  };
  store("600000.sh", y2025, 300.5);
  store("600000.sh", y2023, 100.25);
  store("600000.sh", y2024, 200);
  store("600000.sh", profit, 9);
  store("600000.sh", bad, 999);
  // 600519.sh has only the 2024 营业收入 value.
  store("600519.sh", y2024, 50);

  data->OnToolbar(kBtnShowChart, kToolbarEventPress);
  ASSERT_TRUE(data->IsChartShown());
  Quillon::UI::IFramePainting* frame = data->GetPriceFrame();
  ASSERT_NE(frame, nullptr);
  auto points = [&] {
    std::vector<std::pair<int, double>> out;
    const auto& p = data->GetChartPoints();
    for (int i = 0; i < p.GetCount(); ++i)
      out.emplace_back(const_cast<Quillon::UI::ChartDataArray<tagReportChartPoint>&>(p)[i].date,
                       const_cast<Quillon::UI::ChartDataArray<tagReportChartPoint>&>(p)[i].value);
    return out;
  };
  auto labels = [&] {
    std::vector<std::string> out;
    for (int i = 0; i < frame->GetVerticalInfoCount(); ++i) out.push_back(frame->GetVerticalInfo(i)->text);
    return out;
  };
  using Points = std::vector<std::pair<int, double>>;
  // The points are sorted by date; the 净利润 column and the invalid date stay out, and the labels
  // show the dates with dashes.
  EXPECT_EQ(points(), (Points{{20231231, 100.25}, {20241231, 200}, {20251231, 300.5}}));
  EXPECT_EQ(labels(), (std::vector<std::string>{"2023-12-31", "2024-12-31", "2025-12-31"}));
  EXPECT_EQ(data->GetChartCode(), "600000.sh");
  EXPECT_EQ(frame->GetInt("Frame_XPoint_Count", 0), 3);

  // The chart-type combo: item 0 lines, any other bars.
  for (int item : {1, 0, 2}) {
    SendMessage(data->GetSafeHwnd(), kMsgReportChartType, item, 0);
    ASSERT_EQ(frame->GetChartPaints().size(), 1u);
    EXPECT_EQ(frame->GetChartPaints()[0]->GetType(), item == 0 ? kChartTypeLine : kChartTypeBar) << item;
  }
  // A press on it (the window's button command) takes the other item: lines, then bars.
  for (int press : {1, 2}) {
    // Each press switches to the other type: from bars (item 2 above), press 1 gives lines and
    // press 2 gives bars again, and the combo text follows.
    data->OnCommand((WPARAM)(ReportToolbar::kChartTypeId | (kButtonClicked << 16)), 0);
    const bool bars = press == 2;
    EXPECT_EQ(frame->GetChartPaints()[0]->GetType(), bars ? kChartTypeBar : kChartTypeLine) << press;
    EXPECT_EQ(data->GetToolbar().ChartType()->GetWindowTextW(), bars ? "柱状图" : "线性图");
  }

  // New values reach the chart on a refresh; the sorted list's top security leads.
  store("600000.sh", y2024, 250);
  SendMessage(data->GetSafeHwnd(), kMsgReportChartRefresh, 0, 0);
  EXPECT_EQ(points(), (Points{{20231231, 100.25}, {20241231, 250}, {20251231, 300.5}}));
  // Grid column 5 is data column 3 (y2024) after the two fixed columns; ascending, 50 comes before
  // 250.
  list.Sort(2 + 3);  // 营业收入 at 2024-12-31, ascending: 600519.sh first
  SendMessage(data->GetSafeHwnd(), kMsgReportChartRefresh, 0, 0);
  EXPECT_EQ(data->GetChartCode(), "600519.sh");
  EXPECT_EQ(points(), (Points{{20241231, 50}}));
  // The selected column chooses the indicator.
  data->SelectColumn(2);
  SendMessage(data->GetSafeHwnd(), kMsgReportChartRefresh, 0, 0);
  EXPECT_EQ(data->GetChartIndexName(), "净利润");
  EXPECT_EQ(points(), (Points{{20241231, 9}}));

  // The picture checks need the chart renderer and are skipped without it.
  if (!Quillon::UI::ChartRenderAvailable()) return;
  const std::string bmp = Home() + "chart.bmp", png = Home() + "chart.png";
  ASSERT_TRUE(data->SaveBitmap(bmp));
  ASSERT_TRUE(data->SaveBitmap(png));
  std::string bytes;
  ASSERT_TRUE(Quillon::Path::ReadFile(bmp, bytes));
  Quillon::UI::RenderedImage fromBmp, fromPng;
  ASSERT_TRUE(Quillon::UI::DecodeBmp(bytes, fromBmp));
  ASSERT_TRUE(Quillon::UI::LoadPngImage(png, fromPng));
  EXPECT_EQ(fromBmp.width, data->GetChart().GetWidth());
  EXPECT_EQ(fromBmp.height, data->GetChart().GetHeight());
  ASSERT_EQ(fromBmp.width, fromPng.width);
  ASSERT_EQ(fromBmp.height, fromPng.height);
  // The same picture in both files (the bitmap's rows bottom-up, its pixels over white).
  size_t same = 0;
  // The PNG's alpha is forced opaque before comparing, since the bitmap holds the same pixels laid
  // over white.
  for (size_t i = 0; i < fromPng.pixels.size(); ++i) same += (fromPng.pixels[i] | 0xFF000000u) == fromBmp.pixels[i];
  // At least 99% of the pixels must match.
  EXPECT_GT(same, fromPng.pixels.size() * 99 / 100);
}

}  // namespace
