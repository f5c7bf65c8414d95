// Main frame, document windows, custom tab colours and the sub-MDI client base.
#include "host/MDI.h"

#include "host/FrameWindows.h"
#include "host/HostServices.h"
#include "host/MessageData.h"
#include "host/Quotes.h"

namespace {
// Zero until SetCustomTabColor runs; GetCustomTabColor hands out this array itself, so callers see
// later changes.
COLORREF g_tabColours[8] = {};
}

TavMDIFrameWnd::TavMDIFrameWnd() = default;

namespace {

IORBUserTrackOperation* Tracking() { return ORBUserTrack::GetInstance()->GetTraceOperation(); }

void DestroyOwnedContainer(TavMDIChildWnd& doc) {
  // Only a container the document owns is destroyed; m_pContainer is cleared before the destroy
  // call, so a second call returns here.
  if (!doc.m_bOwnsContainer || !doc.m_pContainer) return;
  ORBPanelContainer* c = doc.m_pContainer;
  doc.m_pContainer = nullptr;
  ORBPanelCreateFactory::DestroyORBPanelContainer(c);
}

}  // namespace

utility::string_t TavMDIChildWnd::WorkspaceName() const {
  utility::string_t name = m_strTitle;
  // One leading "[" and one trailing "]" are stripped: "[Stocks]" gives "Stocks", "[A" gives "A".
  if (!name.empty() && name.front() == '[') name.erase(0, 1);
  if (!name.empty() && name.back() == ']') name.pop_back();
  return name;
}

TavMDIFrameWnd::~TavMDIFrameWnd() {
  // Owned containers go first; clearing docs_ then deletes the document objects themselves.
  for (auto& d : docs_) DestroyOwnedContainer(*d);
  docs_.clear();
  if (IsWindow(m_hWnd)) DestroyWindow(m_hWnd);
}

BOOL TavMDIFrameWnd::Create(const utility::string_t& title, const RECT& rc) {
  m_hWnd = Quillon::Host::CreateHostWindow(
      [this](HWND, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
        // Creation and destruction are answered here with 0, so handler_ never sees them.
        if (msg == WM_CREATE || msg == WM_DESTROY) return 0;
        return handler_ ? handler_(msg, wp, lp) : 0;
      },
      nullptr, "TavMDIFrameWnd", title);
  MoveWindow(m_hWnd, (int)rc.left, (int)rc.top, (int)(rc.right - rc.left), (int)(rc.bottom - rc.top), FALSE);
  // A child of the frame with a do-nothing proc; each document window is created below it.
  m_hWndMDIClient =
      Quillon::Host::CreateHostWindow([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; }, m_hWnd, "MDIClient");
  ::ShowWindow(m_hWndMDIClient, SW_SHOW);
  return m_hWnd != nullptr;
}

TavMDIChildWnd* TavMDIFrameWnd::AddDocument(const utility::string_t& title, ORBPanelContainer* container,
                                            bool ownsContainer) {
  auto doc = std::make_unique<TavMDIChildWnd>();
  TavMDIChildWnd* d = doc.get();
  d->m_strTitle = title;
  d->m_pContainer = container;
  // Ownership is recorded only when there is a container to own.
  d->m_bOwnsContainer = ownsContainer && container;
  d->m_hWnd = Quillon::Host::CreateHostWindow([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; }, m_hWndMDIClient,
                                              "TavMDIChildWnd", title);
  d->m_hView = Quillon::Host::CreateHostWindow(
      [this, d](HWND, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
        // wp is the address of a pointer to fill; the reply is 1 when it was filled, 0 without wp
        // or container.
        if (msg == WM_ORB_GETPANELCONTAINER && wp && d->m_pContainer) {
          *reinterpret_cast<ORBPanelContainer**>(wp) = d->m_pContainer;
          return 1;
        }
        if (msg == WM_ORB_OPENPANELRECORD) {
          // Open or activate: a record named by this document's workspace brings
          // it to the front; the frame opens any other.
          std::shared_ptr<SysKit_keyvar> record = g_ORBMessageDataChace.PeekMessageData((int)wp);
          // A record whose name equals this document's workspace (for "[Stocks]", a record named
          // "Stocks") is popped here; any other is left in the cache and posted on, so the frame
          // can pop it.
          if (record && record->GetName() == d->WorkspaceName()) {
            g_ORBMessageDataChace.PopMessageData((int)wp);
            ActivateDocument(d);
            return 1;
          }
          // Without a record under that id nothing is posted.
          if (record) ::PostMessage(m_hWnd, msg, wp, lp);
          return 0;
        }
        return 0;
      },
      d->m_hWnd, "TavView", title);
  // docs_ keeps open order, so its back is the most recently added document still open.
  docs_.push_back(std::move(doc));
  // The new tab comes to the front.
  for (const auto& other : docs_)
    if (other.get() != d && other->m_pContainer) ::ShowWindow(other->m_pContainer->m_hWnd, SW_HIDE);
  if (container) ::ShowWindow(container->m_hWnd, SW_SHOW);
  active_ = d;
  if (IORBUserTrackOperation* track = Tracking()) track->OpenWorkspace(d->WorkspaceName());
  return d;
}

