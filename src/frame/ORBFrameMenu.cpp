/*
 * Implements the classic top menu of the frame. It builds main entries and their second-level rows
 * from the shared FrameMenu tree, routes painter clicks and frame messages, and opens search,
 * user-centre and note web pages. OnCreate creates the chart and painter, loads the per-account
 * menu status file and then fills the menu. FillMainMenu keeps mainMenu_ and second_ in step with
 * one row array per main entry, so an index into one is valid in the other. Clicks reach the left
 * frame through ClickSecondMenu, and HighlightItem maps an item id back to the two indexes that
 * the painter marks.
 */
#include "frame/ORBFrameMenu.h"

#include <ctime>

#include "frame/FrameMenu.h"
#include "frame/ORBFrameLeft.h"
#include "frame/ORBFrameLeftUrl.h"
#include "frame/ORBFrameMenuResource.h"
#include "host/Environment.h"
#include "host/JsonText.h"
#include "host/Log.h"
#include "host/SysKit.h"
#include "module/Config.h"
#include "navigation/GrobalCompanyID.h"
#include "net/NetRequest.h"
#include "quotes/GlobalHQData.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {

namespace {

// This top-level folder is never shown as a main entry.
constexpr const char* kAdminFolder = "__@Admin@__";
constexpr const char* kHomeItem = "首页";
constexpr const char* kUserCenterUrl = "http://%s/personalCenter/index.html?userid=%s";
// OnNote replaces @username and @seccode with URL-encoded values.
constexpr const char* kNotePath = "/newNote/Index/addnote?USERname=@username&seccode=@seccode";
// The host profile switch that hides the local workspace row.
constexpr const char* kLocalWorkspaceSwitch = "local/localwsp";

// Splits on ';' and trims each field, keeping empty ones: "a;;b" gives three fields, and an empty
// line gives one empty field.
std::vector<std::string> SplitFields(const std::string& line) {
  std::vector<std::string> fields;
  size_t f = 0;
  while (true) {
    size_t semi = line.find(';', f);
    fields.push_back(Text::Trim(line.substr(f, semi == std::string::npos ? std::string::npos : semi - f)));
    if (semi == std::string::npos) return fields;
    f = semi + 1;
  }
}

// The whole string must be a base-10 number: "12x" and "" fail, while "-3" passes.
bool ParseInt(const std::string& s, int& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  long v = strtol(s.c_str(), &end, 10);
  if (!end || *end) return false;
  out = (int)v;
  return true;
}

// kind is matched against the search type from the edit, textKey is the query name that carries
// the search text, and title is a format that takes the running title number.
struct SearchPage {
  const char* kind;
  const char* path;
  const char* textKey;
  const char* title;
};

// Search pages of the search edit (no company suggestions in this variant).
const SearchPage kSearchPages[] = {
    {"独家项目", "/verdoNew/roadShowDeepSearch.html", "input", "(B%d)路演深度搜索"},
    {"人物", "/verdoNew/searchperson.html", "key", "(B%d)人物搜索页"},
    {"关系", "/searchmap/searchmap.html", "cids", "(B%d)关系查询页"},
    {"行业", "/verdoNew/IntroductionMask.html", "industryKey", "(B%d)行业"},
    {"公司", "/verdoNew/mixSearchNew.html", "key", "(B%d)通用结果搜索页"},
};

// Running number for search page titles; fetch_add hands out 1, 2, 3 and so on, so each search
// page gets a distinct title.
std::atomic<int> g_searchTitle{1};

}  // namespace

ORBFrameMenu::~ORBFrameMenu() = default;

BOOL ORBFrameMenu::OnCreate() {
  // The chart must exist before CreatePainter, which returns null without it; the painter draws
  // mainMenu_.
  CreateChart(0xFFFFFF);
  painter_ = CreatePainter(kPainterId, "VERDAN_CHART_EXTEND_FRAME_MENU", &mainMenu_);
  if (painter_) {
    painter_->SetAttribute("Chart_Extend_Text", __logon_account__);
    painter_->SetAttribute("CE_Sel_MainMenu_Index", -1);
    painter_->SetAttribute("CE_Sel_SecondMenu_Index", -1);
    painter_->SetAttribute("CE_FM_Search_Type", "公司");
  }
  LoadMenuStatus();
  FillMainMenu();
  return TRUE;
}

