// The user's own indicator sets: reply handling, the download from the sample
// services after a save, and the my-plan panel applying a set to the report.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "frame/FrameMenu.h"
#include "host/Module.h"
#include "host/SysKit.h"
#include "host/Window.h"
#include "report/MyIndexData.h"
#include "report/ORBReportData.h"
#include "report/ORBReportMyIndex.h"
#include "report/ORBReportViewPanel.h"
#include "services/SampleServices.h"
#include "services/endpoints/PlanOpStore.h"
#include "support/TestHome.h"
#include "support/net_Services.h"

using namespace Quillon::ORB::VERDAN;
using namespace Quillon::ORB::VERDAN::ReportView;
using namespace Quillon::ORB::VERDAN::ReportView::ReportMyIndex;
using Quillon::Host::MessageLoop;

namespace {

Json::Value Parse(const std::string& text) {
  Json::Value v;
  Json::Reader().parse(text, v);
  return v;
}

// The first reply carries five sets, and only A (沪深) and B (港股) are kept: the set without a name,
// C without a date and D with a null index list are dropped. Inside A, the indicators whose guid
// is null or missing are dropped, which leaves one. A text date keeps its leading digits, so
// "2019-12-31" gives 2019 and "20200101" gives 20200101.
TEST(MyIndexDataTest, ReplyHandling) {
  // MyIndexData is one shared instance, so whatever this test loads stays there until the Clear at
  // the end.
  MyIndexData& store = MyIndexData::GetInstance();
  ASSERT_TRUE(store.ParseReply(Parse(
      R"({"code":0,"myindex":[{"name":"A","market":"沪深","date":"2019-12-31","index":[{"guid":"G1","name":"净利润","returntype":"double","query":[{"field":"fyear","value":"2019"}]},{"guid":null,"name":"x"},{"name":"no guid"}]},{"name":"B","market":"港股","date":"20200101","index":[]},{"market":"沪深","date":"1","index":[]},{"name":"C","market":"沪深","index":[]},{"name":"D","market":"沪深","date":"2","index":null}]})")));
  auto hs = store.GetItems("沪深");
  ASSERT_EQ(hs.size(), 1u);
  EXPECT_EQ(hs[0]->name, "A");
  EXPECT_EQ(hs[0]->date, 2019);
  ASSERT_EQ(hs[0]->indicators.size(), 1u);
  EXPECT_EQ(hs[0]->indicators[0].guid, "G1");
  EXPECT_EQ(hs[0]->indicators[0].returntype, "double");
  EXPECT_EQ(hs[0]->indicators[0].GetParameter("fyear"), "2019");
  ASSERT_EQ(store.GetItems("港股").size(), 1u);
  EXPECT_EQ(store.GetItems("港股")[0]->date, 20200101);
  // Exists matches the name and the market together.
  EXPECT_TRUE(store.Exists("A", "沪深"));
  EXPECT_FALSE(store.Exists("A", "港股"));

  // A number date beyond the integer range refuses its own set; the others stay.
  ASSERT_TRUE(store.ParseReply(Parse(
      R"({"code":0,"myindex":[{"name":"E","market":"沪深","date":20191231,"index":[]},)"
      R"({"name":"F","market":"沪深","date":99999999999,"index":[]},)"
      R"({"name":"G","market":"沪深","date":1.5e300,"index":[]},{"name":"H","market":"沪深","date":-3,"index":[]}]})")));
  // A successful reply replaces the whole store, so A from the first reply is gone and only E and
  // H are left. F (99999999999) and G (1.5e300) do not fit an int, while -3 does. The kept sets
  // keep the order of the reply.
  auto kept = store.GetItems("沪深");
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0]->name, "E");
  EXPECT_EQ(kept[0]->date, 20191231);
  EXPECT_EQ(kept[1]->name, "H");
  // Reloads exactly one 沪深 set, which gives the failure loop below a known count to check against.
  ASSERT_TRUE(store.ParseReply(Parse(
      R"({"code":0,"myindex":[{"name":"A","market":"沪深","date":"2019-12-31","index":[]},{"name":"B","market":"港股","date":"1","index":[]}]})")));

  // Failures leave the store as it is.
  for (const char* bad :
       {R"({"code":1,"myindex":[]})", R"({"code":0})", R"({"code":0,"myindex":null})", R"({"myindex":{}})", "[]"}) {
    SCOPED_TRACE(bad);
    // The failures are: a nonzero code, a missing myindex, a null myindex, an object with no code,
    // and a top-level array.
    EXPECT_FALSE(store.ParseReply(Parse(bad)));
    EXPECT_EQ(store.GetItems("沪深").size(), 1u);
  }
  // Clearing here stops this test's sets from showing up in later tests that use the shared store.
  store.Clear();
}

