/*
 * Fills the keyboard wizard with indicator rows from the shared index file and answers the go-to,
 * jump and portfolio requests with a workspace name taken from the per-user go-to map. A workspace
 * opens in one of two ways: a message-data record whose id is posted to a window (PostRecord), or
 * a frame-menu id posted to the left frame. A chosen wizard entry travels by its address, which is
 * why replaced entries are kept alive in retired_.
 */
#include "frame/KeyboardShortcut.h"

#include "frame/FrameMenu.h"
#include "frame/KeyboardRouting.h"
#include "host/Log.h"
#include "host/MDI.h"
#include "host/MessageData.h"
#include "host/FrameWindows.h"
#include "host/Module.h"
#include "host/Quotes.h"
#include "host/SysKit.h"
#include "host/Window.h"
#include "module/Config.h"
#include "module/StartupHooks.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {

namespace Base = Quillon::ORB::Base;

namespace {

constexpr const char* kKeyboardClass = "_Tutu@Keyboard__";
constexpr const char* kKeyboardModule = "__Tutu@键盘精灵__";
constexpr const char* kMainChart = "主图指标";
constexpr const char* kSubChart = "副图指标";
constexpr const char* kTrendViews[] = {"盘中走势", "历史分析"};

// "[行情]" → "行情".
utility::string_t StripBrackets(utility::string_t title) {
  // Each end is checked on its own and loses at most one bracket, so "[行情" also becomes "行情".
  if (!title.empty() && title.front() == '[') title.erase(0, 1);
  if (!title.empty() && title.back() == ']') title.pop_back();
  return title;
}

bool IsNoJumpTarget(const utility::string_t& name) {
  // Case-insensitive, so "@system" or "@NOJUMP" also keep the jump from reopening the active
  // view's own workspace.
  return Quillon::Text::EqualsNoCase(name, "@System") || Quillon::Text::EqualsNoCase(name, "@NoJump");
}

const tagStockIndex* KeyboardStock() {
  IGlobalHQData* context = HQInterface::GetInstance()->GetGlobalHQData();
  if (!context) return nullptr;
  // Null unless the host has a record for the wizard's class and module name and that record is
  // present.
  const tagStockIndex* stock = context->GetStock(kKeyboardClass, kKeyboardModule);
  return stock && stock->IsPresent() ? stock : nullptr;
}

ORBPanelContainer* ContainerOfView(HWND view) {
  ORBPanelContainer* c = nullptr;
  if (!IsWindow(view)) return nullptr;
  // The view writes its container into c through the WPARAM pointer; a reply of 0 or less means no
  // container, whatever c holds.
  return SendMessage(view, WM_ORB_GETPANELCONTAINER, (WPARAM)&c, 0) > 0 ? c : nullptr;
}

// A view shows a security of the market (0: any market) when one of its modules
// takes the current security for that market.
// A view whose data carries a security of the market (or any market) and of the
// code (or any code).
bool ViewShowsStock(ORBPanelContainer* c, int market, const utility::string_t& code) {
  if (!c) return false;
  for (TavModule9* m : c->Modules())
    if (m->m_bAcceptStock && (m->m_nStockMarket == 0 || m->m_nStockMarket == market) &&
        (m->m_strStockCode.empty() || m->m_strStockCode == code))
      return true;
  return false;
}

StartupHookRegistrar g_loadKeyboard(StartupHook::LoadKeyboardData, [] {
  // The files are read first, so the map and entries exist before the base class's loading and the
  // registration; the routing is installed last, once the instance can answer.
  KeyboardShortcut* keyboard = KeyboardShortcut::GetInstance();
  keyboard->LoadFiles();
  keyboard->Base::IKeyboardShortcut::LoadKeyboardData();
  Base::IKeyboardShortcut::SetKeyboardShortcut(keyboard);
  keyboard->InstallRouting();
});

}  // namespace

KeyboardShortcut* KeyboardShortcut::GetInstance() {
  static KeyboardShortcut instance;
  return &instance;
}

