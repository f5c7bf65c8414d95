// The left frame through posted messages: the top menu's click lists the children
// and opens the first; each item kind becomes its record, keys and message; the
// rights check, the quote-data check and the selection sync.
#include <gtest/gtest.h>

#include "FramePanelsFixture.h"
#include "frame/FrameMenu.h"
#include "host/Environment.h"
#include "host/SysKit.h"
#include "host/Window.h"
#include "module/Config.h"
#include "session/Authority.h"

namespace V = Quillon::ORB::VERDAN;

namespace verdan_test {
namespace {

class FrameLeftRoutingTest : public FramePanelsFixture {
 protected:
  void SetUp() override {
    FramePanelsFixture::SetUp();
    CreatePanels();
    TakeRecords();
  }
  void Post(HWND h, UINT msg, WPARAM wp, LPARAM lp = 0) { ASSERT_TRUE(PostMessage(h, msg, wp, lp)); }
  int TopIndexOf(const std::string& name) {
    auto& menu = const_cast<Quillon::UI::ChartDataArray<V::tagFrameMainMenuItem>&>(Top()->GetMainMenu());
    for (int i = 0; i < menu.GetCount(); ++i)
      if (name == menu[i].text) return i;
    return -1;
  }
};

TEST_F(FrameLeftRoutingTest, TopMenuClickListsChildrenInLeftFrameAndOpensTheFirst) {
  Post(Top()->GetSafeHwnd(), V::kMsgChartClick, V::ORBFrameMenuNew::kPainterId, TopIndexOf("报表"));
  auto records = TakeRecords();
  EXPECT_EQ(ListTexts(), (std::vector<std::string>{"财务报表", "日期报表", "我的指标", "指标方案", "报表版式"}));
  EXPECT_EQ(Left()->GetSelectedIndex(), 0);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].msg, 26093u);
  EXPECT_EQ(records[0].name, "财务报表");
  EXPECT_TRUE(HasLine("[ORBFrameLeft::OpenReportWorkspace] Open 财务报表"));

  // A top entry that is a page itself opens it, with the list emptied.
  Post(Top()->GetSafeHwnd(), V::kMsgChartClick, V::ORBFrameMenuNew::kPainterId, TopIndexOf("资讯"));
  records = TakeRecords();
  EXPECT_TRUE(ListTexts().empty());
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].keys[V::Config::kKeyCefTitle], "资讯");

  // A click from another painter is not the menu's.
  Post(Top()->GetSafeHwnd(), V::kMsgChartClick, 4242, TopIndexOf("行情"));
  EXPECT_TRUE(TakeRecords().empty());
}

struct KindCase {
  const char* name;
  UINT msg;
  const char* recordName;  // "" = item name
  const char* line;        // the routing log line, %s filled by the test
};

TEST_F(FrameLeftRoutingTest, EachKindPostsItsRecordKeysAndMessage) {
  const std::string web = V::FrameMenu::GetInstance().GetWebDomain();
  auto hs = Item("沪深行情");
  auto page = Item("公司公告");
  ASSERT_TRUE(hs && page);

  Post(Left()->GetSafeHwnd(), V::kMsgOpenMenuItem, (WPARAM)hs->GetId());
  auto r = TakeRecords();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].msg, 26092u);
  EXPECT_EQ(r[0].name, "沪深行情");
  EXPECT_EQ(r[0].keys[V::Config::kKeyWorkspacePath], hs->GetLocalPath());
  EXPECT_TRUE(HasLine("[ORBFrameLeft::OpenLocalWorkspace] Open 沪深行情. local path : " + hs->GetLocalPath()));

  Post(Left()->GetSafeHwnd(), V::kMsgOpenMenuItem, (WPARAM)page->GetId());
  r = TakeRecords();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].msg, 25737u);
  EXPECT_EQ(r[0].name, "@@PANEL_CEF");
  EXPECT_EQ(r[0].keys[V::Config::kKeyCefUrl], page->GetTarget());
  EXPECT_EQ(r[0].keys[V::Config::kKeyCefTitle], "公司公告");
  EXPECT_TRUE(HasLine("[ORBFrameLeft::OpenWebWorkspace] Open 公司公告. url=" + page->GetTarget()));

  // Two openings of the same analysis item get consecutive titles.
  auto analysis = Item("公司分析");
  const int first = V::ORBFrameLeft::PeekAnalysisTitleCounter();
  Post(Left()->GetSafeHwnd(), V::kMsgOpenMenuItem, (WPARAM)analysis->GetId());
  Post(Left()->GetSafeHwnd(), V::kMsgOpenMenuItem, (WPARAM)analysis->GetId());
  r = TakeRecords();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].msg, 26094u);
  EXPECT_EQ(r[0].name, "(E" + std::to_string(first) + ")公司分析");
  EXPECT_EQ(r[1].name, "(E" + std::to_string(first + 1) + ")公司分析");
  EXPECT_TRUE(r[0].keys.empty());

  // A folder (kind 0) opens nothing.
  Post(Left()->GetSafeHwnd(), V::kMsgOpenMenuItem, (WPARAM)Item("我的指标")->GetId());
  EXPECT_TRUE(TakeRecords().empty());
}

