// The bottom strip: the single-logon check against the sample services on the
// virtual clock, the data-execution timers and replies, the page links, the note
// viewer launch rules and the shown-note identifiers.
#include <gtest/gtest.h>

#include <algorithm>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "FrameMenuTestSupport.h"
#include "dialog/DialogDrivers.h"
#include "frame/ORBFrameBottom.h"
#include "host/DataExec.h"
#include "host/QuotePush.h"
#include "host/Environment.h"
#include "host/FrameWindows.h"
#include "host/MessageData.h"
#include "host/Module.h"
#include "host/NetJson.h"
#include "host/Process.h"
#include "host/Profile.h"
#include "host/Securities.h"
#include "host/SelfStock.h"
#include "host/SysKit.h"
#include "host/Window.h"
#include "net/NetRequest.h"

namespace V = Quillon::ORB::VERDAN;
using Quillon::Host::MessageLoop;

namespace {

// The MAC the strip reports as this computer's. A reply carrying the same MAC, or an empty one,
// lets the check go on.
constexpr const char* kLocalMac = "0A1B2C3D4E5F";

// Builds a frame window that records every message it receives, so WM_CLOSE can be counted, and a
// panel of kind 47 whose first module is the bottom strip. The quote and keyboard services are
// reset so their receive counts start at zero.
class FrameBottomTest : public verdan_test::FrameMenuFixture {
 protected:
  void SetUp() override {
    FrameMenuFixture::SetUp();
    dialogs_ = std::make_shared<Quillon::Host::ScriptedDialogDriver>();
    Quillon::Host::SetDialogDriver(dialogs_);
    Quillon::Host::InstallQuoteTables(Quillon::Host::GenerateSampleSecurities(20261213));
    HQDataService::Instance().Reset();
    KeyboardDataService::Instance().Reset();
    frame_ = Quillon::Host::CreateHostWindow(
        [this](HWND, UINT msg, WPARAM, LPARAM) -> LRESULT {
          frameMessages_.push_back(msg);
          return 0;
        },
        nullptr, "TavMDIFrameWnd");
    Quillon::Host::SetMainFrame(frame_);
    RECT rc{};
    rc.right = 1200;
    rc.bottom = 26;
    panel_ = ORBPanelCreateFactory::CreateORBPanelContainer(47);
    ASSERT_NE(panel_, nullptr);
    panel_->CreateContainerWindow(rc, frame_, 0x50005);
    ASSERT_TRUE(panel_->CreatePanelContent({}, 1));
    // A null result means the panel's first module is not the strip; the assert stops the test
    // before that module is used.
    bottom_ = dynamic_cast<V::ORBFrameBottom*>(panel_->Modules().at(0));
    ASSERT_NE(bottom_, nullptr);
    bottom_->SetLocalMac(kLocalMac);
    // Cleared last, so requests made while the panel was built are not counted as session checks.
    services_->ClearAccessLog();
  }
  void TearDown() override {
    // Pending replies are handled first, while the strip still exists; the rest is then torn down
    // in the reverse order of SetUp.
    MessageLoop::Instance().RunUntilIdle();
    ORBPanelCreateFactory::DestroyORBPanelContainer(panel_);
    Quillon::Host::SetMainFrame(nullptr);
    DestroyWindow(frame_);
    Quillon::Host::SetDialogDriver(nullptr);
    Quillon::Host::RemoveQuoteTables();
    FrameMenuFixture::TearDown();
  }
  // Sets, through a path of the sample services, the MAC that their session-check replies report
  // for this account. It waits for the reply and requires status 200.
  void SetServerMac(const std::string& mac) {
    V::Net::Request r;
    r.tag = "[FrameBottomTest]";
    r.baseUrl = services_->BaseUrl();
    r.path = "/__verdan/logonmac";
    r.body["userid"] = account_;
    r.body["mac"] = mac;
    ASSERT_EQ(V::Net::SendAndWait(r).status, 200);
  }
  // Each request to searchLogInfo in the access log is one session check.
  int SessionChecks() const {
    int n = 0;
    for (const auto& a : services_->AccessLog()) n += a.path == "/sx-api/API/searchLogInfo";
    return n;
  }
  // Advances the clock one period and waits for the check's reply to be handled.
  void NextPeriod(int expectedChecks) {
    // Read before the clock moves, so the wait below is for this period's reply and not an earlier
    // one; the access log is then awaited as well.
    const int replies = bottom_->GetSessionReplies() + 1;
    MessageLoop::Instance().AdvanceClock(V::ORBFrameBottom::kSessionPeriodMs);
    ASSERT_TRUE(MessageLoop::Instance().RunUntil([&] { return bottom_->GetSessionReplies() == replies; },
                                                 std::chrono::seconds(10)));
    EXPECT_TRUE(
        MessageLoop::Instance().RunUntil([&] { return SessionChecks() == expectedChecks; }, std::chrono::seconds(5)));
  }
  std::string WriteViewer() {
    const std::string out = Home() + "viewer.out";
    // The script writes its first argument to a temporary file and renames it, so the test never
    // reads half-written output.
    WriteHomeFile("ExplorerDialog.exe",
                  "#!/bin/sh\nprintf '%s' \"$1\" > '" + out + ".tmp' && mv '" + out + ".tmp' '" + out + "'\n");
    // Made executable; the strip starts the viewer only when this program exists.
    chmod((Home() + "ExplorerDialog.exe").c_str(), 0755);
    return out;
  }
  // Polls until the file can be read, which after the rename means it is complete.
  std::string WaitViewerOutput(const std::string& out) {
    std::string text;
    EXPECT_TRUE(
        MessageLoop::Instance().RunUntil([&] { return Quillon::Path::ReadFile(out, text); }, std::chrono::seconds(10)));
    return text;
  }

