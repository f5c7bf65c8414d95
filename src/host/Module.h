// Window modules, panels and panel containers of the host framework, and the
// registrations that let the host create the module's types by name or kind.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/Types.h"
#include "host/Window.h"

namespace Quillon {
namespace ORB {
class IORBModule {
 public:
  virtual ~IORBModule() = default;
};
}  // namespace ORB
}  // namespace Quillon

class ORBPanelContainer;

// Base of every window module. The host creates the module's window and calls the
// callbacks on the user-interface thread.
class TavModule9 : public Quillon::ORB::IORBModule {
 public:
  TavModule9() = default;
  ~TavModule9() override = default;

  virtual BOOL OnCreate() { return TRUE; }
  // Every message that is not one of the callbacks below.
  virtual LRESULT OnMessage(UINT /*msg*/, WPARAM /*wp*/, LPARAM /*lp*/) { return 0; }
  virtual BOOL OnCommand(WPARAM /*wp*/, LPARAM /*lp*/) { return FALSE; }
  virtual void OnSize(UINT /*type*/, int /*cx*/, int /*cy*/) {}
  virtual void OnTimer(UINT_PTR /*id*/) {}
  virtual void OnNcDestory() {}
  virtual LRESULT OnRequestData(WPARAM /*wp*/, LPARAM /*lp*/) { return 0; }

  HWND GetSafeHwnd() const { return m_hWnd; }
  // Posts to every module of the own container.
  BOOL PanelPostMessage(UINT msg, WPARAM wp, LPARAM lp);
  // Posts to every module of the workspace (all modules below the same top window).
  BOOL PostAllModuleMessage(UINT msg, WPARAM wp, LPARAM lp);
  HWND GetMainFrame() const;
  BOOL OpenWorkspace(const utility::string_t& name);
  ORBPanelContainer* GetPanelContainer() const { return m_pContainer; }
  const std::string& GetModuleName() const { return m_strModuleName; }

  // What the module tells the frame about itself (the host's module flags).
  bool m_bPortfolioAware = false;  // follows the current portfolio
  bool m_bSelfStockBlock = false;  // shows self-selected blocks
  bool m_bAcceptStock = false;     // shows the current security
  int m_nStockMarket = 0;          // market and kind of the securities it shows (0: any)
  int m_nStockKind = 0;
  utility::string_t m_strStockCode;  // code of the security it shows, without suffix ("": any)

  // Set by the host when it creates the module.
  HWND m_hWnd = nullptr;
  ORBPanelContainer* m_pContainer = nullptr;
  std::string m_strModuleName;
};

typedef TavModule9* (*ModuleCreateFunc)();
typedef void (*ModuleDestroyFunc)(TavModule9*);

// WinKit9 registration of a window-module type name.
int uwpMyRegister(const char* typeName, ModuleCreateFunc create, ModuleDestroyFunc destroy, int, int);

// A panel: a window that holds modules and lays them out to fill it.
class TavPanel9 {
 public:
  TavPanel9() = default;
  virtual ~TavPanel9();
  BOOL Create(HWND parent, const RECT& rc, ORBPanelContainer* owner = nullptr);
  // Creates a module of a registered type in this panel; null when the type is unknown.
  TavModule9* AddModule(const std::string& typeName);
  void RemoveAll();
  const std::vector<TavModule9*>& Modules() const { return modules_; }
  HWND GetSafeHwnd() const { return m_hWnd; }
  void Layout();

  HWND m_hWnd = nullptr;

 private:
  ORBPanelContainer* owner_ = nullptr;
  std::vector<TavModule9*> modules_;
};

// Module parameters of a container: the module types it holds, with attributes.
struct ORBModuleParam {
  std::string typeName;
  std::map<std::string, std::string> attributes;
};
typedef std::vector<ORBModuleParam> ORBModuleParams;

class ORBPanelContainer {
 public:
  explicit ORBPanelContainer(int kind = 0) : kind_(kind) {}
  virtual ~ORBPanelContainer();

