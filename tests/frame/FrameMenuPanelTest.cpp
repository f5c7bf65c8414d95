// The top menu: entries with the rights lock, developer rows from the setting,
// highlight, default workspace, window commands and the feedback state.
#include <gtest/gtest.h>

#include "FramePanelsFixture.h"
#include "frame/ORBFrameMenu.h"
#include "host/Browser.h"
#include "host/Profile.h"
#include "module/Config.h"
#include "session/Authority.h"

namespace V = Quillon::ORB::VERDAN;

namespace verdan_test {
namespace {

using MainMenu = Quillon::UI::ChartDataArray<V::tagFrameMainMenuItem>;

// Helpers read the top panel's menus after CreatePanels; both cast away const only to index the
// arrays.
class FrameMenuPanelTest : public FramePanelsFixture {
 protected:
  std::vector<std::pair<std::string, int>> Entries() {
    auto& m = const_cast<MainMenu&>(Top()->GetMainMenu());
    std::vector<std::pair<std::string, int>> out;
    // Each entry comes out as its text with its locked flag, so a whole menu compares in one
    // expectation.
    for (int i = 0; i < m.GetCount(); ++i) out.emplace_back(m[i].text, m[i].locked);
    return out;
  }
  int FeedbackImage() {
    auto& s = const_cast<Quillon::UI::ChartDataArray<V::tagFrameSystemMenuItem>&>(Top()->GetSystemMenu());
    // -1 stands for a menu with no rows; the feedback test polls this image for 99 and then 97.
    return s.GetCount() ? s[0].image : -1;
  }
};

TEST_F(FrameMenuPanelTest, EntriesCarryTheRightsLockOfTheMenuRightsFile) {
  // Group 10 page 10001 ("行情概览") is not granted to trial users.
  ASSERT_EQ(V::DownloadMenuAuthority("trial01"), 1);
  // Lines are group;page with spaces trimmed. Traced: 行情 names a page trial users lack and 数据分析 a
  // page that does not exist, so both are locked; 报表 is granted; the empty-name and one-field
  // lines are skipped, so 公司研究 and the unlisted 资讯 stay unlocked.
  WriteHomeFile("syswsp/" + account_ + "/__@Admin@__/menuauthority.txt",
                "行情;行情概览\r\n报表 ; 财务报表 \r\n数据分析;没有这页\r\n;空名\r\n公司研究\r\n");
  CreatePanels();
  EXPECT_EQ(Entries(), (std::vector<std::pair<std::string, int>>{
                           {"行情", 1}, {"报表", 0}, {"数据分析", 1}, {"公司研究", 0}, {"资讯", 0}}));
}

TEST_F(FrameMenuPanelTest, MenuRightsFileLaterLinesWinAndShortLinesAreSkipped) {
  // Blank lines, an empty page (b;) and a line without a separator (c) are dropped; fields are
  // trimmed and a third field ignored, and the second a line replaces the first, leaving a → k2.
  auto map = V::ParseMenuRights("a;k1\r\n\nb;\r\n a ; k2 ;x\r\nc");
  EXPECT_EQ(map, (std::map<std::string, std::string>{{"a", "k2"}}));
}

TEST_F(FrameMenuPanelTest, DeveloperRowsFollowTheSetting) {
  // With no setting the menu has a single row, the one FeedbackImage reads.
  CreatePanels();
  EXPECT_EQ(Top()->GetSystemMenu().GetCount(), 1);
  // The panel is destroyed and made again after the setting is written, so its rows are built with
  // the new setting.
  ORBPanelCreateFactory::DestroyORBPanelContainer(top_);
  top_ = nullptr;
  WriteHomeFile("config/System.config", "[Verdan]\nDeveloperAccounts=dev01, analyst01 ;dev02\n");
  // Accounts are split on commas and semicolons with surrounding spaces trimmed.
  EXPECT_EQ(V::DeveloperAccounts(), (std::vector<std::string>{"dev01", "analyst01", "dev02"}));
  EXPECT_FALSE(V::IsDeveloperAccount("Analyst01"));  // case-sensitive
  ORBPanelContainer* top = ORBPanelCreateFactory::CreateORBPanelContainer(45);
  RECT rc;
  rc.right = 1200;
  rc.bottom = 52;
  top->CreateContainerWindow(rc, mainFrame_, 0x50003);
  ASSERT_TRUE(top->CreatePanelContent({}, 1));
  top_ = top;
  auto& rows = const_cast<Quillon::UI::ChartDataArray<V::tagFrameSystemMenuItem>&>(Top()->GetSystemMenu());
  // The test account analyst01 is in the list, which adds two rows after the first.
  ASSERT_EQ(rows.GetCount(), 3);
  EXPECT_STREQ(rows[1].text, "系统操作");
  EXPECT_EQ(rows[1].command, 0xF9028A);
  EXPECT_EQ(rows[2].image, 31);

  // The developer row asks the frame for its menu 1 and sends the chosen command.
  Quillon::Host::PopupMenu frameMenu = {{"工具", 0, {{"重新登录", 501, {}}, {"清理缓存", 502, {}}}}};
  // The main frame's procedure answers the request for menu 1 with frameMenu and records every
  // WM_COMMAND it gets.
  Quillon::Host::SetWindowProc(mainFrame_, [&](HWND, UINT msg, WPARAM wp, LPARAM) -> LRESULT {
    if (msg == V::kMsgAskFrameMenu && wp == 1) return (LRESULT)&frameMenu;
    if (msg == WM_COMMAND) frameMessages_.emplace_back(msg, wp);
    return 0;
  });
  // The scripted popup choice lands on 清理缓存, so its id 502 is the command the frame must receive.
  dialogs_->Push(Quillon::Host::ScriptedAnswer::Press(IDOK).Choose(1, 1));
  RECT clicked;
  SendMessage(Top()->GetSafeHwnd(), WM_COMMAND, 0xF9028A, (LPARAM)&clicked);
  Quillon::Host::MessageLoop::Instance().RunUntilIdle();
  ASSERT_EQ(Quillon::Host::ShownPopupMenus().size(), 1u);
  ASSERT_EQ(frameMessages_.size(), 1u);
  EXPECT_EQ(frameMessages_[0].second, 502u);
}

TEST_F(FrameMenuPanelTest, HighlightFollowsTheParentOfTheOpenWorkspaceAndRepaintsOnChangeOnly) {
  CreatePanels();
  HWND h = Top()->GetSafeHwnd();
  PostMessage(h, V::kMsgSelectMenuItem, (WPARAM)Item("日期报表")->GetId(), 0);
  Quillon::Host::MessageLoop::Instance().RunUntilIdle();
  // 日期报表 sits under 报表, the second top entry, so index 1 is highlighted both in the panel and in
  // the painter's CE_Sel_MainMenu_Index.
  EXPECT_EQ(Top()->GetSelectedIndex(), 1);
  EXPECT_EQ(Top()->GetPainter()->GetInt("CE_Sel_MainMenu_Index"), 1);
  const int paints = GetWindowPaintCount(h);
  PostMessage(h, V::kMsgSelectMenuItem, (WPARAM)Item("财务报表")->GetId(), 0);
  Quillon::Host::MessageLoop::Instance().RunUntilIdle();
  // 财务报表 has the same parent, so the index does not change and no repaint follows.
  EXPECT_EQ(GetWindowPaintCount(h), paints);
  PostMessage(h, V::kMsgSelectMenuItem, (WPARAM)Item("资讯")->GetId(), 0);  // no parent
  Quillon::Host::MessageLoop::Instance().RunUntilIdle();
  EXPECT_EQ(Top()->GetSelectedIndex(), -1);
}

TEST_F(FrameMenuPanelTest, DefaultWorkspaceWithoutHomeItemOpensTheFirstEntrysFirstChild) {
  CreatePanels();
  // With no 首页 item the panel falls back to the first child of the first entry, here 沪深行情 under
  // 行情, opened with message 26092.
  PostMessage(top_->GetSafeHwnd(), V::kMsgOpenDefaultWorkspace, 0, 0);  // as the MDI client does
  auto r = TakeRecords();
  EXPECT_TRUE(HasLine("[ORBFrameMenuNew::OpenDefaultWorkspaceMenu] can't find '首页'."));
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].name, "沪深行情");
  EXPECT_EQ(r[0].msg, 26092u);
}

