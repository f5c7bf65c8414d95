// The user's frame menu: the tree of menu items the server assigns to the user's
// group, its local copy and the workspace files it names, and the two addresses the
// whole module is built on (the API base and the web domain).
//
// One instance per process (GetInstance), built on first use. After the logon the
// host runs the menu update for the logon group:
//
//   FrameMenu::SetApiBaseOverride(apiUrl);          // optional, host program: --api
//   int ok = FrameMenu::UpdateForLogonGroup();       // UpdateMenu(__logon_group__)
//
// Files below the user's workspace folder "<home>syswsp/<account>/":
//   localmenu.json     the document of the last accepted update
//   downloadmenu.json  the last accepted reply
//   <folder>/<folder>/<name><suffix>   the workspace files of kind-1 items
#pragma once

#include <json/json.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "frame/FrameMenuItem.h"
#include "host/Types.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {

// Posted to the left frame by GoToWebWorkspace: wParam = address of the URL's
// characters (FrameMenu::GetPendingUrl()), lParam = 0.
constexpr UINT kMsgGoToWebWorkspace = 26105;  // 0x65F9

class FrameMenu {
 public:
  using ItemMap = std::map<utility::string_t, FrameMenuItemPtr>;

  // The single instance, constructed on first use.
  static FrameMenu& GetInstance();
  // Runs UpdateMenu(__logon_group__) on the single instance (the logon's
  // bUpdateFrameMenu step).
  static int UpdateForLogonGroup();

  // API base for this run, chosen by the host program (the --api URL or the
  // embedded services): acts as if the "ApiDomain" key held it. Empty clears it.
  // Also applied to an instance that already exists.
  static void SetApiBaseOverride(const utility::string_t& url);
  static utility::string_t GetApiBaseOverride();

  // Sets the paths (when a logon account is set) and creates the workspace folder,
  // writes the default web domain to the module configuration file, reads the API
  // base. Never touches the network. Public: the update builds a temporary one.
  FrameMenu();
  ~FrameMenu();
  FrameMenu(const FrameMenu&) = delete;
  FrameMenu& operator=(const FrameMenu&) = delete;

  // The whole update: previous local menu, menu request, changed/new/missing
  // workspace files, local menu file. Nonzero when the menu request completed
  // without an exception. A successful reply replaces the model (a relogon does
  // not append the items again).
  int UpdateMenu(const utility::string_t& group);
  // Posts the menu request for the group and waits: 1 after a reply of any status,
  // 0 after an exception. A 200 reply that parses replaces the model and is saved
  // to downloadmenu.json.
  int DownLoad(const utility::string_t& group);
  // Adds the items of a menu document to the model (drop rules in the .cpp).
  bool ParseMenu(const Json::Value& document);
  // Parses localmenu.json into the model.
  bool LoadLocalMenu();
  // Writes the document to downloadmenu.json (atomic replace); returns 1.
  int SaveJsonFile(const Json::Value& document);
  // Fetches the listed kind-1 items one after another.
  void DownloadFile(const std::vector<FrameMenuItemPtr>& items);

  FrameMenuItemPtr FindItemById(int32_t id) const;
  // fileItems first, then urlItems, then otherItems.
  FrameMenuItemPtr FindItemByName(const utility::string_t& name) const;

  // Opens a web page through the left frame (kMsgGoToWebWorkspace); 0 when no
  // left frame window is registered.
  int GoToWebWorkspace(const utility::string_t& url);

  // ---- read access (UI thread, after the update) ----
  const utility::string_t& GetGroup() const { return group_; }
  const std::vector<FrameMenuItemPtr>& GetTopItems() const { return topItems_; }
  const ItemMap& GetUrlItems() const { return urlItems_; }
  const ItemMap& GetFileItems() const { return fileItems_; }
  const ItemMap& GetOtherItems() const { return otherItems_; }
  const std::map<int32_t, FrameMenuItemPtr>& GetItemsById() const { return itemsById_; }
  const utility::string_t& GetLocalMenuPath() const { return localMenuPath_; }
  const utility::string_t& GetDownloadMenuPath() const { return downloadMenuPath_; }
  const utility::string_t& GetWorkspaceDir() const { return workspaceDir_; }
  const utility::string_t& GetPendingUrl() const { return pendingUrl_; }
  HWND GetNotifyWindow() const { return notifyWindow_; }
  void SetNotifyWindow(HWND hwnd) { notifyWindow_ = hwnd; }

  // Host (and port) of the edition's web pages, without scheme.
  utility::string_t GetWebDomain() const;
  // Scheme, host and port of the API.
  utility::string_t GetApiBase() const;

  // Outcome of the last DownloadFile: local paths written, and targets that failed.
  const std::vector<utility::string_t>& GetFetchedFiles() const { return fetched_; }
  const std::vector<utility::string_t>& GetFailedFiles() const { return failed_; }

 private:
  struct Model {
    utility::string_t group;
    std::vector<FrameMenuItemPtr> topItems;
    ItemMap urlItems, fileItems, otherItems;
    std::map<int32_t, FrameMenuItemPtr> itemsById;
  };

  void SetPaths();
  bool ParseInto(const Json::Value& document, Model& model);
  bool ParseItem(const Json::Value& object, const FrameMenuItemPtr& item, const FrameMenuItemPtr& parent, Model& model);
  static void IndexItem(const FrameMenuItemPtr& item, Model& model);
  void Adopt(Model&& model);
  void SetWebDomain(const utility::string_t& domain, bool writeConfig);

  utility::string_t group_;
  std::vector<FrameMenuItemPtr> topItems_;
  ItemMap urlItems_;
  ItemMap fileItems_;
  ItemMap otherItems_;
  std::map<int32_t, FrameMenuItemPtr> itemsById_;
  utility::string_t localMenuPath_;
  utility::string_t downloadMenuPath_;
  utility::string_t workspaceDir_;
  HWND notifyWindow_ = nullptr;
  utility::string_t pendingUrl_;
  mutable std::mutex addressMutex_;  // webDomain_ and apiBase_ are read from workers
  utility::string_t webDomain_;
  utility::string_t apiBase_;

  std::vector<utility::string_t> fetched_;
  std::vector<utility::string_t> failed_;
};

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
