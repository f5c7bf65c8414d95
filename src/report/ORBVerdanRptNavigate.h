// The indicator navigator of the plan editor: a search box over the indicator
// catalogue and the catalogue as a tree, downloaded one folder at a time from the
// plan service. A folder whose "hasson" is true shows the child "数据加载中..."
// until its children arrive; a double click on an indicator posts it to the editor
// (0x65E6 with its ReportNodeData*). Typing in the search box lists the folder
// paths of the indicators whose names contain the text; choosing one opens the
// tree along that path and selects the indicator.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "frame/IndexEditSearchOper.h"
#include "host/Controls.h"
#include "host/Module.h"
#include "host/TreeCtrl.h"
#include "report/ReportNodeData.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {

constexpr const char* kRptNavigatePlaceholder = "数据加载中...";

class ORBVerdanRptNavigate : public TavModule9 {
 public:
  static constexpr UINT kTreeId = 0x2003;
  static constexpr UINT kSearchEditId = 0x2004;
  static constexpr int kSearchHeight = 40;
  static constexpr int kRootSection = 1;  // the A-share catalogue, as the report's indicator tree
  // Posted to the navigator when the latest search has finished.
  static constexpr UINT kMsgSearchFinished = 0x0400 + 0x2E11;  // WM_USER + 0x2E11

  BOOL OnCreate() override;
  void OnSize(UINT type, int cx, int cy) override;
  LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp) override;
  BOOL OnCommand(WPARAM wp, LPARAM lp) override;

  // The search box's text changed (typed, or set here): a search for it starts and
  // supersedes one still running. An empty text empties the list.
  void OnSearchText(const utility::string_t& text);
  // The search's list, for the text the box shows, is complete.
  bool IsSearchSettled() const { return m_search.IsAsyncFinish(); }
  // The entries listed under the box: those of the catalogue this tree shows.
  std::vector<IndexEditSearchItem> GetSearchEntries() const;
  // The user chose entry `index` of the list: the tree opens along its path,
  // downloading folders on the way, and selects the indicator. False for an index
  // outside the list.
  bool ChooseSearchEntry(int index);
  bool IsOpeningPath() const { return !m_openPath.empty(); }
  Quillon::UI::Control::SingleControl* GetSearchEdit() const { return m_pSearchEdit; }

  // Requests the children of a folder (TVI_ROOT: the root section). The replies
  // carry nothing that names their folder, so one folder is asked at a time and
  // every reply answers the request in flight; later folders wait their turn.
  // FALSE when the folder is asked or waiting already.
  BOOL DownLoadFolder(HTREEITEM item, int sectionid);
  void OnClickTree();
  void OnDblClickTree();

  TavTreeCtrl& GetTreeCtrl() { return m_tree; }
  ReportView::TreeIndexData::ReportNodeDataPtr NodeFromItem(HTREEITEM item) const;
  size_t PendingDownloads() const { return (m_current >= 0 ? 1 : 0) + m_waiting.size(); }

 private:
  void OnFolderReply(const std::string& body);
  void ApplyFolderReply(HTREEITEM folder, const std::string& body);
  void SendNext();
  bool IsFolderLoaded(HTREEITEM item) const;
  HTREEITEM FindChildByKey(HTREEITEM parent, const utility::string_t& key) const;
  // Walks the path being opened as far as the loaded folders allow.
  void ContinueOpenPath();

  TavTreeCtrl m_tree;
  std::map<int, ReportView::TreeIndexData::ReportNodeDataPtr> m_nodes;  // by item data
  int m_current = -1;                                                   // section id of the request in flight
  HTREEITEM m_currentItem = nullptr;                                    // its folder
  std::deque<std::pair<HTREEITEM, int>> m_waiting;                      // folders asked for after it
  Quillon::UI::Control::ControlCreator m_controls;
  Quillon::UI::Control::SingleControl* m_pSearchEdit = nullptr;
  IndexEditSearchOper m_search;
  // Path being opened: the keys still to walk and the item reached so far.
  std::vector<utility::string_t> m_openPath;
  HTREEITEM m_openItem = nullptr;
};

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
