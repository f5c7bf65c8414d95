// The MDI client: panels created on attach, layout rectangles, message relays.
#include <gtest/gtest.h>

#include <json/json.h>

#include "frame/FrameMenu.h"
#include "frame/KeyboardRouting.h"
#include "frame/SubMDIClient.h"
#include "host/Environment.h"
#include "host/MDI.h"
#include "host/MessageData.h"
#include "host/SysKit.h"
#include "module/StartupHooks.h"
#include "quotes/GlobalHQData.h"
#include "support/TestHome.h"

namespace V = Quillon::ORB::VERDAN;

namespace {

// Screen rectangle of the window exactly as GetWindowRect fills it; IsRect turns it into origin
// plus width and height.
RECT Rect(HWND h) {
  RECT r;
  GetWindowRect(h, &r);
  return r;
}

::testing::AssertionResult IsRect(HWND h, long x, long y, long w, long hgt) {
  // Compares size instead of right and bottom, so expectations read as x, y, width, height; a
  // mismatch prints actual then expected in that same form, e.g. "(0,52,854x42) expected
  // (0,52,1280x42)".
  RECT r = Rect(h);
  if (r.left == x && r.top == y && r.right - r.left == w && r.bottom - r.top == hgt)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << r.left << "," << r.top << "," << r.right - r.left << "x"
                                       << r.bottom - r.top << ") expected (" << x << "," << y << "," << w << "x" << hgt
                                       << ")";
}

// Each test starts with a 1280 by 800 frame whose handler logs every message; the client exists
// only after a test calls Attach, so a test can set edition flags and OEM type first.
class SubMDIClientTest : public verdan_test::HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    // Edition flags and OEM type are globals, so SetUp and TearDown both reset them to the same
    // values (third flag true, OEM 0) and a test that changes them leaves nothing for the next.
    g_ORBEnvirormentVariables.SetEdition(false, false, true);
    __orbOEMType__ = 0;
    // Only right and bottom are set; the 1280 by 800 size is what every layout expectation below
    // is derived from.
    RECT rc;
    rc.right = 1280;
    rc.bottom = 800;
    frame_.Create("Verdan", rc);
    // Logs message and WPARAM of each message reaching the frame, in arrival order, and answers 0;
    // the relay test compares against this log.
    frame_.SetMessageHandler([this](UINT msg, WPARAM wp, LPARAM) -> LRESULT {
      frameMessages_.push_back({msg, wp});
      return 0;
    });
  }
  void TearDown() override {
    // The client goes first, while the frame and the host it was attached to still exist.
    client_.reset();
    g_ORBEnvirormentVariables.SetEdition(false, false, true);
    __orbOEMType__ = 0;
    HostFixture::TearDown();
  }
  // Each call builds a new client and the unique_ptr destroys any previous one, which lets one
  // test attach repeatedly; ASSERT_EQ here ends only this helper on failure, not the calling test.
  void Attach() {
    client_ = std::make_unique<V::SubMDIClient>();
    ASSERT_EQ(1, client_->Attach(&frame_, 0, 0));
  }
  // GetPanel's result is dereferenced unchecked, so the slot must already hold a panel.
  HWND Panel(V::SubMDIClient::Slot s) { return client_->GetPanel(s)->m_hWnd; }

  TavMDIFrameWnd frame_;
  std::unique_ptr<V::SubMDIClient> client_;
  std::vector<std::pair<UINT, WPARAM>> frameMessages_;
};

