// The search bar against the sample services: company suggestions (order, the
// limit of 15, replies that fill nothing) and the result pages Enter opens for the
// five kinds, with their titles and URL-encoded query values.
#include <gtest/gtest.h>

#include <json/json.h>

#include <map>
#include <string>
#include <vector>

#include "FrameMenuTestSupport.h"
#include "frame/FrameMenu.h"
#include "frame/FrameMenuSearchOperation.h"
#include "frame/ORBFrameSearch.h"
#include "host/FrameWindows.h"
#include "host/MessageData.h"
#include "host/Module.h"
#include "host/SysKit.h"
#include "host/Window.h"
#include "module/Config.h"
#include "navigation/GrobalCompanyID.h"
#include "net/NetRequest.h"

namespace V = Quillon::ORB::VERDAN;
using Quillon::Host::MessageLoop;

namespace {

// One message the MDI client received; name, url and title stay empty when its wparam names no
// cached record.
struct Opened {
  UINT msg = 0;
  std::string name, url, title;
};

// Puts a panel of kind 50 (426 by 42) in a frame window that ignores every message; the search
// module is its only module. An MDI client child records each page the panel opens.
class FrameSearchTest : public verdan_test::FrameMenuFixture {
 protected:
  void SetUp() override {
    FrameMenuFixture::SetUp();
    frame_ = Quillon::Host::CreateHostWindow([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; }, nullptr,
                                             "TavMDIFrameWnd");
    Quillon::Host::SetMainFrame(frame_);
    client_ = Quillon::Host::CreateHostWindow(
        [this](HWND, UINT msg, WPARAM wp, LPARAM) -> LRESULT {
          if (msg < WM_USER) return 0;
          Opened o;
          o.msg = msg;
          if (auto r = g_ORBMessageDataChace.PopMessageData((int)wp)) {
            o.name = r->GetName();
            o.url = r->GetKey(V::Config::kRecordSection, V::Config::kKeyCefUrl);
            o.title = r->GetKey(V::Config::kRecordSection, V::Config::kKeyCefTitle);
          }
          opened_.push_back(o);
          return 0;
        },
        frame_, "SubMDIClient");
    Quillon::Host::SetMDIClientWindow(client_);
    // The width of 426 is what the kind-button test measures the button corner from.
    RECT rc{};
    rc.right = 426;
    rc.bottom = 42;
    panel_ = ORBPanelCreateFactory::CreateORBPanelContainer(50);
    ASSERT_NE(panel_, nullptr);
    panel_->CreateContainerWindow(rc, frame_, 0x50005);
    ASSERT_TRUE(panel_->CreatePanelContent({}, 1));
    ASSERT_EQ(panel_->Modules().size(), 1u);
    search_ = dynamic_cast<V::ORBFrameSearch*>(panel_->Modules()[0]);
    ASSERT_NE(search_, nullptr);
    // Prefix that every expected page URL starts with.
    web_ = "http://" + V::FrameMenu::GetInstance().GetWebDomain();
  }
  void TearDown() override {
    MessageLoop::Instance().RunUntilIdle();
    ORBPanelCreateFactory::DestroyORBPanelContainer(panel_);
    Quillon::Host::SetMDIClientWindow(nullptr);
    Quillon::Host::SetMainFrame(nullptr);
    DestroyWindow(client_);
    DestroyWindow(frame_);
    // ChooseSuggestion sets the process-wide current company, so it is reset for the next test.
    V::GrobalCompanyID::GetInstance().Reset();
    FrameMenuFixture::TearDown();
  }

  // Types the text and waits for its suggestions.
  std::vector<V::CompanyItemPtr> Type(const std::string& text) {
    // The text change starts the asynchronous request. A timeout after 10 s fails the test but
    // still returns whatever items the operation holds.
    search_->OnSearchTextChanged(text);
    V::FrameMenuSearchOperation& op = search_->GetSearchOperation();
    EXPECT_TRUE(MessageLoop::Instance().RunUntil([&] { return op.IsAsyncFinish(); }, std::chrono::seconds(10)));
    return op.GetItems();
  }
  // What the service itself answers for a key.
  Json::Value RawSuggestions(const std::string& key) {
    // Sends the operation's own "prompt" request straight to the service and blocks until it
    // answers, so tests can compare the parsed items with the raw reply order. If no JSON arrives,
    // out stays null and has size 0.
    V::Net::Request r;
    r.tag = "[FrameSearchTest]";
    r.baseUrl = services_->BaseUrl();
    r.path = V::FrameMenuSearchOperation::kPath;
    r.body["method"] = "prompt";
    r.body["key"] = key;
    Json::Value out;
    r.onJson = [&out](const Json::Value& v) { out = v["data"]["response"]; };
    V::Net::SendAndWait(r);
    return out;
  }
  std::vector<Opened> Enter() {
    // Cleared first so the result holds only what this Enter opened; pages arrive as posted
    // messages, hence the loop run.
    opened_.clear();
    search_->OnSearchEditKeyDown(V::ORBFrameSearch::kEditId, V::ORBFrameSearch::kKeyEnter);
    MessageLoop::Instance().RunUntilIdle();
    return opened_;
  }
  // Returns the first item whose roadshow flag matches and writes its position; *index is
  // untouched when none matches.
  V::CompanyItemPtr FindSuggestion(const std::vector<V::CompanyItemPtr>& items, bool roadshow, int* index) {
    for (size_t i = 0; i < items.size(); ++i)
      if (items[i]->roadshow == roadshow) {
        *index = (int)i;
        return items[i];
      }
    return nullptr;
  }