TEST_F(FrameLeftRoutingTest, PlaceholdersAreExpandedAndEncoded) {
  g_ORBEnvirormentVariables.AddVariables(V::Config::kEnvUserPermission, "group-admin");
  EXPECT_EQ(V::ORBFrameLeft::ExpandUrl("http://h/p?u=@@UserName&r=@@Roleid&rs=@@RSID&c=@@CID", false),
            "http://h/p?u=analyst01&r=admin&rs=@@RSID&c=@@CID");
  g_ORBEnvirormentVariables.AddVariables(V::Config::kEnvUserPermission, "user");
  const std::string all = V::ORBFrameLeft::ExpandUrl("http://h/p?r=@@Roleid&rs=@@RSID&c=@@CID", true);
  EXPECT_EQ(all.find("@@"), std::string::npos);
  EXPECT_EQ(all.find("r=common&rs="), 11u);
  __logon_account__ = "a&b c";
  EXPECT_EQ(V::ORBFrameLeft::ExpandUrl("http://h/?u=@@UserName", false), "http://h/?u=a%26b%20c");
  __logon_account__ = account_;
}

TEST_F(FrameLeftRoutingTest, RefusedItemOpensTheNoRightPageAndNothingElse) {
  ASSERT_EQ(V::DownloadUserAuthority("trial01", ""), 1);  // refuses the premium entries
  Post(Left()->GetSafeHwnd(), V::kMsgOpenMenuItem, (WPARAM)Item("港股行情")->GetId());
  Post(Left()->GetSafeHwnd(), V::kMsgOpenMenuItem, (WPARAM)Item("竞争分析")->GetId());
  Post(Left()->GetSafeHwnd(), V::kMsgOpenMenuItem, (WPARAM)Item("财务报表")->GetId());
  auto r = TakeRecords();
  ASSERT_EQ(r.size(), 3u);
  for (int i : {0, 1}) {
    EXPECT_EQ(r[i].msg, 25737u);
    EXPECT_EQ(r[i].keys[V::Config::kKeyCefUrl], V::GetUnrestrictUrl());
  }
  EXPECT_EQ(r[0].keys[V::Config::kKeyCefTitle], "港股行情");
  EXPECT_EQ(r[2].msg, 26093u);                           // not premium: allowed
  ASSERT_EQ(V::DownloadUserAuthority(account_, ""), 1);  // back to full rights for the other tests
}

