// The keyboard wizard provider: the jump and index files, the wizard rows, entry
// activation, and which workspace opens for the current security.
#include <gtest/gtest.h>

#include <json/json.h>

#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "frame/FrameMenu.h"
#include "frame/KeyboardRouting.h"
#include "frame/KeyboardShortcut.h"
#include "frame/SubMDIClient.h"
#include "host/FrameWindows.h"
#include "host/KeyboardWizard.h"
#include "host/MDI.h"
#include "host/MessageData.h"
#include "host/Module.h"
#include "host/Quotes.h"
#include "host/Securities.h"
#include "host/SysKit.h"
#include "module/StartupHooks.h"
#include "quotes/GlobalHQData.h"
#include "support/TestHome.h"

namespace V = Quillon::ORB::VERDAN;
namespace B = Quillon::ORB::Base;
using Quillon::Host::SecurityRecord;

namespace {

// One posted message with both parameters.
struct Posted {
  UINT msg;
  WPARAM wp;
  LPARAM lp;
};

// A window that records what is posted to it.
class Recorder {
 public:
  // A host window that keeps every message from WM_USER up, in arrival order. It may be a child of
  // another window.
  explicit Recorder(HWND parent = nullptr) {
    hwnd = Quillon::Host::CreateHostWindow(
        [this](HWND, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
          if (msg >= WM_USER) got.push_back({msg, wp, lp});
          return 0;
        },
        parent, "Recorder");
  }
  // Destroying a parent also destroys its children, so a child's window may already be gone by the
  // time its destructor runs.
  ~Recorder() {
    if (IsWindow(hwnd)) DestroyWindow(hwnd);
  }
  // The messages of one kind, in the order they arrived.
  std::vector<Posted> Of(UINT msg) const {
    std::vector<Posted> out;
    for (const Posted& p : got)
      if (p.msg == msg) out.push_back(p);
    return out;
  }
  HWND hwnd;
  std::vector<Posted> got;
};

// Takes the cached record that a posted wparam names and returns its name, or "<no record>".
std::string RecordName(WPARAM id) {
  auto record = g_ORBMessageDataChace.PopMessageData((int)id);
  return record ? record->GetName() : "<no record>";
}

// Installs eight securities covering stocks of three exchanges, an index, forex, futures, a fund
// and a bond. It also installs fresh quote data, a five-item menu and the keyboard singleton with
// a recording left frame. The wizard is reset because it is process-wide.
class KeyboardShortcutTest : public verdan_test::HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    std::vector<SecurityRecord> records = {
        {"600000.sh", "浦发银行", Quillon::Host::kQuoteMarketChina, Quillon::Host::kKindStock, 0, 1},
        {"000001.sz", "平安银行", Quillon::Host::kQuoteMarketChina, Quillon::Host::kKindStock, 1, 2},
        {"00001.hk", "长和", Quillon::Host::kQuoteMarketHongKong, Quillon::Host::kKindStock, 5, 3},
        {"000300.ci", "沪深300", Quillon::Host::kQuoteMarketChina, Quillon::Host::kKindIndex, 13, 4},
        {"USDCNY.fe", "美元人民币", Quillon::Host::kQuoteMarketOther, Quillon::Host::kKindForex, 6, 5},
        {"IF2506.cf", "沪深300期货", Quillon::Host::kQuoteMarketOther, Quillon::Host::kKindFutures, 8, 6},
        {"512610.sh", "医药ETF", Quillon::Host::kQuoteMarketChina, Quillon::Host::kKindFund, 0, 7},
        {"019536.sh", "国债", Quillon::Host::kQuoteMarketChina, Quillon::Host::kKindBond, 0, 8},
    };
    // InstallQuoteTables returns how many records it installed, so all eight must be accepted.
    ASSERT_EQ((int)records.size(), Quillon::Host::InstallQuoteTables(records));
    quotes_ = std::make_unique<V::GlobalHQData>();
    // The quote data is destroyed in TearDown, and this keeps it from saving anything then.
    quotes_->SetSaveOnDestroy(false);
    HQInterface::GetInstance()->SetGlobalHQData(quotes_.get());

