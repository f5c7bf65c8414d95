// The host's document tabs as the user works them: opening a tab reports it to user
// tracking, clicking a tab brings its panel forward and tells the workspace quote
// context (25856, or 26102 for an analysis workspace), closing a tab destroys its
// workspace and uploads the browse record to the sample services.
#include <gtest/gtest.h>

#include <json/json.h>

#include <string>
#include <utility>
#include <vector>

#include "FrameMenuTestSupport.h"
#include "frame/FrameMenu.h"
#include "host/HostServices.h"
#include "host/MDI.h"
#include "host/MessageData.h"
#include "host/Module.h"
#include "host/Quotes.h"
#include "host/Securities.h"
#include "host/Window.h"
#include "quotes/GlobalHQData.h"
#include "services/endpoints/UserTrackLog.h"
#include "session/UserTrackOperation.h"

namespace V = Quillon::ORB::VERDAN;
namespace S = Quillon::Services;

namespace {

using Loop = Quillon::Host::MessageLoop;

constexpr UINT kStockChanged = 25856;
constexpr UINT kQuotesReset = 26102;
constexpr int kWatchedKind = 9191;

// Messages that reached the watching modules: (module window, message).
std::vector<std::pair<HWND, UINT>> g_seen;
int g_destroyed = 0;

class TabWatcher : public TavModule9 {
 public:
  LRESULT OnMessage(UINT msg, WPARAM, LPARAM) override {
    if (msg == kStockChanged || msg == kQuotesReset) g_seen.push_back({m_hWnd, msg});
    return 0;
  }
};

class DocumentTabsTest : public verdan_test::FrameMenuFixture {
 protected:
  void SetUp() override {
    FrameMenuFixture::SetUp();
    static const std::vector<Quillon::Host::SecurityRecord> universe = Quillon::Host::GenerateSampleSecurities();
    Quillon::Host::InstallQuoteTables(universe);
    ASSERT_EQ(1, V::FrameMenu::GetInstance().UpdateMenu("standard"));
    quotes_ = V::GlobalHQData::GetInstance();
    quotes_->SetStock("", "", "600519.sh");
    HQInterface::GetInstance()->SetGlobalHQData(quotes_);
    uwpMyRegister(
        "test@TabWatcher", []() -> TavModule9* { return new TabWatcher(); }, [](TavModule9* m) { delete m; }, 0, 0);
    ORBPanelCreateFactory::Register(
        kWatchedKind, []() { return new ORBPanelContainer(kWatchedKind); },
        [](ORBPanelContainer* c) {
          ++g_destroyed;
          delete c;
        });
    CloseTracked();
    ORBUserTrack::GetInstance()->SetTraceOperation(V::UserTrackOperation::GetInstance());
    g_seen.clear();
    g_destroyed = 0;
    RECT rc;
    rc.right = 1280;
    rc.bottom = 800;
    frame_ = std::make_unique<TavMDIFrameWnd>();
    frame_->Create("Verdan", rc);
  }
  void TearDown() override {
    frame_.reset();
    ORBUserTrack::GetInstance()->SetTraceOperation(nullptr);
    CloseTracked();
    HQInterface::GetInstance()->SetGlobalHQData(nullptr);
    Quillon::Host::RemoveQuoteTables();
    FrameMenuFixture::TearDown();
  }

  // A tab whose panel holds one watching module, owned by the tab as the host's
  // document area owns the workspaces it opens.
  TavMDIChildWnd* Open(const std::string& workspace) {
    ORBPanelContainer* c = ORBPanelCreateFactory::CreateORBPanelContainer(kWatchedKind);
    RECT rc{};
    c->SetName(workspace);
    c->CreateContainerWindow(rc, frame_->m_hWndMDIClient, 1);
    c->CreatePanelContent({{"test@TabWatcher", {}}}, 1);
    return frame_->AddDocument("[" + workspace + "]", c, true);
  }
  // Closes what the tracking still holds open and waits for those uploads, so that
  // no test sees another one's records.
  void CloseTracked() {
    S::ClearUserTrackLog();
    size_t open = V::UserTrackOperation::GetInstance()->OpenCount();
    V::UserTrackOperation::GetInstance()->CloseAllWorkspace();
    Received(open);
    S::ClearUserTrackLog();
  }
  static HWND ModuleOf(TavMDIChildWnd* doc) { return doc->m_pContainer->Modules()[0]->m_hWnd; }
  std::vector<S::UserTrackLogEntry> Received(size_t n) {
    Loop::Instance().RunUntil([&] { return S::UserTrackLogEntries().size() >= n; }, std::chrono::seconds(10));
    Quillon::Host::TaskPool::WaitAll();
    return S::UserTrackLogEntries();
  }