KeyboardShortcut::~KeyboardShortcut() {
  if (Base::IKeyboardShortcut::GetKeyboardShortcut() == this) Base::IKeyboardShortcut::SetKeyboardShortcut(nullptr);
}

// ---- files ----

bool KeyboardShortcut::LoadKeyboardGoTo(const std::string& path) {
  // Cleared before reading, so a missing or unreadable file leaves no classes from an earlier
  // load.
  goTo_.clear();
  std::string text;
  if (!Quillon::Path::ReadFile(path, text)) return false;
  int lines = ParseKeyboardGoTo(text, goTo_);
  TavChartLog::LogNormal("[KeyboardShortcut::LoadKeyboardGoTo] %d lines, %d classes", lines, (int)goTo_.size());
  return true;
}

bool KeyboardShortcut::LoadKeyboardIndex(const std::string& path) {
  // Earlier entries move to retired_ rather than being freed, because ActivateIndex posts their
  // addresses; each reload adds the whole previous list there.
  for (auto& e : entries_) retired_.push_back(std::move(e));
  entries_.clear();
  std::string text;
  if (!Quillon::Path::ReadFile(path, text)) return false;
  std::vector<int> skipped, cut;
  for (const tagKeyboardIndex& e : ParseKeyboardIndex(text, &skipped, &cut))
    entries_.push_back(std::make_unique<tagKeyboardIndex>(e));
  for (int line : skipped)
    TavChartLog::LogWarning("[KeyboardShortcut::LoadKeyboardIndex] line %d skipped: key over 15 characters", line);
  for (int line : cut)
    TavChartLog::LogWarning("[KeyboardShortcut::LoadKeyboardIndex] line %d: name cut to 15 characters", line);
  TavChartLog::LogNormal("[KeyboardShortcut::LoadKeyboardIndex] %d entries", (int)entries_.size());
  return true;
}

void KeyboardShortcut::LoadFiles() {
  // Without a logged-on account there is no per-user go-to file: the map is emptied, so
  // GetGoToName returns empty. The shared index file is still read.
  if (!__logon_account__.empty())
    LoadKeyboardGoTo(Quillon::Path::Make(Config::kKeyboardGoTo, __main_home__.c_str(), __logon_account__.c_str()));
  else
    goTo_.clear();
  LoadKeyboardIndex(Quillon::Path::Make(Config::kKeyboardIndex, __main_home__.c_str()));
}

const tagKeyboardIndex* KeyboardShortcut::GetIndex(int index) const {
  return index >= 0 && index < (int)entries_.size() ? entries_[index].get() : nullptr;
}

// ---- current security ----

bool KeyboardShortcut::GetCurrentClassKey(uint16_t& key) const {
  const tagStockIndex* stock = KeyboardStock();
  if (!stock) return false;
  key = KeyboardClassOf(stock);
  return true;
}

utility::string_t KeyboardShortcut::GetGoToName() const {
  uint16_t key = 0;
  // Without a current security no class is known, so no workspace is chosen even when "其他" is
  // configured.
  if (!GetCurrentClassKey(key)) return utility::string_t();
  auto it = goTo_.find(key);
  // A class with no line of its own uses the kOtherClassKey line. For example, with only an "其他"
  // line, a fund and a stock both get that workspace.
  if (it == goTo_.end()) it = goTo_.find(kOtherClassKey);
  return it == goTo_.end() ? utility::string_t() : it->second;
}

// ---- windows ----

HWND KeyboardShortcut::GetLeftFrameWindow() const {
  if (IsWindow(leftFrameWnd_)) return leftFrameWnd_;
  HWND notify = FrameMenu::GetInstance().GetNotifyWindow();
  return IsWindow(notify) ? notify : nullptr;
}

HWND KeyboardShortcut::MdiClientWindow() const {
  if (IsWindow(mainFrameWnd_)) return mainFrameWnd_;
  return Quillon::Host::GetMDIClientWindow();
}

