// The competition page: escaping of hostile section texts, names and codes, the
// blocks and ids of the page, the report type lists and their exclusive selection,
// and the block -> download -> page cycle against the sample services.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "analysis/CompetitionDataAnalysis.h"
#include "analysis/CompetitionPage.h"
#include "host/MessageData.h"
#include "host/Module.h"
#include "host/SysKit.h"
#include "host/Window.h"
#include "services/SampleServices.h"
#include "support/CompetitionFixtures.h"
#include "support/TestHome.h"

namespace V = Quillon::ORB::VERDAN;
namespace CA = Quillon::ORB::VERDAN::CompetitionDataAnalysis;
using Quillon::Host::MessageLoop;

namespace {

// Each new search starts one past the last hit, so overlaps count: "aa" occurs 3 times in "aaaa".
size_t Count(const std::string& s, const std::string& what) {
  size_t n = 0;
  for (size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + 1)) ++n;
  return n;
}

TEST(CompetitionEscaping, SectionLineBreaksAndHostileText) {
  struct Case {
    const char* text;
    const char* html;
  };
  // The inputs hold literal backslash-r and backslash-n sequences, not control characters. A
  // doubled break becomes a single "<br/>", a lone "\n" also becomes "<br/>", the five HTML
  // specials are escaped (apostrophe as "&#39;"), and braces pass through.
  const Case cases[] = {
      {"甲\\r\\n\\r\\n乙", "甲<br/>乙"},
      {"甲\\r\\n乙\\n丙", "甲<br/>乙<br/>丙"},
      {"a<b>&\"c'", "a&lt;b&gt;&amp;&quot;c&#39;"},
      {"</script><script>alert(1)</script>", "&lt;/script&gt;&lt;script&gt;alert(1)&lt;/script&gt;"},
      {"{{ constructor.constructor('x')() }}", "{{ constructor.constructor(&#39;x&#39;)() }}"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(CA::SectionHtml(c.text), c.html);
  }
}

// The input mixes both quote kinds, a backslash, a script end tag, newline, carriage return and
// U+2028 in UTF-8. None of them may appear raw between the enclosing single quotes.
TEST(CompetitionEscaping, ScriptStringsStayInsideTheirQuotes) {
  const std::string hostile =
      "a'b\"c\\d</script>&<x>\n\r"
      "\xE2\x80\xA8";
  const std::string s = CA::ScriptString(hostile);
  EXPECT_EQ(s.front(), '\'');
  EXPECT_EQ(s.back(), '\'');
  // Only the text between the outer quotes is checked, since the quotes themselves are expected.
  const std::string inner = s.substr(1, s.size() - 2);
  for (const char* bad : {"'", "\"", "<", ">", "&", "\n", "\r", "</", "\xE2\x80\xA8"})
    EXPECT_EQ(inner.find(bad), std::string::npos) << bad;
  EXPECT_EQ(CA::ScriptString("600519.sh"), "'600519.sh'");
}

TEST(CompetitionEscaping, DisplayCodeOfRoadshowCompanies) {
  // The suffix-less code is shown as "路演企业", while codes with an exchange suffix are shown
  // unchanged.
  EXPECT_EQ(CA::DisplayCode("870123"), "路演企业");
  EXPECT_EQ(CA::DisplayCode("600519.sh"), "600519.sh");
  EXPECT_EQ(CA::DisplayCode("00001.hk"), "00001.hk");
}

TEST(CompetitionPage, BlocksIdsAndSubstitutedValues) {
  CA::CompetitionPageInput in;
  in.home = "/opt/verdan/";
  in.userId = "analyst'01";
  in.webDomain = "web.example:8080";
  in.releaseBase = "http://127.0.0.1:9000";
  in.debugBase = "http://127.0.0.1:8080";
  in.currentType = "竞争格局";
  // Each company is code, name and section text. The name and text are hostile, and the text holds
  // a literal "\r\n".
  in.companies = {{"600519.sh", "贵州<茅台>", "一\\r\\n二"}, {"870123", "路演\"公司\"", "</script>"}};
  const std::string html = CA::BuildCompetitionPage(in);
  for (const char* part : {"file:///opt/verdan/config/jsAndCss/vue.min.js",
                           "file:///opt/verdan/config/jsAndCss/jquery2.1.4.min.js",
                           "file:///opt/verdan/config/jsAndCss/element-ui.js",
                           "file:///opt/verdan/config/iconfont/iconfont.css",
                           "file:///opt/verdan/config/jsAndCss/element-ui.css",
                           "id=\"app\"",
                           "共<span class=\"totalNum\">2</span>家企业相关资料",
                           "placeholder=\"请输入证券名称或证券代码\"",
                           "class=\"el-message\"",
                           "title=\"报告列表\"",
                           "title=\"新建报告\"",
                           "placeholder=\"请输入报告名称\"",
                           "返回上一级",
                           "确 定",
                           "取 消",
                           "<span class=\"name\">贵州&lt;茅台&gt;</span>",
                           "<span class=\"symbol\">600519.sh</span>",
                           "<span class=\"symbol\">路演企业</span>",
                           "data-state=\"0\"",
                           "展开&gt;&gt;",
                           "<p>一<br/>二</p>",
                           "app.jumpToLink(&#39;600519.sh&#39;, event)",
                           "'\\x2Fehr-interface\\x2FAPI\\x2FJZGJ'",
                           "http://quillon.chrome.function?fun=cmd_jumpurl&",
                           "企业背景&url=",
                           "/verdoNew/companybgc.html?userid=",
                           "'web.example:8080'",
                           "var release = 'http:\\x2F\\x2F127.0.0.1:9000'",
                           "app.userid = 'analyst\\x2701';",
                           "app.currentType = '竞争格局';",
                           "guid:",
                           "searchKeyResult:",
                           "getURL_1:",
                           "addReport_btn:",
                           "oneReportList:",
                           "append:",
                           "addReport:",
                           "addNameClick:",
                           "addReportApi:",
                           "/sx-api/API/getReport",
                           "/sx-api/API/insertReport",
                           "节点添加成功",
                           "无相关搜索结果",
                           "请输入搜索关键词"})
    EXPECT_NE(html.find(part), std::string::npos) << part;
  EXPECT_EQ(Count(html, "class=\"companyItem\""), 2u);
  // The only script end tags are the page's own.
  EXPECT_EQ(Count(html, "</script>"), 4u);
  // The name with raw double quotes must appear only in escaped form.
  EXPECT_EQ(html.find("路演\"公司\""), std::string::npos);
}

// services_ comes from ServicesFixture. The fixture builds the same module and parent window as
// the browser test.
class CompetitionModuleTest : public verdan_test::ServicesFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    parent_ = Quillon::Host::CreateHostWindow([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
    MoveWindow(parent_, 0, 0, 1200, 300, FALSE);
    module_ = dynamic_cast<CA::ORBDataAnalysis*>(Quillon::Host::CreateModule("_@Tutu_VRN_CompDataAnalysis_", parent_));
    ASSERT_NE(module_, nullptr);
    module_->GetData()->SetApiBase(services_->BaseUrl());
  }
  void TearDown() override {
    if (module_) Quillon::Host::DestroyModule(module_);
    DestroyWindow(parent_);
    HostFixture::TearDown();
  }
  // Same wait as GeneratePage in the browser test, but it reports only whether a new page appeared
  // within 30 seconds.
  bool LoadBlock(const std::shared_ptr<HQ::StockList>& block) {
    const std::string before = module_->GetPagePath();
    PostMessage(module_->GetSafeHwnd(), V::DataAnalysis::kMsgSetStockList, reinterpret_cast<WPARAM>(block.get()), 0);
    return MessageLoop::Instance().RunUntil(
        [&] { return !module_->GetData()->IsDownloading() && module_->GetPagePath() != before; },
        std::chrono::seconds(30));
  }
  HWND parent_ = nullptr;
  CA::ORBDataAnalysis* module_ = nullptr;
};

TEST_F(CompetitionModuleTest, LabelListsHoldTheTypesAndSelectExclusively) {
  auto& first = module_->GetLabelTable(0);
  auto& second = module_->GetLabelTable(1);
  // The seven report types are split three and four across two label tables, with the first type
  // selected by default.
  ASSERT_EQ(first.GetCount(), 3);
  ASSERT_EQ(second.GetCount(), 4);
  EXPECT_STREQ(first[0].caption, "竞争格局");
  EXPECT_EQ(first[0].selected, 1);
  EXPECT_EQ(first[0].colour, 0x3191EDu);
  EXPECT_EQ(first[0].textColour, 0xFFFFFFu);
  EXPECT_STREQ(second[1].caption, "核心竞争力");

  // A click on "核心竞争力" in the second list deselects "竞争格局" in the first.
  auto* list2 = module_->GetExtend(CA::ORBDataAnalysis::kList2);
  ASSERT_NE(list2, nullptr);
  // Clicking item 1 of the second list must clear the selection in the first list as well.
  module_->OnChartExtendClick(list2, 1);
  EXPECT_EQ(first[0].selected, 0);
  EXPECT_EQ(second[1].selected, 1);
  ASSERT_NE(module_->SelectedType(), nullptr);
  EXPECT_EQ(module_->SelectedType()->caption, "核心竞争力");
  // Exactly one of the data's indexes stays selected after the click.
  int selected = 0;
  for (const auto& ind : module_->GetData()->GetIndexes()) selected += ind->selected;
  EXPECT_EQ(selected, 1);
}

TEST_F(CompetitionModuleTest, DownloadWritesThePageWithEscapedSections) {
  auto block = std::make_shared<HQ::StockList>();
  block->SetName("白酒");
  block->AddStock("600519.sh", "贵州茅台");
  block->AddStock("000858.sz", "五粮液");
  block->AddStock("870123", "路演样本");
  // The services quote a company's text that carries markup of its own.
  Quillon::Services::Fault quoted;
  quoted.body = verdan_test::CompetitionReplyQuotingMarkup({"600519.sh", "000858.sz", "870123"});
  // The reply quotes markup for all three codes in place of the real competition reply.
  services_->SetFault(CA::kCompetitionPath, quoted);
  const bool loaded = LoadBlock(block);
  services_->ClearFaults();
  ASSERT_TRUE(loaded);
  const std::string path = module_->GetPagePath();
  // find(...) == 0 means the page path begins with this prefix under the test home.
  EXPECT_EQ(path.find(Home() + "locache/html/CompetitionDataAnalysis_"), 0u) << path;
  std::string html;
  ASSERT_TRUE(Quillon::Path::ReadFile(path, html));
  EXPECT_NE(html.find("共<span class=\"totalNum\">3</span>家企业相关资料"), std::string::npos);
  EXPECT_EQ(Count(html, "class=\"companyItem\""), 3u);
  // Every section arrived; the quoted markup stays text.
  EXPECT_EQ(Count(html, "【竞争格局】"), 3u);
  EXPECT_EQ(html.find("window.__injected = true;</script>"), std::string::npos);
  EXPECT_NE(html.find("&lt;/script&gt;&lt;script&gt;window.__injected = true;&lt;/script&gt;"), std::string::npos);
  // No literal backslash-r-backslash-n from the replies remains; all of them became breaks.
  EXPECT_EQ(html.find("\\r\\n"), std::string::npos);
  EXPECT_EQ(Count(html, "</script>"), 4u);
}

TEST_F(CompetitionModuleTest, FailedRequestStillWritesEmptySections) {
  Quillon::Services::Fault fault;
  fault.status = 500;
  services_->SetFault(CA::kCompetitionPath, fault);
  auto block = std::make_shared<HQ::StockList>();
  block->AddStock("600519.sh", "贵州茅台");
  bool loaded = LoadBlock(block);
  services_->ClearFaults();
  ASSERT_TRUE(loaded);
  std::string html;
  ASSERT_TRUE(Quillon::Path::ReadFile(module_->GetPagePath(), html));
  // With a 500 reply the page is still written, and the company's section is an empty paragraph.
  EXPECT_NE(html.find("<div class=\"content\"><p></p></div>"), std::string::npos);
}

// A module of the workspace that opens the pages it is sent, as the browser panel.
class PageReceiver : public TavModule9 {
 public:
  // Records the path carried by each open-page message. TakeOpenPagePath yields nothing for a
  // number it cannot find.
  LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM) override {
    utility::string_t path;
    if (msg == CA::kMsgOpenPage && CA::ORBDataAnalysis::TakeOpenPagePath(wp, path)) opened.push_back(path);
    return 0;
  }
  // Static, so the test reads it without holding the instance; it is cleared before each use.
  static std::vector<utility::string_t> opened;
};
std::vector<utility::string_t> PageReceiver::opened;