    ASSERT_TRUE(V::FrameMenu::GetInstance().ParseMenu(Menu()));
    keyboard_ = V::KeyboardShortcut::GetInstance();
    keyboard_->SetLeftFrameWindow(left_.hwnd);
    B::KeyboardWizard::Instance().Reset();
  }
  // The singleton outlives the test, so every window and frame it was given is cleared.
  void TearDown() override {
    keyboard_->SetLeftFrameWindow(nullptr);
    keyboard_->SetMainFrame(nullptr);
    keyboard_->SetMainFrameWindow(nullptr);
    Quillon::Host::SetMainFrame(nullptr);
    HQInterface::GetInstance()->SetGlobalHQData(nullptr);
    quotes_.reset();
    Quillon::Host::RemoveQuoteTables();
    HostFixture::TearDown();
  }

  // The five names are the workspaces the go-to tests open; each item's url is built from its
  // name.
  static Json::Value Menu() {
    Json::Value doc;
    doc["group"] = "standard";
    for (const char* name : {"个股资料", "指数概览", "外汇行情", "综合信息", "组合管理"}) {
      Json::Value item;
      item["name"] = name;
      item["type"] = 2;
      item["url"] = std::string("http://127.0.0.1/") + name;
      doc["menu"].append(item);
    }
    return doc;
  }

  // Writes the user's jump file and the shared index file, then runs the
  // start-up step that loads them and registers the provider.
  void Start(const std::string& goTo, const std::string& index) {
    // The jump file lives under the user's own folder, while the index file is shared across
    // users.
    ASSERT_TRUE(Quillon::Path::CreateDirectories(Home() + "syswsp/" + account_ + "/__@Admin@__"));
    ASSERT_TRUE(Quillon::Path::CreateDirectories(Home() + "syswsp/__@Admin@__"));
    WriteHomeFile("syswsp/" + account_ + "/__@Admin@__/KeyboardGoTo.txt", goTo);
    WriteHomeFile("syswsp/__@Admin@__/keyboardindex.txt", index);
    ASSERT_TRUE(V::RunStartupHook(V::StartupHook::LoadKeyboardData));
    // Loading registers the singleton as the provider the wizard asks.
    ASSERT_EQ(keyboard_, B::IKeyboardShortcut::GetKeyboardShortcut());
  }

  // SetStock returns 1 when it finds the symbol in the installed tables.
  void Current(const std::string& symbol) { ASSERT_EQ(1, quotes_->SetStock("", "", symbol)); }

  // Returns -1 for a name that is not in the menu.
  int32_t ItemId(const std::string& name) {
    auto item = V::FrameMenu::GetInstance().FindItemByName(name);
    return item ? item->GetId() : -1;
  }

  std::unique_ptr<V::GlobalHQData> quotes_;
  V::KeyboardShortcut* keyboard_ = nullptr;
  Recorder left_;
};

// ---- files ----

TEST(KeyboardGoToFile, LinesIntoClasses) {
  using V::KeyboardClassKey;
  struct Case {
    const char* what;
    const char* text;
    std::map<uint16_t, std::string> expected;
  };
  // Each line is category:workspace, split at the first colon. One category can stand for several
  // class keys; "沪深股票", for instance, gives keys (0,1) and (1,1). Unknown categories, lines
  // without a colon and a category with a trailing space are ignored, and a later line replaces an
  // earlier one.
  const Case cases[] = {
      {"one category, both exchanges",
       "沪深股票:个股资料\r\n",
       {{KeyboardClassKey(0, 1), "个股资料"}, {KeyboardClassKey(1, 1), "个股资料"}}},
      {"unknown category ignored", "美国股票:美股\r\n外汇:外汇行情", {{KeyboardClassKey(6, 9), "外汇行情"}}},
      {"no colon ignored", "外汇外汇行情\r\n", {}},
      {"category compared exactly", "外汇 :外汇行情\r\n", {}},
      {"workspace keeps later colons", "外汇:行情:实时\r\n", {{KeyboardClassKey(6, 9), "行情:实时"}}},
      {"later line wins", "外汇:A\r\n外汇:B\r\n", {{KeyboardClassKey(6, 9), "B"}}},
      {"line feeds alone end lines too",
       "外汇:A\n组合:P\n",
       {{KeyboardClassKey(6, 9), "A"}, {V::kPortfolioClassKey, "P"}}},
      {"empty file", "", {}},
  };
  for (const Case& c : cases) {
    V::KeyboardGoToMap map;
    V::ParseKeyboardGoTo(c.text, map);
    std::map<uint16_t, std::string> got(map.begin(), map.end());
    EXPECT_EQ(c.expected, got) << c.what;
  }
  V::KeyboardGoToMap all;
  V::ParseKeyboardGoTo("期货:F\r\n香港股票:H", all);
  EXPECT_EQ(14u, all.size());  // 8 futures classes and 6 Hong Kong classes
}

