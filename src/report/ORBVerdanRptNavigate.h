// The indicator navigator of the plan editor: the indicator catalogue as a tree,
// downloaded one folder at a time from the plan service. A folder whose "hasson"
// is true shows the child "数据加载中..." until its children arrive; a double click
// on an indicator posts it to the editor (0x65E6 with its ReportNodeData*).
#pragma once

#include <map>
#include <set>
#include <string>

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
  static constexpr int kRootSection = 0;

  BOOL OnCreate() override;
  void OnSize(UINT type, int cx, int cy) override;
  LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp) override;

  // Requests the children of a folder (TVI_ROOT: the root section).
  BOOL DownLoadFolder(HTREEITEM item, int sectionid);
  void OnClickTree();
  void OnDblClickTree();

  TavTreeCtrl& GetTreeCtrl() { return m_tree; }
  ReportView::TreeIndexData::ReportNodeDataPtr NodeFromItem(HTREEITEM item) const;
  size_t PendingDownloads() const { return m_inFlight.size(); }

 private:
  void OnFolderReply(const std::string& body);

  TavTreeCtrl m_tree;
  std::map<int, ReportView::TreeIndexData::ReportNodeDataPtr> m_nodes;  // by item data
  std::map<int, HTREEITEM> m_folderItems;                               // section id -> item
  std::set<int> m_inFlight;                                             // section ids
};

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
