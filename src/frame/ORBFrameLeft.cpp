/*
 * Turns frame-menu items into workspace requests and fills the left frame's list. A
 * kMsgListMenuChildren message fills list_ with an item's children, selects row 0 and opens it.
 * OpenEntry and OpenItem then route the item by kind to one of the Open*Workspace methods, each of
 * which posts a record through PostWorkspaceRecord. selIndex_ is mirrored into the painter's
 * "CE_L_Select_Index" attribute so the highlight follows the selection. PopupWindow handles
 * pseudo-URLs from embedded pages, setting company ids or the current stock list before it opens a
 * workspace. OnCreate must run first, because it creates the painter and registers the window with
 * FrameMenu and the browser host.
 */
#include "frame/ORBFrameLeft.h"

#include <cstdlib>

#include "frame/FrameMenu.h"
#include "frame/MyMessageBox.h"
#include "frame/ORBFrameMenuResource.h"
#include "host/Environment.h"
#include "host/FrameWindows.h"
#include "host/Log.h"
#include "host/SysKit.h"
#include "host/Window.h"
#include "module/Config.h"
#include "navigation/CompetitorData.h"
#include "navigation/GrobalCompanyID.h"
#include "quotes/GlobalHQData.h"
#include "session/UserAuthority.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {

namespace {

// Shared by every instance and atomic; each data-analysis open takes the next number, so the first
// title is "(E100)name" and the next "(E101)name".
std::atomic<int> g_analysisTitle{ORBFrameLeft::kFirstAnalysisTitle};

// Only these kinds pass through IsMenuEntryAllowed; kWebPage items open without a rights check.
bool NeedsRight(int kind) {
  return kind == FrameMenuItem::kLocalWorkspace || kind == FrameMenuItem::kDataAnalysis ||
         kind == FrameMenuItem::kReport;
}

// atoi of a non-numeric value gives 0, so a value such as "abc" counts as not ready, just like an
// empty one.
bool QuoteDataReady() {
  const utility::string_t v = g_ORBEnvirormentVariables.GetVariable(Config::kEnvHqData);
  return !v.empty() && std::atoi(v.c_str()) != 0;
}

// out starts empty, so a name that QueryValue does not fill yields an empty string.
utility::string_t Decoded(const UrlQuery& query, const char* name) {
  utility::string_t out;
  QueryValue(query, name, out);
  return out;
}

}  // namespace

ORBFrameLeftPanel::ORBFrameLeftPanel() : ORBFramePanelContainer(46, 38, "左导航", "_@Tutu_ORB_VRD_FLEFT") {}

// Unregistering here as well as in OnNcDestory means the host keeps no callback to this object,
// whichever of the two runs.
ORBFrameLeft::~ORBFrameLeft() { Host::UnregisterBrowserCallback(this); }

int ORBFrameLeft::PeekAnalysisTitleCounter() { return g_analysisTitle.load(); }

BOOL ORBFrameLeft::OnCreate() {
  CreateChart(0xFFFFFF);
  painter_ = CreatePainter(kPainterId, "VERDAN_CHART_EXTEND_FRAME_LEFT", &list_);
  if (painter_) {
    painter_->SetAttribute("CE_FL_Item_Height", kItemHeight);
    painter_->SetAttribute("CE_L_Select_Index", -1);
  }
  FrameMenu::GetInstance().SetNotifyWindow(m_hWnd);
  Host::RegisterBrowserCallback(this);
  return TRUE;
}

void ORBFrameLeft::OnNcDestory() {
  Host::UnregisterBrowserCallback(this);
  // Clears the notify window only if it is still this one, so a window registered later stays
  // registered.
  if (FrameMenu::GetInstance().GetNotifyWindow() == m_hWnd) FrameMenu::GetInstance().SetNotifyWindow(nullptr);
}

void ORBFrameLeft::FillList(const FrameMenuItemPtr& parent) {
  // The list is cleared first; a null parent leaves it empty. Rows keep only the id, and later
  // lookups go back through FrameMenu by that id.
  list_.Empty();
  if (parent) {
    for (const auto& child : parent->GetChildren()) {
      tagFrameLeftItem entry{};
      CopyMenuText(entry.text, child->GetName());
      entry.id = child->GetId();
      entry.textColor = 0x333333;
      entry.backColor = 0xFFFFFF;
      list_.Add(entry);
    }
  }
}

void ORBFrameLeft::SelectEntry(int index) {
  // An index outside the rows becomes -1 (no selection), e.g. 5 with 3 rows gives -1; the painter
  // is updated so its highlight matches.
  selIndex_ = index >= 0 && index < list_.GetCount() ? index : -1;
  if (painter_) painter_->SetAttribute("CE_L_Select_Index", selIndex_);
}

