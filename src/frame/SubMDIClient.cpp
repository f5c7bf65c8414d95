/*
 * Lays out and wires the frame's fixed panels around the MDI document area. Attach creates the
 * top, right, left, bottom and search containers, shows some and hides others. It also starts a
 * one-shot timer that tells the top menu it has started. CalcWindowRect carves the top menu, tab
 * strip, search bar, side panels and bottom bar out of the client rectangle before the base class
 * places the documents. The message map handles menu updates, keyboard results and portfolio or
 * stock-block changes. Most of these scan up to kMaxDocumentWindows documents for a module with
 * the matching flag and post it an open-panel record, falling back to the keyboard helpers.
 */
#include "frame/SubMDIClient.h"

#include "frame/FrameMenu.h"
#include "frame/KeyboardRouting.h"
#include "host/Environment.h"
#include "host/Log.h"
#include "host/MessageData.h"
#include "host/Quotes.h"
#include "host/SysKit.h"
#include "module/Config.h"
#include "module/StartupHooks.h"
#include "quotes/GlobalHQData.h"
#include "quotes/WorkspaceLookup.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {

namespace {

// menuName_ keeps at most 63 characters of a record name.
constexpr size_t kMaxMenuNameChars = 63;
// Document scans stop after 200 windows.
constexpr size_t kMaxDocumentWindows = 200;
constexpr const char* kKeyboardClass = "_Tutu@Keyboard__";
constexpr const char* kKeyboardModule = "__Tutu@键盘精灵__";
constexpr const char* kNoteBrowserModule = "__@Tutu_ORBIE__";
constexpr int kRightPanelKind = 8;

const COLORREF kTabColours[8] = {0xEEEEEE, 0xEEEEEE, 0xE08B25, 0xE08B25, 0x666666, 0x666666, 0xFCFCFC, 0xFCFCFC};

// "[行情]" → "行情".
utility::string_t StripBrackets(utility::string_t title) {
  // Only one bracket is removed at each end, so "[[a]]" becomes "[a]".
  if (!title.empty() && title.front() == '[') title.erase(0, 1);
  if (!title.empty() && title.back() == ']') title.pop_back();
  return title;
}

// The portfolio and stock-block messages carry C strings in their parameters. A zero parameter
// becomes null, which the callers check.
const char* TextParam(WPARAM p) { return reinterpret_cast<const char*>(p); }

// Returns the first module of a container that satisfies pred. A null container gives null, so
// callers can pass ContainerOfView's result unchecked.
template <typename Pred>
TavModule9* FindModule(ORBPanelContainer* c, Pred pred) {
  if (!c) return nullptr;
  for (TavModule9* m : c->Modules())
    if (pred(m)) return m;
  return nullptr;
}

// Market 0 on a module accepts any market, and kind 0 accepts any kind. Example: a module with
// market 0 and kind 2 matches (market 5, kind 2) but not (5, 3).
bool StockKindMatches(const TavModule9* m, int market, int kind) {
  if (m->m_nStockMarket == 0) return m->m_nStockKind == 0 || m->m_nStockKind == kind;
  return m->m_nStockMarket == market && (m->m_nStockKind == 0 || m->m_nStockKind == kind);
}

}  // namespace

// Sets the shared tab colours at construction, before Attach creates any window.
SubMDIClient::SubMDIClient() { GlobalResource::SetCustomTabColor(kTabColours); }

SubMDIClient::~SubMDIClient() {
  // The timer is killed only while the window still exists.
  if (IsWindow(m_hWnd)) KillTimer(m_hWnd, kStartTimer);
  for (PanelSlot& s : slots_) {
    ORBPanelCreateFactory::DestroyORBPanelContainer(s.container);
    s.container = nullptr;
  }
  ORBPanelCreateFactory::DestroyORBPanelContainer(m_rightPanel.container);
  m_rightPanel.container = nullptr;
}

// Returns 0 for the VerDan version or OEM type 101. The search branch of CalcWindowRect then never
// shows the bottom bar.
int SubMDIClient::BottomBarHeight() {
  if (g_ORBEnvirormentVariables.IsVerDanVersion() || __orbOEMType__ == 101) return 0;
  return kBottomBarHeight;
}