const UI::ChartDataArray<tagFrameSecondMenuItem>* ORBFrameMenu::GetSecondMenu(int menu) const {
  return menu >= 0 && menu < (int)second_.size() ? second_[(size_t)menu].get() : nullptr;
}

void ORBFrameMenu::FillMainMenu() {
  // The rights file is read again on each fill.
  const auto rights = LoadMenuRights();
  const COLORREF selected = ORBFrameMenuResource::GetInstance().GetSelectedTextColor();
  // Both arrays are cleared together so that main entry i and second_[i] stay paired.
  mainMenu_.Empty();
  second_.clear();
  // Every main entry gets its own row array, empty for the appended entries, so second_.size()
  // always equals the main count.
  auto addEntry = [this](const utility::string_t& name, int32_t id, int32_t locked) {
    tagFrameMainMenuItem entry{};
    CopyMenuText(entry.text, name);
    entry.id = id;
    entry.locked = locked;
    mainMenu_.Add(entry);
    second_.push_back(std::make_unique<UI::ChartDataArray<tagFrameSecondMenuItem>>());
  };
  for (const auto& item : FrameMenu::GetInstance().GetTopItems()) {
    if (item->GetName() == kAdminFolder) continue;
    auto right = rights.find(item->GetName());
    // An entry is locked only when the rights file names it and its key is not granted; items
    // absent from the file stay unlocked.
    addEntry(item->GetName(), item->GetId(), right != rights.end() && !IsMenuRightGranted(right->second) ? 1 : 0);
    // Only direct children become rows; each row carries the child's id, which ClickSecondMenu
    // hands to the left frame.
    for (const auto& child : item->GetChildren()) {
      tagFrameSecondMenuItem row{};
      CopyMenuText(row.text, child->GetName());
      row.textColor = 0x4B4B4B;
      row.selectedColor = selected;
      row.kind = child->GetType();
      row.id = child->GetId();
      second_.back()->Add(row);
    }
  }
  const utility::string_t localSwitch = g_ORBEnvirormentVariables.GetVariable(kLocalWorkspaceSwitch);
  // Shown only to developer accounts when the switch reads 0; atoi also gives 0 for an empty or
  // non-numeric value, so an unset switch shows the entry.
  if (IsDeveloperAccount(__logon_account__) && std::atoi(localSwitch.c_str()) == 0)
    addEntry("本地工作区", kLocalWorkspaceEntry, 0);
  // The system entry is always the last main entry.
  addEntry("系统操作", kSystemEntry, 0);
  Repaint();
}

std::map<utility::string_t, MenuStatusEntry> ORBFrameMenu::ParseMenuStatus(const std::string& text) {
  std::map<utility::string_t, MenuStatusEntry> out;
  size_t pos = 0;
  // Lines are split on '\r'. A line is kept only with 3 or 4 fields, a non-empty name and two
  // integers, so "News;2;5;#FF0000" gives 2, 5 and red. A later line with the same name replaces
  // the earlier one.
  while (pos <= text.size()) {
    size_t cr = text.find('\r', pos);
    std::string line = Text::Trim(text.substr(pos, cr == std::string::npos ? std::string::npos : cr - pos));
    std::vector<std::string> f = SplitFields(line);
    MenuStatusEntry e;
    if ((f.size() == 3 || f.size() == 4) && !f[0].empty() && ParseInt(f[1], e.first) && ParseInt(f[2], e.second)) {
      // An unreadable colour keeps the entry, with hasColor false.
      if (f.size() == 4) e.hasColor = ParseColorText(f[3], e.color);
      out[f[0]] = e;
    }
    if (cr == std::string::npos) break;
    pos = cr + 1;
  }
  return out;
}

