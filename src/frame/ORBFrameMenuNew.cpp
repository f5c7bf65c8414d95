/*
 * Drives the top menu chart. OnCreate builds the painter and hands it the system-menu array and
 * the logon account, then fills the main-menu array from the top-level frame-menu items, adds the
 * system rows and starts the feedback poll. The poll runs on create, on each timer tick and after
 * the feedback dialog closes. Its reply is judged on a request worker by FeedbackUnreadState, and
 * only the verdict comes back, as kMsgFeedbackState, which swaps the images of system row 0.
 * Painter clicks reach OnMessage as window buttons or main-menu indices, and system rows reach
 * OnCommand. selIndex_ mirrors the painter's selected index, so HighlightItem repaints only on a
 * change.
 */
#include "frame/ORBFrameMenuNew.h"

#include "frame/FrameMenu.h"
#include "frame/ORBFrameLeftUrl.h"
#include "frame/ORBFrameMenuResource.h"
#include "host/Browser.h"
#include "host/Log.h"
#include "host/SysKit.h"
#include "module/Config.h"
#include "net/NetRequest.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {

namespace {

// FillMainMenu skips the top-level item with this name, so it never shows in the top menu.
constexpr const char* kAdminFolder = "__@Admin@__";
// OpenDefaultWorkspaceMenu looks up this name; when no item has it, the first top-level entry is
// clicked instead.
constexpr const char* kHomeItem = "首页";
// OpenFeedbackPage fills it with the web domain first, then the URL-encoded logon account.
constexpr const char* kFeedbackUrl = "http://%s/verdoNew/feedback.html?userid=%s";
constexpr const char* kFeedbackTag = "[ORBFrameMenuNew::RequestFeedBackState]";

// Builds one system-menu row. The row is zero-initialised first, so every field not set here is 0.
tagFrameSystemMenuItem SystemRow(int image, const char* text, int command, HWND owner, int hot) {
  tagFrameSystemMenuItem row{};
  row.image = image;
  CopyMenuText(row.text, text);
  row.command = command;
  row.owner = owner;
  row.hotImage = hot;
  return row;
}

}  // namespace

int ORBFrameMenuNew::FeedbackUnreadState(const Json::Value& v) {
  // A missing or non-integer "code" counts like a non-zero one and gives -1, so the caller leaves
  // the images as they are.
  if (!v.isObject() || !v.isMember("code") || !v["code"].isIntegral() || v["code"].asInt() != 0) return -1;
  const Json::Value& data = v["data"];
  if (!data.isObject() || !data["records"].isArray()) return -1;
  // Returns at the first qualifying record. Example: the records
  // [{isReply:1,isRead:1},{isReply:1,isRead:0}] give 1, and an empty records array gives 0.
  for (const Json::Value& record : data["records"]) {
    if (!record.isObject()) continue;
    const Json::Value& reply = record["isReply"];
    const Json::Value& read = record["isRead"];
    // A malformed record is skipped rather than failing the whole reply.
    if (reply.isNull() || read.isNull() || !reply.isIntegral() || !read.isIntegral()) continue;
    if (reply.asInt() == 1 && read.asInt() == 0) return 1;
  }
  return 0;
}

ORBFrameMenuNew::~ORBFrameMenuNew() = default;

// The painter receives the system-menu array by address, so later edits to systemMenu_ (see
// SetFeedbackImages) reach it without being set again.
BOOL ORBFrameMenuNew::OnCreate() {
  CreateChart(0x252525);
  painter_ = CreatePainter(kPainterId, "VERDAN_CHART_EXTEND_FRAME_MENU_NEW", &mainMenu_);
  if (painter_) {
    painter_->SetAttribute("CE_SystemMenu_Data", static_cast<UI::ChartData*>(&systemMenu_));
    painter_->SetAttribute("Chart_Extend_Text", __logon_account__);
    // -1 starts with no main item highlighted, which matches the initial selIndex_.
    painter_->SetAttribute("CE_Sel_MainMenu_Index", -1);
  }
  FillMainMenu();
  FillSystemMenu();
  // The first poll runs at once. The timer repeats it every kFeedbackPeriodMs, which is 3,600,000
  // ms, one hour.
  RequestFeedBackState();
  SetTimer(m_hWnd, kFeedbackTimer, kFeedbackPeriodMs);
  return TRUE;
}