// Any previous container in the slot is destroyed first, so a repeated Attach replaces it. When
// creation fails, the slot stays null and the remaining panels are still created. The real
// position comes later from CalcWindowRect, and a non-null caption overrides the container's own
// name.
void SubMDIClient::CreatePanel(PanelSlot& slot, int kind, UINT id, const char* caption) {
  ORBPanelCreateFactory::DestroyORBPanelContainer(slot.container);
  slot.container = ORBPanelCreateFactory::CreateORBPanelContainer(kind);
  if (!slot.container) {
    TavChartLog::LogWarning("[SubMDIClient::Attach] panel kind %d cannot be created", kind);
    return;
  }
  RECT empty;
  slot.container->CreateContainerWindow(empty, m_pFrame->m_hWnd, id);
  slot.container->CreatePanelContent(slot.params, 1);
  if (caption) slot.container->SetName(caption);
  slot.container->OnInitPanelRelation();
}

int SubMDIClient::Attach(TavMDIFrameWnd* frame, int, int) {
  if (!frame) return 0;
  m_pFrame = frame;
  for (PanelSlot& s : slots_) {
    s.hFrame = frame->m_hWnd;
    s.hMDIClient = frame->m_hWndMDIClient;
  }
  m_rightPanel.hFrame = frame->m_hWnd;
  m_rightPanel.hMDIClient = frame->m_hWndMDIClient;

  // Panel kind 45 is ORBFrameMenuPanel, the top menu.
  CreatePanel(slots_[kTop], 45, 0x50003, "顶部导航");

  // Right-side panel: from its configuration file when there is one.
  if (m_strRightPanelConfig.empty())
    m_strRightPanelConfig = Quillon::Path::Make("%ssyswsp\\%s\\__@Admin@__\\rightpanel.cfg", __main_home__.c_str(),
                                                __logon_account__.c_str());
  ORBPanelCreateFactory::DestroyORBPanelContainer(m_rightPanel.container);
  m_rightPanel.container = ORBPanelCreateFactory::CreateORBPanelContainer(kRightPanelKind);
  if (m_rightPanel.container) {
    RECT empty;
    m_rightPanel.container->CreateContainerWindow(empty, frame->m_hWnd, 0x50004);
    // An existing config file restores the right panel. Otherwise default content is created,
    // named and saved there, so the next start loads the file.
    if (Quillon::Path::Exists(m_strRightPanelConfig)) {
      m_rightPanel.container->OpenPanel(m_rightPanel.container->GetName(), m_strRightPanelConfig, 0,
                                        m_rightPanel.params);
    } else {
      m_rightPanel.container->CreatePanelContent(m_rightPanel.params, 1);
      m_rightPanel.container->SetName("右侧导航");
      m_rightPanel.container->Save(m_strRightPanelConfig);
    }
    m_rightPanel.container->OnInitPanelRelation();
  }

  CreatePanel(slots_[kLeft], 46, 0x50006, "左侧导航");
  CreatePanel(slots_[kBottom], 47, 0x50005, "底部菜单导航");
  // Kind 50 is the search panel container.
  CreatePanel(slots_[kSearch], 50, 0x50005, "维丹搜索");

  // The top panel is told about the left panel here, so the left panel must already exist at this
  // point.
  if (slots_[kTop].container) slots_[kTop].container->SetFriendPanelContainer(slots_[kLeft].container);

  // Right and bottom start hidden, while left, top and search start shown.
  if (m_rightPanel.container) m_rightPanel.container->ShowPanel(FALSE);
  if (slots_[kBottom].container) slots_[kBottom].container->ShowPanel(FALSE);
  if (slots_[kLeft].container) slots_[kLeft].container->ShowPanel(TRUE);
  if (slots_[kTop].container) slots_[kTop].container->ShowPanel(TRUE);
  if (slots_[kSearch].container) slots_[kSearch].container->ShowPanel(TRUE);

  // The base attach runs only after the panels exist, with the fixed arguments 1 and 0 whatever
  // the caller passed.
  int result = ORBSubMDIClient::Attach(frame, 1, 0);
  m_nLayout[0] = 5;
  m_nLayout[1] = 10;
  m_nLayout[2] = 8;

  // The start timer fires once, because OnTimer kills it.
  SetTimer(m_hWnd, kStartTimer, kStartTimerPeriodMs);
  KeyboardSetTarget(m_hWnd);
  return result;
}