bool ORBFrameMenu::ParseColorText(const utility::string_t& raw, COLORREF& out) {
  std::string t = Text::Trim(raw);
  unsigned r = 0, g = 0, b = 0;
  char tail = 0;
  // The trailing %c catches extra text, because its match makes the count 4; "#FF8000" gives r
  // 255, g 128 and b 0.
  if (t.size() == 7 && t[0] == '#' && sscanf(t.c_str() + 1, "%02x%02x%02x%c", &r, &g, &b, &tail) == 3) {
    out = MakeRGB(r, g, b);
    return true;
  }
  // The "RGB(" prefix may be in any case; the inner text is then read as "r,g,b".
  if (Text::StartsWithNoCase(t, "RGB(") && t.back() == ')') t = t.substr(4, t.size() - 5);
  if (sscanf(t.c_str(), "%u,%u,%u%c", &r, &g, &b, &tail) == 3) {
    // "300,0,0" fails because each component must be at most 255.
    if (r > 255 || g > 255 || b > 255) return false;
    out = MakeRGB(r, g, b);
    return true;
  }
  char* end = nullptr;
  // Base 0 reads "0x0000FF" as hex, "255" as decimal and a leading 0 as octal. The value is a raw
  // COLORREF, so 0x0000FF is red.
  unsigned long v = strtoul(t.c_str(), &end, 0);
  if (t.empty() || !end || *end || v > 0xFFFFFF) return false;
  out = (COLORREF)v;
  return true;
}

void ORBFrameMenu::LoadMenuStatus() {
  std::string text;
  // The path is built from the home directory and the logon account; if nothing is read, the text
  // stays empty and so does status_.
  Path::ReadFile(Path::Make(Config::kMenuStatus, __main_home__.c_str(), __logon_account__.c_str()), text);
  status_ = ParseMenuStatus(text);
}

LRESULT ORBFrameMenu::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case kMsgFrameHitTest:
      // -1 answers WM_NCHITTEST as transparent, so hits pass to the window beneath.
      return -1;
    case kMsgChartClick: {
      // Clicks from other painters are ignored.
      if ((int)wp != kPainterId) return 0;
      const int code = (int)lp;
      if (code == kScClose || code == kScMinimize || code == kScMaximize) {
        RunWindowCommand(code, painter_);
      } else if (code >= 0 && code < kSecondMenuLimit && code < mainMenu_.GetCount()) {
        const int32_t id = mainMenu_[code].id;
        // The two appended entries open frame popup menus 1 and 5 instead of rows.
        if (id == kSystemEntry || id == kLocalWorkspaceEntry)
          ShowFramePopupMenu(id == kSystemEntry ? 1 : 5, nullptr);
        else
          ClickSecondMenu(code, -1);
      }
      return 1;
    }
    case kMsgOpenSecondMenu:
      // wp is the menu index and lp the row.
      ClickSecondMenu((int)wp, (int)lp);
      return 1;
    case kMsgSelectMenuItem:
      HighlightItem((int32_t)wp);
      return 1;
    case kMsgOpenDefaultWorkspace:
      OpenDefaultWorkspaceMenu();
      return 1;
    default:
      return 0;
  }
}

void ORBFrameMenu::ClickSecondMenu(int menu, int row) {
  TavChartLog::LogNormal("[ORBFrameMenu::ClickSecondMenu] Menu [%d][%d]", menu, row);
  const auto* rows = GetSecondMenu(menu);
  // An unknown index or an empty menu posts nothing and leaves lastRow_ unchanged.
  if (!rows || rows->GetCount() == 0) return;
  if (row < 0) {
    auto it = lastRow_.find(menu);
    // A negative row reopens the row last opened in this menu, or the first row.
    row = it == lastRow_.end() ? 0 : it->second;
  }
  // An out-of-range row is dropped before lastRow_ is updated.
  if (row >= rows->GetCount()) return;
  lastRow_[menu] = row;
  const tagFrameSecondMenuItem& r = (*const_cast<UI::ChartDataArray<tagFrameSecondMenuItem>*>(rows))[row];
  TavChartLog::LogNormal("[ORBFrameMenu::ClickSecondMenu] Open [%s->%s]  ID=%d", mainMenu_[menu].text, r.text, r.id);
  PostToFramePanels(kMsgListMenuChildren, (WPARAM)r.id, 0);
}