TEST(KeyboardIndexFile, LinesIntoEntries) {
  struct Entry {
    std::string key, name;
    int kind;
    bool operator==(const Entry& o) const { return key == o.key && name == o.name && kind == o.kind; }
  };
  struct Case {
    const char* what;
    std::string text;
    std::vector<Entry> expected;
    std::vector<int> skipped;
  };
  // A line needs exactly three fields: key, name and kind. Blanks around the line are trimmed, and
  // the kind is read like atoi, so "abc" gives 0 and "1x" gives 1. Keys longer than 15 characters
  // are skipped and their 1-based line number is reported, while long names are cut to 15
  // characters.
  const Case cases[] = {
      {"three fields, in order", "MA;均线;1\r\nKDJ;随机指标;2\r\n", {{"MA", "均线", 1}, {"KDJ", "随机指标", 2}}, {}},
      {"two or four fields ignored", "MA;均线\r\nMA;均线;1;x\r\nRSI;相对强弱;0", {{"RSI", "相对强弱", 0}}, {}},
      {"blanks trimmed around the line, kind like atoi",
       "  BOLL;布林线;abc \r\nWR;威廉;1x\r\n",
       {{"BOLL", "布林线", 0}, {"WR", "威廉", 1}},
       {}},
      {"line feeds alone end lines too", "MA;均线;1\nVOL;成交量;2\n", {{"MA", "均线", 1}, {"VOL", "成交量", 2}}, {}},
      {"key of 15 kept, 16 skipped",
       "ABCDEFGHIJKLMNO;k15;1\r\nABCDEFGHIJKLMNOP;k16;1\r\n",
       {{"ABCDEFGHIJKLMNO", "k15", 1}},
       {2}},
      {"long name cut to 15 characters",
       "MACD;平滑异同移动平均线指标的副图显示形式;2",
       {{"MACD", "平滑异同移动平均线指标的副图显", 2}},
       {}},
  };
  for (const Case& c : cases) {
    std::vector<int> skipped;
    std::vector<Entry> got;
    for (const V::tagKeyboardIndex& e : V::ParseKeyboardIndex(c.text, &skipped))
      got.push_back({e.Key(), e.Name(), e.kind});
    EXPECT_EQ(c.expected.size(), got.size()) << c.what;
    EXPECT_TRUE(c.expected == got) << c.what;
    EXPECT_EQ(c.skipped, skipped) << c.what;
  }
}

TEST(KeyboardIndexFile, NameOutsideTheBasicPlaneIsNotSplit) {
  // 14 characters and a character that needs two UTF-16 units: only 14 fit.
  std::string name = "ABCDEFGHIJKLMN\xF0\x9F\x93\x88";
  // Here the 14 characters plus two UTF-16 units make 16, one over the limit, so the whole
  // character is dropped.
  auto entries = V::ParseKeyboardIndex("X;" + name + ";1");
  ASSERT_EQ(1u, entries.size());
  EXPECT_EQ("ABCDEFGHIJKLMN", entries[0].Name());
  // Thirteen characters plus two units make exactly 15, so the character is kept.
  auto fits = V::ParseKeyboardIndex("X;ABCDEFGHIJKLM\xF0\x9F\x93\x88;1");
  EXPECT_EQ("ABCDEFGHIJKLM\xF0\x9F\x93\x88", fits[0].Name());
}