  HWND frame_ = nullptr, client_ = nullptr;
  ORBPanelContainer* panel_ = nullptr;
  V::ORBFrameSearch* search_ = nullptr;
  std::vector<Opened> opened_;
  std::string web_;
};

}  // namespace

TEST_F(FrameSearchTest, SuggestionsKeepTheServiceOrderAndStopAtFifteen) {
  const Json::Value raw = RawSuggestions("股份");
  // At least 40 raw matches guarantee that the 15-item limit, not the data, decides the count.
  ASSERT_GE(raw.size(), 40u);
  std::vector<V::CompanyItemPtr> items = Type("股份");
  ASSERT_EQ(items.size(), 15u);
  for (Json::ArrayIndex i = 0; i < 15; ++i) {
    EXPECT_EQ(items[i]->fullName, raw[i]["fullname"].asString());
    EXPECT_EQ(items[i]->companyId, raw[i]["company_id"].asInt());
    // The string "0" means not a roadshow company; any other string means it is one.
    EXPECT_EQ(items[i]->roadshow, raw[i]["is_roadshow"].asString() != "0");
  }
  // The expected line keeps the two spaces before "url=".
  EXPECT_TRUE(HasLine("[FrameMenuSearchOperation::CreateDownloadTask]  url=" + services_->BaseUrl() +
                      "/ehr-interface/api/roadShowQuery"));
  EXPECT_TRUE(HasLine("[FrameMenuSearchOperation::CreateDownloadTask] recv data."));
  EXPECT_TRUE(HasLine("[FrameMenuSearchOperation::FillJsonData] recv data count =15."));
}

TEST_F(FrameSearchTest, FewerMatchesThanTheLimitAreAllShown) {
  // The sample name of 600000.sh gives between 1 and 14 matches, so every match must appear; a
  // name with no match gives an empty list.
  const std::string name = services_->Data().FindSecurity("600000.sh")->name;
  const Json::Value raw = RawSuggestions(name);
  ASSERT_GE(raw.size(), 1u);
  ASSERT_LT(raw.size(), 15u);
  EXPECT_EQ(Type(name).size(), raw.size());
  EXPECT_TRUE(Type("没有这样的公司名称").empty());
}

TEST_F(FrameSearchTest, RepliesThatFillNothing) {
  struct Case {
    const char* what;
    std::string body;
    int expected;
  };
  // Only an integer code of 100 with an array response fills anything. In the last case, the first
  // element has a null fullname and the third lacks is_roadshow, so both are skipped; only the
  // middle element is kept, which gives 1.
  const std::vector<Case> cases = {
      {"code 200", R"({"data":{"code":200,"response":[{"fullname":"甲","company_id":1,"is_roadshow":"0"}]}})", 0},
      {"no data", R"({"code":100})", 0},
      {"null data", R"({"data":null})", 0},
      {"response not an array", R"({"data":{"code":100,"response":{}}})", 0},
      {"code as text", R"({"data":{"code":"100","response":[]}})", 0},
      {"elements with null members skipped",
       R"({"data":{"code":100,"response":[{"fullname":null,"company_id":1,"is_roadshow":"0"},)"
       R"({"fullname":"乙公司","company_id":"42","is_roadshow":"1"},{"fullname":"丙","company_id":3}]}})",
       1},
  };
  for (const Case& c : cases) {
    Json::Value v;
    ASSERT_TRUE(Json::Reader().parse(c.body, v)) << c.what;
    V::FrameMenuSearchOperation op;
    EXPECT_EQ(op.FillJsonData(v), c.expected) << c.what;
    EXPECT_EQ((int)op.GetItems().size(), c.expected) << c.what;
  }
  // Re-parses the last case to check that the kept element's string values become numbers and
  // flags: "42" becomes 42 and "1" becomes true.
  V::FrameMenuSearchOperation op;
  Json::Value v;
  Json::Reader().parse(cases.back().body, v);
  op.FillJsonData(v);
  EXPECT_EQ(op.GetItem(0)->companyId, 42);
  EXPECT_TRUE(op.GetItem(0)->roadshow);
}