TEST_F(FrameMenuPanelTest, WindowCommandsGoToTheMainFrame) {
  CreatePanels();
  LRESULT maximised = 2;
  std::vector<WPARAM> sys;
  Quillon::Host::SetWindowProc(mainFrame_, [&](HWND, UINT msg, WPARAM wp, LPARAM) -> LRESULT {
    // The click's outcome depends on what the frame answers here: with 2 the status shows
    // kScMaximize, with 1 it shows kScRestore.
    if (msg == V::kMsgAskMaximized) return maximised;
    if (msg == V::kMsgSysCommand) sys.push_back(wp);
    return 0;
  });
  HWND h = Top()->GetSafeHwnd();
  SendMessage(h, V::kMsgChartClick, V::ORBFrameMenuNew::kPainterId, V::kScMaximize);
  EXPECT_EQ(Top()->GetPainter()->GetInt("CE_Status_id"), V::kScMaximize);
  maximised = 1;
  SendMessage(h, V::kMsgChartClick, V::ORBFrameMenuNew::kPainterId, V::kScMaximize);
  EXPECT_EQ(Top()->GetPainter()->GetInt("CE_Status_id"), V::kScRestore);
  SendMessage(h, V::kMsgChartClick, V::ORBFrameMenuNew::kPainterId, V::kScMinimize);
  // Each click sends one system command to the frame, so three clicks give three values in click
  // order.
  EXPECT_EQ(sys, (std::vector<WPARAM>{61488, 61728, 61472}));
  EXPECT_EQ(SendMessage(h, V::kMsgFrameHitTest, 0, 0), -1);
}