TEST_F(KeyboardShortcutTest, MissingFilesLeaveEverythingEmpty) {
  // Files loaded once and then removed: reloading must clear both the index entries and the jump
  // map.
  Start("外汇:外汇行情", "MA;均线;1");
  ASSERT_EQ(1, keyboard_->GetIndexCount());
  std::remove((Home() + "syswsp/__@Admin@__/keyboardindex.txt").c_str());
  std::remove((Home() + "syswsp/" + account_ + "/__@Admin@__/KeyboardGoTo.txt").c_str());
  keyboard_->LoadFiles();
  EXPECT_EQ(0, keyboard_->GetIndexCount());
  EXPECT_TRUE(keyboard_->GetGoToMap().empty());
}

// ---- wizard rows and activation ----

TEST_F(KeyboardShortcutTest, TypedTextListsEntriesWhoseKeysBeginWithItInAnyCase) {
  // "ma" matches the keys that begin with it in any case: MA, Ma5 and mACD. EMA only contains it,
  // so it is not listed. Kind 1 shows as "主图指标", and kinds 2 and 3 as "副图指标". Item indexes run
  // from 100000 in file order, so mACD, the third entry, gets 100002.
  Start("", "MA;均线;1\r\nMa5;五日均线;2\r\nmACD;平滑异同;3\r\nKDJ;随机指标;1\r\nEMA;指数均线;1\r\n");
  B::KeyboardWizard& wizard = B::KeyboardWizard::Instance();
  wizard.Type("ma");
  const B::KeyboardWizardGrid& grid = wizard.GetGrid();
  ASSERT_EQ(3, grid.GetRowCount());
  const char* keys[] = {"MA", "Ma5", "mACD"};
  const char* kinds[] = {"主图指标", "副图指标", "副图指标"};
  const uint32_t index[] = {100000, 100001, 100002};
  for (int i = 0; i < 3; ++i) {
    const B::KeyboardWizardRow* row = grid.GetRow(i);
    ASSERT_EQ(3u, row->texts.size());
    EXPECT_EQ(keys[i], row->texts[0]);
    EXPECT_EQ(kinds[i], row->texts[2]);
    EXPECT_EQ(0xFF9900u, row->color);
    EXPECT_EQ(0x1772, B::WizardItemKind(row->itemData));
    EXPECT_EQ(index[i], B::WizardItemIndex(row->itemData));
  }
  EXPECT_EQ("均线", grid.GetRow(0)->texts[1]);

  B::KeyboardWizardGrid empty;
  // Empty text returns 0; text with no match returns 1 but adds no rows.
  EXPECT_EQ(0, keyboard_->Fill(empty, ""));
  EXPECT_EQ(0, empty.GetRowCount());
  EXPECT_EQ(1, keyboard_->Fill(empty, "zzz"));
  EXPECT_EQ(0, empty.GetRowCount());
}

TEST_F(KeyboardShortcutTest, ChosenEntryIsPostedByAddressToTheMainWindowAndBelow) {
  // "kd" matches only KDJ, the second line of the file. Choosing it posts the address of that
  // entry in the provider's own list, with an lparam of 0, to the main window and to its child.
  Start("", "MA;均线;1\r\nKDJ;随机指标;2\r\n");
  Recorder main;
  Recorder child(main.hwnd);
  Quillon::Host::SetMainFrame(main.hwnd);
  B::KeyboardWizard& wizard = B::KeyboardWizard::Instance();
  wizard.Type("kd");
  ASSERT_EQ(1, wizard.Choose(0));
  Quillon::Host::MessageLoop::Instance().RunUntilIdle();
  for (Recorder* r : {&main, &child}) {
    auto got = r->Of(V::KeyboardShortcut::kMsgActivateIndex);
    ASSERT_EQ(1u, got.size());
    const auto* entry = reinterpret_cast<const V::tagKeyboardIndex*>(got[0].wp);
    EXPECT_EQ(keyboard_->GetIndex(1), entry);
    EXPECT_EQ("KDJ", entry->Key());
    EXPECT_EQ(2, entry->kind);
    EXPECT_EQ(0, got[0].lp);
  }
}