// The four slot panels in the table plus the right panel make five; bottom is hidden because this
// edition's bottom strip height is 0.
TEST_F(SubMDIClientTest, AttachCreatesFivePanelsWithCaptionsAndVisibility) {
  Attach();
  struct Expect {
    V::SubMDIClient::Slot slot;
    int kind;
    UINT id;
    const char* caption;
    bool visible;
  } expect[] = {{V::SubMDIClient::kTop, 45, 0x50003, "顶部导航", true},
                {V::SubMDIClient::kLeft, 46, 0x50006, "左侧导航", true},
                {V::SubMDIClient::kBottom, 47, 0x50005, "底部菜单导航", false},
                {V::SubMDIClient::kSearch, 50, 0x50005, "维丹搜索", true}};
  for (auto& e : expect) {
    ORBPanelContainer* c = client_->GetPanel(e.slot);
    ASSERT_NE(nullptr, c) << e.caption;
    EXPECT_EQ(e.kind, c->GetKind());
    EXPECT_EQ(e.id, c->GetControlId());
    EXPECT_EQ(e.caption, c->GetName());
    EXPECT_EQ(e.visible, IsWindowVisible(c->m_hWnd) != 0) << e.caption;
  }
  ASSERT_NE(nullptr, client_->GetRightPanel());
  EXPECT_EQ("右侧导航", client_->GetRightPanel()->GetName());
  EXPECT_FALSE(IsWindowVisible(client_->GetRightPanel()->m_hWnd));
  EXPECT_TRUE(Quillon::Path::Exists(client_->m_strRightPanelConfig));  // the empty configuration was written
  // Attach pairs the top panel with the left panel as its friend container.
  EXPECT_EQ(client_->GetPanel(V::SubMDIClient::kLeft),
            client_->GetPanel(V::SubMDIClient::kTop)->GetFriendPanelContainer());
  EXPECT_EQ(5, client_->m_nLayout[0]);
  EXPECT_EQ(10, client_->m_nLayout[1]);
  EXPECT_EQ(8, client_->m_nLayout[2]);
  // Attach installs custom tab colours; only entries 2 and 7 are checked.
  const COLORREF* tabs = GlobalResource::GetCustomTabColor();
  EXPECT_EQ(0xE08B25u, tabs[2]);
  EXPECT_EQ(0xFCFCFCu, tabs[7]);
}

// Worked layout: top takes 52 px over the full width; the next 42 px row is split, search taking
// the right 426 px and the tab strip the other 854; left starts at 52+42=94, 200 wide and
// 800-94=706 high; the client area is what remains, x 200..1280 and y 94..800.
TEST_F(SubMDIClientTest, LayoutForThisEditionLeavesNoBottomStrip) {
  Attach();  // edition check true: bottom height 0
  EXPECT_TRUE(IsRect(Panel(V::SubMDIClient::kTop), 0, 0, 1280, 52));
  EXPECT_TRUE(IsRect(client_->m_hTabStrip, 0, 52, 1280 - 426, 42));
  EXPECT_TRUE(IsRect(Panel(V::SubMDIClient::kSearch), 1280 - 426, 52, 426, 42));
  EXPECT_TRUE(IsRect(Panel(V::SubMDIClient::kLeft), 0, 94, 200, 800 - 94));
  EXPECT_FALSE(IsWindowVisible(Panel(V::SubMDIClient::kBottom)));
  EXPECT_EQ(200, client_->m_rcClient.left);
  EXPECT_EQ(94, client_->m_rcClient.top);
  EXPECT_EQ(1280, client_->m_rcClient.right);
  EXPECT_EQ(800, client_->m_rcClient.bottom);
}

TEST_F(SubMDIClientTest, LayoutWithBottomStripForOtherEditions) {
  struct Case {
    bool verdan;
    int oem;
    int bottom;
  } cases[] = {{false, 0, 26}, {false, 101, 0}, {true, 0, 0}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.oem);
    g_ORBEnvirormentVariables.SetEdition(false, false, c.verdan);
    __orbOEMType__ = c.oem;
    EXPECT_EQ(c.bottom, V::SubMDIClient::BottomBarHeight());
    Attach();
    // Left height is 800 minus strip minus 94, e.g. 800-26-94=680, and the strip sits full width
    // at y 800-26=774.
    EXPECT_TRUE(IsRect(Panel(V::SubMDIClient::kLeft), 0, 94, 200, 800 - c.bottom - 94));
    EXPECT_EQ(800 - c.bottom, client_->m_rcClient.bottom);
    if (c.bottom) {
      EXPECT_TRUE(IsWindowVisible(Panel(V::SubMDIClient::kBottom)));
      EXPECT_TRUE(IsRect(Panel(V::SubMDIClient::kBottom), 0, 800 - 26, 1280, 26));
    } else {
      EXPECT_FALSE(IsWindowVisible(Panel(V::SubMDIClient::kBottom)));
    }
  }
}

// Message 25846 with WPARAM 2 toggles the search panel and returns 1; WPARAM 0 hides and 1 shows
// whatever the current state.
TEST_F(SubMDIClientTest, VirtualTradeShowsHidesAndToggles) {
  Attach();
  HWND search = Panel(V::SubMDIClient::kSearch);
  EXPECT_EQ(1, SendMessage(client_->m_hWnd, 25846, 2, 0));
  EXPECT_FALSE(IsWindowVisible(search));
  EXPECT_EQ(1, SendMessage(client_->m_hWnd, 25846, 2, 0));
  EXPECT_TRUE(IsWindowVisible(search));
  SendMessage(client_->m_hWnd, 25846, 0, 0);
  EXPECT_FALSE(IsWindowVisible(search));
  SendMessage(client_->m_hWnd, 25846, 1, 0);
  EXPECT_TRUE(IsWindowVisible(search));
}

