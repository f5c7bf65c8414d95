// The self-selected block navigator (group list, choice, editing against the
// sample services) and the market navigation search.
#include <gtest/gtest.h>

#include <cpprest/http_client.h>

#include "browser/BrowserHooks.h"
#include "frame/FrameMenu.h"
#include "frame/ORBFrameLeftUrl.h"
#include "host/Browser.h"
#include "host/Module.h"
#include "host/Quotes.h"
#include "host/Securities.h"
#include "host/Window.h"
#include "navigation/CompetitorData.h"
#include "navigation/ORBNavMarket.h"
#include "navigation/ORBSelfCommBlockNavi.h"
#include "quotes/GlobalHQData.h"
#include "support/TestHome.h"
#include "support/net_Services.h"

namespace V = Quillon::ORB::VERDAN;

namespace {

// Hosts the self-block navigator module in a 240x700 window. The competitor cache is seeded and
// loaded first, and the window procedure records every kMsgNewBlock message the navigator posts.
// One sample-services instance is shared by the whole suite.
class SelfBlockTest : public verdan_test::HostFixture {
 protected:
  // The released raw pointer is owned by the fixture and deleted once in TearDownTestSuite, so
  // every test in the suite talks to the same services.
  static void SetUpTestSuite() { services_ = Quillon::Testing::NetStartServices().release(); }
  static void TearDownTestSuite() {
    delete services_;
    services_ = nullptr;
  }
  void SetUp() override {
    HostFixture::SetUp();
    ASSERT_TRUE(services_->IsRunning());
    // Points FrameMenu at the sample services, so the reload after an edit fetches from them.
    // TearDown resets the override to empty so other suites are not affected.
    V::FrameMenu::SetApiBaseOverride(services_->BaseUrl());
    Quillon::Host::ClearBrowserRecords();
    // Three groups are seeded: 甲组, one whose byname is empty, and 乙组 listing 000001.sz twice. The
    // tests expect the empty-named group to be absent from the list and the duplicate in 乙组 to
    // collapse to one security.
    WriteHomeFile("locache/competitordata.json",
                  R"({"code":0,"result":[{"byname":"甲组","list":[{"seccode":"600000.sh","secname":"浦发银行"}]},)"
                  R"({"byname":"","list":[{"seccode":"600030.sh","secname":"中信证券"}]},)"
                  R"({"byname":"乙组","list":[{"seccode":"000001.sz","secname":"平安银行"},)"
                  R"({"seccode":"000001.sz","secname":"平安银行"}]}]})");
    // Loaded before the module is created, so the navigator builds its list from this cache.
    V::CompetitorData::GetInstance()->LoadJsonFile();
    // Captures wParam and lParam of each kMsgNewBlock. The messages are posted, so got_ only fills
    // once the message loop runs.
    workspace_ = Quillon::Host::CreateHostWindow([this](HWND, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
      if (msg == V::kMsgNewBlock) got_.push_back({wp, lp});
      return 0;
    });
    MoveWindow(workspace_, 0, 0, 240, 700, FALSE);
    module_ = Quillon::Host::CreateModule("@Verdan_SelfComm_Navi", workspace_);
    // The cast yields null if the module name resolves to another type, and the ASSERT then ends
    // the test before navi_ is used.
    navi_ = dynamic_cast<V::ORBSelfCommBlockNavi*>(module_);
    ASSERT_TRUE(navi_);
  }
  void TearDown() override {
    // module_ stays null when SetUp asserted before creating it.
    if (module_) Quillon::Host::DestroyModule(module_);
    DestroyWindow(workspace_);
    V::FrameMenu::SetApiBaseOverride("");
    HostFixture::TearDown();
  }
  // Reads the group names in list row order from the navigator's data.
  std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (int i = 0; i < navi_->GetData().GetNameCount(); ++i) out.push_back(navi_->GetData().GetName(i));
    return out;
  }