TEST_F(KeyboardShortcutTest, SecurityRowsAreLeftToTheHost) {
  // "600" lists the index entry first and then the security 600000.sh. Choosing the security row
  // posts no index activation: the host makes it the current stock and tells the document area,
  // passing the stock record's address.
  Start("", "600;不是证券;1\r\n");
  Recorder main;
  Recorder documents;
  Quillon::Host::SetMainFrame(main.hwnd);
  Quillon::Host::SetMDIClientWindow(documents.hwnd);
  B::KeyboardWizard& wizard = B::KeyboardWizard::Instance();
  wizard.Type("600");
  ASSERT_EQ(2, wizard.GetGrid().GetRowCount());  // the entry, then 600000.sh
  EXPECT_EQ(1, wizard.Choose(1));
  Quillon::Host::MessageLoop::Instance().RunUntilIdle();
  Quillon::Host::SetMDIClientWindow(nullptr);
  EXPECT_TRUE(main.Of(V::KeyboardShortcut::kMsgActivateIndex).empty());
  EXPECT_EQ("600000.sh", quotes_->CurrentStock().Symbol());
  // The document area hears of the choice (it brings a workspace showing it forward).
  auto chosen = documents.Of(V::SubMDIClient::kMsgKeyboardOK);
  ASSERT_EQ(1u, chosen.size());
  ASSERT_NE(0u, chosen[0].wp);
  EXPECT_EQ("600000.sh", reinterpret_cast<const tagStockIndex*>(chosen[0].wp)->Symbol());
  // Row 5 does not exist, so choosing it returns 0.
  EXPECT_EQ(0, wizard.Choose(5));
}

TEST_F(KeyboardShortcutTest, SystemNames) {
  struct Case {
    const char* text;
    int kind;
    int expected;
  };
  // Empty text with kind 0 and "@system" in any case with kinds 4 and 2 are system names. The same
  // name with kind 5, any text with kind -1, "行情" with kind 1 and "@NoJump" are not.
  const Case cases[] = {{"", 0, 1},        {"@system", 4, 1}, {"@System", 2, 1}, {"行情", 1, 0},
                        {"@System", 5, 0}, {"", -1, 0},       {"@NoJump", 0, 0}};
  for (const Case& c : cases) EXPECT_EQ(c.expected, keyboard_->IsSystem(c.text, c.kind)) << c.text << "/" << c.kind;
}

// ---- go to the workspace of the current security ----

