// Embedded browser callbacks, modal browser dialogs, the MDI client window and the
// frame's popup menus of the reference host.
#include "host/Browser.h"
#include "browser/BrowserHooks.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "host/Dialog.h"
#include "host/FrameWindows.h"
#include "host/Log.h"

namespace {

// Process-wide record of browser callbacks, navigated pages, dialogs shown, the MDI client window
// and the popup menus. The free functions below share it, and the accessor functions read it back.
struct BrowserState {
  std::mutex mutex;  // guards the members below
  std::vector<IEInterface*> callbacks;
  std::vector<utility::string_t> navigated;
  std::vector<Quillon::Host::BrowserDialogRecord> dialogs;
  HWND mdiClient = nullptr;
  std::vector<Quillon::Host::PopupMenu> menus;
  Quillon::Host::PopupMenuDriver menuDriver;
};

// Allocated once and never deleted, so the state stays usable during static destruction.
BrowserState& S() {
  static BrowserState* s = new BrowserState();
  return *s;
}

// Flattens a menu tree depth-first into leaf labels joined by " > ", each paired with its command
// id. Submenus contribute only their children, and leaves with command 0 are dropped. For example,
// item "File" with child "Open" (command 5) yields ("File > Open", 5).
void CollectLeaves(const Quillon::Host::PopupMenu& menu, const utility::string_t& path,
                   std::vector<std::pair<utility::string_t, UINT>>& out) {
  for (const auto& item : menu) {
    utility::string_t text = path.empty() ? item.text : path + " > " + item.text;
    if (!item.children.empty())
      CollectLeaves(item.children, text, out);
    else if (item.command != 0)
      out.emplace_back(text, item.command);
  }
}

}  // namespace

namespace {
// An empty runner means ChromeDialogDoModal falls back to its own one-button dialog.
Quillon::Host::BrowserDialogRunner& Runner() {
  static Quillon::Host::BrowserDialogRunner runner;
  return runner;
}
}  // namespace

void Quillon::Host::SetBrowserDialogRunner(BrowserDialogRunner runner) { Runner() = std::move(runner); }

// Every request is recorded before it runs, so BrowserDialogs lists it even when a runner handles
// it. In the fallback, any answer other than OK, such as closing the dialog, returns IDCANCEL.
int IEInterface::ChromeDialogDoModal(const utility::string_t& url, int width, int height,
                                     const utility::string_t& title) {
  {
    std::lock_guard<std::mutex> lock(S().mutex);
    S().dialogs.push_back({url, width, height, title});
  }
  if (Runner()) return Runner()(url, width, height, title);
  Quillon::Host::DialogModel model;
  model.title = title;
  model.texts = {url};
  model.buttons = {{IDOK, "关闭"}};
  model.defaultButton = IDOK;
  model.cancelButton = IDCANCEL;
  Quillon::Host::DialogAnswer answer = Quillon::Host::RunModalDialog(model);
  return answer.button == IDOK ? IDOK : IDCANCEL;
}

namespace Quillon {
namespace Host {

void RegisterBrowserCallback(IEInterface* callback) {
  if (!callback) return;
  std::lock_guard<std::mutex> lock(S().mutex);
  // Registering the same pointer twice has no effect, and null is ignored.
  if (std::find(S().callbacks.begin(), S().callbacks.end(), callback) == S().callbacks.end())
    S().callbacks.push_back(callback);
}

void UnregisterBrowserCallback(IEInterface* callback) {
  std::lock_guard<std::mutex> lock(S().mutex);
  // Removes every occurrence of the pointer; a pointer that was never registered leaves the list
  // unchanged.
  S().callbacks.erase(std::remove(S().callbacks.begin(), S().callbacks.end(), callback), S().callbacks.end());
}

// Callbacks are copied under the lock and called outside it, so a callback may register or
// unregister without blocking on the mutex. The first callback whose PopupWindow returns true
// takes the URL and TRUE is returned. Only URLs that no callback takes are recorded as navigated.
BOOL BrowserNavigate(const utility::string_t& url) {
  std::vector<IEInterface*> callbacks;
  {
    std::lock_guard<std::mutex> lock(S().mutex);
    callbacks = S().callbacks;
  }
  for (IEInterface* cb : callbacks)
    if (cb->PopupWindow(url)) return TRUE;
  std::lock_guard<std::mutex> lock(S().mutex);
  S().navigated.push_back(url);
  return FALSE;
}

std::vector<utility::string_t> NavigatedPages() {
  std::lock_guard<std::mutex> lock(S().mutex);
  return S().navigated;
}

std::vector<BrowserDialogRecord> BrowserDialogs() {
  std::lock_guard<std::mutex> lock(S().mutex);
  return S().dialogs;
}

void ClearBrowserRecords() {
  std::lock_guard<std::mutex> lock(S().mutex);
  S().navigated.clear();
  S().dialogs.clear();
}

void SetMDIClientWindow(HWND hwnd) {
  std::lock_guard<std::mutex> lock(S().mutex);
  S().mdiClient = hwnd;
}

HWND GetMDIClientWindow() {
  std::lock_guard<std::mutex> lock(S().mutex);
  return S().mdiClient;
}

void SetPopupMenuDriver(PopupMenuDriver driver) {
  std::lock_guard<std::mutex> lock(S().mutex);
  S().menuDriver = std::move(driver);
}

// Each menu is recorded before the driver is asked. The driver is copied under the lock and called
// outside it.
UINT TrackPopupMenu(const PopupMenu& menu, POINT pt, HWND owner) {
  PopupMenuDriver driver;
  {
    std::lock_guard<std::mutex> lock(S().mutex);
    S().menus.push_back(menu);
    driver = S().menuDriver;
  }
  if (driver) return driver(menu, pt, owner);
  std::vector<std::pair<utility::string_t, UINT>> leaves;
  CollectLeaves(menu, "", leaves);
  // With no selectable leaf there is nothing to offer, so 0 is returned without a dialog. 0 also
  // means no choice in the checks below.
  if (leaves.empty()) return 0;
  DialogModel model;
  model.title = "菜单";
  DialogChoice choice;
  choice.id = 1;
  choice.label = "菜单";
  for (const auto& leaf : leaves) choice.options.push_back(leaf.first);
  choice.selected = -1;
  model.choices.push_back(choice);
  model.buttons = {{IDOK, "确定"}, {IDCANCEL, "取消"}};
  model.defaultButton = IDOK;
  model.cancelButton = IDCANCEL;
  DialogAnswer answer = RunModalDialog(model);
  // Anything other than OK with a choice made, such as cancelling or closing, returns 0.
  if (answer.how != DialogAnswer::How::Button || answer.button != IDOK || answer.choices.empty()) return 0;
  int picked = answer.choices[0];
  // Rejects an index outside the leaves list, including -1 for no selection.
  if (picked < 0 || picked >= (int)leaves.size()) return 0;
  return leaves[(size_t)picked].second;
}

std::vector<PopupMenu> ShownPopupMenus() {
  std::lock_guard<std::mutex> lock(S().mutex);
  return S().menus;
}

void ClearShownPopupMenus() {
  std::lock_guard<std::mutex> lock(S().mutex);
  S().menus.clear();
}

}  // namespace Host
}  // namespace Quillon