// The sample services start once for the whole suite and are shared. Each test points the API base
// at them, clears the store and saves one plan per market for the fixture's account.
class MyIndexServicesTest : public verdan_test::HostFixture {
 protected:
  static void SetUpTestSuite() { services_ = Quillon::Testing::NetStartServices().release(); }
  static void TearDownTestSuite() {
    delete services_;
    services_ = nullptr;
  }
  void SetUp() override {
    HostFixture::SetUp();
    FrameMenu::SetApiBaseOverride(services_->BaseUrl());
    MyIndexData::GetInstance().Clear();
    std::string error;
    Json::Value index = Parse(
        R"([{"guid":"G-PROFIT","name":"净利润","returntype":"double","query":[{"field":"fyear","value":"2019"},{"field":"rpttype","value":"1"}]},{"guid":"G-NAME","name":"简称","returntype":"string"}])");
    // Both plans hold two indicators: G-PROFIT with the query parameters fyear and rpttype, and
    // G-NAME with no parameters. PlanOpSave returns 0 on success and fills error otherwise.
    ASSERT_EQ(Quillon::Services::PlanOpSave(account_, 1, "我的沪深", "沪深", index, error), 0) << error;
    ASSERT_EQ(Quillon::Services::PlanOpSave(account_, 1, "我的港股", "港股", index, error), 0) << error;
  }
  void TearDown() override {
    // The panel is released first, before the plans are deleted and the host fixture is torn down.
    panel_.reset();
    Quillon::Services::PlanOpDelete(account_, "我的沪深", "沪深");
    Quillon::Services::PlanOpDelete(account_, "我的港股", "港股");
    MyIndexData::GetInstance().Clear();
    HostFixture::TearDown();
  }
  static Quillon::Services::SampleServices* services_;
  std::unique_ptr<ORBReportViewPanel> panel_;
};
Quillon::Services::SampleServices* MyIndexServicesTest::services_ = nullptr;

// The download posts only the userid as JSON and logs the raw reply after a "data:" line followed
// by CRLF.
TEST_F(MyIndexServicesTest, DownloadBringsTheSavedSetsWithTheirParameters) {
  ASSERT_TRUE(MyIndexData::GetInstance().DownloadDataAndWait());
  EXPECT_TRUE(HasLineContaining("[MyIndexData::DownloadData] Post:{\"userid\":\"" + account_ + "\"}"));
  EXPECT_TRUE(HasLineContaining("[MyIndexData::DownloadData] data:\r\n{"));
  auto sets = MyIndexData::GetInstance().GetItems("沪深");
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_EQ(sets[0]->name, "我的沪深");
  // Only a lower bound is checked, because the saved date is not set by the test.
  EXPECT_GT(sets[0]->date, 2000);
  ASSERT_EQ(sets[0]->indicators.size(), 2u);
  EXPECT_EQ(sets[0]->indicators[0].GetParameter("rpttype"), "1");
  // A returntype of "double" is read back as valuetype kValueDecimal.
  EXPECT_EQ(sets[0]->indicators[0].valuetype, kValueDecimal);
  EXPECT_EQ(sets[0]->indicators[1].returntype, "string");
}

// In the panel named 港股报表, pane 0 is the report data and pane 2 is the Hong Kong my-index list.
TEST_F(MyIndexServicesTest, HongKongPanelListsItsSetsAndAppliesTheChosenOne) {
  panel_ = std::make_unique<ORBReportViewPanel>();
  panel_->SetName("港股报表");
  RECT rc{0, 0, 1400, 800};
  panel_->CreateContainerWindow(rc, nullptr, 1);
  panel_->CreatePanelContent({}, 0);
  auto* data = dynamic_cast<ORBReportData*>(panel_->GetPane(0));
  auto* mine = dynamic_cast<ORBReportMyHKIndex*>(panel_->GetPane(2));
  ASSERT_NE(data, nullptr);
  ASSERT_NE(mine, nullptr);
  ASSERT_TRUE(MyIndexData::GetInstance().DownloadDataAndWait());
  // The list fills through the message loop after the download, so the test waits for it for up to
  // 10 s.
  ASSERT_TRUE(MessageLoop::Instance().RunUntil([&] { return mine->GetListData().GetItems().size() == 1; },
                                               std::chrono::seconds(10)));
  EXPECT_EQ(mine->GetListData().GetItems()[0]->name, "我的港股");
  EXPECT_EQ(mine->GetList()->GetInt("V_List_Count"), 1);
  auto* items = mine->GetListData().GetItem(0, 1);
  ASSERT_EQ(items->GetCount(), 1);
  // Column 1 of row 0 shows the set's date as a plain integer.
  EXPECT_EQ((*items)[0].text, Quillon::Text::Format("%d", mine->GetListData().GetItems()[0]->date));

  // A row beyond the list does nothing; row 0 replaces the report's columns.
  PostMessage(mine->m_hWnd, kMsgMyIndexSelect, 5, 0);
  // The posted selection for row 5 is handled here, and because the list has only one row, the
  // report keeps zero columns.
  MessageLoop::Instance().RunUntilIdle();
  EXPECT_EQ(data->GetListData()->GetColumnCount(), 0);
  PostMessage(mine->m_hWnd, kMsgMyIndexSelect, 0, 0);
  // Applying row 0 also goes through the message loop, so the test waits until both indicators of
  // the set have become columns.
  ASSERT_TRUE(MessageLoop::Instance().RunUntil([&] { return data->GetListData()->GetColumnCount() == 2; },
                                               std::chrono::seconds(10)));
  EXPECT_EQ(data->GetListData()->GetColumn(0)->guid, "G-PROFIT");
  EXPECT_EQ(data->GetListData()->GetColumn(0)->GetParameter("fyear"), "2019");
}

}  // namespace