TEST_F(KeyboardShortcutTest, WorkspacePerSecurityClass) {
  struct Case {
    const char* what;
    const char* goTo;
    const char* symbol;
    const char* opened;  // "" when nothing opens
  };
  const Case cases[] = {
      {"Shanghai stock", "沪深股票:个股资料\r\n其他:综合信息", "600000.sh", "个股资料"},
      {"Shenzhen stock from the same line", "沪深股票:个股资料\r\n其他:综合信息", "000001.sz", "个股资料"},
      {"CSI index", "沪深指数:指数概览", "000300.ci", "指数概览"},
      {"forex", "外汇:外汇行情", "USDCNY.fe", "外汇行情"},
      {"futures", "期货:外汇行情", "IF2506.cf", "外汇行情"},
      {"Hong Kong stock without a line falls back to 其他", "沪深股票:个股资料\r\n其他:综合信息", "00001.hk",
       "综合信息"},
      {"no line and no 其他: nothing", "沪深股票:个股资料", "00001.hk", ""},
      {"fund is not a stock", "沪深股票:个股资料", "512610.sh", ""},
  };
  // Each case rewrites both files and reloads them, clears the left frame's messages and restarts
  // log capture, so the checks see only this case. OnGoTo returns 1 even when nothing opens.
  // 00001.hk has no "香港股票" line, so it falls back to the "其他" workspace when one is given.
  for (const Case& c : cases) {
    Start(c.goTo, "");
    Current(c.symbol);
    left_.got.clear();
    TavChartLog::StartCapture();
    Recorder view;
    EXPECT_EQ(1, keyboard_->OnGoTo(view.hwnd)) << c.what;
    Quillon::Host::MessageLoop::Instance().RunUntilIdle();
    auto posted = left_.Of(V::KeyboardShortcut::kMsgOpenMenuItem);
    if (*c.opened) {
      ASSERT_EQ(1u, posted.size()) << c.what;
      EXPECT_EQ((WPARAM)ItemId(c.opened), posted[0].wp) << c.what;
      EXPECT_TRUE(HasLine(std::string("[KeyboardShortcut::OnGoTo] Open ") + c.opened)) << c.what;
      EXPECT_TRUE(HasLine(
          Quillon::Text::Format("[KeyboardShortcut::OnGoTo] post message to left frame to open [name:%s,id:%d].",
                                c.opened, ItemId(c.opened))))
          << c.what;
    } else {
      EXPECT_TRUE(posted.empty()) << c.what;
      EXPECT_FALSE(HasLineContaining("[KeyboardShortcut::OnGoTo]")) << c.what;
    }
  }
}

// With no current security, OnGoTo returns 1 and posts nothing. A class mapped to a name missing
// from the menu returns 0 and logs the name. A mapped class with a null view returns 1, yet
// nothing reaches the left frame.
TEST_F(KeyboardShortcutTest, GoToWithoutSecurityWindowOrMenuItem) {
  Start("沪深股票:没有这个菜单\r\n外汇:外汇行情", "");
  Recorder view;
  EXPECT_EQ(1, keyboard_->OnGoTo(view.hwnd));  // no current security yet
  Current("600000.sh");
  EXPECT_EQ(0, keyboard_->OnGoTo(view.hwnd));
  EXPECT_TRUE(HasLine("[KeyboardShortcut::OnGoTo] can't find 没有这个菜单"));
  Current("USDCNY.fe");
  EXPECT_EQ(1, keyboard_->OnGoTo(nullptr));
  Quillon::Host::MessageLoop::Instance().RunUntilIdle();
  EXPECT_TRUE(left_.got.empty());

  // Without a left frame nothing can open, and the caller hears it.
  keyboard_->SetLeftFrameWindow(nullptr);
  // The notify window is cleared only for this call and then restored, because the menu singleton
  // keeps it for later tests.
  HWND notify = V::FrameMenu::GetInstance().GetNotifyWindow();
  V::FrameMenu::GetInstance().SetNotifyWindow(nullptr);
  EXPECT_EQ(0, keyboard_->OnGoTo(view.hwnd));
  V::FrameMenu::GetInstance().SetNotifyWindow(notify);
}

// The free functions the MDI client calls reach the singleton. The go-to posts a menu item to the
// left frame, and the portfolio posts an open-panel record named by its "组合" line to the view.
TEST_F(KeyboardShortcutTest, MdiClientRoutesGoToAndPortfolioHere) {
  Start("外汇:外汇行情\r\n组合:组合管理", "");
  Current("USDCNY.fe");
  Recorder view;
  V::KeyboardGoTo(view.hwnd);
  V::KeyboardGoToPortfolio(view.hwnd);
  Quillon::Host::MessageLoop::Instance().RunUntilIdle();
  ASSERT_EQ(1u, left_.Of(V::KeyboardShortcut::kMsgOpenMenuItem).size());
  auto portfolio = view.Of(V::KeyboardShortcut::kMsgOpenPanel);
  ASSERT_EQ(1u, portfolio.size());
  EXPECT_EQ("组合管理", RecordName(portfolio[0].wp));
  EXPECT_TRUE(HasLine("[KeyboardShortcut::OnGoToPortfolio] Open 组合管理"));
}