// ---- the host's browser panel module ----
#include "host/MessageData.h"
#include "host/Module.h"
#include "host/Window.h"

namespace {

// A file's address: characters that end or change a URL path are escaped.
std::string FileUrl(const std::string& path) {
  std::string url = "file://";
  for (char c : path) {
    if (c == ' ' || c == '#' || c == '?' || c == '%') {
      char esc[4];
      std::snprintf(esc, sizeof esc, "%%%02X", (unsigned char)c);
      url += esc;
    } else {
      url += c;
    }
  }
  return url;
}

class BrowserPanelModule : public TavModule9 {
 public:
  LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp) override {
    if (msg == Quillon::Host::kMsgBrowserOpenPage) {
      // wParam names the message-data record that holds the page's path.
      std::shared_ptr<SysKit_keyvar> record = g_ORBMessageDataChace.PopMessageData((int)wp);
      if (!record || !record->HasKey("page", "path")) return 0;
      const std::string path = record->GetKey("page", "path");
      if (path.empty()) return 0;
      // A path that already contains "://" is used as the URL as it is; any other path is turned
      // into a file URL.
      std::string url = path.find("://") != std::string::npos ? path : FileUrl(path);
      {
        // url_ is guarded by the shared state's mutex, the same lock that Url() takes.
        std::lock_guard<std::mutex> lock(S().mutex);
        url_ = url;
      }
      TavChartLog::LogNormal("[BrowserPanel] Open %s", url.c_str());
      InvalidateRect(m_hWnd, nullptr, TRUE);
      // Returns 1 when the page is taken and 0 when the record or its path is missing or empty.
      // All other messages go to the base module.
      return 1;
    }
    return TavModule9::OnMessage(msg, wp, lp);
  }
  std::string Url() const {
    std::lock_guard<std::mutex> lock(S().mutex);
    return url_;
  }

 private:
  std::string url_;
};

// Heap-allocated and never freed, like the shared state. It lists the panels that are currently
// alive.
std::vector<BrowserPanelModule*>& Panels() {
  static std::vector<BrowserPanelModule*>* p = new std::vector<BrowserPanelModule*>();
  return *p;
}

// Runs at load time. It registers a factory that adds each new panel to Panels(), and a destroyer
// that removes the panel from the list before deleting it, so BrowserPanels sees only live panels.
struct BrowserPanelRegistration {
  BrowserPanelRegistration() {
    uwpMyRegister(
        Quillon::Host::kBrowserPanelType,
        []() -> TavModule9* {
          auto* m = new BrowserPanelModule();
          Panels().push_back(m);
          return m;
        },
        [](TavModule9* m) {
          auto& all = Panels();
          all.erase(std::remove(all.begin(), all.end(), m), all.end());
          delete m;
        },
        0, 0);
  }
} g_browserPanelRegistration;

}  // namespace

// Collects each panel's window handle and current URL. The list itself is walked without taking
// the mutex.
std::vector<Quillon::Host::BrowserPanelPage> Quillon::Host::BrowserPanels() {
  std::vector<BrowserPanelPage> out;
  for (BrowserPanelModule* m : Panels()) out.push_back({m->m_hWnd, m->Url()});
  return out;
}