TEST_F(SubMDIClientTest, WorkspaceRequestsAreRelayedToTheFrame) {
  Attach();
  // The frame log stays empty until the loop runs, so the client posts these on rather than
  // sending them; order and WPARAM 77 come through unchanged.
  for (UINT msg : {26092u, 26093u, 26094u}) SendMessage(client_->m_hWnd, msg, 77, 0);
  Quillon::Host::MessageLoop::Instance().RunUntilIdle();
  std::vector<std::pair<UINT, WPARAM>> expected = {{26092, 77}, {26093, 77}, {26094, 77}};
  EXPECT_EQ(expected, frameMessages_);
}

TEST_F(SubMDIClientTest, FirstTimerNotifiesTopMenuAndStartsPlanDownload) {
  int downloads = 0;
  V::SetStartupHook(V::StartupHook::DownloadMyIndexPlans, [&] { ++downloads; });
  std::vector<UINT> topMessages;
  Attach();
  ORBPanelContainer* top = client_->GetPanel(V::SubMDIClient::kTop);
  // Installed after Attach, so only messages sent from the timer onward are logged.
  Quillon::Host::SetWindowProc(top->m_hWnd, [&](HWND, UINT msg, WPARAM, LPARAM) -> LRESULT {
    topMessages.push_back(msg);
    return 0;
  });
  // No tick within 99 ms; after 1099 ms in all there is exactly one, running the download hook
  // once and sending 25865 once to the top panel.
  Quillon::Host::MessageLoop::Instance().AdvanceClock(99);
  EXPECT_EQ(0, downloads);
  Quillon::Host::MessageLoop::Instance().AdvanceClock(1000);
  EXPECT_EQ(1, downloads);  // the timer stops after the first tick
  EXPECT_EQ(std::vector<UINT>{25865}, topMessages);
  // Cleared so later tests do not call a lambda holding this test's local counter; EXPECT failures
  // above do not skip this line.
  V::SetStartupHook(V::StartupHook::DownloadMyIndexPlans, nullptr);
}

class MenuSelectionTest : public SubMDIClientTest {
 protected:
  void SetUp() override {
    SubMDIClientTest::SetUp();
    Json::Value doc;
    // One group with a single sub-entry and one with two; the left frame's visibility follows that
    // count.
    Json::Reader().parse(R"({"group":"default","menu":[
      {"name":"客户端行情","type":0,"submenu":[{"name":"客户端沪深行情","type":3,"file":"_@Tutu_VRN_DataAnalysis_"}]},
      {"name":"客户端报表","type":0,"submenu":[{"name":"客户端财务报表","type":4,"file":"_@TuTU_VRN_ReportData_"},
                                         {"name":"客户端估值报表","type":4,"file":"_@TuTU_VRN_ReportData2_"}]}]})",
                         doc);
    ASSERT_TRUE(V::FrameMenu::GetInstance().ParseMenu(doc));
  }
  // Stores the name under a fresh id in the global message data cache and sends 25842 with that
  // id; the client pops the record, so each id works once.
  void Select(const std::string& name) {
    int id = g_ORBMessageDataChace.GetNewIdentify();
    g_ORBMessageDataChace.AddMessageData(id, name);
    SendMessage(client_->m_hWnd, 25842, (WPARAM)id, 5);
  }
};

TEST_F(MenuSelectionTest, LeftFrameFollowsTheNumberOfSubEntries) {
  Attach();
  HWND left = Panel(V::SubMDIClient::kLeft);
  // The "(3)" prefix is dropped for lookup but kept as the current menu name; one sub-entry hides
  // the left frame and the client area widens to x 0.
  Select("(3)客户端行情");  // one sub-entry: looked up without the number, left frame hidden
  EXPECT_EQ("(3)客户端行情", client_->GetCurrentMenuName());
  EXPECT_FALSE(IsWindowVisible(left));
  EXPECT_EQ(0, client_->m_rcClient.left);
  Select("客户端报表");  // two sub-entries: shown again
  EXPECT_TRUE(IsWindowVisible(left));
  EXPECT_EQ(200, client_->m_rcClient.left);
  Select("客户端报表(3)");  // number at the end: looked up unchanged, not found
  EXPECT_FALSE(IsWindowVisible(left));
  // A record is popped once: the same number again does nothing.
  int id = g_ORBMessageDataChace.GetNewIdentify();
  g_ORBMessageDataChace.AddMessageData(id, "客户端报表");
  // First send finds and pops the record and returns 1; the second finds nothing under that id and
  // returns 0.
  EXPECT_EQ(1, SendMessage(client_->m_hWnd, 25842, (WPARAM)id, 0));
  EXPECT_EQ(0, SendMessage(client_->m_hWnd, 25842, (WPARAM)id, 0));
}