// Each step consumes part of rc, so later panels get what the earlier ones left. Example: rc
// spanning 0..W by 0..H with a visible strip, search and left frame, a hidden right panel and
// bottom height B. The top menu takes 0..T, the strip sits at T with width W-kSearchBarWidth, and
// the left frame sits at x 0 from T+strip down to H-B. The documents get what remains.
void SubMDIClient::CalcWindowRect(RECT* rc, UINT adjustType) {
  if (!rc) return;
  const int b = BottomBarHeight();
  ORBPanelContainer* right = m_rightPanel.container;
  // r is the right panel width only while that panel is visible. The bottom bar uses r again.
  const int r = right && IsWindowVisible(right->m_hWnd) ? kRightPanelWidth : 0;
  DeferredWindowPos batch(3);
  auto visible = [](ORBPanelContainer* c) { return c && IsWindowVisible(c->m_hWnd); };

  ORBPanelContainer* top = slots_[kTop].container;
  if (top && IsWindow(top->m_hWnd)) {
    batch.Add(top->m_hWnd, 0, (int)rc->top, (int)rc->right, kTopMenuHeight);
    rc->top += kTopMenuHeight;
  }
  if (IsWindow(m_hTabStrip) && IsWindowVisible(m_hTabStrip)) {
    batch.Add(m_hTabStrip, 0, (int)rc->top, (int)rc->right - kSearchBarWidth, kTabStripHeight);
    rc->top += kTabStripHeight;
  }
  ORBPanelContainer* search = slots_[kSearch].container;
  ORBPanelContainer* bottom = slots_[kBottom].container;
  if (visible(search)) {
    // The search bar sits in the gap the tab strip left at its right end, on the strip's row,
    // which is why the strip height is subtracted back from rc->top.
    batch.Add(search->m_hWnd, (int)rc->right - kSearchBarWidth, (int)rc->top - kTabStripHeight, kSearchBarWidth,
              kTabStripHeight);
    // The bottom strip comes up with the search bar, but only when it has a height.
    if (bottom && b > 0 && !IsWindowVisible(bottom->m_hWnd)) ShowWindow(bottom->m_hWnd, SW_SHOW);
  }
  ORBPanelContainer* left = slots_[kLeft].container;
  if (visible(left)) {
    // Side panels stop above the bottom bar, whose height is b.
    batch.Add(left->m_hWnd, (int)rc->left, (int)rc->top, kLeftFrameWidth, (int)(rc->bottom - b - rc->top));
    rc->left += kLeftFrameWidth;
  }
  if (visible(right)) {
    batch.Add(right->m_hWnd, (int)rc->right - r, (int)rc->top, r, (int)(rc->bottom - b - rc->top));
    rc->right -= r;
  }
  if (visible(bottom)) {
    // Adding r back lets the bottom bar run under the right panel, and starting at x 0 lets it run
    // under the left frame.
    batch.Add(bottom->m_hWnd, 0, (int)rc->bottom - b, (int)rc->right + r, b);
    rc->bottom -= b;
  }
  // All the moves are applied together, then the base class lays out the documents in the
  // remaining rc.
  batch.Apply();
  ORBSubMDIClient::CalcWindowRect(rc, adjustType);
}

// Built once. Each entry casts the base pointer back to SubMDIClient, so the map serves only that
// class.
const std::vector<TavSubMDIClient::MessageEntry>& SubMDIClient::GetMessageMap() {
  auto on = [](UINT msg, LRESULT (SubMDIClient::*fn)(WPARAM, LPARAM)) {
    return MessageEntry{
        msg, [fn](TavSubMDIClient* c, WPARAM wp, LPARAM lp) { return (static_cast<SubMDIClient*>(c)->*fn)(wp, lp); }};
  };
  static const std::vector<MessageEntry> map = {
      on(kMsgUpdateMenu, &SubMDIClient::OnUpdateMenu),
      on(kMsgOpenSecondMenu, &SubMDIClient::OnOpenSecondMenu),
      on(kMsgKeyboardOK, &SubMDIClient::OnKeyboardOK),
      on(kMsgOpenVirtualTrade, &SubMDIClient::OnOpenVirtualTrade),
      on(kMsgSetSelfStockBlock, &SubMDIClient::OnSetSelfStockBlock),
      on(kMsgOpenVerdaWorkspace, &SubMDIClient::OnOpenVERDAWorkspace),
      on(kMsgOpenReportWorkspace, &SubMDIClient::OnOpenReportWorkspace),
      on(kMsgOpenDataAnalysisWorkspace, &SubMDIClient::OnOpenDataAnalysisWorkspace),
      on(kMsgSetPortfolioID, &SubMDIClient::OnSetPortfolioID),
  };
  return map;
}

// One-shot: the timer is killed first, then the top menu is told it has started and the index-plan
// download hook runs.
void SubMDIClient::OnTimer(UINT_PTR id) {
  if (id != kStartTimer) return;
  KillTimer(m_hWnd, kStartTimer);
  if (ORBPanelContainer* top = slots_[kTop].container) PostMessage(top->m_hWnd, kMsgTopMenuStarted, 0, 0);
  RunStartupHook(StartupHook::DownloadMyIndexPlans);
}

