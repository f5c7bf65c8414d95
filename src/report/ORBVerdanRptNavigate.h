// The indicator navigator of the plan editor: the indicator catalogue as a tree,
// downloaded one folder at a time from the plan service. A folder whose "hasson"
// is true shows the child "数据加载中..." until its children arrive; a double click
// on an indicator posts it to the editor (0x65E6 with its ReportNodeData*).
#pragma once

#include <deque>
#include <map>
#include <string>
#include <utility>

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
  static constexpr int kRootSection = 1;  // the A-share catalogue, as the report's indicator tree

  BOOL OnCreate() override;
  void OnSize(UINT type, int cx, int cy) override;
  LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp) override;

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
  void SendNext();

  TavTreeCtrl m_tree;
  std::map<int, ReportView::TreeIndexData::ReportNodeDataPtr> m_nodes;  // by item data
  int m_current = -1;                                                   // section id of the request in flight
  HTREEITEM m_currentItem = nullptr;                                    // its folder
  std::deque<std::pair<HTREEITEM, int>> m_waiting;                      // folders asked for after it
};

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