TavMDIChildWnd* TavMDIFrameWnd::DocumentAt(size_t index) const {
  // Null for an index past the end.
  return index < docs_.size() ? docs_[index].get() : nullptr;
}

bool TavMDIFrameWnd::ActivateDocument(TavMDIChildWnd* doc) {
  bool known = false;
  // A pointer not held in docs_ is refused with false and nothing shown, hidden or changed.
  for (const auto& d : docs_) known = known || d.get() == doc;
  if (!known) return false;
  for (const auto& d : docs_)
    if (d->m_pContainer) ::ShowWindow(d->m_pContainer->m_hWnd, d.get() == doc ? SW_SHOW : SW_HIDE);
  active_ = doc;
  // The workspace's modules learn its security (or that it shows none). The message
  // goes to a window and all below it: the panel window has the modules as children
  // (the container window would hand each message to them a second time).
  if (IGlobalHQData* quotes = HQInterface::GetInstance()->GetGlobalHQData())
    quotes->UpdateWorkspaceHQData(
        doc->WorkspaceName(), doc->m_pContainer ? doc->m_pContainer->GetPanel()->GetSafeHwnd() : doc->m_hView, 0, 0);
  return true;
}

bool TavMDIFrameWnd::CloseDocument(TavMDIChildWnd* doc) {
  auto it = docs_.begin();
  while (it != docs_.end() && it->get() != doc) ++it;
  if (it == docs_.end()) return false;
  // Tracking hears of the close before the container and window are destroyed, while the name is
  // still readable.
  if (IORBUserTrackOperation* track = Tracking()) track->CloseWorkspace(doc->WorkspaceName());
  bool wasActive = active_ == doc;
  DestroyOwnedContainer(*doc);
  if (IsWindow(doc->m_hWnd)) DestroyWindow(doc->m_hWnd);
  if (wasActive) active_ = nullptr;
  docs_.erase(it);
  // After closing the active document the last one in docs_ is activated, which re-shows its
  // container and tells the quotes service; closing another document leaves active_ as it was.
  if (wasActive && !docs_.empty()) ActivateDocument(docs_.back().get());
  return true;
}

void TavMDIFrameWnd::CloseAllDocuments() {
  active_ = nullptr;  // nothing to bring forward between the closes
  while (!docs_.empty()) CloseDocument(docs_.back().get());
}

// Unlike CloseDocument this neither tracks the close nor destroys an owned container, and the
// fallback below only sets active_, with no show, hide or quotes update.
void TavMDIFrameWnd::RemoveDocument(TavMDIChildWnd* doc) {
  for (auto it = docs_.begin(); it != docs_.end(); ++it) {
    if (it->get() != doc) continue;
    if (IsWindow(doc->m_hWnd)) DestroyWindow(doc->m_hWnd);
    if (active_ == doc) active_ = nullptr;
    docs_.erase(it);
    break;
  }
  if (!active_ && !docs_.empty()) active_ = docs_.back().get();
}