// A 500 from the service empties the suggestions and is logged; Enter still opens the general
// result page for the typed text.
TEST_F(FrameSearchTest, AFailedRequestLeavesTheDropDownEmptyAndEnterStillOpensTheGeneralPage) {
  Quillon::Services::Fault fault;
  fault.status = 500;
  services_->SetFault(V::FrameMenuSearchOperation::kPath, fault);
  EXPECT_TRUE(Type("浦发").empty());
  EXPECT_TRUE(HasLineContaining("[FrameMenuSearchOperation::CreateDownloadTask] failed. status code :500"));
  std::vector<Opened> o = Enter();
  ASSERT_EQ(o.size(), 1u);
  EXPECT_EQ(o[0].url.find(web_ + "/verdoNew/mixSearchNew.html?key="), 0u) << o[0].url;
}

TEST_F(FrameSearchTest, EnterOpensThePageOfEachKindWithEncodedValues) {
  // enc is the UTF-8 percent-encoding of text: &, space and = are encoded as well, so they cannot
  // split the query.
  const std::string text = "A&B 银行=1";
  const std::string enc = "A%26B%20%E9%93%B6%E8%A1%8C%3D1";
  const std::string user = "userid=" + account_;
  struct Case {
    const char* kind;
    std::string path, query, title;
  };
  // Each kind has its own page and query layout. The relation kind's cids is empty because no
  // company was chosen. Each title format takes the counter value read before Enter.
  const std::vector<Case> cases = {
      {"公司", "/verdoNew/mixSearchNew.html", "key=" + enc + "&" + user, "(B%d)通用结果搜索页"},
      {"人物", "/verdoNew/searchperson.html", "key=" + enc + "&" + user, "(B%d)人物搜索页"},
      {"关系", "/searchmap/searchmap.html", "cids=&" + user, "(B%d)关系查询页"},
      {"行业", "/verdoNew/IntroductionMask.html", user + "&industryKey=" + enc, "(B%d)行业"},
      {"独家项目", "/verdoNew/roadShowDeepSearch.html", "input=" + enc + "&select=&" + user, "(B%d)路演深度搜索"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(search_->SetSearchKind(c.kind));
    search_->GetEdit()->SetWindowTextW(text);
    const int n = V::ORBFrameSearch::PeekTitleCounter();
    std::vector<Opened> o = Enter();
    ASSERT_EQ(o.size(), 1u) << c.kind;
    // Every kind arrives as the same message and record name; only url and title differ.
    EXPECT_EQ(o[0].msg, 25737u);
    EXPECT_EQ(o[0].name, "@@PANEL_CEF");
    EXPECT_EQ(o[0].url, web_ + c.path + "?" + c.query) << c.kind;
    EXPECT_EQ(o[0].title, Quillon::Text::Format(c.title.c_str(), n)) << c.kind;
    // Each opened page raises the title counter by one.
    EXPECT_EQ(V::ORBFrameSearch::PeekTitleCounter(), n + 1);
  }
  EXPECT_TRUE(HasLine("[ORBFrameMenu::OnSearchEditKeyDown] Search=" + text));
  // A kind that is not in the list is refused.
  EXPECT_FALSE(search_->SetSearchKind("股票"));
}

TEST_F(FrameSearchTest, NothingOpensForThePlaceholderAnEmptyTextOrOtherKeys) {
  // Neither the placeholder text nor an empty edit opens anything.
  for (const char* text : {"搜索", ""}) {
    search_->GetEdit()->SetWindowTextW(text);
    EXPECT_TRUE(Enter().empty()) << text;
  }
  search_->GetEdit()->SetWindowTextW("浦发");
  // Another key (65) or another control id (10022) is not handled and returns false.
  EXPECT_FALSE(search_->OnSearchEditKeyDown(V::ORBFrameSearch::kEditId, 65));
  EXPECT_FALSE(search_->OnSearchEditKeyDown(10022, V::ORBFrameSearch::kKeyEnter));
  MessageLoop::Instance().RunUntilIdle();
  EXPECT_TRUE(opened_.empty());
}

TEST_F(FrameSearchTest, AChosenCompanyOpensItsBackgroundPageAndBecomesTheCurrentCompany) {
  // Checks one roadshow and one listed suggestion: choosing puts the full name in the edit. Enter
  // then opens the company background page with that cid and isRoad flag, and stores the id as the
  // matching current company.
  std::vector<V::CompanyItemPtr> items = Type("股份");
  for (bool roadshow : {true, false}) {
    int index = -1;
    V::CompanyItemPtr c = FindSuggestion(items, roadshow, &index);
    ASSERT_NE(c, nullptr) << "no suggestion with roadshow=" << roadshow;
    ASSERT_TRUE(search_->ChooseSuggestion(index));
    EXPECT_EQ(search_->GetSearchText(), c->fullName);
    const int n = V::ORBFrameSearch::PeekTitleCounter();
    std::vector<Opened> o = Enter();
    ASSERT_EQ(o.size(), 1u);
    EXPECT_EQ(o[0].url, web_ + "/verdoNew/companybgc.html?userid=" + account_ + "&cid=" + std::to_string(c->companyId) +
                            "&isRoad=" + (roadshow ? "true" : "false"));
    EXPECT_EQ(o[0].title,
              Quillon::Text::Format(roadshow ? "(%d-B%d)[路演]企业背景" : "(%d-B%d)企业背景", c->companyId, n));
    const std::string id = std::to_string(c->companyId);
    EXPECT_EQ(
        roadshow ? V::GrobalCompanyID::GetInstance().GetRoadshowID() : V::GrobalCompanyID::GetInstance().GetListedID(),
        id);
  }
  // Typing again forgets the choice: the general page opens.
  Type("浦发");
  std::vector<Opened> o = Enter();
  ASSERT_EQ(o.size(), 1u);
  // After retyping, the key is the percent-encoded new text followed by the user parameter.
  EXPECT_EQ(o[0].url.find(web_ + "/verdoNew/mixSearchNew.html?key=%E6%B5%A6%E5%8F%91&"), 0u) << o[0].url;
}

// In the relation kind, choices accumulate; choosing index 0 again is accepted but adds nothing.
// Index 15 is past the last of the 15 items and returns false. The ids join in choice order with
// an encoded comma, %2C.
TEST_F(FrameSearchTest, TheRelationSearchCollectsTheChosenCompanies) {
  ASSERT_TRUE(search_->SetSearchKind("关系"));
  std::vector<V::CompanyItemPtr> items = Type("股份");
  ASSERT_GE(items.size(), 3u);
  ASSERT_TRUE(search_->ChooseSuggestion(0));
  ASSERT_TRUE(search_->ChooseSuggestion(2));
  ASSERT_TRUE(search_->ChooseSuggestion(0));  // once only
  EXPECT_FALSE(search_->ChooseSuggestion(15));
  std::vector<Opened> o = Enter();
  ASSERT_EQ(o.size(), 1u);
  EXPECT_EQ(o[0].url, web_ + "/searchmap/searchmap.html?cids=" + std::to_string(items[0]->companyId) + "%2C" +
                          std::to_string(items[2]->companyId) + "&userid=" + account_);
}

namespace {

// The kind button drops its menu down from its bottom-left corner in the search
// window (where the desktop's menu driver places it) and the chosen kind becomes
// the search kind; a dismissed menu changes nothing.
TEST_F(FrameSearchTest, TheKindButtonDropsItsMenuFromItsBottomLeftCorner) {
  struct Call {
    Quillon::Host::PopupMenu menu;
    POINT pt;
    HWND owner;
  };
  std::vector<Call> calls;
  UINT answer = 4;
  // The driver records every popup it is asked to show and returns answer as the chosen command.
  Quillon::Host::SetPopupMenuDriver([&](const Quillon::Host::PopupMenu& menu, POINT pt, HWND owner) {
    calls.push_back({menu, pt, owner});
    // Returning 4 picks menu[3] ("行业"), so the answer is one above the menu index, and 0 means the
    // menu was dismissed.
    return answer;
  });
  // The low word is the kind button's control id and the high word is the notification code the
  // search window acts on.
  const WPARAM click = (WPARAM)(V::ORBFrameSearch::kComboId | (10u << 16));
  search_->OnCommand(click, 0);
  // The second popup is dismissed, so the kind chosen by the first one must survive to the checks
  // below.
  answer = 0;
  search_->OnCommand(click, 0);
  Quillon::Host::SetPopupMenuDriver(nullptr);

  ASSERT_EQ(calls.size(), 2u);
  ASSERT_EQ(calls[0].menu.size(), V::ORBFrameSearch::SearchKinds().size());
  EXPECT_EQ(calls[0].menu[3].text, "行业");
  EXPECT_EQ(calls[0].owner, search_->GetSafeHwnd());
  // The button is the last 78 pixels of the 426-pixel window, 4 to 34 from its top.
  EXPECT_EQ(calls[0].pt.x, 426 - 78);
  EXPECT_EQ(calls[0].pt.y, 34);
  EXPECT_EQ(search_->GetSearchKind(), "行业");
}

}  // namespace