// Without a "组合" line, the portfolio returns 0. When a classic menu is given, the portfolio posts
// its two numbers, 3 and 7, to the main frame window instead of sending a record to the view.
TEST_F(KeyboardShortcutTest, PortfolioWithoutLineOrThroughTheClassicMenu) {
  Start("外汇:外汇行情", "");
  Recorder view, client;
  EXPECT_EQ(0, keyboard_->OnGoToPortfolio(view.hwnd));

  Start("组合:组合管理", "");
  keyboard_->SetMainFrameWindow(client.hwnd);
  keyboard_->SetPortfolioMenu("组合管理", 3, 7);
  EXPECT_EQ(1, keyboard_->OnGoToPortfolio(view.hwnd));
  Quillon::Host::MessageLoop::Instance().RunUntilIdle();
  auto menu = client.Of(V::KeyboardShortcut::kMsgOpenSecondMenu);
  ASSERT_EQ(1u, menu.size());
  EXPECT_EQ(3u, menu[0].wp);
  EXPECT_EQ(7, menu[0].lp);
  EXPECT_TRUE(view.got.empty());
}

// ---- open workspaces: trend preference and the jump key ----

TavModule9* NewTestModule() { return new TavModule9(); }
// The factory pair that uwpMyRegister takes, so that containers can add this module by its class
// name.
void DeleteTestModule(TavModule9* m) { delete m; }

// A real MDI frame of 1000 by 700, handed to the provider; its main frame window is a recorder
// that catches the open-panel records.
class KeyboardFrameTest : public KeyboardShortcutTest {
 protected:
  void SetUp() override {
    KeyboardShortcutTest::SetUp();
    RECT rc;
    rc.right = 1000;
    rc.bottom = 700;
    frame_.Create("Verdan", rc);
    keyboard_->SetMainFrame(&frame_);
    keyboard_->SetMainFrameWindow(client_.hwnd);
    uwpMyRegister("KeyboardTestView", &NewTestModule, &DeleteTestModule, 0, 0);
  }
  // Opens a document whose view answers with its container and records the
  // records posted to it.
  TavMDIChildWnd* Open(const std::string& title, ORBPanelContainer* container) {
    // Replaces the view's window procedure. It answers the container query by writing the
    // container through wparam and returning 1, and leaves the query unanswered when container is
    // null. It records each open-panel message with the document title and record name.
    TavMDIChildWnd* doc = frame_.AddDocument(title, container);
    Quillon::Host::SetWindowProc(doc->m_hView, [this, container, doc](HWND, UINT msg, WPARAM wp, LPARAM) -> LRESULT {
      if (msg == WM_ORB_GETPANELCONTAINER && wp && container) {
        *reinterpret_cast<ORBPanelContainer**>(wp) = container;
        return 1;
      }
      if (msg == V::KeyboardShortcut::kMsgOpenPanel) viewRecords_.push_back({doc->m_strTitle, RecordName(wp)});
      return 0;
    });
    return doc;
  }
  // Drains the open-panel records posted to the main frame window, in order, so the next call sees
  // only newer ones.
  std::vector<std::string> ClientRecords() {
    Quillon::Host::MessageLoop::Instance().RunUntilIdle();
    std::vector<std::string> out;
    for (const Posted& p : client_.Of(V::KeyboardShortcut::kMsgOpenPanel)) out.push_back(RecordName(p.wp));
    client_.got.clear();
    return out;
  }
  std::vector<std::pair<std::string, std::string>> ViewRecords() {
    Quillon::Host::MessageLoop::Instance().RunUntilIdle();
    auto out = viewRecords_;
    viewRecords_.clear();
    return out;
  }
  TavMDIFrameWnd frame_;
  Recorder client_;
  std::vector<std::pair<std::string, std::string>> viewRecords_;
};