bool KeyboardShortcut::PostRecord(HWND hwnd, const utility::string_t& name) {
  int id = g_ORBMessageDataChace.GetNewIdentify();
  // The record is stored before posting so it exists when the receiver looks up the id; if the
  // post fails it is popped so it does not stay in the cache unclaimed.
  g_ORBMessageDataChace.AddMessageData(id, name);
  if (PostMessage(hwnd, kMsgOpenPanel, (WPARAM)id, 0)) return true;
  g_ORBMessageDataChace.PopMessageData(id);
  return false;
}

void KeyboardShortcut::InstallRouting() {
  KeyboardRouting routing;
  // Each function captures this and forwards to a member handler; routing.goTo uses the HWND
  // overload of OnGoTo.
  routing.setTarget = [this](HWND target) { SetMainFrameWindow(target); };
  routing.goTo = [this](HWND view) { OnGoTo(view); };
  routing.goToPortfolio = [this](HWND view) { OnGoToPortfolio(view); };
  SetKeyboardRouting(routing);
}

// ---- wizard operations ----

int KeyboardShortcut::OnKeyboard(int kind, Base::KeyboardWizard* wizard) {
  // Only wizard kind 1 is handled, and only rows whose data carries kRowKind, which are the rows
  // Fill adds. The row index is offset by kIndexBase, so item 100003 activates entry 3 and
  // anything below 100000 is ignored.
  if (kind != 1 || !wizard) return 0;
  uint64_t data = 0;
  if (!wizard->GetChosenRow(data)) return 0;
  if (Base::WizardItemKind(data) != kRowKind) return 0;
  uint32_t index = Base::WizardItemIndex(data);
  if (index < kIndexBase) return 0;
  return ActivateIndex((int)(index - kIndexBase));
}

int KeyboardShortcut::ActivateIndex(int index) {
  const tagKeyboardIndex* entry = GetIndex(index);
  if (!entry) return 0;
  HWND main = Quillon::Host::GetMainFrameWindow();
  // When the host main window is unavailable, the parent of the routing target is used instead.
  if (!IsWindow(main)) main = IsWindow(mainFrameWnd_) ? GetParent(mainFrameWnd_) : nullptr;
  if (!IsWindow(main)) {
    TavChartLog::LogWarning("[KeyboardShortcut::ActivateIndex] no main window for %s", entry->Key().c_str());
    return 0;
  }
  postmessage_allwindow(main, kMsgActivateIndex, (WPARAM)entry, 0);
  return 1;
}

int KeyboardShortcut::Fill(Base::KeyboardWizardGrid& grid, const utility::string_t& text) {
  // An empty search adds no rows. Otherwise every entry whose key starts with the text, ignoring
  // case, is added, and 1 is returned even when none matched.
  if (text.empty()) return 0;
  for (size_t i = 0; i < entries_.size(); ++i) {
    const tagKeyboardIndex& e = *entries_[i];
    utility::string_t key = e.Key();
    if (!Quillon::Text::StartsWithNoCase(key, text)) continue;
    // The row data holds the entry's position plus kIndexBase, which OnKeyboard subtracts again;
    // kind 1 shows as main-chart, any other kind as sub-chart.
    grid.AddRow({key, e.Name(), e.kind == 1 ? kMainChart : kSubChart}, kRowColor,
                Base::MakeWizardItemData(kRowKind, (uint32_t)(i + kIndexBase)));
  }
  return 1;
}

int KeyboardShortcut::OnGoTo(HWND hwnd) {
  utility::string_t name = GetGoToName();
  // Nothing configured or no window counts as handled (1); only a configured name that cannot be
  // opened returns 0.
  if (name.empty() || !hwnd) return 1;
  TavChartLog::LogNormal("[KeyboardShortcut::OnGoTo] Open %s", name.c_str());
  FrameMenuItemPtr item = FrameMenu::GetInstance().FindItemByName(name);
  if (!item) {
    TavChartLog::LogWarning("[KeyboardShortcut::OnGoTo] can't find %s", name.c_str());
    return 0;
  }
  HWND left = GetLeftFrameWindow();
  if (!left) {
    TavChartLog::LogWarning("[KeyboardShortcut::OnGoTo] no left frame to open %s", name.c_str());
    return 0;
  }
  TavChartLog::LogNormal("[KeyboardShortcut::OnGoTo] post message to left frame to open [name:%s,id:%d].", name.c_str(),
                         (int)item->GetId());
  // The left frame receives the frame-menu item's id rather than the workspace name.
  PostMessage(left, kMsgOpenMenuItem, (WPARAM)item->GetId(), 0);
  return 1;
}

