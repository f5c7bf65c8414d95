// Pseudo-URLs from web pages: what they open, and whether the left frame reports
// them handled. Addresses are parsed strictly; anything else is not handled.
#include <gtest/gtest.h>

#include "FramePanelsFixture.h"
#include "host/Browser.h"
#include "module/Config.h"
#include "navigation/GrobalCompanyID.h"
#include "quotes/GlobalHQData.h"

namespace V = Quillon::ORB::VERDAN;

namespace verdan_test {
namespace {

class FrameLeftPseudoUrlTest : public FramePanelsFixture {
 protected:
  // Panel creation posts records of its own; taking them here lets every test start from an empty
  // record list.
  void SetUp() override {
    FramePanelsFixture::SetUp();
    CreatePanels();
    TakeRecords();
  }
};

struct UrlCase {
  const char* url;
  // Expected return of BrowserNavigate; nine of the fourteen cases below expect FALSE, which
  // matches the navigated-page count checked at the end.
  BOOL handled;
  const char* opened;  // CEF title or record name of what was posted, "" for nothing
};

TEST_F(FrameLeftPseudoUrlTest, CommandsOpenWhatTheyNameAndReportHandled) {
  // Case matters for cmd_jump, yet the mixed-case CMD_JumpUrl is still taken. A handled command
  // may open nothing, as for an unknown name or a javascript: or file: target. The host must be
  // exactly the pseudo host, so a longer host, a user-info prefix or the name placed in the query
  // is not handled.
  const UrlCase cases[] = {
      {"http://quillon.chrome.function/?fun=cmd_jump&name=%E8%B4%A2%E5%8A%A1%E6%8A%A5%E8%A1%A8", TRUE, "财务报表"},
      {"http://quillon.chrome.function/?fun=cmd_jump&name=%E6%97%A0%E6%AD%A4%E9%A1%B9", TRUE, ""},  // unknown name
      {"http://quillon.chrome.function/?fun=CMD_JUMP&name=x", FALSE, ""},                           // cmd_jump is exact
      {"http://quillon.chrome.function/"
       "?fun=CMD_JumpUrl&name=%E8%B5%84%E6%96%99&url=http%3A%2F%2Fweb.example%2Fa.html%3Fcid%3D77",
       TRUE, "资料"},
      {"http://quillon.chrome.function/?fun=cmd_jumpurl&name=x&url=javascript%3Aalert(1)", TRUE, ""},
      {"http://quillon.chrome.function/?fun=cmd_jumpurl&name=x&url=file%3A%2F%2F%2Fetc%2Fpasswd", TRUE, ""},
      {"http://quillon.chrome.function/?name=x", FALSE, ""},           // no "fun"
      {"http://quillon.chrome.function/?fun=format_disk", FALSE, ""},  // unknown command
      {"http://quillon.chrome.function.evil.example/?fun=cmd_jump&name=x", FALSE, ""},
      {"http://quillon.chrome.function@evil.example/?fun=cmd_jump&name=x", FALSE, ""},
      {"http://evil.example/?h=quillon.chrome.function&fun=cmd_jump", FALSE, ""},
      {"http://quillon.chrome.function/?fun=cmd_jump&name=%ZZ", FALSE, ""},  // malformed escape: invalid
      {"", FALSE, ""},
      {"not a url", FALSE, ""},
  };
  for (const UrlCase& c : cases) {
    EXPECT_EQ(Quillon::Host::BrowserNavigate(c.url), c.handled) << c.url;
    auto r = TakeRecords();
    // A non-empty opened string means exactly one record; otherwise none may be posted, even when
    // the URL was handled.
    if (*c.opened) {
      ASSERT_EQ(r.size(), 1u) << c.url;
      // Web pages arrive as message 25737 and are told apart by their CEF title key; any other
      // message is compared by record name.
      const std::string what = r[0].msg == 25737u ? r[0].keys[V::Config::kKeyCefTitle] : r[0].name;
      EXPECT_EQ(what, c.opened) << c.url;
    } else {
      EXPECT_TRUE(r.empty()) << c.url;
    }
    // Every URL is logged, handled or not, the empty one included.
    EXPECT_TRUE(HasLine(std::string("[ORBFrameLeft::PopupWindow] Url=") + c.url)) << c.url;
  }
  // The page's own query reached the company-id holder.
  EXPECT_EQ(V::GrobalCompanyID::GetInstance().GetListedID(), "77");
  // The jump-url case's target carried cid=77, the listed id checked above; the log shows its name
  // and url decoded.
  EXPECT_TRUE(HasLine("[ORBFrameLeft::PopupWindow] cmd_jumpurl  name=资料, url=http://web.example/a.html?cid=77"));
  // Unhandled addresses were left to the browser.
  EXPECT_EQ(Quillon::Host::NavigatedPages().size(), 9u);
}

TEST_F(FrameLeftPseudoUrlTest, DataAnalysisCommandSetsTheBlockAndOpensThePlainName) {
  const int before = V::ORBFrameLeft::PeekAnalysisTitleCounter();
  // The (E105) prefix is dropped from the record name, and unlike opening the analysis item from
  // the menu, no numbered title is taken, so the counter stays put.
  EXPECT_TRUE(Quillon::Host::BrowserNavigate(
      "http://quillon.chrome.function/?fun=DataAnalysis&name=(E105)%E5%85%AC%E5%8F%B8%E5%88%86%E6%9E%90"
      "&label=%E9%93%B6%E8%A1%8C&image=bank&symbol=600000.sh&stockname=%E6%B5%A6%E5%8F%91&cid=3167"));
  auto r = TakeRecords();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].msg, 26094u);
  EXPECT_EQ(r[0].name, "公司分析");
  EXPECT_EQ(V::ORBFrameLeft::PeekAnalysisTitleCounter(), before);
  // The query's label, image, symbol, stockname and cid become the current list's name, code,
  // first stock, that stock's name and its cid value.
  auto list = V::GlobalHQData::GetInstance()->GetCurrentList();
  ASSERT_TRUE(list);
  EXPECT_EQ(list->GetName(), "银行");
  EXPECT_EQ(list->GetCode(), "bank");
  EXPECT_EQ(list->GetStock(0), "600000.sh");
  EXPECT_EQ(list->GetStockName(0), "浦发");
  EXPECT_EQ(list->GetValue("cid"), "3167");