TEST_F(CompetitionModuleTest, OpenPageMessageCarriesItsOwnPath) {
  // Registers a factory and a deleter under the name that CreateModule then uses.
  uwpMyRegister(
      "test_page_receiver", []() -> TavModule9* { return new PageReceiver(); }, [](TavModule9* m) { delete m; }, 0, 0);
  TavModule9* receiver = Quillon::Host::CreateModule("test_page_receiver", parent_);
  ASSERT_NE(receiver, nullptr);
  PageReceiver::opened.clear();
  // Both messages put records in the cache. Taking them should bring its size back to this count.
  const size_t records = g_ORBMessageDataChace.Size();
  // Two pages written before the browser panel reads either message: each message
  // still names its own page (the module's last path has moved on).
  EXPECT_TRUE(module_->PostOpenPage(Home() + "locache/html/first.html"));
  EXPECT_TRUE(module_->PostOpenPage(Home() + "locache/html/second.html"));
  // Both queued messages are delivered here, in order.
  MessageLoop::Instance().RunUntilIdle();
  EXPECT_EQ(PageReceiver::opened,
            (std::vector<utility::string_t>{Home() + "locache/html/first.html", Home() + "locache/html/second.html"}));
  // Taken once: nothing is left in the cache, and a number read again gives nothing.
  EXPECT_EQ(g_ORBMessageDataChace.Size(), records);
  utility::string_t again;
  // Reading a number again, or one that is not in the cache, returns false.
  EXPECT_FALSE(CA::ORBDataAnalysis::TakeOpenPagePath(1, again));
  Quillon::Host::DestroyModule(receiver);
}

TEST_F(CompetitionModuleTest, ReplyWithoutDataArrayIsLogged) {
  Quillon::Services::Fault fault;
  fault.body = "{\"code\":0,\"data\":null}";
  services_->SetFault(CA::kCompetitionPath, fault);
  auto block = std::make_shared<HQ::StockList>();
  block->AddStock("600519.sh", "贵州茅台");
  bool loaded = LoadBlock(block);
  services_->ClearFaults();
  ASSERT_TRUE(loaded);
  // The log line holds the function tag, "Data error." and the raw reply body, separated by CRLF.
  EXPECT_TRUE(HasLine("[VirtualData::FillJsonData2] Data error.\r\n{\"code\":0,\"data\":null}"));
}

}  // namespace