LRESULT ORBFrameLeft::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case kMsgListMenuChildren: {
      FrameMenuItemPtr item = FrameMenu::GetInstance().FindItemById((int32_t)wp);
      // An unknown id leaves the list as it was but still reports the message as handled.
      if (!item) return 1;
      FillList(item);
      SelectEntry(0);
      Repaint();
      if (list_.GetCount() > 0) OpenEntry(0);
      return 1;
    }
    case kMsgSelectMenuItem: {
      const int32_t id = (int32_t)wp;
      int found = -1;
      // A linear scan with no break, so with duplicate ids the last matching row wins.
      for (int i = 0; i < list_.GetCount(); ++i)
        if (list_[i].id == id) found = i;
      // When the id is not in the current list, the item's siblings (its parent's children) are
      // listed and searched again. An unknown id empties the list; an item with no parent keeps
      // the list, and the selection is cleared.
      if (found < 0) {
        FrameMenuItemPtr item = FrameMenu::GetInstance().FindItemById(id);
        if (!item) {
          FillList(nullptr);
        } else if (FrameMenuItemPtr parent = item->GetParent()) {
          FillList(parent);
          for (int i = 0; i < list_.GetCount(); ++i)
            if (list_[i].id == id) found = i;
        }
      }
      SelectEntry(found);
      Repaint();
      return 1;
    }
    case kMsgOpenMenuItem: {
      FrameMenuItemPtr item = FrameMenu::GetInstance().FindItemById((int32_t)wp);
      if (item) OpenItem(item);
      return 1;
    }
    case kMsgGoToWebWorkspace: {
      // wp carries a pointer to a char string; null becomes an empty address.
      const char* text = reinterpret_cast<const char*>(wp);
      OnGoToWebWorkspace(text ? utility::string_t(text) : utility::string_t());
      return 1;
    }
    case kMsgChartClick:
      // Clicks from other painters return 0 so they stay unhandled here; a negative row in lp
      // opens nothing.
      if ((int)wp != kPainterId) return 0;
      if ((int)lp >= 0) OpenEntry((int)lp);
      return 1;
    default:
      return 0;
  }
}

void ORBFrameLeft::OpenEntry(int index) {
  if (index < 0 || index >= list_.GetCount()) return;
  FrameMenuItemPtr item = FrameMenu::GetInstance().FindItemById(list_[index].id);
  if (!item) return;
  SelectEntry(index);
  if (item->IsFolder()) {
    // A folder row lists its entries and opens the first, as the second menu does.
    PostMessage(m_hWnd, kMsgListMenuChildren, (WPARAM)item->GetId(), 0);
    return;
  }
  // SelectEntry has already run, so a refused local workspace still leaves its row highlighted
  // even though nothing opens.
  if (item->GetType() == FrameMenuItem::kLocalWorkspace && !QuoteDataReady()) {
    MyMessageBox box("行情数据初始化未完成", "提示");
    box.ShowNotice();
    return;
  }
  OpenItem(item);
}

int ORBFrameLeft::OpenItem(const FrameMenuItemPtr& item) {
  if (!item) return 0;
  const int kind = item->GetType();
  // A kind that needs rights and is refused opens the unrestricted page titled with the item's
  // name instead. Unknown kinds return 0.
  if (NeedsRight(kind) && !IsMenuEntryAllowed(item->GetName()))
    return OpenUrlWorkspace(item->GetName(), GetUnrestrictUrl());
  switch (kind) {
    case FrameMenuItem::kLocalWorkspace:
      return OpenLocalWorkspace(item);
    case FrameMenuItem::kWebPage:
      return OpenWebWorkspace(item);
    case FrameMenuItem::kDataAnalysis:
      return OpenDataAnalysisWorkspace(item);
    case FrameMenuItem::kReport:
      return OpenReportWorkspace(item);
    default:
      return 0;
  }
}

int ORBFrameLeft::OpenLocalWorkspace(const FrameMenuItemPtr& item) {
  if (!HasMDIClientWindow()) return 0;
  TavChartLog::LogNormal("[ORBFrameLeft::OpenLocalWorkspace] Open %s. local path : %s", item->GetName().c_str(),
                         item->GetLocalPath().c_str());
  // The record carries the item's local path under Config::kRecordSection; the posted name is the
  // item's name.
  return PostWorkspaceRecord(item->GetName(), kMsgOpenVERDAWorkspace, [&](SysKit_keyvar& r) {
    r.SetKey(Config::kRecordSection, Config::kKeyWorkspacePath, item->GetLocalPath());
  });
}