  static Quillon::Services::SampleServices* services_;
  HWND workspace_ = nullptr;
  TavModule9* module_ = nullptr;
  V::ORBSelfCommBlockNavi* navi_ = nullptr;
  // One pair per kMsgNewBlock, in arrival order.
  std::vector<std::pair<WPARAM, LPARAM>> got_;
};
Quillon::Services::SampleServices* SelfBlockTest::services_ = nullptr;

// Row order follows the cache, with the empty-named group left out, so 甲组 is row 0 and 乙组 is row
// 1.
TEST_F(SelfBlockTest, ListsNamedGroupsAndSelectsByName) {
  EXPECT_EQ(Names(), (std::vector<std::string>{"甲组", "乙组"}));
  EXPECT_EQ(navi_->GetListPaint()->GetInt("V_List_Count", -1), 2);
  // Nothing is selected until a name is chosen, shown as -1.
  EXPECT_EQ(navi_->GetData().GetSelected(), -1);
  navi_->SelectByName("乙组");
  EXPECT_EQ(navi_->GetListPaint()->GetInt("CE_L_Click_Select_Row", -1), 1);
  std::vector<Quillon::UI::tagVirtualListItem> cell;
  ASSERT_TRUE(navi_->GetListPaint()->GetListCell(1, 0, cell));
  EXPECT_EQ(cell[0].text, "乙组");
  // The selected row is painted with white text and carries the selected flag.
  EXPECT_EQ(cell[0].textColor, 0xFFFFFFu);
  EXPECT_TRUE(cell[0].flag & V::kSelectedItemFlag);
  // An empty name and an unknown name both leave the selection where it was, at row 1.
  navi_->SelectByName("");
  navi_->SelectByName("无此组");
  EXPECT_EQ(navi_->GetData().GetSelected(), 1);
}

TEST_F(SelfBlockTest, ChoosingARowPostsTheGroupBlock) {
  // With two rows, -1 is below the range and 2 and 5 are past its end, so each returns a null
  // block and posts nothing.
  for (int row : {-1, 2, 5}) EXPECT_FALSE(navi_->ChooseRow(row)) << row;
  Quillon::Host::MessageLoop::Instance().RunUntilIdle();
  EXPECT_TRUE(got_.empty());

  // Row 1 is 乙组, whose two identical entries give a block of count 1.
  V::Classification::StockListPtr block = navi_->ChooseRow(1);
  ASSERT_TRUE(block);
  EXPECT_EQ(block->GetName(), "乙组");
  EXPECT_EQ(block->GetCount(), 1);  // the block holds each security once
  // Choosing also makes the same block object the global current list.
  EXPECT_EQ(V::GlobalHQData::GetInstance()->GetCurrentList(), block);
  Quillon::Host::MessageLoop::Instance().RunUntilIdle();
  ASSERT_EQ(got_.size(), 1u);
  // wParam carries the raw block pointer and lParam is 1.
  EXPECT_EQ(got_[0].first, reinterpret_cast<WPARAM>(block.get()));
  EXPECT_EQ(got_[0].second, 1);
}

