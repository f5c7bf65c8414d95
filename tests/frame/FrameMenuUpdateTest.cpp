// The menu update against the sample services: workspace files in folders that
// mirror the menu, nothing fetched again when nothing changed, only the changed or
// missing file fetched otherwise, and the failure paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "FrameMenuTestSupport.h"
#include "host/Profile.h"
#include "host/SysKit.h"
#include "host/Window.h"
#include "services/endpoints/MenuCatalog.h"

namespace V = Quillon::ORB::VERDAN;
using Quillon::Path::Exists;
using Quillon::Services::Fault;

namespace verdan_test {
namespace {

// ReadFile returns whatever Quillon::Path::ReadFile leaves in the string, without checking whether
// the call succeeded. Sorted sorts a copy, so download order does not affect comparisons.
class FrameMenuUpdateTest : public FrameMenuFixture {
 protected:
  std::string ReadFile(const std::string& path) const {
    std::string out;
    Quillon::Path::ReadFile(path, out);
    return out;
  }
  std::vector<std::string> Sorted(std::vector<std::string> v) const {
    std::sort(v.begin(), v.end());
    return v;
  }
};

// UpdateMenu posts the group to the menu endpoint, parses the reply, saves it, and downloads each
// type 1 item into a path built from its folder names. Each file's content must match both the md5
// in the menu and the services' content for its key, and exactly eight file GETs must have been
// served.
TEST_F(FrameMenuUpdateTest, FirstUpdateFetchesEveryWorkspaceFileIntoFoldersMirroringTheMenu) {
  V::FrameMenu menu;
  ASSERT_EQ(menu.UpdateMenu("standard"), 1);

  EXPECT_EQ(menu.GetGroup(), "standard");
  std::vector<std::string> top;
  for (const auto& item : menu.GetTopItems()) top.push_back(item->GetName());
  EXPECT_EQ(top, (std::vector<std::string>{"行情", "报表", "数据分析", "公司研究", "资讯"}));

  // Every kind-1 item landed where its folders say, with the server's content.
  const std::string ws = WorkspaceDir();
  // 报表版式 has no suffix because its URL's last segment, report_layout, has none. The dot in
  // layouts.v2 belongs to an earlier segment.
  const std::vector<std::string> expected = {
      ws + "行情/沪深行情.vws",
      ws + "行情/港股行情.vws",
      ws + "行情/全球指数.vws",
      ws + "行情/板块/行业板块.vws",
      ws + "行情/板块/概念板块.vws",
      ws + "报表/报表版式",
      ws + "数据分析/分析模板/估值分析模板.vws",
      ws + "公司研究/公司档案.vws",
  };
  EXPECT_EQ(Sorted(menu.GetFetchedFiles()), Sorted(expected));
  ASSERT_EQ(menu.GetFileItems().size(), expected.size());
  for (const auto& entry : menu.GetFileItems()) {
    const auto& item = entry.second;
    std::string content = ReadFile(item->GetLocalPath());
    EXPECT_EQ(Md5_Encode(content), item->GetMd5()) << item->GetLocalPath();
    EXPECT_EQ(content, Quillon::Services::WorkspaceFileContent(services_->Data(), KeyOf(item->GetTarget())));
  }
  EXPECT_EQ(TakeFileRequests().size(), expected.size());

  // Both menu files hold the accepted reply; the web domain is the reply's.
  EXPECT_FALSE(ReadFile(ws + "downloadmenu.json").empty());
  EXPECT_EQ(ReadFile(ws + "localmenu.json"), ReadFile(ws + "downloadmenu.json"));
  const std::string host = services_->BaseUrl().substr(std::string("http://").size());
  EXPECT_EQ(menu.GetWebDomain(), host);
  EXPECT_EQ(GetPrivateProfileString("Domain", "Web", "", Home() + "locache/config/verdan.config.ini"), host);

  // Log lines are matched whole, spacing included, so changing log text breaks these checks.
  EXPECT_TRUE(HasLine("[FrameMenu::DownLoad] Post:{\"group\":\"standard\"}"));
  EXPECT_TRUE(HasLine("[FrameMenu::DownloadFile] need update menu file count 8"));
  EXPECT_TRUE(HasLine("[FrameMenu::SaveJsonFile] save file:" + ws + "downloadmenu.json"));
  const auto& hs = menu.FindItemByName("沪深行情");
  ASSERT_TRUE(hs);
  EXPECT_TRUE(HasLine("[FrameMenu::DownloadFile] start download :" + hs->GetTarget()));
  EXPECT_TRUE(HasLine("[FrameMenu::DownloadFile] save " + hs->GetLocalPath() + " -> " + hs->GetTarget()));
}

// Each block uses a new FrameMenu standing for a new process, so state carries over only through
// files in the workspace folder. The checks below expect a file to be fetched only when its md5
// has changed or its local copy is missing.
TEST_F(FrameMenuUpdateTest, LaterRunsFetchOnlyWhatChangedOrWentMissing) {
  {
    V::FrameMenu first;
    ASSERT_EQ(first.UpdateMenu("standard"), 1);
    // Drains the first run's requests so the next check starts empty.
    TakeFileRequests();
  }
  // A second run (a new process) downloads nothing.
  {
    V::FrameMenu second;
    ASSERT_EQ(second.UpdateMenu("standard"), 1);
    EXPECT_TRUE(second.GetFetchedFiles().empty());
    EXPECT_TRUE(TakeFileRequests().empty());
  }
  // The server republishes one file: only that one comes again, with its new content.
  Republish("hq/hk_quote.vws", 1);
  {
    V::FrameMenu third;
    ASSERT_EQ(third.UpdateMenu("standard"), 1);
    EXPECT_EQ(third.GetFetchedFiles(), (std::vector<std::string>{WorkspaceDir() + "行情/港股行情.vws"}));
    EXPECT_EQ(TakeFileRequests(), (std::vector<std::string>{"hq/hk_quote.vws"}));
    // The new content carries the revision, which proves the fetched file replaced the old one.
    EXPECT_NE(ReadFile(WorkspaceDir() + "行情/港股行情.vws").find("Revision=1"), std::string::npos);
  }
  // A deleted local copy comes again; nothing else does.
  ASSERT_EQ(remove((WorkspaceDir() + "报表/报表版式").c_str()), 0);
  {
    V::FrameMenu fourth;
    ASSERT_EQ(fourth.UpdateMenu("standard"), 1);
    EXPECT_EQ(TakeFileRequests(), (std::vector<std::string>{"layouts.v2/report_layout"}));
    EXPECT_TRUE(Exists(WorkspaceDir() + "报表/报表版式"));
  }
}

// A second UpdateMenu on the same object rebuilds the model, unlike a bare ParseMenu, which adds.
// Ids from the earlier run no longer resolve, every id in the index still finds its own item, and
// switching back restores the same counts.
TEST_F(FrameMenuUpdateTest, SecondUpdateInOneProcessRebuildsTheModel) {
  V::FrameMenu menu;
  ASSERT_EQ(menu.UpdateMenu("standard"), 1);
  const size_t top = menu.GetTopItems().size();
  const size_t all = menu.GetItemsById().size();
  const int32_t firstId = menu.FindItemByName("沪深行情")->GetId();

  ASSERT_EQ(menu.UpdateMenu("trial"), 1);
  EXPECT_EQ(menu.GetGroup(), "trial");
  EXPECT_EQ(menu.GetTopItems().size(), 4u);
  EXPECT_FALSE(menu.FindItemByName("港股行情"));  // not in the trial menu
  EXPECT_FALSE(menu.FindItemById(firstId));       // the old items are gone
  for (const auto& entry : menu.GetItemsById()) EXPECT_EQ(menu.FindItemById(entry.first), entry.second);

  ASSERT_EQ(menu.UpdateMenu("standard"), 1);
  EXPECT_EQ(menu.GetTopItems().size(), top);
  EXPECT_EQ(menu.GetItemsById().size(), all);
}

// GetInstance returns one shared object, and UpdateForLogonGroup updates it for the global
// __logon_group__. It uses the API base the fixture set. GetWorkspaceDir has no trailing slash,
// unlike WorkspaceDir().
TEST_F(FrameMenuUpdateTest, SingleInstanceUpdatesForTheLogonGroup) {
  __logon_group__ = "trial";
  V::FrameMenu& menu = V::FrameMenu::GetInstance();
  EXPECT_EQ(&menu, &V::FrameMenu::GetInstance());
  ASSERT_EQ(V::FrameMenu::UpdateForLogonGroup(), 1);
  EXPECT_EQ(menu.GetGroup(), "trial");
  EXPECT_EQ(menu.GetApiBase(), services_->BaseUrl());
  EXPECT_TRUE(Exists(WorkspaceDir() + "行情/沪深行情.vws"));
  EXPECT_EQ(menu.GetWorkspaceDir(), Home() + "syswsp/" + account_);
}

// Each fault replaces the menu reply. After the update, neither menu file may change, the model
// keeps its item count, and no workspace file is requested.
TEST_F(FrameMenuUpdateTest, RejectedRepliesSaveNothingAndKeepTheModel) {
  V::FrameMenu menu;
  ASSERT_EQ(menu.UpdateMenu("standard"), 1);
  const std::string ws = WorkspaceDir();
  const std::string local = ReadFile(ws + "localmenu.json");
  const size_t items = menu.GetItemsById().size();
  TakeFileRequests();

  // A reply of any status counts as an answer (1); a body that cannot be read as
  // JSON fails the request (0). Neither saves anything.
  struct Case {
    const char* what;
    Fault fault;
    int result;
  };
  Fault status500;
  status500.status = 500;
  Fault garbage;
  garbage.garbageBody = true;
  Fault noGroup;
  noGroup.body = "{\"menu\":[]}";
  Fault menuNotArray;
  menuNotArray.body = "{\"group\":\"standard\",\"menu\":{}}";
  for (const Case& c : {Case{"status 500", status500, 1}, Case{"not JSON", garbage, 0}, Case{"no group", noGroup, 1},
                        Case{"menu not an array", menuNotArray, 1}}) {
    SCOPED_TRACE(c.what);
    services_->SetFault("/sx-api/API/sxGetMenu", c.fault);
    // Removed so that its absence afterwards proves the rejected reply was not saved.
    remove((ws + "downloadmenu.json").c_str());
    EXPECT_EQ(menu.UpdateMenu("standard"), c.result);
    EXPECT_FALSE(Exists(ws + "downloadmenu.json"));
    EXPECT_EQ(ReadFile(ws + "localmenu.json"), local);
    EXPECT_EQ(menu.GetItemsById().size(), items);
    EXPECT_TRUE(TakeFileRequests().empty());
    services_->ClearFaults();
  }
}

// With the services stopped, the menu request fails, the failure is logged, and UpdateMenu returns
// 0 before any download starts. That holds even though 沪深行情.vws is missing locally.
TEST_F(FrameMenuUpdateTest, NoServerStopsBeforeAnyFileIsTouched) {
  V::FrameMenu menu;
  ASSERT_EQ(menu.UpdateMenu("standard"), 1);
  const std::string local = ReadFile(WorkspaceDir() + "localmenu.json");
  ASSERT_EQ(remove((WorkspaceDir() + "行情/沪深行情.vws").c_str()), 0);
  services_->Stop();
  // Restarting the capture keeps the first update's log lines out of the checks below.
  TavChartLog::StopCapture();
  TavChartLog::StartCapture();

  EXPECT_EQ(menu.UpdateMenu("standard"), 0);
  EXPECT_TRUE(HasLineContaining("[FrameMenu::DownLoad] exception:"));
  EXPECT_FALSE(HasLineContaining("[FrameMenu::DownloadFile] start download"));
  EXPECT_EQ(ReadFile(WorkspaceDir() + "localmenu.json"), local);
  EXPECT_TRUE(menu.FindItemByName("沪深行情"));  // the model keeps what it held
}

// After the file is republished, a 404 on its download is logged and listed in GetFailedFiles by
// URL. The old content stays on disk, and the update as a whole still returns 1.
TEST_F(FrameMenuUpdateTest, FailedFileDownloadKeepsTheOldFileAndIsRetriedNextTime) {
  V::FrameMenu menu;
  ASSERT_EQ(menu.UpdateMenu("standard"), 1);
  const std::string path = WorkspaceDir() + "行情/港股行情.vws";
  const std::string old = ReadFile(path);
  Republish("hq/hk_quote.vws", 2);

  Fault notFound;
  notFound.status = 404;
  services_->SetFault(std::string(Quillon::Services::kWorkspaceFilePrefix) + "hq/hk_quote.vws", notFound);
  V::FrameMenu second;
  ASSERT_EQ(second.UpdateMenu("standard"), 1);
  const std::string target = second.FindItemByName("港股行情")->GetTarget();
  EXPECT_TRUE(HasLine("[FrameMenu::DownloadFile] Download  '" + target + " failed. Error=404"));
  EXPECT_EQ(second.GetFailedFiles(), (std::vector<std::string>{target}));
  EXPECT_EQ(ReadFile(path), old);

  // The local menu now holds the new md5, and the old file is still there: the
  // next update has no rule that lists it again.
  services_->ClearFaults();
  TakeFileRequests();
  V::FrameMenu third;
  ASSERT_EQ(third.UpdateMenu("standard"), 1);
  EXPECT_TRUE(TakeFileRequests().empty());
}

// A server menu whose names cannot be file names below the workspace folder: every
// item stays in the menu, only the files such names would write are refused (and
// logged); names that merely look odd ("更多...", "时段 09:30") are ordinary folders.
TEST_F(FrameMenuUpdateTest, UnsafeNamesKeepTheirItemsButNeverWriteOutsideTheWorkspaceFolder) {
  const std::string fileUrl = services_->BaseUrl() + Quillon::Services::kWorkspaceFilePrefix + "hq/hs_quote.vws";
  const std::string md5 = Md5_Encode(Quillon::Services::WorkspaceFileContent(services_->Data(), "hq/hs_quote.vws"));
  // The endpoint replaces the menu reply with a built menu in which every file entry shares one
  // real URL and md5. Every entry could therefore download, and only its name decides whether it
  // is stored.
  Quillon::Services::Endpoint hostile;
  hostile.path = "/sx-api/API/sxGetMenu";
  hostile.handler = [fileUrl, md5](const Quillon::Services::ServiceRequest&, Quillon::Services::ServiceReply& rp,
                                   Quillon::Services::ServiceContext&) {
    auto file = [&](const std::string& name) {
      Json::Value f;
      f["name"] = name;
      f["type"] = 1;
      f["file"] = fileUrl;
      f["md5"] = md5;
      return f;
    };
    auto folder = [](const std::string& name, std::vector<Json::Value> children) {
      Json::Value f;
      f["name"] = name;
      f["type"] = 0;
      for (auto& c : children) f["submenu"].append(c);
      return f;
    };
    Json::Value page;
    page["name"] = "资讯/公告";
    page["type"] = 2;
    page["url"] = "http://example.invalid/news";
    Json::Value report;
    report["name"] = "..";
    report["type"] = 4;
    report["file"] = "财务报表";
    rp.json["group"] = "standard";
    // The folder named .. refuses its own file, and nothing below it gets a path, including the
    // nested inner/deeper.
    rp.json["menu"].append(folder("..", {file("payload"), folder("inner", {file("deeper")})}));
    // Inside 行情, the traversal name and the blank name are refused, and 沪深行情 is stored.
    rp.json["menu"].append(folder("行情", {file("../../../escaped"), file("   "), file("沪深行情")}));
    rp.json["menu"].append(file("a\\b"));
    rp.json["menu"].append(folder("更多...", {file("港股"), page, report}));
    rp.json["menu"].append(folder("时段 09:30", {file("早盘")}));
    // Entries whose files would take the names of the module's own state beside them.
    Json::Value ownMenu = file("localmenu");
    // localmenu plus the .json suffix would give localmenu.json. DownloadMenu plus .JSON from
    // x.JSON would give a name differing from downloadmenu.json only in case. Both names are
    // refused.
    ownMenu["file"] = "http://127.0.0.1:1/files/localmenu.json";
    Json::Value ownDownload = file("DownloadMenu");
    ownDownload["file"] = "http://127.0.0.1:1/files/x.JSON";
    rp.json["menu"].append(folder("状态", {ownMenu, ownDownload, file("__@Admin@__"), file(".~vd.1")}));
  };
  services_->AddEndpoint(hostile);

  V::FrameMenu menu;
  ASSERT_EQ(menu.UpdateMenu("standard"), 1);
  std::vector<std::string> tops;
  for (const auto& item : menu.GetTopItems()) tops.push_back(item->GetName());
  EXPECT_EQ(tops, (std::vector<std::string>{"..", "行情", "a\\b", "更多...", "时段 09:30", "状态"}));
  // 行情 and 更多... each keep all three children, so no item is dropped for its name.
  EXPECT_EQ(menu.GetTopItems()[1]->GetChildren().size(), 3u);
  EXPECT_EQ(menu.GetTopItems()[3]->GetChildren().size(), 3u);
  for (const char* name : {"payload", "deeper", "../../../escaped", "a\\b", "资讯/公告", "港股", "早盘"})
    EXPECT_TRUE(menu.FindItemByName(name)) << name;

  // Files are written for the safe names only, in the folders the menu shows.
  std::vector<std::string> fetched = menu.GetFetchedFiles();
  std::sort(fetched.begin(), fetched.end());
  EXPECT_EQ(fetched,
            (std::vector<std::string>{WorkspaceDir() + "时段 09:30/早盘.vws", WorkspaceDir() + "更多.../港股.vws",
                                      WorkspaceDir() + "行情/沪深行情.vws"}));
  // Each refused name is logged, and its item is left with an empty local path.
  for (const char* name :
       {"payload", "deeper", "../../../escaped", "   ", "a\\b", "localmenu", "DownloadMenu", "__@Admin@__", ".~vd.1"}) {
    EXPECT_TRUE(HasLine(std::string("[FrameMenu::ParseMenu] unsafe menu name '") + name +
                        "': its workspace file is not stored"))
        << name;
    EXPECT_TRUE(menu.FindItemByName(name)->GetLocalPath().empty()) << name;
  }
  // None of the places a traversal name points to exists above the workspace folder.
  EXPECT_FALSE(Exists(Home() + "syswsp/payload.vws"));
  EXPECT_FALSE(Exists(Home() + "syswsp/inner"));
  EXPECT_FALSE(Exists(Home() + "escaped.vws"));
  EXPECT_FALSE(Exists(Home() + "syswsp/escaped.vws"));
  // The menu document beside them is still the one the update wrote.
  std::string local;
  ASSERT_TRUE(Quillon::Path::ReadFile(WorkspaceDir() + "localmenu.json", local));
  EXPECT_NE(local.find("时段 09:30"), std::string::npos);
}

// An empty menu array is a valid reply: the model ends with no items, the reply is saved as the
// local menu, and the file count logged is 0.
TEST_F(FrameMenuUpdateTest, EmptyMenuIsAcceptedAndBecomesTheLocalMenu) {
  Fault empty;
  empty.body = "{\"group\":\"standard\",\"menu\":[]}";
  services_->SetFault("/sx-api/API/sxGetMenu", empty);
  V::FrameMenu menu;
  ASSERT_EQ(menu.UpdateMenu("standard"), 1);
  EXPECT_TRUE(menu.GetTopItems().empty());
  std::string local;
  ASSERT_TRUE(Quillon::Path::ReadFile(WorkspaceDir() + "localmenu.json", local));
  EXPECT_NE(local.find("\"menu\":[]"), std::string::npos);
  EXPECT_TRUE(HasLine("[FrameMenu::DownloadFile] need update menu file count 0"));
}

TEST_F(FrameMenuUpdateTest, WithoutAnAccountNothingIsWritten) {
  // account_ still holds the old name, which the last check uses to prove that the account folder
  // was never created.
  __logon_account__.clear();
  V::FrameMenu menu;
  EXPECT_TRUE(menu.GetWorkspaceDir().empty());
  EXPECT_FALSE(menu.LoadLocalMenu());
  // Without an account the workspace dir is empty, yet the update still fills the model from the
  // server. It writes no file and fetches nothing.
  ASSERT_EQ(menu.UpdateMenu("standard"), 1);
  EXPECT_FALSE(menu.GetTopItems().empty());  // the model is still filled
  EXPECT_TRUE(menu.GetFetchedFiles().empty());
  EXPECT_TRUE(TakeFileRequests().empty());
  EXPECT_FALSE(Exists(Home() + "syswsp/" + account_));
}

}  // namespace
}  // namespace verdan_test