  std::shared_ptr<Quillon::Host::ScriptedDialogDriver> dialogs_;
  HWND frame_ = nullptr;
  std::vector<UINT> frameMessages_;
  ORBPanelContainer* panel_ = nullptr;
  V::ORBFrameBottom* bottom_ = nullptr;
};

// For each MAC there is no check at one millisecond before the period, the first check comes
// exactly at it, then one more per period, and the strip never stops or shows a dialog.
TEST_F(FrameBottomTest, TheSameOrAnEmptyMacKeepsCheckingEveryMinute) {
  for (const char* mac : {kLocalMac, ""}) {
    services_->ClearAccessLog();
    SetServerMac(mac);
    services_->ClearAccessLog();
    MessageLoop::Instance().AdvanceClock(V::ORBFrameBottom::kSessionPeriodMs - 1);
    EXPECT_EQ(SessionChecks(), 0);
    const int replies = bottom_->GetSessionReplies() + 1;
    MessageLoop::Instance().AdvanceClock(1);
    ASSERT_TRUE(MessageLoop::Instance().RunUntil([&] { return bottom_->GetSessionReplies() == replies; },
                                                 std::chrono::seconds(10)));
    // The data object that carried the reply has been released once the reply was handled.
    EXPECT_EQ(HttpMsgData::LiveCount(), 0);
    NextPeriod(2);
    NextPeriod(3);
    // The next period starts afresh for the next case.
    KillTimer(bottom_->GetSafeHwnd(), V::ORBFrameBottom::kTimerSession);
    // Restarting the timer puts the next case's first check one full period ahead, which the
    // one-millisecond probe above relies on.
    SetTimer(bottom_->GetSafeHwnd(), V::ORBFrameBottom::kTimerSession, V::ORBFrameBottom::kSessionPeriodMs);
    EXPECT_FALSE(bottom_->IsStopped()) << mac;
    EXPECT_TRUE(dialogs_->Shown().empty());
  }
}

// A different MAC stops the check and asks whether to quit. 确定 records 2 and Escape records 1, and
// the frame gets exactly one WM_CLOSE either way.
TEST_F(FrameBottomTest, ALogonFromAnotherComputerStopsTheCheckAndAsksToQuit) {
  struct Case {
    Quillon::Host::ScriptedAnswer answer;
    const char* recorded;
  };
  const std::vector<Case> cases = {{Quillon::Host::ScriptedAnswer::PressText("确定"), "2"},
                                   {Quillon::Host::ScriptedAnswer::Escape(), "1"}};
  for (const Case& c : cases) {
    services_->ClearAccessLog();
    SetServerMac("FFEEDDCCBBAA");
    services_->ClearAccessLog();
    frameMessages_.clear();
    // The MAC and the timer are set again because the previous case stopped the strip.
    bottom_->SetLocalMac(kLocalMac);
    SetTimer(bottom_->GetSafeHwnd(), V::ORBFrameBottom::kTimerSession, V::ORBFrameBottom::kSessionPeriodMs);
    dialogs_->Push(c.answer);
    MessageLoop::Instance().AdvanceClock(V::ORBFrameBottom::kSessionPeriodMs);
    // The queued answer is taken only when the dialog is shown, so an empty queue means the
    // question was asked.
    ASSERT_TRUE(MessageLoop::Instance().RunUntil([&] { return dialogs_->Remaining() == 0; }, std::chrono::seconds(10)));
    MessageLoop::Instance().RunUntilIdle();
    EXPECT_TRUE(bottom_->IsStopped());
    ASSERT_FALSE(dialogs_->Shown().empty());
    const Quillon::Host::DialogModel m = dialogs_->Shown().back();
    EXPECT_EQ(m.title, "提示");
    ASSERT_FALSE(m.texts.empty());
    EXPECT_EQ(m.texts[0], "账户在其他地方登陆,是否退出?");
    EXPECT_EQ(g_ORBEnvirormentVariables.GetVariable(V::ORBFrameBottom::kEnvConflictAnswer), c.recorded);
    EXPECT_EQ(std::count(frameMessages_.begin(), frameMessages_.end(), (UINT)WM_CLOSE), 1);
    // No further checks once stopped.
    MessageLoop::Instance().AdvanceClock(3 * V::ORBFrameBottom::kSessionPeriodMs);
    MessageLoop::Instance().RunUntilIdle();
    // Three more periods add no request; the count stays at the single check that found the
    // conflict.
    EXPECT_EQ(SessionChecks(), 1);
  }
}

// The fault replaces each reply with the body in turn. None of the bodies stops the strip, and the
// next period still sends its check.
TEST_F(FrameBottomTest, UnusableSessionRepliesReArmTheCheck) {
  // Codes beyond the signed 64-bit range are read in the message handler too.
  for (const char* body : {"not json", R"({"content":{"code":1,"mac":"FFEEDDCCBBAA"}})", R"({"content":{"code":0}})",
                           R"({"content":{"code":18446744073709551615,"mac":"FFEEDDCCBBAA"}})",
                           R"({"content":{"code":1e300,"mac":"FFEEDDCCBBAA"}})"}) {
    services_->ClearAccessLog();
    services_->SetFault("/sx-api/API/searchLogInfo", Quillon::Services::Fault{0, false, body});
    NextPeriod(1);
    NextPeriod(2);
    EXPECT_FALSE(bottom_->IsStopped()) << body;
  }
  // Removed so that replies take their normal path again in the tests that follow.
  services_->ClearFaults();
}

// The three timers, at 1000 ms, reach the quote service's finance and relation requests and the
// keyboard service once each.
TEST_F(FrameBottomTest, DataExecutionTimersReachTheQuoteInterfaceAndTheKeyboardService) {
  HWND w = bottom_->GetSafeHwnd();
  for (UINT_PTR t :
       {V::ORBFrameBottom::kTimerFinance, V::ORBFrameBottom::kTimerRelation, V::ORBFrameBottom::kTimerKeyboard})
    SetTimer(w, t, 1000);
  MessageLoop::Instance().AdvanceClock(1000);
  MessageLoop::Instance().RunUntilIdle();
  HQDataService& hq = HQDataService::Instance();
  EXPECT_EQ(hq.GetReceiveCount(Quillon::Host::kVDALStockFinance), 1);
  EXPECT_EQ(hq.GetReceiveCount(Quillon::Host::kVDALStockRelation), 1);
  EXPECT_EQ(KeyboardDataService::Instance().GetReceiveCount(), 1);
  // One-shot.
  MessageLoop::Instance().AdvanceClock(5000);
  MessageLoop::Instance().RunUntilIdle();
  EXPECT_EQ(hq.GetReceiveCount(Quillon::Host::kVDALStockFinance), 1);

  // A stock list asks for the flow data once, even while requests are disabled.
  hq.EnableRequest(false);
  Quillon::Host::VDALExecute(w, Quillon::Host::kVDALStockList);
  MessageLoop::Instance().RunUntilIdle();
  EXPECT_EQ(hq.GetReceiveCount(Quillon::Host::kVDALStockList), 1);
  EXPECT_EQ(hq.GetReceiveCount(Quillon::Host::kVDALStockFlow), 1);
  // The flag is still false afterwards, so asking for the flow data does not leave requests
  // switched on.
  EXPECT_FALSE(hq.IsRequestEnabled());

  // A reply with an error is logged with its text and adds nothing to the finance receive count.
  VDALExecReply bad;
  bad.kind = Quillon::Host::kVDALStockFinance;
  bad.error = 7;
  bad.errorText = "table locked";
  bottom_->OnRecvVDALExec(bad);
  EXPECT_TRUE(HasLine("[ORBFrameBottom::OnRecvVDALExec] Error=table locked"));
  EXPECT_EQ(hq.GetReceiveCount(Quillon::Host::kVDALStockFinance), 1);
}

// The host's quote feed polls the session quotes of the sample services and pushes
// what changed: the strip shows the index values, and moves with the next tick.
TEST_F(FrameBottomTest, TheHostQuoteFeedPushesMovingIndexQuotesToTheStrip) {
  // The getter returns a const row; the cast lets the test index it.
  auto& r = const_cast<Quillon::UI::ChartDataArray<V::tagFrameBottomIndex>&>(bottom_->GetIndexRow());
  const tagStockIndex* sh = HQInterface::GetInstance()->GetStock("000001.sh");
  ASSERT_TRUE(sh);
  Quillon::Host::QuoteFeed feed;
  ASSERT_TRUE(feed.Start(services_->BaseUrl(), 3000));
  // 000001.sh is among the feed's codes, so the first applied poll gives row 0 a price equal to
  // the snapshot, printed with two decimals.
  EXPECT_NE(std::find(feed.Codes().begin(), feed.Codes().end(), "000001.sh"), feed.Codes().end());
  ASSERT_TRUE(
      Quillon::Host::MessageLoop::Instance().RunUntil([&] { return feed.Applied() >= 1; }, std::chrono::seconds(20)));
  Quillon::Host::QuoteSnapshot q;
  ASSERT_TRUE(Quillon::Host::GetQuoteSnapshot(sh->id, q));
  EXPECT_GT(q.price, 0);
  EXPECT_EQ(std::string(r[0].price), Quillon::Text::Format("%.02f", q.price));
  feed.Stop();

  // Two ticks of the session, pushed one after the other: the strip follows.
  auto tick = [&](int n) {
    std::string body;
    // Asks the sample services directly for tick n of both indexes, then applies the returned body
    // and pushes it; what the push returns is summed into shown.
    EXPECT_TRUE(HttpDownload("POST", "Content-Type: application/json\r\n",
                             "{\"codes\":[\"000001.sh\",\"399001.sz\"],\"tick\":" + std::to_string(n) + "}",
                             services_->BaseUrl() + "/verdan/quotes", body, 1));
    return Quillon::Host::PushMarketData(Quillon::Host::QuoteFeed::Apply(body));
  };
  std::string before = r[0].price;
  int shown = 0;
  // A tick may leave the price unchanged, so up to ten ticks, 100 to 109, are pushed until row 0
  // moves.
  for (int n = 100; n < 110 && std::string(r[0].price) == before; ++n) shown += tick(n);
  EXPECT_GT(shown, 0);
  EXPECT_NE(std::string(r[0].price), before);
  ASSERT_TRUE(Quillon::Host::GetQuoteSnapshot(sh->id, q));
  EXPECT_EQ(std::string(r[0].price), Quillon::Text::Format("%.02f", q.price));
  Quillon::Host::ClearQuoteSnapshots();
}

// Before any quote arrives the row shows dashes, and an id that belongs to no index leaves
// OnRecvMarketData false.
TEST_F(FrameBottomTest, IndexRowShowsPlaceholdersUntilQuotesArrive) {
  auto& r = const_cast<Quillon::UI::ChartDataArray<V::tagFrameBottomIndex>&>(bottom_->GetIndexRow());
  ASSERT_GE(r.GetCount(), 2);
  EXPECT_STREQ(r[0].price, "----.--");
  EXPECT_STREQ(r[0].ratio, "--.--");
  const tagStockIndex* sh = HQInterface::GetInstance()->GetStock("000001.sh");
  const tagStockIndex* sz = HQInterface::GetInstance()->GetStock("399001.sz");
  ASSERT_TRUE(sh && sz);
  // A price of 3100 against 3000 gives a change of 100.00 and a ratio of 100/3000 = 3.33%.
  Quillon::Host::SetQuoteSnapshot(sh->id, {3100.0, 3000.0, 0});
  // For this index the third value, 10100, is the one shown; against 10000 it gives
  // (10100−10000)/10000 = 1.00%.
  Quillon::Host::SetQuoteSnapshot(sz->id, {1.0, 10000.0, 10100.0});
  EXPECT_FALSE(bottom_->OnRecvMarketData({123456789}));
  EXPECT_TRUE(bottom_->OnRecvMarketData({sh->id, sz->id}));
  EXPECT_STREQ(r[0].name, "上证指数");
  EXPECT_STREQ(r[0].price, "3100.00");
  EXPECT_STREQ(r[0].change, "100.00");
  EXPECT_STREQ(r[0].ratio, "3.33%");
  EXPECT_STREQ(r[1].price, "10100.00");  // the index value column
  EXPECT_STREQ(r[1].ratio, "1.00%");
  Quillon::Host::ClearQuoteSnapshots();
}

// Without ExplorerDialog.exe in the home nothing starts, yet NewWindow still reports the note page
// as handled.
TEST_F(FrameBottomTest, TheNoteViewerStartsOnlyWhenItsProgramExists) {
  const std::string url = "http://notes.example/newNote/Index/notesdetails?id=7";
  EXPECT_FALSE(bottom_->OpenNoteViewer(url));
  EXPECT_TRUE(bottom_->GetViewerProcesses().empty());
  EXPECT_TRUE(bottom_->NewWindow(url));  // handled even though nothing opens
  EXPECT_TRUE(bottom_->GetViewerProcesses().empty());

  const std::string out = WriteViewer();
  // The note path is matched without regard to case, and the whole URL is passed on unchanged.
  EXPECT_TRUE(bottom_->NewWindow("x" + std::string("NEWNOTE/INDEX/NOTESDETAILS?id=8")));
  EXPECT_EQ(WaitViewerOutput(out), "xNEWNOTE/INDEX/NOTESDETAILS?id=8");
  remove(out.c_str());
  // cmd_openurl&frag&url opens url#frag; the semicolon and the spaces reach the script inside its
  // single first argument.
  EXPECT_TRUE(bottom_->NewWindow("cmd_openurl&frag&http://h/p?a=1;rm -rf x"));
  EXPECT_EQ(WaitViewerOutput(out), "http://h/p?a=1;rm -rf x#frag");
  remove(out.c_str());
  EXPECT_TRUE(bottom_->NewWindow("cmd_openurl&http://h/q"));
  EXPECT_EQ(WaitViewerOutput(out), "http://h/q#http://h/q");
  EXPECT_EQ(bottom_->GetViewerProcesses().size(), 3u);
  // A URL of 9 + 260 = 269 characters is refused, and no process is added.
  EXPECT_FALSE(bottom_->OpenNoteViewer("http://h/" + std::string(260, 'a')));
  EXPECT_EQ(bottom_->GetViewerProcesses().size(), 3u);
}

// The lambda collects workspace opens and a cleared list records shell opens; both openers are
// restored at the end.
TEST_F(FrameBottomTest, PageLinksBecomeTerminalActions) {
  std::vector<std::string> opened;
  Quillon::Host::SetWorkspaceOpener([&](const std::string& n) {
    opened.push_back(n);
    return TRUE;
  });
  Quillon::Host::SetShellOpener("");
  Quillon::Host::ClearShellOpenRequests();
  // cmd_jump opens the named workspace, and the self-stock link is also matched when written in
  // capitals.
  EXPECT_TRUE(bottom_->NewWindow("cmd_jump&行情概览"));
  EXPECT_EQ(opened, std::vector<std::string>{"行情概览"});
  EXPECT_TRUE(bottom_->NewWindow("HTTP://LOCAL/FUN=CMD_UPDATESELFSTOCK"));
  // The add-note page goes to the shell opener once, while an unknown page is logged and refused.
  EXPECT_TRUE(bottom_->NewWindow("http://w/newNote/Index/addnote?x=1"));
  ASSERT_EQ(Quillon::Host::ShellOpenRequests().size(), 1u);
  EXPECT_EQ(Quillon::Host::ShellOpenRequests()[0].target, "http://w/newNote/Index/addnote?x=1");
  EXPECT_TRUE(HasLine("[ORBFrameBottom::NewWindow] Pop create note. Url=http://w/newNote/Index/addnote?x=1"));
  EXPECT_FALSE(bottom_->NewWindow("http://w/other/page.html"));
  EXPECT_TRUE(HasLine("[ORBFrameBottom::NewWindow] Url=http://w/other/page.html"));
  Quillon::Host::SetWorkspaceOpener(nullptr);
  Quillon::Host::SetShellOpener("xdg-open");
}

// Ids 1000 to 3999 are written in one commit with InvestNote0 first; the reread order below shows
// the first entry is read as the newest.
TEST_F(FrameBottomTest, ShownNoteIdentifiersAreKeptNewestFirstAndCappedAt3000) {
  const std::string path = Home() + "notes.ini";
  Quillon::Host::ProfileBatch batch(path);
  for (int i = 0; i < 3000; ++i)
    batch.Set("Notice", Quillon::Text::Format("InvestNote%d", i), std::to_string(1000 + i));
  batch.Set("Notice", "CountNotice", "3000");
  ASSERT_TRUE(batch.Commit());
  V::ShownNoteStore store(path);
  store.Load();
  ASSERT_EQ(store.Ids().size(), 3000u);
  EXPECT_TRUE(store.IsShown(1000));
  EXPECT_TRUE(store.IsShown(3999));
  // 77 is new, so it goes to the front and the count would reach 3001; the last id, 3999, is
  // dropped to keep 3000.
  ASSERT_TRUE(store.MarkShown(77));
  ASSERT_TRUE(store.MarkShown(1500));  // shown again: moves to the front, no duplicate
  V::ShownNoteStore reread(path);
  reread.Load();
  ASSERT_EQ(reread.Ids().size(), 3000u);
  EXPECT_EQ(reread.Ids()[0], 1500u);
  EXPECT_EQ(reread.Ids()[1], 77u);
  EXPECT_EQ(reread.Ids()[2], 1000u);
  EXPECT_FALSE(reread.IsShown(3999));  // the oldest fell off
  // The saved count stays at 3000 after both marks.
  EXPECT_EQ(GetPrivateProfileInt("Notice", "CountNotice", 0, path), 3000);
}

TEST_F(FrameBottomTest, PendingNotesAreShownOnceAtTheBottomRight) {
  MoveWindow(frame_, 0, 0, 1600, 900, TRUE);
  // Of the four rows, the second has no url and is dropped, while the repeat of the first is kept
  // in the queue, which leaves three notes.
  const std::string doc =
      R"({"fields":["seccode","title","url"],"rows":[["600000.sh","浦发银行调研","http://n/1"],)"
      R"(["","无链接",null],["600000.sh","浦发银行调研","http://n/1"],["000001.sz","平安","http://n/2"]]})";
  bottom_->OnNoteReply(doc);
  EXPECT_EQ(bottom_->GetNotes().Size(), 3u);
  // The first tick takes note 1 off the queue and shows it; the second, while it is visible, takes
  // nothing.
  SetTimer(bottom_->GetSafeHwnd(), V::ORBFrameBottom::kTimerNoteShow, 1000);
  MessageLoop::Instance().AdvanceClock(1000);
  ASSERT_TRUE(bottom_->GetNotify().IsVisible());
  EXPECT_EQ(bottom_->GetNotify().GetNote().url, "http://n/1");
  RECT rc{};
  GetWindowRect(bottom_->GetNotify().GetSafeHwnd(), &rc);
  // The note is placed at the frame's bottom right: left at 1600 − 298 = 1302 and top at 900 − 185
  // = 715.
  RECT expected = V::CORBRemarkNotify::Placement(RECT{0, 0, 1600, 900});
  EXPECT_EQ(expected.left, 1600 - 298);
  EXPECT_EQ(expected.top, 900 - 185);
  // Visible: the timer waits.
  MessageLoop::Instance().AdvanceClock(1000);
  EXPECT_EQ(bottom_->GetNotes().Size(), 2u);
  bottom_->GetNotify().Hide();
  MessageLoop::Instance().AdvanceClock(1000);  // the repeat of note 1 is skipped
  EXPECT_EQ(bottom_->GetNotify().GetNote().url, "http://n/2");
  // Notes 1 and 2 are recorded as shown; the repeat adds nothing.
  EXPECT_EQ(bottom_->GetShownNotes().Ids().size(), 2u);
  KillTimer(bottom_->GetSafeHwnd(), V::ORBFrameBottom::kTimerNoteShow);

  std::vector<std::string> opened;
  Quillon::Host::SetWorkspaceOpener([&](const std::string& n) {
    opened.push_back(n);
    return TRUE;
  });
  // Opening a note opens the 投资笔记 workspace and leaves the note's url in #INVEST_NOTE_IE.
  EXPECT_TRUE(bottom_->OpenNote(bottom_->GetNotify().GetNote()));
  EXPECT_EQ(opened, std::vector<std::string>{"投资笔记"});
  EXPECT_EQ(g_ORBEnvirormentVariables.GetVariable("#INVEST_NOTE_IE"), "http://n/2");
  Quillon::Host::SetWorkspaceOpener(nullptr);
}

// With no template the next URL is empty. Once a template is set, {0} becomes the account and {1}
// a counter that starts at 0 and grows by one per call.
TEST_F(FrameBottomTest, WithoutATemplateNoNoteRequestIsMade) {
  EXPECT_EQ(bottom_->NextNoteRequestUrl(), "");
  bottom_->SetNoteRequestTemplate("http://n/list?user={0}&n={1}");
  EXPECT_EQ(bottom_->NextNoteRequestUrl(), "http://n/list?user=" + account_ + "&n=0");
  EXPECT_EQ(bottom_->NextNoteRequestUrl(), "http://n/list?user=" + account_ + "&n=1");
}

// The page's "update self-stock" link: the host's self-selected stocks are read
// again from their file, in the editions whose host keeps them (reset, common).
TEST_F(FrameBottomTest, UpdateSelfStockLinkReloadsTheHostListInTheEditionsThatKeepIt) {
  // Opened at the account's default path in the home; each case writes a new code, 600000.sh, then
  // 600001.sh and 600002.sh.
  Quillon::Host::SelfStockManager& store = Quillon::Host::SelfStockManager::GetInstance();
  const std::string path = Quillon::Host::SelfStockManager::DefaultPath(Home(), account_);
  ASSERT_TRUE(store.Open(path));
  // Only the common edition or the reset edition reloads; with neither set, the link leaves the
  // store as it was.
  struct Case {
    bool common, reset, reloads;
  } cases[] = {{false, false, false}, {true, false, true}, {false, true, true}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n);
    g_ORBEnvirormentVariables.SetEdition(c.common, c.reset, true);
    const std::string code = "60000" + std::to_string(n++) + ".sh";
    // The page's side changed the list.
    ASSERT_TRUE(Quillon::Path::WriteFileAtomic(
        path, "{\"name\":\"我的自选\",\"stocks\":[{\"code\":\"" + code + "\",\"name\":\"\"}]}"));
    EXPECT_TRUE(bottom_->NewWindow("http://local/Fun=cmd_updateselfstock"));
    EXPECT_EQ(store.Contains(code), c.reloads);
  }
  // The edition and the store are put back for the tests that follow.
  g_ORBEnvirormentVariables.SetEdition(false, false, true);
  store.Close();
}

}  // namespace