void ORBFrameMenu::OpenDefaultWorkspaceMenu() {
  // If the named home item exists, its id is posted to open; otherwise the first row of the first
  // menu is opened.
  FrameMenuItemPtr home = FrameMenu::GetInstance().FindItemByName(kHomeItem);
  if (home) {
    PostToFramePanels(kMsgOpenMenuItem, (WPARAM)home->GetId(), 0);
    return;
  }
  TavChartLog::LogNormal("[ORBFrameMenu::OpenDefaultWorkspaceMenu] can't find '%s'.", kHomeItem);
  ClickSecondMenu(0, 0);
}

void ORBFrameMenu::HighlightItem(int32_t itemId) {
  int mainIndex = -1, secondIndex = -1;
  FrameMenuItemPtr item = FrameMenu::GetInstance().FindItemById(itemId);
  FrameMenuItemPtr parent = item ? item->GetParent() : nullptr;
  FrameMenuItemPtr grand = parent ? parent->GetParent() : nullptr;
  // Both indexes are found only when the item's grandparent is a main entry and its parent one of
  // that entry's rows; any unmatched index stays -1 and clears that selection.
  if (grand) {
    for (int i = 0; i < mainMenu_.GetCount(); ++i)
      if (mainMenu_[i].id == grand->GetId()) mainIndex = i;
    if (const auto* rows = GetSecondMenu(mainIndex)) {
      auto* r = const_cast<UI::ChartDataArray<tagFrameSecondMenuItem>*>(rows);
      for (int i = 0; i < r->GetCount(); ++i)
        if ((*r)[i].id == parent->GetId()) secondIndex = i;
    }
  }
  if (painter_) {
    painter_->SetAttribute("CE_Sel_MainMenu_Index", mainIndex);
    painter_->SetAttribute("CE_Sel_SecondMenu_Index", secondIndex);
  }
  Repaint();
}

void ORBFrameMenu::OnSearchEditKeyDown(const utility::string_t& text, const utility::string_t& kind) {
  // Empty text and the text "搜索" start no search.
  if (text.empty() || text == "搜索") return;
  TavChartLog::LogNormal("[ORBFrameMenu::OnSearchEditKeyDown] Search=%s", text.c_str());
  // An unknown kind falls back to the last page, kind "公司".
  const SearchPage* page = &kSearchPages[4];
  for (const SearchPage& p : kSearchPages)
    if (kind == p.kind) page = &p;
  // Both the text and the account are encoded, so an '&' or '=' in them cannot split the query.
  const utility::string_t account = UrlEncodeComponent(__logon_account__);
  utility::string_t query =
      Text::Format("%s=%s&userid=%s", page->textKey, UrlEncodeComponent(text).c_str(), account.c_str());
  const utility::string_t title = Text::Format(page->title, g_searchTitle.fetch_add(1));
  TavChartLog::LogNormal("[ORBFrameMenu::OnSearchEditKeyDown] title:%s", title.c_str());
  const utility::string_t url = "http://" + FrameMenu::GetInstance().GetWebDomain() + page->path + "?" + query;
  TavChartLog::LogNormal("[ORBFrameMenu::OnSearchEditKeyDown] Search url:%s", url.c_str());
  // Capturing by reference works because PostWorkspaceRecord runs fill before it returns.
  PostWorkspaceRecord(Config::kRecordCef, kMsgOpenPanelRecord, [&](SysKit_keyvar& r) {
    r.SetKey(Config::kRecordSection, Config::kKeyCefUrl, url);
    r.SetKey(Config::kRecordSection, Config::kKeyCefTitle, title);
  });
  GrobalCompanyID& ids = GrobalCompanyID::GetInstance();
  // An empty kind is logged as "公司", matching the fallback page.
  UploadSearchLog(text, kind.empty() ? "公司" : kind, ids.GetRoadshowID(), ids.GetListedID());
}

