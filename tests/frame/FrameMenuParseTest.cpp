// Menu documents into the model: drop rules, name and id indexes, local paths,
// the web domain and the API base, and the hand-over of web pages to the left frame.
#include <gtest/gtest.h>

#include <set>

#include "frame/FrameMenu.h"
#include "module/PostedPayload.h"
#include "host/Profile.h"
#include "host/SysKit.h"
#include "host/Window.h"
#include "support/TestHome.h"

namespace V = Quillon::ORB::VERDAN;

namespace verdan_test {
namespace {

// Reads JSON text with a fresh jsoncpp CharReader. A parse failure is recorded as a non-fatal test
// failure that prints the text, and the value is still returned, so the calling test keeps
// running.
Json::Value Parse(const std::string& text) {
  Json::Value v;
  Json::CharReaderBuilder b;
  std::string errors;
  std::unique_ptr<Json::CharReader> r(b.newCharReader());
  EXPECT_TRUE(r->parse(text.data(), text.data() + text.size(), &v, &errors)) << text;
  return v;
}

// Wraps a menu array in a document with group "standard", the smallest shape ParseMenu accepts.
// The array is spliced in as raw text, so it must itself be valid JSON.
Json::Value Document(const std::string& menuArray) {
  return Parse("{\"group\":\"standard\",\"menu\":" + menuArray + "}");
}

class FrameMenuParseTest : public HostFixture {
 protected:
  std::string Ws() const { return Home() + "syswsp/" + account_ + "/"; }
  std::string ConfigWeb() const {
    return GetPrivateProfileString("Domain", "Web", "<none>", Home() + "locache/config/verdan.config.ini");
  }
};

// Each case puts one item in a one-item top menu and checks whether it survives. Type must be an
// integer from 0 to 4, and a missing or null name drops the item. A type 0 item needs an array
// submenu with at least one kept child, checked recursively. Type 1 needs both file and md5, type
// 2 needs url, and types 3 and 4 need file. For "folder of an empty folder", G has an empty
// submenu and is dropped, which leaves F with no kept child, so F is dropped too.
TEST_F(FrameMenuParseTest, DropRules) {
  struct Case {
    const char* what;
    const char* item;
    bool kept;
  };
  const Case cases[] = {
      {"complete folder", R"({"name":"F","type":0,"submenu":[{"name":"p","type":2,"url":"http://x/p"}]})", true},
      {"web page", R"({"name":"P","type":2,"url":"http://x/p"})", true},
      {"workspace file", R"({"name":"W","type":1,"file":"http://x/w.vws","md5":"abc"})", true},
      {"analysis", R"({"name":"A","type":3,"file":"_@Tutu_VRN_DataAnalysis_"})", true},
      {"report", R"({"name":"R","type":4,"file":"_@TuTU_VRN_ReportData_"})", true},
      {"no name", R"({"type":2,"url":"http://x/p"})", false},
      {"null name", R"({"name":null,"type":2,"url":"http://x/p"})", false},
      {"no type", R"({"name":"P","url":"http://x/p"})", false},
      {"type as text", R"({"name":"P","type":"2","url":"http://x/p"})", false},
      {"type 5", R"({"name":"P","type":5,"url":"http://x/p","file":"f"})", false},
      {"negative type", R"({"name":"P","type":-1,"url":"http://x/p","file":"f"})", false},
      {"file without md5", R"({"name":"W","type":1,"file":"http://x/w.vws"})", false},
      {"file without file", R"({"name":"W","type":1,"md5":"abc"})", false},
      {"page without url", R"({"name":"P","type":2,"file":"http://x/p"})", false},
      {"analysis without file", R"({"name":"A","type":3,"url":"x"})", false},
      {"report without file", R"({"name":"R","type":4})", false},
      {"folder without submenu", R"({"name":"F","type":0})", false},
      {"folder with submenu object", R"({"name":"F","type":0,"submenu":{}})", false},
      {"folder of invalid items", R"({"name":"F","type":0,"submenu":[{"name":"x","type":9},{"type":2}]})", false},
      {"folder of an empty folder", R"({"name":"F","type":0,"submenu":[{"name":"G","type":0,"submenu":[]}]})", false},
      {"not an object", R"("text")", false},
      // A name unusable on disk keeps its item (only its file is refused).
      {"unsafe folder name", R"({"name":"../F","type":0,"submenu":[{"name":"p","type":2,"url":"u"}]})", true},
      {"unsafe file name", R"({"name":"..","type":1,"file":"http://x/w","md5":"m"})", true},
      {"blank file name", R"({"name":"  ","type":1,"file":"http://x/w","md5":"m"})", true},
      {"dots in a folder name", R"({"name":"更多...","type":0,"submenu":[{"name":"p","type":2,"url":"u"}]})", true},
      {"separator in a page name is fine", R"({"name":"A/B股","type":2,"url":"http://x/p"})", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    V::FrameMenu menu;
    // The document itself is always well formed, so ParseMenu returns true even when its only item
    // is dropped. The verdict shows only in the item counts.
    ASSERT_TRUE(menu.ParseMenu(Document(std::string("[") + c.item + "]")));
    EXPECT_EQ(menu.GetTopItems().size(), c.kept ? 1u : 0u);
    // A dropped item must leave nothing in the id index, including children registered before
    // their folder was rejected.
    if (!c.kept) {
      EXPECT_TRUE(menu.GetItemsById().empty());
    }
  }
}

// Trace: 子 loses its only child (type 7) and the nameless file has no name, so 坏 keeps no child
// and is dropped. Under 好, 坏子 is dropped because its type 3 child has no file. That leaves 好 with
// 内, and 内 with 深. Parent links follow the kept chain, and the top item has no parent.
TEST_F(FrameMenuParseTest, DroppedFolderTakesItsSubtreeOutOfEveryIndex) {
  V::FrameMenu menu;
  ASSERT_TRUE(menu.ParseMenu(Document(R"([
    {"name":"坏","type":0,"submenu":[
        {"name":"子","type":0,"submenu":[{"name":"bad","type":7}]},
        {"type":1,"file":"http://x/a.vws","md5":"1"}]},
    {"name":"好","type":0,"submenu":[
        {"name":"内","type":0,"submenu":[{"name":"深","type":4,"file":"_@TuTU_VRN_ReportData_"}]},
        {"name":"坏子","type":0,"submenu":[{"name":"x","type":3}]}]}])")));
  ASSERT_EQ(menu.GetTopItems().size(), 1u);
  const auto& good = menu.GetTopItems()[0];
  EXPECT_EQ(good->GetName(), "好");
  ASSERT_EQ(good->GetChildren().size(), 1u);
  EXPECT_EQ(good->GetChildren()[0]->GetName(), "内");
  EXPECT_EQ(good->GetChildren()[0]->GetParent(), good);
  EXPECT_FALSE(good->GetParent());
  EXPECT_FALSE(menu.FindItemByName("坏"));
  EXPECT_FALSE(menu.FindItemByName("子"));
  EXPECT_FALSE(menu.FindItemByName("坏子"));
  EXPECT_EQ(menu.GetItemsById().size(), 3u);  // 好, 内, 深
  auto deep = menu.FindItemByName("深");
  ASSERT_TRUE(deep);
  // A nested item's directory is the workspace folder plus each ancestor folder name. So the
  // report 深 sits in 好/内/, although nothing is downloaded for it.
  EXPECT_EQ(deep->GetDirectory(), Ws() + "好/内/");
  EXPECT_EQ(menu.FindItemById(deep->GetId()), deep);
}

// The local path is the directory, then the item name, then the extension of the URL's last path
// segment, with query and fragment ignored. Only the final dot counts, so archive.tar.gz gives
// .gz. A segment whose only dot is its first character gives no suffix, and a host-only URL has no
// segment at all. Dots in earlier segments, such as v1.2, never reach the name.
TEST_F(FrameMenuParseTest, LocalPathTakesTheSuffixFromTheLastPathSegment) {
  struct Case {
    const char* url;
    const char* fileName;
  };
  const Case cases[] = {
      {"http://files.example.com/ws/layout", "W"},
      {"http://files.example.com/ws/quote.vws", "W.vws"},
      {"http://h:8080/v1.2/layout", "W"},
      {"http://h/ws/quote.vws?rev=1.5", "W.vws"},
      {"http://h/ws/quote.vws#part.2", "W.vws"},
      {"http://h/ws/archive.tar.gz", "W.gz"},
      {"http://h/ws/.hidden", "W"},
      {"http://h.example.com", "W"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    V::FrameMenu menu;
    // The item is built through the Json::Value API, so each URL goes in without JSON escaping.
    Json::Value item;
    item["name"] = "W";
    item["type"] = 1;
    item["file"] = c.url;
    item["md5"] = "m";
    Json::Value doc;
    doc["group"] = "g";
    doc["menu"].append(item);
    ASSERT_TRUE(menu.ParseMenu(doc));
    ASSERT_EQ(menu.GetTopItems().size(), 1u);
    EXPECT_EQ(menu.GetTopItems()[0]->GetLocalPath(), Ws() + c.fileName);
    EXPECT_EQ(menu.GetTopItems()[0]->GetDirectory(), Ws());
  }
}

// The two 模板 files keep their own local paths and ids, but the file index holds only the first one
// parsed. 同名 appears as a page, a report and a file, so it lands in urlItems, otherItems and
// fileItems. Folders such as 甲 also go to otherItems.
TEST_F(FrameMenuParseTest, NameIndexesKeepTheFirstItemOfAName) {
  V::FrameMenu menu;
  ASSERT_TRUE(menu.ParseMenu(Document(R"([
    {"name":"甲","type":0,"submenu":[{"name":"模板","type":1,"file":"http://h/a.vws","md5":"1"}]},
    {"name":"乙","type":0,"submenu":[{"name":"模板","type":1,"file":"http://h/b.vws","md5":"2"},
                                     {"name":"同名","type":2,"url":"http://h/page"}]},
    {"name":"同名","type":4,"file":"_@TuTU_VRN_ReportData_"},
    {"name":"同名","type":1,"file":"http://h/c.vws","md5":"3"}])")));
  auto first = menu.GetTopItems()[0]->GetChildren()[0];
  auto second = menu.GetTopItems()[1]->GetChildren()[0];
  EXPECT_EQ(menu.GetFileItems().at("模板"), first);
  EXPECT_EQ(first->GetLocalPath(), Ws() + "甲/模板.vws");
  EXPECT_EQ(second->GetLocalPath(), Ws() + "乙/模板.vws");
  EXPECT_EQ(menu.FindItemById(second->GetId()), second);
  // fileItems first, then urlItems, then otherItems.
  EXPECT_EQ(menu.FindItemByName("同名")->GetType(), 1);
  EXPECT_EQ(menu.GetUrlItems().at("同名")->GetType(), 2);
  EXPECT_EQ(menu.GetOtherItems().at("同名")->GetType(), 4);
  EXPECT_EQ(menu.GetOtherItems().count("甲"), 1u);
  // There are seven items: 甲, 乙, the two 模板 files and the three 同名 entries. The set check below
  // proves their ids are distinct even where names repeat.
  EXPECT_EQ(menu.GetItemsById().size(), 7u);
  std::set<int32_t> ids;
  for (const auto& e : menu.GetItemsById()) ids.insert(e.second->GetId());
  EXPECT_EQ(ids.size(), 7u);
  EXPECT_FALSE(menu.FindItemByName("无"));
  // A negative id finds nothing, just as an unknown name does.
  EXPECT_FALSE(menu.FindItemById(-5));
}

// A document needs a string group and an array menu; anything else, including a top-level array,
// is refused. A string domain replaces the web domain and is also written to the Domain/Web key of
// verdan.config.ini. A null domain leaves both as they were.
TEST_F(FrameMenuParseTest, DocumentRules) {
  V::FrameMenu menu;
  // Before any parse, the model and the config file hold the same default domain.
  EXPECT_EQ(menu.GetWebDomain(), "www.verdan.quillon.cn");
  EXPECT_EQ(ConfigWeb(), "www.verdan.quillon.cn");

  EXPECT_FALSE(menu.ParseMenu(Parse(R"({"menu":[]})")));
  EXPECT_FALSE(menu.ParseMenu(Parse(R"({"group":null,"menu":[]})")));
  EXPECT_FALSE(menu.ParseMenu(Parse(R"({"group":"g"})")));
  EXPECT_FALSE(menu.ParseMenu(Parse(R"({"group":"g","menu":"x"})")));
  EXPECT_FALSE(menu.ParseMenu(Parse(R"([1,2])")));

  EXPECT_TRUE(menu.ParseMenu(Parse(R"({"domain":"web.example.cn:8443","group":"g","menu":[]})")));
  EXPECT_EQ(menu.GetWebDomain(), "web.example.cn:8443");
  EXPECT_EQ(ConfigWeb(), "web.example.cn:8443");
  EXPECT_EQ(menu.GetGroup(), "g");

  EXPECT_TRUE(menu.ParseMenu(Parse(R"({"domain":null,"group":"h","menu":[]})")));
  EXPECT_EQ(menu.GetWebDomain(), "web.example.cn:8443");
  EXPECT_EQ(ConfigWeb(), "web.example.cn:8443");

  // Parsing adds to the model.
  EXPECT_TRUE(menu.ParseMenu(Document(R"([{"name":"P","type":2,"url":"u"}])")));
  EXPECT_TRUE(menu.ParseMenu(Document(R"([{"name":"Q","type":2,"url":"u"}])")));
  // Two top items: P from the first call and Q from the second.
  EXPECT_EQ(menu.GetTopItems().size(), 2u);
}

// LoadLocalMenu reads localmenu.json from the account workspace. It fails when the file is
// missing, not JSON, or parses to null, and a valid document goes through ParseMenu. SaveJsonFile
// writes the given document to downloadmenu.json beside it and returns 1, and the saved text must
// parse back to an equal value.
TEST_F(FrameMenuParseTest, LocalMenuFile) {
  V::FrameMenu menu;
  EXPECT_FALSE(menu.LoadLocalMenu());  // missing
  WriteHomeFile("syswsp/" + account_ + "/localmenu.json", "{not json");
  EXPECT_FALSE(menu.LoadLocalMenu());
  WriteHomeFile("syswsp/" + account_ + "/localmenu.json", "null");
  EXPECT_FALSE(menu.LoadLocalMenu());
  WriteHomeFile("syswsp/" + account_ + "/localmenu.json",
                R"({"group":"g","menu":[{"name":"报表","type":4,"file":"_@TuTU_VRN_ReportData_"}]})");
  EXPECT_TRUE(menu.LoadLocalMenu());
  EXPECT_EQ(menu.FindItemByName("报表")->GetTarget(), "_@TuTU_VRN_ReportData_");

  EXPECT_EQ(menu.SaveJsonFile(Document("[]")), 1);
  std::string saved = ReadHomeFile("syswsp/" + account_ + "/downloadmenu.json");
  EXPECT_EQ(Parse(saved), Document("[]"));
}

TEST_F(FrameMenuParseTest, ApiBaseFromTheSystemConfiguration) {
  // Clears any override left by an earlier test, so the base comes from configuration or the
  // built-in default.
  V::FrameMenu::SetApiBaseOverride("");
  {
    V::FrameMenu menu;
    EXPECT_EQ(menu.GetApiBase(), "http://api.verdan.quillon.cn:443");
  }
  // The length is 7 + 200 + 7 = 214 characters. GetApiBase keeps only the first 127.
  const std::string longUrl = "http://" + std::string(200, 'a') + ".cn:443";
  WriteHomeFile("config/System.config", "[Verdan]\nApiDomain=" + longUrl + "\n");
  {
    V::FrameMenu menu;
    EXPECT_EQ(menu.GetApiBase(), longUrl.substr(0, 127));
  }
  WriteHomeFile("config/System.config", "[Verdan]\nApiDomain=http://10.1.2.3:9000\n");
  {
    V::FrameMenu menu;
    EXPECT_EQ(menu.GetApiBase(), "http://10.1.2.3:9000");
    // The override is static and loses its trailing slash. A menu built after it reports it, while
    // the configured ApiDomain is ignored.
    V::FrameMenu::SetApiBaseOverride("http://127.0.0.1:5000/");
    V::FrameMenu other;
    EXPECT_EQ(other.GetApiBase(), "http://127.0.0.1:5000");
    EXPECT_EQ(V::FrameMenu::GetApiBaseOverride(), "http://127.0.0.1:5000");
  }
  // Reset, so the static override does not leak into later tests.
  V::FrameMenu::SetApiBaseOverride("");
}

// With no notify window, GoToWebWorkspace returns 0 and posts nothing. With one, it records the
// URL as pending and posts kMsgGoToWebWorkspace with the text pointer in wParam and 0 in lParam.
// It returns non-zero, and the message is handled only when the loop runs.
TEST_F(FrameMenuParseTest, GoToWebWorkspacePostsToTheLeftFrame) {
  V::FrameMenu menu;
  EXPECT_EQ(menu.GoToWebWorkspace("http://web/a.html"), 0);  // no left frame yet

  std::vector<std::string> received;
  // The handler copies the text during dispatch, while the pointer is still valid.
  HWND left = Quillon::Host::CreateHostWindow([&](HWND, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
    if (msg == V::kMsgGoToWebWorkspace && lp == 0) received.push_back(reinterpret_cast<const char*>(wp));
    return 0;
  });
  menu.SetNotifyWindow(left);
  EXPECT_NE(menu.GoToWebWorkspace("http://web/竞争分析.html"), 0);
  EXPECT_EQ(menu.GetPendingUrl(), "http://web/竞争分析.html");
  Quillon::Host::MessageLoop::Instance().RunUntilIdle();
  EXPECT_EQ(received, (std::vector<std::string>{"http://web/竞争分析.html"}));

  // Two pages asked for back to back: each message still carries its own address.
  received.clear();
  EXPECT_NE(menu.GoToWebWorkspace("http://web/" + std::string(200, 'a') + ".html"), 0);
  EXPECT_NE(menu.GoToWebWorkspace("http://web/c.html"), 0);
  Quillon::Host::MessageLoop::Instance().RunUntilIdle();
  EXPECT_EQ(received, (std::vector<std::string>{"http://web/" + std::string(200, 'a') + ".html", "http://web/c.html"}));
  // No posted payload is left in flight once both messages have been delivered.
  EXPECT_EQ(V::PayloadsInFlight(), 0u);

  DestroyWindow(left);
  // After the window is destroyed, posting returns 0 and the pending URL stays c.html, the last
  // one that was posted.
  EXPECT_EQ(menu.GoToWebWorkspace("http://web/b.html"), 0);
  EXPECT_EQ(menu.GetPendingUrl(), "http://web/c.html");
}

}  // namespace
}  // namespace verdan_test