TEST_F(FrameMenuPanelTest, FeedbackVerdictOnReplies) {
  struct Case {
    const char* json;
    int state;
  };
  // Traced: 1 when a replied record has isRead 0; 0 when the only replied record has isRead null,
  // which does not count as unread; -1 when code is not 0, records is missing, data is null or
  // code is absent.
  const Case cases[] = {
      {R"({"code":0,"data":{"records":[{"isReply":1,"isRead":1},{"isReply":1,"isRead":0}]}})", 1},
      {R"({"code":0,"data":{"records":[{"isReply":0,"isRead":0},{"isReply":1,"isRead":null}]}})", 0},
      {R"({"code":1,"data":{"records":[{"isReply":1,"isRead":0}]}})", -1},
      {R"({"code":0,"data":{}})", -1},
      {R"({"code":0,"data":null})", -1},
      {R"({"data":{"records":[]}})", -1},
  };
  for (const Case& c : cases) {
    Json::Value v;
    Json::Reader().parse(c.json, v);
    EXPECT_EQ(V::ORBFrameMenuNew::FeedbackUnreadState(v), c.state) << c.json;
  }
}

class FrameMenuFeedbackTest : public FrameMenuPanelTest {
 protected:
  // Set in the constructor because gtest runs it before SetUp, so the account is in place when the
  // panels are made.
  FrameMenuFeedbackTest() { account_ = "unread01"; }
};