  // A report item is not a data-analysis name.
  EXPECT_TRUE(Quillon::Host::BrowserNavigate(
      "http://quillon.chrome.function/?fun=dataanalysis&name=%E8%B4%A2%E5%8A%A1%E6%8A%A5%E8%A1%A8"));
  // The command is still reported handled, but a name that is a report item posts nothing and is
  // only logged.
  EXPECT_TRUE(TakeRecords().empty());
  EXPECT_TRUE(HasLine("[ORBFrameLeft::UrlGoToDataanalysis] [财务报表] is not dataanalysis name."));
}

TEST_F(FrameLeftPseudoUrlTest, GoToWebWorkspaceRunsThePseudoUrlThroughTheLeftFrame) {
  // Checked first so that a missing link between the menu and the left frame fails here rather
  // than at the record count.
  ASSERT_EQ(V::FrameMenu::GetInstance().GetNotifyWindow(), Left()->GetSafeHwnd());
  ASSERT_EQ(V::FrameMenu::GetInstance().GoToWebWorkspace(
                "http://quillon.chrome.function/?fun=cmd_jump&name=%E6%97%A5%E6%9C%9F%E6%8A%A5%E8%A1%A8"),
            1);
  auto r = TakeRecords();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].name, "日期报表");
  EXPECT_TRUE(HasLineContaining("[ORBFrameLeft::OnGoToWebWorkspace] url=http://quillon.chrome.function/"));
}

}  // namespace
}  // namespace verdan_test