TEST_F(MenuSelectionTest, SelectionIsPostedToTopMenuAndLeftFrame) {
  Attach();
  std::vector<std::pair<UINT, WPARAM>> got;
  // Top and left panels both log message 26095, which arrives only after the loop runs.
  for (auto slot : {V::SubMDIClient::kTop, V::SubMDIClient::kLeft})
    Quillon::Host::SetWindowProc(Panel(slot), [&](HWND, UINT msg, WPARAM wp, LPARAM) -> LRESULT {
      if (msg == 26095) got.push_back({msg, wp});
      return 0;
    });
  Select("客户端报表");
  Select("没有这一项");
  Quillon::Host::MessageLoop::Instance().RunUntilIdle();
  WPARAM id = (WPARAM)V::FrameMenu::GetInstance().FindItemByName("客户端报表")->GetId();
  // Each selection reaches both panels: the found item's id, or -1 for an unknown name.
  std::vector<std::pair<UINT, WPARAM>> expected = {{26095, id}, {26095, id}, {26095, (WPARAM)-1}, {26095, (WPARAM)-1}};
  EXPECT_EQ(expected, got);
}

// ---- workspace-aware relays ----

class WorkspaceModule : public TavModule9 {};

class DocumentRelayTest : public SubMDIClientTest {
 protected:
  void SetUp() override {
    SubMDIClientTest::SetUp();
    // Registers a factory and deleter under "test@WorkspaceModule" so AddDocument can fill
    // containers with that module.
    uwpMyRegister(
        "test@WorkspaceModule", []() -> TavModule9* { return new WorkspaceModule(); }, [](TavModule9* m) { delete m; },
        0, 0);
    quotes_ = V::GlobalHQData::GetInstance();
  }
  void TearDown() override {
    // Containers made by AddDocument are freed before the base TearDown destroys the client.
    for (auto* c : containers_) delete c;
    SubMDIClientTest::TearDown();
  }
  // A document whose container holds one module with the given flags.
  TavMDIChildWnd* AddDocument(const std::string& title, std::function<void(TavModule9*)> flags) {
    // Builds a container under the frame's MDI client holding one module, lets the caller set that
    // module's flags, then gives it to the frame as a document with the title.
    auto* c = new ORBPanelContainer();
    RECT rc;
    c->CreateContainerWindow(rc, frame_.m_hWndMDIClient, 1);
    c->CreatePanelContent({{"test@WorkspaceModule", {}}}, 1);
    flags(c->Modules()[0]);
    containers_.push_back(c);
    return frame_.AddDocument(title, c);
  }
  std::vector<std::pair<HWND, std::string>> OpenRecords() { return opened_; }
  void WatchOpen(TavMDIChildWnd* doc) {
    Quillon::Host::SetWindowProc(doc->m_hView, [this, doc](HWND h, UINT msg, WPARAM wp, LPARAM) -> LRESULT {
      if (msg == WM_ORB_GETPANELCONTAINER && wp) {
        *reinterpret_cast<ORBPanelContainer**>(wp) = doc->m_pContainer;
        return 1;
      }
      if (msg == 25737) {
        auto rec = g_ORBMessageDataChace.PopMessageData((int)wp);
        opened_.push_back({h, rec ? rec->GetName() : std::string("<none>")});
      }
      return 0;
    });
  }
  std::vector<ORBPanelContainer*> containers_;
  std::vector<std::pair<HWND, std::string>> opened_;
  V::GlobalHQData* quotes_ = nullptr;
};

TEST_F(DocumentRelayTest, PortfolioChangeActivatesThePortfolioWorkspace) {
  Attach();
  TavMDIChildWnd* plain = AddDocument("[行情]", [](TavModule9*) {});
  TavMDIChildWnd* port = AddDocument("[组合管理]", [](TavModule9* m) { m->m_bPortfolioAware = true; });
  WatchOpen(plain);
  WatchOpen(port);
  frame_.ActivateDocument(plain);
  // WPARAM carries the portfolio name and LPARAM its id; both land in environment variables and
  // the portfolio-aware document is opened with its title minus brackets, though another document
  // is active.
  SendMessage(client_->m_hWnd, 41802, (WPARAM) "成长组合", (LPARAM) "000009@analyst01");
  Quillon::Host::MessageLoop::Instance().RunUntilIdle();
  EXPECT_EQ("000009@analyst01", g_ORBEnvirormentVariables.GetVariable("@@PortID"));
  EXPECT_EQ("成长组合", g_ORBEnvirormentVariables.GetVariable("@@PortName"));
  ASSERT_EQ(1u, opened_.size());
  EXPECT_EQ(port->m_hView, opened_[0].first);
  EXPECT_EQ("组合管理", opened_[0].second);
}