TEST_F(SelfBlockTest, EditingOpensTheEditorAndReloadsTheGroups) {
  navi_->SelectByName("甲组");
  navi_->SetClassificationName("自定义-沪深");
  // The high word 10 is the click code and the low word is the button id. The dialog is captured
  // by the browser records cleared in SetUp.
  EXPECT_TRUE(navi_->OnCommand((WPARAM)((10 << 16) | V::kSelfBlockEditButton), 0));
  auto dialogs = Quillon::Host::BrowserDialogs();
  ASSERT_EQ(dialogs.size(), 1u);
  // The editor page URL is built on the web domain and carries the user id as its query.
  EXPECT_EQ(dialogs[0].url, "http://" + V::FrameMenu::GetInstance().GetWebDomain() +
                                "/verdoNew/addBenchCompanys.html?userid=analyst01");
  EXPECT_EQ(dialogs[0].width, 966);
  EXPECT_EQ(dialogs[0].height, 592);
  EXPECT_EQ(dialogs[0].title, "");
  // The groups are fetched in the background: the list keeps the cached groups
  // until the reload is in force, then shows the server's, nothing selected.
  EXPECT_EQ(Names(), (std::vector<std::string>{"甲组", "乙组"}));
  // Pumps the loop for up to 10 seconds until the names differ from the cached pair, which means
  // the server's groups are in force.
  ASSERT_TRUE(Quillon::Host::MessageLoop::Instance().RunUntil(
      [&] {
        return Names() != std::vector<std::string>{"甲组", "乙组"};
      },
      std::chrono::seconds(10)));
  // The expected names come from the reloaded CompetitorData singleton, and the sample services
  // hold at least three groups.
  std::shared_ptr<V::CompetitorData> holder = V::CompetitorData::GetInstance();
  std::vector<std::string> expected;
  for (int i = 0; i < holder->GetGroupCount(); ++i) expected.push_back(holder->GetGroup(i)->GetName());
  ASSERT_GE(expected.size(), 3u);
  EXPECT_EQ(Names(), expected);
  // After the reload the selection is cleared and the scroll offset is back at 0.
  EXPECT_EQ(navi_->GetData().GetSelected(), -1);
  EXPECT_EQ(navi_->GetListPaint()->GetInt("CE_L_DataOffset", -1), 0);
  // The tree's custom groups follow too.
  EXPECT_TRUE(navi_->GetView().FindItemByName(expected[0]));
  EXPECT_FALSE(navi_->GetView().FindItemByName("甲组"));
  // Another click code on the button is not an edit.
  EXPECT_FALSE(navi_->OnCommand((WPARAM)((11 << 16) | V::kSelfBlockEditButton), 0));
}

// The editor as a user works it: the dialog shows the page, the user makes a group
// and adds a company with its forms and closes the dialog; the list then shows the
// group, and choosing it gives a block of that company.
TEST_F(SelfBlockTest, AGroupMadeOnTheEditorPageIsListedOnceTheDialogCloses) {
  std::string shown;
  int posted = 0;
  // Stands in for the dialog. It GETs the page path from the services, posts two forms, and counts
  // 303 replies; redirects are turned off so the 303 itself is seen rather than followed.
  Quillon::Host::SetBrowserDialogRunner([&](const std::string& url, int, int, const std::string&) {
    // The path starts at the first '/' after the scheme, which skips the host part.
    const std::string page = url.substr(url.find('/', std::string("http://").size()));
    web::http::client::http_client_config config;
    config.set_max_redirects(0);
    web::http::client::http_client browser(services_->BaseUrl(), config);
    shown = browser.request(web::http::methods::GET, page).get().extract_utf8string(true).get();
    for (const std::string& form : {"action=addGroup&name=" + V::UrlEncodeComponent("港口对标"),
                                    "action=addMember&group=" + V::UrlEncodeComponent("港口对标") + "&security=600000"})
      posted += browser.request(web::http::methods::POST, page, form, "application/x-www-form-urlencoded")
                    .get()
                    .status_code() == 303;
    return 1;
  });
  EXPECT_TRUE(navi_->OnCommand((WPARAM)((10 << 16) | V::kSelfBlockEditButton), 0));
  // Clearing the runner lets later tests use the default dialog handling.
  Quillon::Host::SetBrowserDialogRunner(nullptr);
  EXPECT_NE(shown.find("编辑自选板块"), std::string::npos);
  EXPECT_EQ(posted, 2);
  auto listed = [&] {
    std::vector<std::string> names = Names();
    return std::find(names.begin(), names.end(), "港口对标") != names.end();
  };
  ASSERT_TRUE(Quillon::Host::MessageLoop::Instance().RunUntil(listed, std::chrono::seconds(10)));
  const std::vector<std::string> names = Names();
  // The row is the index of the new group in the list.
  const int row = (int)(std::find(names.begin(), names.end(), "港口对标") - names.begin());
  V::Classification::StockListPtr block = navi_->ChooseRow(row);
  ASSERT_TRUE(block);
  ASSERT_EQ(block->GetCount(), 1);
  EXPECT_EQ(block->GetName(), "港口对标");

  // Left as the other tests of this program expect the user's groups.
  web::http::client::http_client_config config;
  config.set_max_redirects(0);
  web::http::client::http_client browser(services_->BaseUrl(), config);
  // The removal form is likewise answered with 303 rather than a redirect being followed.
  EXPECT_EQ(
      browser
          .request(web::http::methods::POST, "/verdoNew/addBenchCompanys.html?userid=analyst01",
                   "action=removeGroup&group=" + V::UrlEncodeComponent("港口对标"), "application/x-www-form-urlencoded")
          .get()
          .status_code(),
      303);
}