TEST_F(FrameLeftRoutingTest, QuoteDataCheckGuardsClicksOnLocalWorkspacesOnly) {
  g_ORBEnvirormentVariables.AddVariables(V::Config::kEnvHqData, "0");
  dialogs_->Push(Quillon::Host::ScriptedAnswer::Enter());
  Post(Top()->GetSafeHwnd(), V::kMsgChartClick, V::ORBFrameMenuNew::kPainterId, TopIndexOf("行情"));
  EXPECT_TRUE(TakeRecords().empty());
  auto shown = dialogs_->Shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].title, "提示");
  ASSERT_FALSE(shown[0].texts.empty());
  EXPECT_EQ(shown[0].texts[0], "行情数据初始化未完成");

  // The same item through 26096 (keyboard wizard, home item) is opened.
  Post(Left()->GetSafeHwnd(), V::kMsgOpenMenuItem, (WPARAM)Item("沪深行情")->GetId());
  EXPECT_EQ(TakeRecords().size(), 1u);

  // A web entry of the list needs no quote data.
  Post(Left()->GetSafeHwnd(), V::kMsgChartClick, V::ORBFrameLeft::kPainterId, 3);
  auto r = TakeRecords();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].keys[V::Config::kKeyCefTitle], "行情概览");
}

// A folder row of the list (行情 › 板块) lists its entries and opens the first.
TEST_F(FrameLeftRoutingTest, FolderRowListsItsEntries) {
  Post(Left()->GetSafeHwnd(), V::kMsgListMenuChildren, (WPARAM)Item("行情")->GetId());
  TakeRecords();
  ASSERT_EQ(ListTexts().back(), "板块");
  Post(Left()->GetSafeHwnd(), V::kMsgChartClick, V::ORBFrameLeft::kPainterId, (LPARAM)ListTexts().size() - 1);
  auto r = TakeRecords();
  EXPECT_EQ(ListTexts(), (std::vector<std::string>{"行业板块", "概念板块"}));
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].name, "行业板块");
}

TEST_F(FrameLeftRoutingTest, SelectionSyncFollowsTheActivatedWorkspace) {
  Post(Left()->GetSafeHwnd(), V::kMsgListMenuChildren, (WPARAM)Item("报表")->GetId());
  TakeRecords();
  // An entry of the list: only the selection moves.
  Post(Left()->GetSafeHwnd(), V::kMsgSelectMenuItem, (WPARAM)Item("指标方案")->GetId());
  TakeRecords();
  EXPECT_EQ(Left()->GetSelectedIndex(), 3);
  // An item of another folder: its siblings are listed.
  Post(Left()->GetSafeHwnd(), V::kMsgSelectMenuItem, (WPARAM)Item("概念板块")->GetId());
  EXPECT_TRUE(TakeRecords().empty());
  EXPECT_EQ(ListTexts(), (std::vector<std::string>{"行业板块", "概念板块"}));
  EXPECT_EQ(Left()->GetSelectedIndex(), 1);
  // A top-level item has no parent: nothing is selected.
  Post(Left()->GetSafeHwnd(), V::kMsgSelectMenuItem, (WPARAM)Item("资讯")->GetId());
  TakeRecords();
  EXPECT_EQ(Left()->GetSelectedIndex(), -1);
  // No such item: the list empties.
  Post(Left()->GetSafeHwnd(), V::kMsgSelectMenuItem, (WPARAM)-1);
  TakeRecords();
  EXPECT_TRUE(ListTexts().empty());
  EXPECT_EQ(Left()->GetSelectedIndex(), -1);
  // 26091 for an item without children empties the list and opens nothing.
  Post(Left()->GetSafeHwnd(), V::kMsgListMenuChildren, (WPARAM)Item("资讯")->GetId());
  EXPECT_TRUE(TakeRecords().empty());
  EXPECT_TRUE(ListTexts().empty());
}

TEST_F(FrameLeftRoutingTest, RoutingFailsQuietlyWithoutTheMdiClient) {
  Quillon::Host::SetMDIClientWindow(nullptr);
  TavChartLog::StopCapture();
  TavChartLog::StartCapture();
  EXPECT_EQ(Left()->OpenItem(Item("财务报表")), 0);
  EXPECT_EQ(Left()->OpenItem(Item("公司公告")), 0);
  EXPECT_TRUE(Lines().empty());
  EXPECT_EQ(g_ORBMessageDataChace.Size(), 0u);
  EXPECT_EQ(Left()->OpenUrlWorkspace("空", ""), 1);  // an empty URL counts as done
}

}  // namespace
}  // namespace verdan_test