  // Registers a panel container name with the host.
  static BOOL Register(const utility::string_t& name, int flag);
  static bool IsRegistered(const utility::string_t& name);

  virtual HWND CreateContainerWindow(const RECT& rc, HWND parent, UINT id);
  // Fills the container with modules; the default creates one module per parameter.
  virtual BOOL CreatePanelContent(const ORBModuleParams& params, int flag);
  virtual void OnInitPanelRelation() {}
  // Messages sent or posted to the container window; the default hands custom
  // messages to its modules.
  virtual LRESULT OnContainerMessage(UINT msg, WPARAM wp, LPARAM lp);

  void SetName(const utility::string_t& name) { name_ = name; }
  const utility::string_t& GetName() const { return name_; }
  // Opens the panel from a saved configuration file (module types one per line).
  BOOL OpenPanel(const utility::string_t& name, const std::string& configPath, int flag, const ORBModuleParams& params);
  BOOL Save(const std::string& configPath) const;
  void SetFriendPanelContainer(ORBPanelContainer* p) { friend_ = p; }
  ORBPanelContainer* GetFriendPanelContainer() const { return friend_; }
  void SetAttributeEx(const utility::string_t& name, const utility::string_t& value) { attributes_[name] = value; }
  utility::string_t GetAttributeEx(const utility::string_t& name) const;
  void Clear();
  void ShowPanel(BOOL show);

  HWND GetSafeHwnd() const { return m_hWnd; }
  int GetKind() const { return kind_; }
  UINT GetControlId() const { return id_; }
  TavPanel9* GetPanel() { return &panel_; }
  const std::vector<TavModule9*>& Modules() const { return panel_.Modules(); }
  // Posts to every module of the container.
  BOOL PostToModules(UINT msg, WPARAM wp, LPARAM lp);

  HWND m_hWnd = nullptr;

 protected:
  int kind_;
  UINT id_ = 0;
  utility::string_t name_;
  ORBPanelContainer* friend_ = nullptr;
  std::map<utility::string_t, utility::string_t> attributes_;
  TavPanel9 panel_;
};

typedef ORBPanelContainer* (*PanelCreateFunc)();
typedef void (*PanelDestroyFunc)(ORBPanelContainer*);

class ORBPanelCreateFactory {
 public:
  static BOOL Register(int kind, PanelCreateFunc create, PanelDestroyFunc destroy);
  static ORBPanelContainer* CreateORBPanelContainer(int kind);
  static void DestroyORBPanelContainer(ORBPanelContainer* container);
  static bool IsRegistered(int kind);
  static std::vector<int> RegisteredKinds();
};

class ORBWndClassManager {
 public:
  struct Entry {
    utility::string_t name, caption, image;
    int flag = 0;
  };
  BOOL Register(const utility::string_t& name, const utility::string_t& caption, const utility::string_t& image,
                int flag);
  const Entry* Find(const utility::string_t& name) const;

 private:
  std::map<utility::string_t, Entry> entries_;
};
extern ORBWndClassManager g_ORBModuleClassManager;

namespace Quillon {
namespace Host {

bool IsModuleTypeRegistered(const std::string& typeName);
std::vector<std::string> RegisteredModuleTypes();
// Creates a module of a registered type with its window under parent; null when unknown.
TavModule9* CreateModule(const std::string& typeName, HWND parent, ORBPanelContainer* owner = nullptr);
// Calls OnNcDestory, destroys the window and hands the object to its destroy function.
void DestroyModule(TavModule9* module);
// Finds the module that owns a window.
TavModule9* ModuleFromWindow(HWND hwnd);

void SetMainFrame(HWND frame);
HWND GetMainFrameWindow();
// Who handles TavModule9::OpenWorkspace (the host program's document area).
void SetWorkspaceOpener(std::function<BOOL(const utility::string_t&)> opener);

}  // namespace Host
}  // namespace Quillon