TEST_F(DocumentRelayTest, PortfolioChangeWithoutPortfolioWorkspaceUsesTheKeyboardJump) {
  Attach();
  HWND jumped = nullptr;
  // Only the third routing callback is set; it must get the plain document's view, without running
  // the loop.
  V::SetKeyboardRouting({nullptr, nullptr, [&](HWND v) { jumped = v; }});
  TavMDIChildWnd* plain = AddDocument("[行情]", [](TavModule9*) {});
  WatchOpen(plain);
  SendMessage(client_->m_hWnd, 41802, (WPARAM) "组合", (LPARAM) "000002@analyst01");
  EXPECT_EQ(plain->m_hView, jumped);
  EXPECT_TRUE(opened_.empty());
  // Reset so no later test calls a lambda capturing this test's local.
  V::SetKeyboardRouting({});
}

TEST_F(DocumentRelayTest, OnlyTheFirst200DocumentsAreExamined) {
  Attach();
  HWND jumped = nullptr;
  V::SetKeyboardRouting({nullptr, nullptr, [&](HWND v) { jumped = v; }});
  // The portfolio-aware document comes 201st, past the 200 examined, so it is not opened and the
  // keyboard jump is used.
  for (int i = 0; i < 200; ++i) AddDocument("[文档" + std::to_string(i) + "]", [](TavModule9*) {});
  TavMDIChildWnd* late = AddDocument("[组合]", [](TavModule9* m) { m->m_bPortfolioAware = true; });
  WatchOpen(late);
  SendMessage(client_->m_hWnd, 41802, (WPARAM) "组合", (LPARAM) "000003@analyst01");
  Quillon::Host::MessageLoop::Instance().RunUntilIdle();
  EXPECT_TRUE(opened_.empty());
  EXPECT_NE(nullptr, jumped);
  V::SetKeyboardRouting({});
}

TEST_F(DocumentRelayTest, SelfStockBlockCommandGoesToTheBlockWorkspace) {
  Attach();
  TavMDIChildWnd* blocks = AddDocument("[自选]", [](TavModule9* m) { m->m_bSelfStockBlock = true; });
  std::vector<WPARAM> commands;
  Quillon::Host::SetWindowProc(blocks->m_pContainer->m_hWnd, [&](HWND, UINT msg, WPARAM wp, LPARAM) -> LRESULT {
    if (msg == WM_COMMAND) commands.push_back(wp);
    return 0;
  });
  // Sets the block name variable and sends WM_COMMAND 0xF20099 once to the container of the
  // document flagged as self stock block.
  SendMessage(client_->m_hWnd, 25993, (WPARAM) "我的自选", 0);
  Quillon::Host::MessageLoop::Instance().RunUntilIdle();
  EXPECT_EQ("我的自选", g_ORBEnvirormentVariables.GetVariable("@@SelfStockBlockName"));
  EXPECT_EQ(std::vector<WPARAM>{0xF20099}, commands);
}

TEST_F(DocumentRelayTest, KeyboardResultGoesToANamedContainerFirst) {
  Attach();
  TavMDIChildWnd* doc = AddDocument("[报表]", [](TavModule9*) {});
  doc->m_pContainer->SetName("财务报表");
  WatchOpen(doc);
  int data = 1;
  // A container with a usable name gets an open record carrying that name.
  SendMessage(client_->m_hWnd, 25845, (WPARAM)&data, 0);
  Quillon::Host::MessageLoop::Instance().RunUntilIdle();
  ASSERT_EQ(1u, opened_.size());
  EXPECT_EQ("财务报表", opened_[0].second);

  opened_.clear();
  HWND jumped = nullptr;
  // Only the second callback is set; with "@NoJump" the name is skipped and the view goes to that
  // callback.
  V::SetKeyboardRouting({nullptr, [&](HWND v) { jumped = v; }, nullptr});
  doc->m_pContainer->SetName("@NoJump");  // not a name to jump to: the current security decides
  SendMessage(client_->m_hWnd, 25845, (WPARAM)&data, 0);
  Quillon::Host::MessageLoop::Instance().RunUntilIdle();
  EXPECT_TRUE(opened_.empty());
  EXPECT_EQ(doc->m_hView, jumped);  // no current security known to the quote context
  V::SetKeyboardRouting({});
}

}  // namespace