TEST_F(FrameMenuFeedbackTest, UnreadReplyFromTheServiceSwitchesTheImagesAndThePageRefreshesIt) {
  CreatePanels();
  auto& loop = Quillon::Host::MessageLoop::Instance();
  // The image changes only once the request's answer is handled, so the loop runs until it is 99
  // or ten seconds pass.
  ASSERT_TRUE(loop.RunUntil([&] { return FeedbackImage() == 99; }, std::chrono::seconds(10)));
  // The feedback page: a modal browser dialog, then a new request (read by now).
  services_->SetFault("/ehr-interface/feed/selectAll",
                      Quillon::Services::Fault{0, false, R"({"code":0,"data":{"records":[]}})"});
  SendMessage(Top()->GetSafeHwnd(), WM_COMMAND, V::ORBFrameMenuNew::kCmdFeedback, 0);
  auto dialogs = Quillon::Host::BrowserDialogs();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].url,
            "http://" + V::FrameMenu::GetInstance().GetWebDomain() + "/verdoNew/feedback.html?userid=unread01");
  EXPECT_EQ(dialogs[0].width, 660);
  EXPECT_EQ(dialogs[0].title, "意见反馈");
  // 97 is reached only after the request made on closing the dialog has been answered with no
  // records.
  ASSERT_TRUE(loop.RunUntil([&] { return FeedbackImage() == 97; }, std::chrono::seconds(10)));
  // A failing service is logged and changes nothing.
  services_->SetFault("/ehr-interface/feed/selectAll", Quillon::Services::Fault{503});
  // Advancing the clock by one period makes the next scheduled request, which meets the 503 fault.
  loop.AdvanceClock(V::ORBFrameMenuNew::kFeedbackPeriodMs);
  ASSERT_TRUE(loop.RunUntil([&] { return HasLine("[ORBFrameMenuNew::RequestFeedBackState] status_code = 503"); },
                            std::chrono::seconds(10)));
  loop.RunUntilIdle();
  EXPECT_EQ(FeedbackImage(), 97);
}

TEST_F(FrameMenuPanelTest, ClassicMenuOpensSecondLevelRowsAndParsesTheStatusFile) {
  // Lines are name;number;number with an optional #RRGGBB colour; bad;x;1 fails on a non-number
  // and the five-field line is dropped, leaving two entries.
  auto status =
      V::ORBFrameMenu::ParseMenuStatus("沪深行情;1;2\r\n港股行情;3;4;#FF0000\r\nbad;x;1\r\n全球指数;1;2;3;4\r\n");
  ASSERT_EQ(status.size(), 2u);
  EXPECT_TRUE(status["港股行情"].hasColor);
  // #FF0000 is stored with red in the low byte, the Windows COLORREF order.
  EXPECT_EQ(status["港股行情"].color, 0x0000FFu);
  EXPECT_FALSE(status["沪深行情"].hasColor);

  CreatePanels();
  TavModule9* m = Quillon::Host::CreateModule("_@Tutu_ORB_VRD_FMENU", mainFrame_, top_);
  auto* classic = dynamic_cast<V::ORBFrameMenu*>(m);
  ASSERT_TRUE(classic);
  auto& menu = const_cast<MainMenu&>(classic->GetMainMenu());
  ASSERT_GE(menu.GetCount(), 2);
  EXPECT_STREQ(menu[menu.GetCount() - 1].text, "系统操作");
  // Second row of "行情" is the page "港股行情"; the folder row "板块" lists its leaves.
  PostMessage(classic->GetSafeHwnd(), V::kMsgOpenSecondMenu, 0, 4);
  auto r = TakeRecords();
  EXPECT_TRUE(HasLine("[ORBFrameMenu::ClickSecondMenu] Menu [0][4]"));
  EXPECT_TRUE(
      HasLine("[ORBFrameMenu::ClickSecondMenu] Open [行情->板块]  ID=" + std::to_string(Item("板块")->GetId())));
  EXPECT_EQ(ListTexts(), (std::vector<std::string>{"行业板块", "概念板块"}));
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].name, "行业板块");
  // A negative row takes the one remembered for that menu.
  PostMessage(classic->GetSafeHwnd(), V::kMsgOpenSecondMenu, 0, (LPARAM)-1);
  TakeRecords();
  EXPECT_TRUE(HasLine("[ORBFrameMenu::ClickSecondMenu] Menu [0][-1]"));
  // The module was made with CreateModule rather than the panel factory, so the test destroys it
  // itself.
  Quillon::Host::DestroyModule(m);
}

}  // namespace
}  // namespace verdan_test