TEST_F(SelfBlockTest, TreeNodesAreChosenLikeInTheNavigationTree) {
  // The tree must be on the custom classification before its nodes can be looked up by name.
  navi_->SetClassificationName("自定义-沪深");
  navi_->SelectTreeItemByName("乙组");
  HTREEITEM item = navi_->GetTreeCtrl().GetSelectedItem();
  ASSERT_TRUE(item);
  EXPECT_EQ(navi_->GetTreeCtrl().GetItemText(item), "乙组");
  // A click makes 乙组 the current block and posts one kMsgNewBlock, the same as ChooseRow does.
  ASSERT_TRUE(navi_->GetTreeCtrl().ClickItem(item));
  ASSERT_TRUE(navi_->GetCurrentBlock());
  EXPECT_EQ(navi_->GetCurrentBlock()->GetStock(0), "000001.sz");
  Quillon::Host::MessageLoop::Instance().RunUntilIdle();
  ASSERT_EQ(got_.size(), 1u);
}

// ---- market navigation ----

class MarketSearchTest : public verdan_test::HostFixture {
 protected:
  // Generated quote tables give the searches their securities; TearDown removes them again.
  void SetUp() override {
    HostFixture::SetUp();
    Quillon::Host::InstallQuoteTables(Quillon::Host::GenerateSampleSecurities());
  }
  void TearDown() override {
    Quillon::Host::RemoveQuoteTables();
    HostFixture::TearDown();
  }
};

TEST_F(MarketSearchTest, CodesFirstWithinTheChosenMarket) {
  V::MarketEditSearchOper op;
  ASSERT_TRUE(op.Search("600000"));
  EXPECT_TRUE(HasLine("Edit search start..."));
  ASSERT_FALSE(op.GetResults().empty());
  EXPECT_EQ(op.GetResults()[0].symbol, "600000.sh");
  // An rfind anchored at position 0 tests that the display text starts with "600000-".
  EXPECT_EQ(op.GetResults()[0].display.rfind("600000-", 0), 0u);
  EXPECT_LE((int)op.GetResults().size(), V::MarketEditSearchOper::kMaxResults);
  op.SetMarket(5);  // Hong Kong
  ASSERT_TRUE(op.Search("0"));
  // After the market change, every result symbol must carry .hk.
  for (const auto& r : op.GetResults()) EXPECT_NE(r.symbol.find(".hk"), std::string::npos) << r.symbol;
  // An empty query returns false and clears the earlier results.
  EXPECT_FALSE(op.Search(""));
  EXPECT_TRUE(op.GetResults().empty());
}

TEST(MarketEntryFormatTest, ThreePartsOrTwo) {
  // With a market the three parts are joined by '-'; without one, the code and name are joined
  // with no separator.
  EXPECT_EQ(V::MarketEditSearchOper::FormatEntry("600000", "浦发银行", "sh"), "600000-浦发银行-sh");
  EXPECT_EQ(V::MarketEditSearchOper::FormatEntry("600000", "浦发银行", ""), "600000浦发银行");
}

}  // namespace