  std::unique_ptr<TavMDIFrameWnd> frame_;
  V::GlobalHQData* quotes_ = nullptr;
};

TEST_F(DocumentTabsTest, ClickingATabTellsItsWorkspaceTheQuoteContext) {
  TavMDIChildWnd* report = Open("财务报表");
  TavMDIChildWnd* analysis = Open("公司分析");
  EXPECT_EQ(analysis, frame_->GetActiveDocument());  // a new tab comes to the front
  EXPECT_FALSE(IsWindowVisible(report->m_pContainer->m_hWnd));
  Loop::Instance().RunUntilIdle();
  EXPECT_TRUE(g_seen.empty());

  ASSERT_TRUE(frame_->ActivateDocument(report));
  Loop::Instance().RunUntilIdle();
  EXPECT_TRUE(IsWindowVisible(report->m_pContainer->m_hWnd));
  EXPECT_FALSE(IsWindowVisible(analysis->m_pContainer->m_hWnd));
  // The report workspace learns the current security; the analysis one nothing.
  EXPECT_EQ(g_seen, (std::vector<std::pair<HWND, UINT>>{{ModuleOf(report), kStockChanged}}));
  EXPECT_TRUE(HasLineContaining("[GlobalHQData::UpdateWorkspaceHQData] Workspace=财务报表,Symbol=600519"));

  g_seen.clear();
  ASSERT_TRUE(frame_->ActivateDocument(analysis));
  Loop::Instance().RunUntilIdle();
  EXPECT_EQ(g_seen, (std::vector<std::pair<HWND, UINT>>{{ModuleOf(analysis), kQuotesReset}}));

  // A record named by an open workspace posted to its view activates that tab.
  g_seen.clear();
  int id = g_ORBMessageDataChace.GetNewIdentify();
  g_ORBMessageDataChace.AddMessageData(id, "财务报表");
  PostMessage(report->m_hView, WM_ORB_OPENPANELRECORD, (WPARAM)id, 0);
  Loop::Instance().RunUntilIdle();
  EXPECT_EQ(report, frame_->GetActiveDocument());
  EXPECT_EQ(g_seen, (std::vector<std::pair<HWND, UINT>>{{ModuleOf(report), kStockChanged}}));
  EXPECT_FALSE(g_ORBMessageDataChace.PeekMessageData(id));

  EXPECT_FALSE(frame_->ActivateDocument(nullptr));
}

TEST_F(DocumentTabsTest, ClosingATabDestroysItsWorkspaceAndUploadsItsBrowseRecord) {
  TavMDIChildWnd* report = Open("(2)财务报表");
  TavMDIChildWnd* analysis = Open("公司分析");
  EXPECT_TRUE(V::UserTrackOperation::GetInstance()->IsOpen("财务报表"));
  EXPECT_TRUE(V::UserTrackOperation::GetInstance()->IsOpen("公司分析"));
  HWND panel = analysis->m_pContainer->m_hWnd;
  Loop::Instance().AdvanceClock(1500);

  // Closing the active tab: its workspace goes, the other tab comes forward.
  ASSERT_TRUE(frame_->CloseDocument(analysis));
  EXPECT_EQ(1, g_destroyed);
  EXPECT_FALSE(IsWindow(panel));
  EXPECT_EQ(report, frame_->GetActiveDocument());
  EXPECT_TRUE(IsWindowVisible(report->m_pContainer->m_hWnd));
  EXPECT_FALSE(frame_->CloseDocument(analysis));  // gone already
  EXPECT_TRUE(HasLine("[UserTrackOperation::CloseWorkspace] [Name=公司分析]"));

  std::vector<S::UserTrackLogEntry> got = Received(1);
  ASSERT_EQ(1u, got.size());
  EXPECT_EQ("vizeroruvuv", got[0].project);
  EXPECT_EQ("Browse Workspace", got[0].content["actionname"].asString());
  EXPECT_EQ("公司分析", got[0].content["workspacename"].asString());
  EXPECT_EQ(1500u, got[0].content["totaltime"].asUInt());
  EXPECT_EQ("600519.sh", got[0].content["symbol"].asString());

  // Leaving closes what is left: the prefixed tab is tracked under its plain name.
  frame_->CloseAllDocuments();
  EXPECT_TRUE(frame_->Documents().empty());
  EXPECT_EQ(2, g_destroyed);
  got = Received(2);
  ASSERT_EQ(2u, got.size());
  EXPECT_EQ("财务报表", got[1].content["workspacename"].asString());
  EXPECT_EQ(0u, V::UserTrackOperation::GetInstance()->OpenCount());
}

}  // namespace
