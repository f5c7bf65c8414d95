// The indicator panel of a report workspace: a search box over the indicator
// catalogue and the catalogue as a tree, downloaded one folder at a time. A double
// click on an indicator posts it to the workspace (kMsgAddIndex) as a
// ReportNodeData*; the node lives as long as the panel.
#pragma once

#include <json/json.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "host/Controls.h"
#include "host/Module.h"
#include "host/TreeCtrl.h"
#include "report/IndexSearchOperation.h"
#include "report/ReportNodeData.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {
namespace ReportView {
namespace TreeIndexData {

constexpr UINT kTreeCtrlId = 0x1001;
constexpr UINT kSearchEditId = 0x1002;
// Posted to the workspace with lParam = the chosen indicator's ReportNodeData*.
constexpr UINT kMsgAddIndex = 0x65E6;
constexpr const char* kPlaceholderText = "加载数据中.....";
// Internal: a folder reply is waiting in the inbox.
constexpr UINT kMsgFolderReply = WM_USER + 0x2E01;

class ORBTreeIndexData : public TavModule9 {
 public:
  ORBTreeIndexData() : ORBTreeIndexData("1") {}
  ~ORBTreeIndexData() override;

  BOOL OnCreate() override;
  void OnSize(UINT type, int cx, int cy) override;
  LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp) override;
  BOOL OnCommand(WPARAM wp, LPARAM lp) override;
  void OnNcDestory() override;

  // The search box's text changed (typed, or set here): the indicators whose names
  // match are searched. While a search is in flight the latest text waits and is
  // searched when it ends, so the list always answers what the box shows.
  void OnSearchText(const utility::string_t& text);
  // The search box's list is up to date with its text.
  bool IsSearchSettled() const { return m_searchOperation.IsAsyncFinish() && !m_searchPending; }

  // Starts the download of one folder (TVI_ROOT for the root). Nothing happens
  // while the same folder is already being downloaded.
  void DownLoadData(const utility::string_t& nodename, const utility::string_t& sectionid, HTREEITEM item);
  void OnClickTree();
  void OnDblClickTree();
  void OnSelectSearchIndex(int index);
  // Opens the tree along a guid path ("folder/folder/guid"), downloading folders
  // that are not loaded on the way.
  void OpenGuidPath(const utility::string_t& nodeName, const utility::string_t& guidpath);

  const utility::string_t& GetSectionId() const { return m_strSectionId; }
  TavTreeCtrl& GetTreeCtrl() { return m_treeCtrl; }
  IndexSearchOperation& GetSearchOperation() { return m_searchOperation; }
  Quillon::UI::Control::SingleControl* GetSearchEdit() const { return m_pSearchEdit; }
  COLORREF GetBackgroundColor() const { return 0xFFFFFF; }
  // Group name of the last indicator posted (text of its top-level item).
  const utility::string_t& GetGroupName() const { return m_strGroupName; }

  ReportNodeDataPtr NodeFromItem(HTREEITEM item) const;
  ReportNodeDataPtr FindFolder(const utility::string_t& sectionid) const;
  ReportNodeDataPtr FindIndex(const utility::string_t& guid) const;
  // Loaded: some child carries non-zero item data (the root: any child at all).
  bool IsFolderLoaded(HTREEITEM item) const;
  // Folder downloads in flight, and a guid path still being opened.
  size_t PendingDownloads() const { return m_inFlight.size(); }
  bool IsOpeningPath() const { return !m_openPath.empty(); }
  HTREEITEM FindChildByKey(HTREEITEM parent, const utility::string_t& key) const;
  // Puts the elements of a folder reply under `folder` (TVI_ROOT for the root),
  // replacing its placeholder; false, and the folder left as it was, when the
  // reply is not a success or the folder is gone.
  bool ApplyFolderReply(HTREEITEM folder, const Json::Value& reply);

 protected:
  explicit ORBTreeIndexData(const char* sectionId);

 private:
  struct Reply {
    HTREEITEM item;
    utility::string_t nodename, sectionid;
    bool parsed;
    Json::Value json;
  };
  struct Inbox;

  void HandleReplies();
  void HandleFolderReply(const Reply& reply);
  void ContinueOpenPath();
  HTREEITEM TopLevelAncestor(HTREEITEM item) const;

  utility::string_t m_strSectionId;
  TavTreeCtrl m_treeCtrl;
  Quillon::UI::Control::ControlCreator m_controls;
  Quillon::UI::Control::SingleControl* m_pSearchEdit = nullptr;
  IndexSearchOperation m_searchOperation;
  std::map<utility::string_t, ReportNodeDataPtr> m_mapFolders;  // by section id
  std::map<utility::string_t, ReportNodeDataPtr> m_mapIndexes;  // by guid
  std::map<int, ReportNodeDataPtr> m_mapNodes;                  // by item data
  utility::string_t m_strGroupName;
  std::shared_ptr<Inbox> m_inbox;
  std::set<HTREEITEM> m_inFlight;
  // Path being opened: the remaining keys and the item reached so far.
  std::vector<utility::string_t> m_openPath;
  HTREEITEM m_openItem = nullptr;
  bool m_searchPending = false;  // the box's text changed while a search ran
};

class ORBTreeIndexHKData : public ORBTreeIndexData {
 public:
  ORBTreeIndexHKData() : ORBTreeIndexData("2") {}
};

class ORBTreeIndexNEWOTCBBData : public ORBTreeIndexData {
 public:
  ORBTreeIndexNEWOTCBBData() : ORBTreeIndexData("3") {}
};

class ORBTreeIndexGlobalData : public ORBTreeIndexData {
 public:
  ORBTreeIndexGlobalData() : ORBTreeIndexData("4001") {}
};

}  // namespace TreeIndexData
}  // namespace ReportView
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