int KeyboardShortcut::Jump() {
  // Tries three things in order: the active view's own workspace, then another open document
  // showing the current security, then the configured go-to workspace through the MDI client.
  if (frame_) {
    TavMDIChildWnd* active = frame_->GetActiveDocument();
    HWND view = active && IsWindow(active->m_hView) ? active->m_hView : nullptr;
    if (ORBPanelContainer* c = ContainerOfView(view)) {
      const utility::string_t& target = c->GetName();
      // A named container other than "@System"/"@NoJump" reopens under its own name in the same
      // view; an unnamed or excluded one falls through to the security search.
      if (!target.empty() && !IsNoJumpTarget(target)) return PostRecord(view, target) ? 1 : 0;
    }
    if (const tagStockIndex* stock = KeyboardStock()) {
      int market = 0;
      GetStockAttribute(stock, &market, nullptr);
      size_t examined = 0;
      for (const auto& doc : frame_->Documents()) {
        if (examined++ >= kMaxDocumentWindows) break;
        if (doc.get() == active) continue;
        // The first other document whose modules take this market and code (or any market or code)
        // wins. Its title without brackets becomes the record name posted to that document's view.
        if (ViewShowsStock(ContainerOfView(doc->m_hView), market, stock->Code()))
          return PostRecord(doc->m_hView, StripBrackets(doc->m_strTitle)) ? 1 : 0;
      }
    }
  }
  return OnGoTo(MdiClientWindow());
}

int KeyboardShortcut::IsSystem(const utility::string_t& text, int kind) {
  // Kinds outside 0..4 are never system; within them an empty text or "@System" (any case) is.
  if (kind < 0 || kind > 4) return 0;
  if (text.empty()) return 1;
  return Quillon::Text::EqualsNoCase(text, "@System") ? 1 : 0;
}

int KeyboardShortcut::OnGoTo() {
  utility::string_t name = GetGoToName();
  if (frame_) {
    size_t examined = 0;
    for (const auto& doc : frame_->Documents()) {
      if (examined++ >= kMaxDocumentWindows) break;
      utility::string_t title = StripBrackets(doc->m_strTitle);
      bool trend = false;
      // An open document titled as one of the trend views overrides the configured workspace; the
      // first such title in document order is used.
      for (const char* t : kTrendViews) trend = trend || title == t;
      if (trend) {
        name = title;
        break;
      }
    }
  }
  if (name.empty()) return 0;
  TavChartLog::LogNormal("[KeyboardShortcut::OnGoTo] Open %s", name.c_str());
  return PostRecord(MdiClientWindow(), name) ? 1 : 0;
}

int KeyboardShortcut::OnGoToPortfolio(HWND hwnd) {
  auto it = goTo_.find(kPortfolioClassKey);
  // Without a portfolio line in the go-to file there is nothing to open, and 0 is returned.
  if (it == goTo_.end()) return 0;
  const utility::string_t& name = it->second;
  auto menu = portfolioMenus_.find(name);
  // A name registered through SetPortfolioMenu opens through the classic top menu: its menu and
  // row go to the routing target window instead of a record to hwnd.
  if (menu != portfolioMenus_.end())
    return PostMessage(mainFrameWnd_, kMsgOpenSecondMenu, (WPARAM)menu->second.first, (LPARAM)menu->second.second) ? 1
                                                                                                                   : 0;
  TavChartLog::LogNormal("[KeyboardShortcut::OnGoToPortfolio] Open %s", name.c_str());
  return PostRecord(hwnd, name) ? 1 : 0;
}

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