LRESULT SubMDIClient::OnUpdateMenu(WPARAM wp, LPARAM lp) {
  // wParam is a message-data id. The record is popped from the cache, so a second message with the
  // same id finds nothing and returns 0.
  std::shared_ptr<SysKit_keyvar> record = g_ORBMessageDataChace.PopMessageData((int)wp);
  if (!record) return 0;
  menuName_ = Quillon::Text::CutChars(record->GetName(), kMaxMenuNameChars);
  // The number prefix is stripped before the lookup, while menuName_ keeps the full cut name.
  utility::string_t name = StripMenuNumberPrefix(menuName_);
  FrameMenuItemPtr item = FrameMenu::GetInstance().FindItemByName(name);
  ORBPanelContainer* top = slots_[kTop].container;
  ORBPanelContainer* left = slots_[kLeft].container;
  WPARAM id = item ? (WPARAM)item->GetId() : (WPARAM)-1;
  if (top) PostMessage(top->m_hWnd, kMsgMenuSelected, id, lp);
  if (left) PostMessage(left->m_hWnd, kMsgMenuSelected, id, lp);
  if (!left) return 1;
  bool shown = IsWindowVisible(left->m_hWnd) != 0;
  // The left frame is shown only for an item with at least two children, and layout is recomputed
  // only when its visibility changes. Example: an item with one child, or an unknown name, hides
  // it.
  bool wantShown = item && item->GetChildren().size() >= 2;
  if (shown != wantShown) {
    left->ShowPanel(wantShown ? TRUE : FALSE);
    RecalcLayout();
  }
  return 1;
}

LRESULT SubMDIClient::OnOpenSecondMenu(WPARAM wp, LPARAM lp) {
  if (ORBPanelContainer* top = slots_[kTop].container) PostMessage(top->m_hWnd, kMsgOpenSecondMenu, wp, lp);
  return 1;
}

// Nothing is posted before Attach has set the frame.
void SubMDIClient::RelayToFrame(UINT msg, WPARAM wp, LPARAM lp) {
  if (m_pFrame) PostMessage(m_pFrame->m_hWnd, msg, wp, lp);
}

LRESULT SubMDIClient::OnOpenVERDAWorkspace(WPARAM wp, LPARAM lp) {
  RelayToFrame(kMsgOpenVerdaWorkspace, wp, lp);
  return 1;
}

LRESULT SubMDIClient::OnOpenReportWorkspace(WPARAM wp, LPARAM lp) {
  RelayToFrame(kMsgOpenReportWorkspace, wp, lp);
  return 1;
}

LRESULT SubMDIClient::OnOpenDataAnalysisWorkspace(WPARAM wp, LPARAM lp) {
  RelayToFrame(kMsgOpenDataAnalysisWorkspace, wp, lp);
  return 1;
}

// The view fills c in reply to WM_ORB_GETPANELCONTAINER. No window, or a reply of 0 or less, gives
// null.
ORBPanelContainer* SubMDIClient::ContainerOfView(HWND view) const {
  ORBPanelContainer* c = nullptr;
  if (!IsWindow(view)) return nullptr;
  return SendMessage(view, WM_ORB_GETPANELCONTAINER, (WPARAM)&c, 0) > 0 ? c : nullptr;
}

HWND SubMDIClient::ActiveView() const {
  if (!m_pFrame) return nullptr;
  TavMDIChildWnd* doc = m_pFrame->GetActiveDocument();
  return doc && IsWindow(doc->m_hView) ? doc->m_hView : nullptr;
}

// The name goes into the shared message-data cache under a fresh id, and the view receives only
// that id.
void SubMDIClient::PostOpenRecord(HWND view, const utility::string_t& name) const {
  int id = g_ORBMessageDataChace.GetNewIdentify();
  g_ORBMessageDataChace.AddMessageData(id, name);
  PostMessage(view, kMsgOpenPanel, (WPARAM)id, 0);
}

// wParam is the portfolio name and lParam the id. The quotes are updated even when no view is
// active. The first document, of up to 200, with a portfolio-aware module is reopened by its
// bracket-free title. If there is none, the keyboard goes to the portfolio in the active view.
LRESULT SubMDIClient::OnSetPortfolioID(WPARAM wp, LPARAM lp) {
  const char* name = TextParam(wp);
  const char* id = TextParam((WPARAM)lp);
  GlobalHQData* quotes = GlobalHQData::Existing();
  // A null name is stored as empty, but a null id stops here.
  if (!m_pFrame || !id || !quotes) return 1;
  quotes->SetPortfolioID(id);
  quotes->SetPortfolioName(name ? name : "");
  HWND active = ActiveView();
  if (!active) return 1;
  size_t examined = 0;
  for (const auto& doc : m_pFrame->Documents()) {
    if (examined++ >= kMaxDocumentWindows) break;
    if (FindModule(ContainerOfView(doc->m_hView), [](TavModule9* m) { return m->m_bPortfolioAware; })) {
      PostOpenRecord(doc->m_hView, StripBrackets(doc->m_strTitle));
      return 1;
    }
  }
  KeyboardGoToPortfolio(active);
  return 1;
}