TEST_F(KeyboardFrameTest, OpenTrendViewIsPreferred) {
  // An open document of the current security is reused: the record is its title without brackets,
  // so "[历史分析]" gives "历史分析". The later trend document wins over the class workspace, and still
  // opens after the jump file is emptied.
  Start("沪深股票:个股资料", "");
  Current("600000.sh");
  Open("[个股资料]", nullptr);
  EXPECT_EQ(1, keyboard_->OnGoTo());
  EXPECT_EQ(std::vector<std::string>{"个股资料"}, ClientRecords());

  Open("[历史分析]", nullptr);
  EXPECT_EQ(1, keyboard_->OnGoTo());
  EXPECT_EQ(std::vector<std::string>{"历史分析"}, ClientRecords());
  EXPECT_TRUE(HasLine("[KeyboardShortcut::OnGoTo] Open 历史分析"));

  Start("", "");  // no class workspace, but the trend view still opens
  EXPECT_EQ(1, keyboard_->OnGoTo());
  EXPECT_EQ(std::vector<std::string>{"历史分析"}, ClientRecords());
}

TEST_F(KeyboardFrameTest, JumpOpensTheViewsTargetThenAMatchingViewThenTheClassWorkspace) {
  using Records = std::vector<std::pair<std::string, std::string>>;
  Start("沪深股票:个股资料", "");
  Current("600000.sh");
  RECT rc;
  rc.right = 100;
  rc.bottom = 100;
  ORBPanelContainer hkView, otherStockView, chinaView, activeView;
  for (ORBPanelContainer* c : {&hkView, &otherStockView, &chinaView, &activeView})
    c->CreateContainerWindow(rc, frame_.m_hWnd, 1);
  TavModule9* hk = hkView.GetPanel()->AddModule("KeyboardTestView");
  TavModule9* other = otherStockView.GetPanel()->AddModule("KeyboardTestView");
  TavModule9* china = chinaView.GetPanel()->AddModule("KeyboardTestView");
  ASSERT_TRUE(hk && other && china);
  // The Hong Kong view accepts stocks but shows another market, so it never matches 600000.sh.
  hk->m_bAcceptStock = true;
  hk->m_nStockMarket = Quillon::Host::kQuoteMarketHongKong;
  // The right market, but it shows another security: not a match.
  other->m_bAcceptStock = true;
  other->m_nStockMarket = Quillon::Host::kQuoteMarketChina;
  other->m_strStockCode = "600519";
  china->m_bAcceptStock = true;
  china->m_nStockMarket = Quillon::Host::kQuoteMarketChina;
  china->m_strStockCode = "600000";
  Open("[港股分时]", &hkView);
  Open("[贵州茅台分时]", &otherStockView);
  Open("[分时图]", &chinaView);
  activeView.SetName("行情报价");
  // Activating "[行情]" makes its container, named "行情报价", the jump source for step 1.
  frame_.ActivateDocument(Open("[行情]", &activeView));

  // 1. the active view names its jump target
  EXPECT_EQ(1, keyboard_->Jump());
  EXPECT_EQ((Records{{"[行情]", "行情报价"}}), ViewRecords());

  // 2. "@NoJump" (any case): the first other view showing the security's market
  activeView.SetName("@nojump");
  // The "@nojump" name, tested here in lower case, makes the provider skip the active view. It
  // then picks the first other view that accepts stocks, is in the China market and shows code
  // 600000. That is "[分时图]", whose record comes from its title.
  EXPECT_EQ(1, keyboard_->Jump());
  EXPECT_EQ((Records{{"[分时图]", "分时图"}}), ViewRecords());

  // A view of any code (none set) matches too.
  china->m_strStockCode.clear();
  EXPECT_EQ(1, keyboard_->Jump());
  EXPECT_EQ((Records{{"[分时图]", "分时图"}}), ViewRecords());

  // 3. no such view: the class workspace through the left frame
  china->m_bAcceptStock = false;
  EXPECT_EQ(1, keyboard_->Jump());
  EXPECT_TRUE(ViewRecords().empty());
  Quillon::Host::MessageLoop::Instance().RunUntilIdle();
  auto posted = left_.Of(V::KeyboardShortcut::kMsgOpenMenuItem);
  ASSERT_EQ(1u, posted.size());
  EXPECT_EQ((WPARAM)ItemId("个股资料"), posted[0].wp);
}

}  // namespace