void GlobalResource::SetCustomTabColor(const COLORREF colours[8]) {
  // Copies exactly eight entries, so colours must hold at least eight.
  for (int i = 0; i < 8; ++i) g_tabColours[i] = colours[i];
}

const COLORREF* GlobalResource::GetCustomTabColor() { return g_tabColours; }

void DeferredWindowPos::Apply() {
  // Each queued move repaints, and a hidden window is shown after it is moved.
  for (const Move& m : moves_) {
    MoveWindow(m.hwnd, m.x, m.y, m.w, m.h, TRUE);
    if (!IsWindowVisible(m.hwnd)) ::ShowWindow(m.hwnd, SW_SHOW);
  }
  // Emptied so a later Apply repeats nothing unless new moves are queued.
  moves_.clear();
}

TavSubMDIClient::~TavSubMDIClient() {
  // Unregisters itself only while it is still the host's MDI client window.
  if (Quillon::Host::GetMDIClientWindow() == m_hWnd) Quillon::Host::SetMDIClientWindow(nullptr);
  if (IsWindow(m_hWnd)) {
    // The proc is replaced before destroying, so messages sent during destruction do not reach
    // WindowProc of this object as it is torn down.
    Quillon::Host::SetWindowProc(m_hWnd, [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
    DestroyWindow(m_hWnd);
  }
  if (IsWindow(m_hTabStrip)) DestroyWindow(m_hTabStrip);
}

int TavSubMDIClient::Attach(TavMDIFrameWnd* frame, int showTabs, int) {
  // Returns 0 without a live frame; the third argument is ignored.
  if (!frame || !IsWindow(frame->m_hWnd)) return 0;
  m_pFrame = frame;
  // Windows are created only on the first Attach; a later Attach reuses them.
  if (!IsWindow(m_hWnd))
    m_hWnd = Quillon::Host::CreateHostWindow(
        [this](HWND, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT { return WindowProc(msg, wp, lp); }, frame->m_hWnd,
        "TavSubMDIClient");
  if (!IsWindow(m_hTabStrip))
    m_hTabStrip = Quillon::Host::CreateHostWindow([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; },
                                                  frame->m_hWnd, "TavTabStrip");
  Quillon::Host::SetMDIClientWindow(m_hWnd);
  ::ShowWindow(m_hWnd, SW_SHOW);
  ::ShowWindow(m_hTabStrip, showTabs ? SW_SHOW : SW_HIDE);
  RecalcLayout();
  return 1;
}

void TavSubMDIClient::CalcWindowRect(RECT* rc, UINT) {
  if (!rc) return;
  // The rect is kept, and both this window and the frame's MDI client are moved onto it, so the
  // documents lie exactly under this window.
  m_rcClient = *rc;
  MoveWindow(m_hWnd, (int)rc->left, (int)rc->top, (int)(rc->right - rc->left), (int)(rc->bottom - rc->top), TRUE);
  if (m_pFrame)
    MoveWindow(m_pFrame->m_hWndMDIClient, (int)rc->left, (int)rc->top, (int)(rc->right - rc->left),
               (int)(rc->bottom - rc->top), TRUE);
}

const std::vector<TavSubMDIClient::MessageEntry>& TavSubMDIClient::GetMessageMap() {
  // An empty map, so WindowProc always falls through to its own cases.
  static const std::vector<MessageEntry> none;
  return none;
}

void TavSubMDIClient::RecalcLayout() {
  if (!m_pFrame) return;
  RECT rc;
  // The frame's whole client area is used; no room is taken out for the tab strip here.
  GetClientRect(m_pFrame->m_hWnd, &rc);
  CalcWindowRect(&rc, 0);
}

LRESULT TavSubMDIClient::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  for (const MessageEntry& e : GetMessageMap())
    if (e.message == msg) return e.handler(this, wp, lp);
  // A timer goes to OnTimer and the message still ends with a reply of 0.
  if (msg == WM_TIMER) OnTimer(wp);
  // Panel records (pages, workspaces to activate) are opened by the frame's document area.
  if (msg == WM_ORB_OPENPANELRECORD && m_pFrame) PostMessage(m_pFrame->m_hWnd, msg, wp, lp);
  return 0;
}
