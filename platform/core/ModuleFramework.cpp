// Module and panel-container registrations, module windows, panels, containers.
#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <sstream>

#include "host/Log.h"
#include "host/Module.h"
#include "host/SysKit.h"

// Table of window-class entries, filled by Register and read by Find.
ORBWndClassManager g_ORBModuleClassManager;

namespace {

struct ModuleType {
  ModuleCreateFunc create = nullptr;
  ModuleDestroyFunc destroy = nullptr;
};

struct PanelKind {
  PanelCreateFunc create = nullptr;
  PanelDestroyFunc destroy = nullptr;
};

// moduleByWindow serves ModuleFromWindow and PostAllModuleMessage. destroyOf holds the destroy
// function captured at creation, and an entry in it marks a module as live. panelDestroyOf does
// the same for containers.
struct Registry {
  std::mutex mutex;  // guards the members below
  std::map<std::string, ModuleType> types;
  std::map<int, PanelKind> kinds;
  std::set<utility::string_t> containerNames;
  std::map<HWND, TavModule9*> moduleByWindow;
  std::map<TavModule9*, ModuleDestroyFunc> destroyOf;
  std::map<ORBPanelContainer*, PanelDestroyFunc> panelDestroyOf;
  HWND mainFrame = nullptr;
  std::function<BOOL(const utility::string_t&)> opener;
};

Registry& R() {
  static Registry* r = new Registry();  // registrations run during static initialisation
  return *r;
}

// Follows parents to the root. A parentless window is its own top.
HWND TopAncestor(HWND h) {
  HWND top = h;
  for (HWND p = GetParent(h); p; p = GetParent(p)) top = p;
  return top;
}

// WM_SIZE unpacks lp as MoveWindow packs it. Example: 0x02580320 gives OnSize(0, 800, 600).
// WM_COMMAND returns the module's result, and unlisted messages go to OnMessage.
LRESULT ModuleProc(TavModule9* m, HWND, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CREATE:
    case WM_DESTROY:
      return 0;
    case WM_SIZE:
      m->OnSize(0, (int)(lp & 0xFFFF), (int)((lp >> 16) & 0xFFFF));
      return 0;
    case WM_TIMER:
      m->OnTimer(wp);
      return 0;
    case WM_COMMAND:
      return m->OnCommand(wp, lp);
    default:
      return m->OnMessage(msg, wp, lp);
  }
}

// Registers a host panel kind that only holds what it is given (the right-side panel).
struct HostKinds {
  // Runs during static initialisation. It relies on R() building the registry on first use.
  HostKinds() {
    ORBPanelCreateFactory::Register(
        8, []() -> ORBPanelContainer* { return new ORBPanelContainer(8); }, [](ORBPanelContainer* p) { delete p; });
  }
};
HostKinds g_hostKinds;

}  // namespace

// Returns 0 for a null name or create function. Registering a name again replaces the earlier
// entry. The trailing ints are ignored.
int uwpMyRegister(const char* typeName, ModuleCreateFunc create, ModuleDestroyFunc destroy, int, int) {
  if (!typeName || !create) return 0;
  std::lock_guard<std::mutex> lock(R().mutex);
  R().types[typeName] = {create, destroy};
  return 1;
}

// Inside a container the message reaches every module in its panel, this one included. Without a
// container it goes only to this module's window.
BOOL TavModule9::PanelPostMessage(UINT msg, WPARAM wp, LPARAM lp) {
  if (m_pContainer) return m_pContainer->PostToModules(msg, wp, lp);
  return PostMessage(m_hWnd, msg, wp, lp);
}

// Targets are the modules whose top ancestor matches this one's. They are collected under the lock
// and posted to after it is released. Returns TRUE if any post succeeded.
BOOL TavModule9::PostAllModuleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  HWND top = TopAncestor(m_hWnd);
  std::vector<HWND> targets;
  {
    std::lock_guard<std::mutex> lock(R().mutex);
    for (auto& e : R().moduleByWindow)
      if (TopAncestor(e.first) == top) targets.push_back(e.first);
  }
  BOOL any = FALSE;
  for (HWND h : targets) any |= PostMessage(h, msg, wp, lp);
  return any;
}

HWND TavModule9::GetMainFrame() const { return Quillon::Host::GetMainFrameWindow(); }