int ORBFrameLeft::OpenWebWorkspace(const FrameMenuItemPtr& item) {
  if (!HasMDIClientWindow()) return 0;
  // Web pages expand all four placeholders, whereas OpenUrlWorkspace expands only user name and
  // role.
  const utility::string_t url = ExpandUrl(item->GetTarget(), true);
  TavChartLog::LogNormal("[ORBFrameLeft::OpenWebWorkspace] Open %s. url=%s", item->GetName().c_str(), url.c_str());
  return PostWorkspaceRecord(Config::kRecordCef, kMsgOpenPanelRecord, [&](SysKit_keyvar& r) {
    r.SetKey(Config::kRecordSection, Config::kKeyCefUrl, url);
    r.SetKey(Config::kRecordSection, Config::kKeyCefTitle, item->GetName());
  });
}

int ORBFrameLeft::OpenDataAnalysisWorkspace(const FrameMenuItemPtr& item) {
  if (!HasMDIClientWindow()) return 0;
  // fetch_add returns the old value: with the counter at 100, the title is "(E100)Sales" and the
  // counter becomes 101. The number is used up even if the post then fails.
  const utility::string_t title = Text::Format("(E%d)%s", g_analysisTitle.fetch_add(1), item->GetName().c_str());
  return PostDataAnalysis(title);
}

int ORBFrameLeft::PostDataAnalysis(const utility::string_t& name) {
  // Checked again because UrlGoToDataanalysis calls this directly.
  if (!HasMDIClientWindow()) return 0;
  TavChartLog::LogNormal("[ORBFrameLeft::OpenDataAnalysisWorkspace] Open %s", name.c_str());
  return PostWorkspaceRecord(name, kMsgOpenDataAnalysisWorkspace);
}

int ORBFrameLeft::OpenReportWorkspace(const FrameMenuItemPtr& item) {
  if (!HasMDIClientWindow()) return 0;
  TavChartLog::LogNormal("[ORBFrameLeft::OpenReportWorkspace] Open %s", item->GetName().c_str());
  return PostWorkspaceRecord(item->GetName(), kMsgOpenReportWorkspace);
}

int ORBFrameLeft::OpenUrlWorkspace(const utility::string_t& name, const utility::string_t& url) {
  TavChartLog::LogNormal("[ORBFrameLeft::OpenUrlWorkspace] Open:%s", url.c_str());
  // An empty address posts nothing yet returns 1, so callers treat it as handled.
  if (url.empty()) return 1;
  const utility::string_t expanded = ExpandUrl(url, false);
  return PostWorkspaceRecord(Config::kRecordCef, kMsgOpenPanelRecord, [&](SysKit_keyvar& r) {
    r.SetKey(Config::kRecordSection, Config::kKeyCefUrl, expanded);
    r.SetKey(Config::kRecordSection, Config::kKeyCefTitle, name);
  });
}

utility::string_t ORBFrameLeft::ExpandUrl(const utility::string_t& url, bool allFour) {
  // Every value is encoded: ids may come from web pages and must not add
  // parameters or change the address.
  const utility::string_t permission = g_ORBEnvirormentVariables.GetVariable(Config::kEnvUserPermission);
  utility::string_t out = url;
  out = Text::ReplaceAll(out, Config::kPlaceholderUserName, UrlEncodeComponent(__logon_account__));
  // Any permission text that contains the admin role value counts as admin; the role constants are
  // inserted unencoded.
  out = Text::ReplaceAll(
      out, Config::kPlaceholderRoleId,
      permission.find(Config::kRoleAdmin) != std::string::npos ? Config::kRoleAdmin : Config::kRoleCommon);
  if (allFour) {
    GrobalCompanyID& ids = GrobalCompanyID::GetInstance();
    // RSID and CID come from GrobalCompanyID, so they reflect whatever SetCompanyID stored last.
    out = Text::ReplaceAll(out, Config::kPlaceholderRsid, UrlEncodeComponent(ids.GetRoadshowID()));
    out = Text::ReplaceAll(out, Config::kPlaceholderCid, UrlEncodeComponent(ids.GetListedID()));
  }
  return out;
}

void ORBFrameLeft::OnGoToWebWorkspace(const utility::string_t& url) {
  TavChartLog::LogNormal("[ORBFrameLeft::OnGoToWebWorkspace] url=%s", url.c_str());
  PopupWindow(url);
}