// The block name is stored in the environment variables before any view check. Only the first
// document with a self-stock-block module receives the command.
LRESULT SubMDIClient::OnSetSelfStockBlock(WPARAM wp, LPARAM) {
  const char* name = TextParam(wp);
  if (!m_pFrame || !name) return 1;
  g_ORBEnvirormentVariables.AddVariables(Config::kEnvSelfStockBlockName, name);
  if (!ActiveView()) return 1;
  size_t examined = 0;
  for (const auto& doc : m_pFrame->Documents()) {
    if (examined++ >= kMaxDocumentWindows) break;
    ORBPanelContainer* c = ContainerOfView(doc->m_hView);
    if (FindModule(c, [](TavModule9* m) { return m->m_bSelfStockBlock; })) {
      PostMessage(c->m_hWnd, WM_COMMAND, kCmdSelfStockBlock, 0);
      break;
    }
  }
  return 1;
}

// Returns 1 only when the container has a live note-browser module that answers the data with a
// non-zero reply. Returning 0 lets OnKeyboardOK go on.
int SubMDIClient::OnNewNoteKeyboard(ORBPanelContainer* container, void* blockData) {
  if (!blockData) return 0;
  TavModule9* note = FindModule(
      container, [](TavModule9* m) { return IsWindow(m->m_hWnd) && m->GetModuleName() == kNoteBrowserModule; });
  if (!note) return 0;
  return SendMessage(note->m_hWnd, kMsgNoteKeyboard, (WPARAM)blockData, 0) != 0 ? 1 : 0;
}

// Tries, in order: the active container's note browser; reopening the active container by its
// name, unless that name is empty, "@System" or "@NoJump" in any case; a document whose stock
// module accepts the stock's market and kind; and finally the keyboard default for the active
// view. Every path returns 1.
LRESULT SubMDIClient::OnKeyboardOK(WPARAM wp, LPARAM) {
  void* data = reinterpret_cast<void*>(wp);
  GlobalHQData* quotes = GlobalHQData::Existing();
  HWND active = ActiveView();
  ORBPanelContainer* container = ContainerOfView(active);
  if (!data || !quotes || !active || !container) return 1;
  if (OnNewNoteKeyboard(container, data)) return 1;
  const utility::string_t& cname = container->GetName();
  if (!cname.empty() && !Quillon::Text::EqualsNoCase(cname, "@System") &&
      !Quillon::Text::EqualsNoCase(cname, "@NoJump")) {
    PostOpenRecord(active, cname);
    return 1;
  }
  // Without a present stock there is nothing to match, so the default runs.
  const tagStockIndex* stock = quotes->GetStock(kKeyboardClass, kKeyboardModule);
  if (!stock || !stock->IsPresent()) {
    KeyboardGoTo(active);
    return 1;
  }
  int market = 0, kind = 0;
  GetStockAttribute(stock, &market, &kind);
  size_t examined = 0;
  for (const auto& doc : m_pFrame->Documents()) {
    if (examined++ >= kMaxDocumentWindows) break;
    if (FindModule(ContainerOfView(doc->m_hView),
                   [&](TavModule9* m) { return m->m_bAcceptStock && StockKindMatches(m, market, kind); })) {
      PostOpenRecord(doc->m_hView, StripBrackets(doc->m_strTitle));
      return 1;
    }
  }
  KeyboardGoTo(active);
  return 1;
}

// wParam 0 hides the search panel, 1 shows it and any other value toggles it. Returns 0 before
// Attach or without a live search window, and otherwise always recomputes the layout.
LRESULT SubMDIClient::OnOpenVirtualTrade(WPARAM wp, LPARAM) {
  ORBPanelContainer* search = slots_[kSearch].container;
  if (!m_pFrame || !search || !IsWindow(search->m_hWnd)) return 0;
  bool show;
  if (wp == 0)
    show = false;
  else if (wp == 1)
    show = true;
  else
    show = !IsWindowVisible(search->m_hWnd);
  search->ShowPanel(show ? TRUE : FALSE);
  RecalcLayout();
  return 1;
}

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