// The opener is called outside the lock, so it may create modules or containers.
BOOL TavModule9::OpenWorkspace(const utility::string_t& name) {
  std::function<BOOL(const utility::string_t&)> opener;
  {
    std::lock_guard<std::mutex> lock(R().mutex);
    opener = R().opener;
  }
  if (!opener) {
    TavChartLog::LogWarning("[host] no document area to open workspace %s", name.c_str());
    return FALSE;
  }
  return opener(name);
}

namespace Quillon {
namespace Host {

bool IsModuleTypeRegistered(const std::string& typeName) {
  std::lock_guard<std::mutex> lock(R().mutex);
  return R().types.count(typeName) != 0;
}

std::vector<std::string> RegisteredModuleTypes() {
  std::lock_guard<std::mutex> lock(R().mutex);
  std::vector<std::string> out;
  for (auto& t : R().types) out.push_back(t.first);
  return out;
}

// The window starts with a no-op proc, so WM_CREATE never reaches the module. The real proc is
// installed only after registration. ShowWindow then routes WM_SHOWWINDOW to OnMessage before
// OnCreate runs. Returns nullptr for an unknown type or a null create result.
TavModule9* CreateModule(const std::string& typeName, HWND parent, ORBPanelContainer* owner) {
  ModuleType t;
  {
    std::lock_guard<std::mutex> lock(R().mutex);
    auto it = R().types.find(typeName);
    if (it == R().types.end()) return nullptr;
    t = it->second;
  }
  TavModule9* m = t.create();
  if (!m) return nullptr;
  m->m_strModuleName = typeName;
  m->m_pContainer = owner;
  m->m_hWnd = CreateHostWindow([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; }, parent, typeName);
  {
    std::lock_guard<std::mutex> lock(R().mutex);
    R().moduleByWindow[m->m_hWnd] = m;
    R().destroyOf[m] = t.destroy;
  }
  SetWindowProc(m->m_hWnd, [m](HWND h, UINT msg, WPARAM wp, LPARAM lp) { return ModuleProc(m, h, msg, wp, lp); });
  ShowWindow(m->m_hWnd, SW_SHOW);
  m->OnCreate();
  return m;
}

// A module that is unknown or already destroyed returns early. The proc becomes a no-op before
// DestroyWindow, so WM_DESTROY and any queued messages do not reach the object. The object is then
// released by its registered destroy function, or by delete.
void DestroyModule(TavModule9* m) {
  if (!m) return;
  ModuleDestroyFunc destroy = nullptr;
  {
    std::lock_guard<std::mutex> lock(R().mutex);
    auto it = R().destroyOf.find(m);
    if (it == R().destroyOf.end()) return;
    destroy = it->second;
    R().destroyOf.erase(it);
    R().moduleByWindow.erase(m->m_hWnd);
  }
  m->OnNcDestory();
  HWND h = m->m_hWnd;
  SetWindowProc(h, [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
  DestroyWindow(h);
  if (destroy)
    destroy(m);
  else
    delete m;
}

TavModule9* ModuleFromWindow(HWND hwnd) {
  std::lock_guard<std::mutex> lock(R().mutex);
  auto it = R().moduleByWindow.find(hwnd);
  return it == R().moduleByWindow.end() ? nullptr : it->second;
}

void SetMainFrame(HWND frame) {
  std::lock_guard<std::mutex> lock(R().mutex);
  R().mainFrame = frame;
}

HWND GetMainFrameWindow() {
  std::lock_guard<std::mutex> lock(R().mutex);
  return R().mainFrame;
}

void SetWorkspaceOpener(std::function<BOOL(const utility::string_t&)> opener) {
  std::lock_guard<std::mutex> lock(R().mutex);
  R().opener = std::move(opener);
}

}  // namespace Host
}  // namespace Quillon

// ---- panels ----

TavPanel9::~TavPanel9() {
  // Modules go first, so their windows are destroyed before the panel's own window.
  RemoveAll();
  if (IsWindow(m_hWnd)) DestroyWindow(m_hWnd);
}

// The proc captures this and re-lays out modules on each WM_SIZE. The MoveWindow below triggers
// the first layout.
BOOL TavPanel9::Create(HWND parent, const RECT& rc, ORBPanelContainer* owner) {
  owner_ = owner;
  m_hWnd = Quillon::Host::CreateHostWindow(
      [this](HWND, UINT msg, WPARAM, LPARAM) -> LRESULT {
        if (msg == WM_SIZE) Layout();
        return 0;
      },
      parent, "TavPanel9");
  MoveWindow(m_hWnd, (int)rc.left, (int)rc.top, (int)(rc.right - rc.left), (int)(rc.bottom - rc.top), FALSE);
  ShowWindow(m_hWnd, SW_SHOW);
  return m_hWnd != nullptr;
}

// The module becomes a child of the panel window, shares the panel's container, and is sized to
// fill the client area.
TavModule9* TavPanel9::AddModule(const std::string& typeName) {
  TavModule9* m = Quillon::Host::CreateModule(typeName, m_hWnd, owner_);
  if (!m) return nullptr;
  modules_.push_back(m);
  Layout();
  return m;
}

// Swapping first leaves modules_ empty while modules are destroyed, so Layout never walks
// destroyed pointers.
void TavPanel9::RemoveAll() {
  std::vector<TavModule9*> mods;
  mods.swap(modules_);
  for (TavModule9* m : mods) Quillon::Host::DestroyModule(m);
}

// Every module fills the whole client area at the origin. TRUE also bumps each module's paint
// count.
void TavPanel9::Layout() {
  RECT rc;
  if (!GetClientRect(m_hWnd, &rc)) return;
  for (TavModule9* m : modules_) MoveWindow(m->m_hWnd, 0, 0, (int)rc.right, (int)rc.bottom, TRUE);
}

// ---- containers ----

ORBPanelContainer::~ORBPanelContainer() {
  // The proc captures this, so it is replaced with a no-op before DestroyWindow. Then neither
  // WM_DESTROY nor the children's teardown can call back into the container.
  Clear();
  HWND h = m_hWnd;
  m_hWnd = nullptr;
  if (IsWindow(h)) {
    Quillon::Host::SetWindowProc(h, [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
    DestroyWindow(h);
  }
}

// Only records the name, and duplicates collapse into one entry. The int is ignored.
BOOL ORBPanelContainer::Register(const utility::string_t& name, int) {
  std::lock_guard<std::mutex> lock(R().mutex);
  R().containerNames.insert(name);
  return TRUE;
}

bool ORBPanelContainer::IsRegistered(const utility::string_t& name) {
  std::lock_guard<std::mutex> lock(R().mutex);
  return R().containerNames.count(name) != 0;
}

// On WM_SIZE the inner panel is resized to fill the container's client area. Other messages,
// except create and destroy, are sent to each module.
HWND ORBPanelContainer::CreateContainerWindow(const RECT& rc, HWND parent, UINT id) {
  id_ = id;
  m_hWnd = Quillon::Host::CreateHostWindow(
      [this](HWND, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
        if (msg == WM_SIZE) {
          RECT r;
          GetClientRect(m_hWnd, &r);
          MoveWindow(panel_.m_hWnd, 0, 0, (int)r.right, (int)r.bottom, TRUE);
          return 0;
        }
        if (msg == WM_CREATE || msg == WM_DESTROY) return 0;
        return OnContainerMessage(msg, wp, lp);
      },
      parent, "ORBPanelContainer");
  MoveWindow(m_hWnd, (int)rc.left, (int)rc.top, (int)(rc.right - rc.left), (int)(rc.bottom - rc.top), FALSE);
  RECT inner;
  inner.right = rc.right - rc.left;
  inner.bottom = rc.bottom - rc.top;
  panel_.Create(m_hWnd, inner, this);
  return m_hWnd;
}

// Tries every listed type, even after a failure. Returns FALSE if any type was unknown, logging
// each one.
BOOL ORBPanelContainer::CreatePanelContent(const ORBModuleParams& params, int) {
  BOOL all = TRUE;
  for (const ORBModuleParam& p : params) {
    TavModule9* m = panel_.AddModule(p.typeName);
    if (!m) {
      TavChartLog::LogWarning("[ORBPanelContainer::CreatePanelContent] unknown module type %s", p.typeName.c_str());
      all = FALSE;
    }
  }
  return all;
}

// Sends to each module in order and returns the last module's result, or 0 when the panel is
// empty.
LRESULT ORBPanelContainer::OnContainerMessage(UINT msg, WPARAM wp, LPARAM lp) {
  LRESULT r = 0;
  for (TavModule9* m : panel_.Modules()) r = SendMessage(m->m_hWnd, msg, wp, lp);
  return r;
}

// The file lists one module type per line. After trimming, blank lines and lines starting with #
// are skipped. A readable file with at least one type overrides params. Example: "# panel
// x\nQuote\n" yields one module, Quote.
BOOL ORBPanelContainer::OpenPanel(const utility::string_t& name, const std::string& configPath, int flag,
                                  const ORBModuleParams& params) {
  std::string data;
  ORBModuleParams fromFile;
  if (Quillon::Path::ReadFile(configPath, data)) {
    std::istringstream in(data);
    std::string line;
    while (std::getline(in, line)) {
      line = Quillon::Text::Trim(line);
      if (!line.empty() && line[0] != '#') fromFile.push_back({line, {}});
    }
  }
  name_ = name;
  return CreatePanelContent(fromFile.empty() ? params : fromFile, flag);
}

// Writes a # header and then module names in panel order, the format OpenPanel reads back.
BOOL ORBPanelContainer::Save(const std::string& configPath) const {
  std::string out = "# panel " + name_ + "\n";
  for (TavModule9* m : panel_.Modules()) out += m->GetModuleName() + "\n";
  return Quillon::Path::WriteFileAtomic(configPath, out) ? TRUE : FALSE;
}

// Returns an empty string for a missing attribute.
utility::string_t ORBPanelContainer::GetAttributeEx(const utility::string_t& name) const {
  auto it = attributes_.find(name);
  return it == attributes_.end() ? utility::string_t() : it->second;
}

void ORBPanelContainer::Clear() { panel_.RemoveAll(); }

void ORBPanelContainer::ShowPanel(BOOL show) { ShowWindow(m_hWnd, show ? SW_SHOW : SW_HIDE); }

// Returns TRUE if at least one module's post succeeded.
BOOL ORBPanelContainer::PostToModules(UINT msg, WPARAM wp, LPARAM lp) {
  BOOL any = FALSE;
  for (TavModule9* m : panel_.Modules()) any |= PostMessage(m->m_hWnd, msg, wp, lp);
  return any;
}

// Rejects a null create function. Registering a kind again replaces it.
BOOL ORBPanelCreateFactory::Register(int kind, PanelCreateFunc create, PanelDestroyFunc destroy) {
  if (!create) return FALSE;
  std::lock_guard<std::mutex> lock(R().mutex);
  R().kinds[kind] = {create, destroy};
  return TRUE;
}

// Records the kind's destroy function for each created container, so DestroyORBPanelContainer can
// release it the matching way.
ORBPanelContainer* ORBPanelCreateFactory::CreateORBPanelContainer(int kind) {
  PanelKind k;
  {
    std::lock_guard<std::mutex> lock(R().mutex);
    auto it = R().kinds.find(kind);
    if (it == R().kinds.end()) return nullptr;
    k = it->second;
  }
  ORBPanelContainer* p = k.create();
  if (p) {
    std::lock_guard<std::mutex> lock(R().mutex);
    R().panelDestroyOf[p] = k.destroy;
  }
  return p;
}

// Containers this factory did not create are released with delete.
void ORBPanelCreateFactory::DestroyORBPanelContainer(ORBPanelContainer* container) {
  if (!container) return;
  PanelDestroyFunc destroy = nullptr;
  {
    std::lock_guard<std::mutex> lock(R().mutex);
    auto it = R().panelDestroyOf.find(container);
    if (it != R().panelDestroyOf.end()) {
      destroy = it->second;
      R().panelDestroyOf.erase(it);
    }
  }
  if (destroy)
    destroy(container);
  else
    delete container;
}

bool ORBPanelCreateFactory::IsRegistered(int kind) {
  std::lock_guard<std::mutex> lock(R().mutex);
  return R().kinds.count(kind) != 0;
}

std::vector<int> ORBPanelCreateFactory::RegisteredKinds() {
  std::lock_guard<std::mutex> lock(R().mutex);
  std::vector<int> out;
  for (auto& k : R().kinds) out.push_back(k.first);
  return out;
}

// An existing name is overwritten, and the call always returns TRUE.
BOOL ORBWndClassManager::Register(const utility::string_t& name, const utility::string_t& caption,
                                  const utility::string_t& image, int flag) {
  entries_[name] = {name, caption, image, flag};
  return TRUE;
}

// Returns nullptr for an unknown name.
const ORBWndClassManager::Entry* ORBWndClassManager::Find(const utility::string_t& name) const {
  auto it = entries_.find(name);
  return it == entries_.end() ? nullptr : &it->second;
}