BOOL ORBFrameLeft::PopupWindow(const utility::string_t& url) {
  TavChartLog::LogNormal("[ORBFrameLeft::PopupWindow] Url=%s", url.c_str());
  ParsedUrl parsed;
  // Only addresses on kPseudoUrlHost with a parsable query and a "fun" value are handled; anything
  // else returns FALSE and is left to the browser.
  if (!ParseAbsoluteUrl(url, parsed) || parsed.host != kPseudoUrlHost) return FALSE;
  UrlQuery query;
  if (!SplitUrlQuery(parsed.query, query)) return FALSE;
  utility::string_t fun;
  if (!QueryValue(query, "fun", fun)) return FALSE;

  // "cmd_jump" is compared case-sensitively, unlike the other commands. Known commands return TRUE
  // even when nothing opens, such as an unknown name.
  if (fun == "cmd_jump") {
    const utility::string_t name = Decoded(query, "name");
    TavChartLog::LogNormal("[ORBFrameLeft::PopupWindow] cmd_jump  name=%s", name.c_str());
    FrameMenuItemPtr item = name.empty() ? nullptr : FrameMenu::GetInstance().FindItemByName(name);
    if (item) {
      // Company ids are stored before OpenItem so that ExpandUrl fills RSID and CID for a web
      // workspace.
      GrobalCompanyID::GetInstance().SetCompanyID(query);
      OpenItem(item);
    }
    return TRUE;
  }
  if (Text::EqualsNoCase(fun, "cmd_jumpurl")) {
    utility::string_t name, target, page;
    ParsedUrl pageParts;
    UrlQuery pageQuery;
    // A missing name or url is swallowed: TRUE with nothing opened.
    if (!QueryValue(query, "name", name) || !QueryValue(query, "url", target)) return TRUE;
    if (!NormalizePageUrl(target, page, pageParts) || !SplitUrlQuery(pageParts.query, pageQuery)) {
      TavChartLog::LogWarning("[ORBFrameLeft::PopupWindow] cmd_jumpurl rejected url=%s", target.c_str());
      return TRUE;
    }
    // The ids come from the target page's own query, not from the pseudo-URL.
    GrobalCompanyID::GetInstance().SetCompanyID(pageQuery);
    TavChartLog::LogNormal("[ORBFrameLeft::PopupWindow] cmd_jumpurl  name=%s, url=%s", name.c_str(), page.c_str());
    OpenUrlWorkspace(name, page);
    return TRUE;
  }
  if (Text::EqualsNoCase(fun, "dataanalysis")) {
    UrlGoToDataanalysis(query);
    return TRUE;
  }
  if (Text::EqualsNoCase(fun, "updateuserdata")) {
    // Only type "competitive" triggers a reload; other types are swallowed.
    if (Text::EqualsNoCase(Decoded(query, "type"), "competitive")) CompetitorData::ReloadInBackground();
    return TRUE;
  }
  return FALSE;
}

void ORBFrameLeft::UrlGoToDataanalysis(const UrlQuery& query) {
  utility::string_t name = Decoded(query, "name");
  TavChartLog::LogNormal("[ORBFrameLeft::UrlGoToDataanalysis] dataanalysis name=%s", name.c_str());
  // Strips a title prefix like the one OpenDataAnalysisWorkspace adds: "(E100)Sales" becomes
  // "Sales". Without a ')' the name is kept as is.
  if (!name.empty() && name[0] == '(') {
    size_t close = name.find(')', 1);
    if (close != std::string::npos) name = name.substr(close + 1);
  }
  FrameMenuItemPtr item = name.empty() ? nullptr : FrameMenu::GetInstance().FindItemByName(name);
  if (!item || item->GetType() != FrameMenuItem::kDataAnalysis) {
    TavChartLog::LogWarning("[ORBFrameLeft::UrlGoToDataanalysis] [%s] is not dataanalysis name.", name.c_str());
    return;
  }
  // A symbol is added as a stock only when it is non-empty, but all five keys are set, empty
  // values included.
  auto list = std::make_shared<HQ::StockList>();
  list->SetName(Decoded(query, "label"));
  list->SetCode(Decoded(query, "image"));
  const utility::string_t symbol = Decoded(query, "symbol");
  if (!symbol.empty()) list->AddStock(symbol, Decoded(query, "stockname"));
  for (const char* key : {"symbol", "stockname", "industry", "industryname", "cid"})
    list->SetValue(key, Decoded(query, key));
  // The current list is replaced before the rights check, so a refused open still changes it.
  GlobalHQData::GetInstance()->SetCurrentList(list);
  // A refused name posts nothing and, unlike OpenItem, opens no unrestricted page.
  if (!IsMenuEntryAllowed(name)) return;
  // Posts the bare name without an "(E…)" prefix and without advancing the title counter.
  PostDataAnalysis(name);
}

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