// Stops the poll timer that OnCreate started.
void ORBFrameMenuNew::OnNcDestory() { KillTimer(m_hWnd, kFeedbackTimer); }

// Rebuilds the main menu from the top-level items in their order. Clicks carry back the array
// index, not the item id, so the order here defines what OnClickMainMenu opens.
void ORBFrameMenuNew::FillMainMenu() {
  const auto rights = LoadMenuRights();
  mainMenu_.Empty();
  for (const auto& item : FrameMenu::GetInstance().GetTopItems()) {
    if (item->GetName() == kAdminFolder) continue;
    tagFrameMainMenuItem entry{};
    CopyMenuText(entry.text, item->GetName());
    entry.id = item->GetId();
    auto right = rights.find(item->GetName());
    // An item is locked only when the rights map has an entry for its name and that right is not
    // granted. An item with no entry stays unlocked. Example: a map holding only "资讯", not
    // granted, locks 资讯 (1) and leaves every other item at 0.
    entry.locked = right != rights.end() && !IsMenuRightGranted(right->second) ? 1 : 0;
    mainMenu_.Add(entry);
  }
  Repaint();
}

// Feedback is always row 0, which SetFeedbackImages relies on. The two host rows are added only
// for developer accounts, and OnCommand checks the account again.
void ORBFrameMenuNew::FillSystemMenu() {
  systemMenu_.Empty();
  systemMenu_.Add(SystemRow(97, "意见反馈", kCmdFeedback, m_hWnd, 98));
  if (IsDeveloperAccount(__logon_account__)) {
    systemMenu_.Add(SystemRow(39, "系统操作", kCmdSystemMenu, m_hWnd, 40));
    systemMenu_.Add(SystemRow(31, "本地工作区", kCmdLocalWorkspace, m_hWnd, 32));
  }
}

// Unread replies switch row 0 to images 99/100. No unread reply restores 97/98, the pair
// FillSystemMenu starts with. An empty system menu is left untouched.
void ORBFrameMenuNew::SetFeedbackImages(bool unread) {
  if (systemMenu_.GetCount() == 0) return;
  systemMenu_[0].image = unread ? 99 : 97;
  systemMenu_[0].hotImage = unread ? 100 : 98;
  Repaint();
}

LRESULT ORBFrameMenuNew::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case kMsgFrameHitTest:
      return -1;
    case kMsgChartClick: {
      // Clicks from another painter id return 0. Window-button codes run the window command. Any
      // other non-negative code is a main-menu index. A negative code does nothing but still
      // reports the click as handled.
      if ((int)wp != kPainterId) return 0;
      int code = (int)lp;
      if (code == kScClose || code == kScMinimize || code == kScMaximize)
        RunWindowCommand(code, painter_);
      else if (code >= 0)
        OnClickMainMenu(code);
      return 1;
    }
    case kMsgSelectMenuItem:
      HighlightItem((int32_t)wp);
      return 1;
    // Opens the first top-level entry as if it had been clicked.
    case kMsgOpenFirstMenu:
      OnClickMainMenu(0);
      return 1;
    // Forwarded only when there is a main frame, and reported as handled either way.
    case kMsgRelayA:
      if (GetMainFrame()) PostMessage(GetMainFrame(), kMsgMainFrameRelayA, 0, 0);
      return 1;
    case kMsgRelayB:
      if (GetMainFrame()) PostMessage(GetMainFrame(), kMsgMainFrameRelayB, 0, 0);
      return 1;
    case kMsgOpenDefaultWorkspace:
      OpenDefaultWorkspaceMenu();
      return 1;
    // Any non-zero wParam counts as unread.
    case kMsgFeedbackState:
      SetFeedbackImages(wp != 0);
      return 1;
    default:
      return 0;
  }
}

// Indices outside the array do nothing, and on an empty menu every index is outside it. The panels
// receive the item id, not the index.
void ORBFrameMenuNew::OnClickMainMenu(int index) {
  if (index < 0 || index >= mainMenu_.GetCount()) return;
  PostToFramePanels(kMsgListMenuChildren, (WPARAM)mainMenu_[index].id, 0);
  // An entry that is a workspace itself (a page such as 资讯) has no list to show:
  // the left frame empties its list and opens the entry, else the click would do
  // nothing.
  FrameMenuItemPtr item = FrameMenu::GetInstance().FindItemById(mainMenu_[index].id);
  if (item && !item->IsFolder()) PostToFramePanels(kMsgOpenMenuItem, (WPARAM)item->GetId(), 0);
}