std::string ORBFrameMenu::BuildSearchLogContent(const utility::string_t& search, const utility::string_t& searchType,
                                                const utility::string_t& roadshow, const utility::string_t& listed) {
  // Local time as "YYYY-MM-DD hh:mm:ss"; localtime_r writes into lt rather than shared storage.
  time_t now = time(nullptr);
  struct tm lt;
  localtime_r(&now, &lt);
  Json::Value content(Json::objectValue);
  content["actionname"] = "Search";
  content["os"] = "pc";
  content["user"] = __logon_account__;
  content["usergroup"] = __logon_group__;
  content["webtitle"] = "FramemenuSearch";
  content["datetime"] = Text::Format("%04d-%02d-%02d %02d:%02d:%02d", lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday,
                                     lt.tm_hour, lt.tm_min, lt.tm_sec);
  content["search"] = search;
  content["searchtype"] = searchType;
  content["roadshow"] = roadshow;
  content["listed"] = listed;
  return Quillon::JsonText::CompactAscii(content);
}

void ORBFrameMenu::UploadSearchLog(const utility::string_t& search, const utility::string_t& searchType,
                                   const utility::string_t& roadshow, const utility::string_t& listed) {
  Net::Request r;
  r.tag = "[ORBFrameMenu::UploadSearchLog]";
  r.baseUrl = FrameMenu::GetInstance().GetApiBase();
  r.path = Config::kSearchLogPath;
  r.method = Net::Method::PostText;
  r.body["project"] = "vizeroruvuv";
  r.body["content"] = BuildSearchLogContent(search, searchType, roadshow, listed);
  r.postLog = Net::PostLog::None;
  // Only logs: code 0 is success, and any other answer logs a warning with its code, or -1 when
  // there is no integral code.
  r.onJson = [](const Json::Value& v) {
    const bool ok = v.isObject() && v["code"].isIntegral() && v["code"].asInt() == 0;
    if (!ok)
      TavChartLog::LogWarning("[ORBFrameMenu::UploadSearchLog] uploadFaild code:%d",
                              v.isObject() && v["code"].isIntegral() ? v["code"].asInt() : -1);
  };
  // Returns at once without waiting for the answer.
  Net::SendAsync(r);
}

void ORBFrameMenu::OnUserCenter() {
  // The account is encoded; the web domain is inserted as it stands.
  const utility::string_t url = Text::Format(kUserCenterUrl, FrameMenu::GetInstance().GetWebDomain().c_str(),
                                             UrlEncodeComponent(__logon_account__).c_str());
  TavChartLog::LogNormal("[ORBFrameMenu::OnUserCenter] open url:%s", url.c_str());
  PostWorkspaceRecord(Config::kRecordCef, kMsgOpenPanelRecord, [&](SysKit_keyvar& r) {
    r.SetKey(Config::kRecordSection, Config::kKeyCefUrl, url);
    r.SetKey(Config::kRecordSection, Config::kKeyCefTitle, "个人中心");
  });
}

void ORBFrameMenu::OnNote() {
  const tagStockIndex& stock = GlobalHQData::GetInstance()->CurrentStock();
  utility::string_t url = "http://" + FrameMenu::GetInstance().GetWebDomain() + kNotePath;
  url = Text::ReplaceAll(url, "@username",
                         UrlEncodeComponent(g_ORBEnvirormentVariables.GetVariable(Config::kEnvUserName)));
  // The security code is "code.suffix" of the current stock, encoded as a whole.
  url = Text::ReplaceAll(url, "@seccode",
                         UrlEncodeComponent(Text::Format("%s.%s", stock.Code().c_str(), stock.Suffix().c_str())));
  PostWorkspaceRecord(Config::kRecordCef, kMsgOpenPanelRecord, [&](SysKit_keyvar& r) {
    r.SetKey(Config::kRecordSection, Config::kKeyCefUrl, url);
    r.SetKey(Config::kRecordSection, Config::kKeyCefTitle, "笔记");
  });
}

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