BOOL ORBFrameMenuNew::OnCommand(WPARAM wp, LPARAM lp) {
  switch ((int)wp) {
    case kCmdFeedback:
      OpenFeedbackPage();
      return TRUE;
    case kCmdSystemMenu:
    case kCmdLocalWorkspace:
      // Developer rows only: the command is ignored for other accounts.
      if (!IsDeveloperAccount(__logon_account__)) return TRUE;
      // The system row opens popup 1 and the local-workspace row opens popup 5. lParam is read as
      // a pointer to a RECT.
      ShowFramePopupMenu((int)wp == kCmdSystemMenu ? 1 : 5, reinterpret_cast<const RECT*>(lp));
      return TRUE;
    default:
      // FALSE leaves unknown commands unhandled here.
      return FALSE;
  }
}

void ORBFrameMenuNew::OnTimer(UINT_PTR id) {
  if (id == kFeedbackTimer) RequestFeedBackState();
}

void ORBFrameMenuNew::OpenDefaultWorkspaceMenu() {
  FrameMenuItemPtr home = FrameMenu::GetInstance().FindItemByName(kHomeItem);
  if (home) {
    PostToFramePanels(kMsgOpenMenuItem, (WPARAM)home->GetId(), 0);
    return;
  }
  // Falls back to the first entry, which does nothing when the menu is empty.
  TavChartLog::LogNormal("[ORBFrameMenuNew::OpenDefaultWorkspaceMenu] can't find '%s'.", kHomeItem);
  OnClickMainMenu(0);
}

// Selects the main entry whose id equals the given item's direct parent. An unknown id, an item
// without a parent, or a parent that is not in the top menu each give -1, meaning no highlight.
// Only the direct parent is compared.
void ORBFrameMenuNew::HighlightItem(int32_t itemId) {
  int index = -1;
  FrameMenuItemPtr item = FrameMenu::GetInstance().FindItemById(itemId);
  FrameMenuItemPtr parent = item ? item->GetParent() : nullptr;
  if (parent) {
    for (int i = 0; i < mainMenu_.GetCount(); ++i)
      if (mainMenu_[i].id == parent->GetId()) {
        index = i;
        break;
      }
  }
  // An unchanged selection returns early, so repeated messages cause no repaint.
  if (index == selIndex_) return;
  selIndex_ = index;
  if (painter_) painter_->SetAttribute("CE_Sel_MainMenu_Index", index);
  Repaint();
}

// The dialog is modal (660 by 600), so the state is polled again only after the user closes it,
// which picks up replies read there.
void ORBFrameMenuNew::OpenFeedbackPage() {
  utility::string_t url = Text::Format(kFeedbackUrl, FrameMenu::GetInstance().GetWebDomain().c_str(),
                                       UrlEncodeComponent(__logon_account__).c_str());
  IEInterface::ChromeDialogDoModal(url, 660, 600, "意见反馈");
  RequestFeedBackState();
}

// Asks for page 1 with 100 rows of the logon account's feedback, so only those records are judged.
void ORBFrameMenuNew::RequestFeedBackState() {
  Net::Request r;
  r.tag = kFeedbackTag;
  r.baseUrl = FrameMenu::GetInstance().GetApiBase();
  r.path = Config::kFeedbackPath;
  r.method = Net::Method::PostJson;
  r.body["userId"] = __logon_account__;
  r.body["page"] = 1;
  r.body["rows"] = 100;
  r.postLog = Net::PostLog::None;
  // Only the window handle is captured, not this, so the reply callback never touches the object.
  HWND self = m_hWnd;
  // Runs on a request worker: only the verdict travels back, as a posted message.
  r.onJson = [self](const Json::Value& v) {
    int state = FeedbackUnreadState(v);
    // -1 means the reply was not a feedback list, so nothing is posted and the current images
    // stay.
    if (state >= 0) PostMessage(self, kMsgFeedbackState, (WPARAM)state, 0);
  };
  // Statuses 0 and 200 pass silently. Any other status is only logged and does not change the
  // menu.
  Net::SendAsync(r, [](const Net::Outcome& outcome) {
    if (outcome.status != 0 && outcome.status != 200)
      TavChartLog::LogWarning("[ORBFrameMenuNew::RequestFeedBackState] status_code = %d", outcome.status);
  });
}

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
