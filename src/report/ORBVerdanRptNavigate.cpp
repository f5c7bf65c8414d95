/*
 * Builds the indicator navigator: a search edit above a tree control whose folders are fetched
 * lazily from the plan service. Folder requests go through a one-at-a-time queue (m_current,
 * m_currentItem, m_waiting) because a reply does not say which folder it answers; OnFolderReply
 * pairs it with the request in flight, sends the next request and fills the folder. Nodes live in
 * m_nodes under the id stored as each tree item's data, and item data 0 marks the loading
 * placeholder. Choosing a search entry stores its key path in m_openPath, and ContinueOpenPath
 * walks it, pausing at each unloaded folder and resuming from that folder's reply.
 */
#include "report/ORBVerdanRptNavigate.h"

#include "host/Log.h"
#include "host/NetJson.h"
#include "host/SysKit.h"
#include "host/Window.h"
#include "report/ReportPlan.h"
#include "report/TreeIndexData.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {

using ReportView::TreeIndexData::ReportNodeData;
using ReportView::TreeIndexData::ReportNodeDataPtr;
namespace Plan = ReportView::ReportPlan;

namespace {
// Accepts a JSON bool, a nonzero integer, or the strings "1" and "true" in any case; everything
// else, null included, is false.
bool Truthy(const Json::Value& v) {
  if (v.isBool()) return v.asBool();
  if (v.isInt64()) return v.asInt64() != 0;
  if (v.isString()) return v.asString() == "1" || Text::EqualsNoCase(v.asString(), "true");
  return false;
}
constexpr WPARAM kEditChange = 0x0300;  // EN_CHANGE

// Folder keys double as section ids: 7 or "7" gives 7, and a string that stoi cannot read gives
// -1.
int SectionOf(const Json::Value& v) {
  if (v.isInt()) return v.asInt();
  if (v.isString()) {
    try {
      return std::stoi(v.asString());
    } catch (...) {
    }
  }
  return -1;
}
}  // namespace

BOOL ORBVerdanRptNavigate::OnCreate() {
  RECT rc;
  GetClientRect(m_hWnd, &rc);
  m_controls.SetParent(m_hWnd);
  m_pSearchEdit = m_controls.CreateEdit("CHART_EXTEND_EDIT", "", kSearchEditId, 0, 0, 0, kSearchHeight);
  if (m_pSearchEdit) m_pSearchEdit->SetBackgroundColor(0xFFFFFF);
  // The search asks the service that serves this tree, so its paths name these folders.
  m_search.SetServiceHost(Plan::PlanServiceHost());
  m_search.SetNotifyWindow(m_hWnd, kMsgSearchFinished);
  RECT trc = rc;
  trc.top = kSearchHeight;
  // Keeps the tree rectangle from inverting when the client area is shorter than the search strip.
  if (trc.bottom < trc.top) trc.bottom = trc.top;
  m_tree.Create(TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, trc, m_hWnd, kTreeId);
  m_tree.SetItemHeight(19);
  // Only the root folder is queued at creation; every deeper folder waits for a click or a search
  // path.
  DownLoadFolder(TVI_ROOT, kRootSection);
  return TRUE;
}

void ORBVerdanRptNavigate::OnSize(UINT, int cx, int cy) {
  m_controls.RepositionControls();
  // The tree takes everything below the search strip, and zero height when the panel is shorter
  // than the strip.
  m_tree.MoveWindow(0, kSearchHeight, cx, cy > kSearchHeight ? cy - kSearchHeight : 0);
}

BOOL ORBVerdanRptNavigate::OnCommand(WPARAM wp, LPARAM) {
  // In WM_COMMAND the low word of wp is the control id and the high word is the notification code,
  // so only EN_CHANGE from the search edit starts a search.
  if ((wp & 0xFFFF) == kSearchEditId && ((wp >> 16) & 0xFFFF) == kEditChange && m_pSearchEdit) {
    OnSearchText(m_pSearchEdit->GetWindowTextW());
    return TRUE;
  }
  return FALSE;
}

void ORBVerdanRptNavigate::OnSearchText(const utility::string_t& text) {
  // The text is written back only when it differs, so a call driven by the edit's own change does
  // not set the same text again.
  if (m_pSearchEdit && m_pSearchEdit->GetWindowTextW() != text) m_pSearchEdit->SetWindowTextW(text);
  if (text.empty()) return;
  m_search.CreateDownloadTask(text);
}

std::vector<IndexEditSearchItem> ORBVerdanRptNavigate::GetSearchEntries() const {
  std::vector<IndexEditSearchItem> entries;
  if (!m_pSearchEdit || m_pSearchEdit->GetWindowTextW().empty()) return entries;
  // The service searches every catalogue; this tree shows one. Its top folders
  // tell which paths lead into it (all of them until the root is loaded).
  const std::vector<HTREEITEM> tops = m_tree.GetChildren(TVI_ROOT);
  for (const IndexEditSearchItem& item : m_search.GetItems()) {
    const utility::string_t first = item.guidpath.substr(0, item.guidpath.find('/'));
    bool inTree = tops.empty();
    for (HTREEITEM top : tops) {
      ReportNodeDataPtr node = NodeFromItem(top);
      inTree = inTree || (node && node->key == first);
    }
    if (inTree) entries.push_back(item);
  }
  return entries;
}

bool ORBVerdanRptNavigate::ChooseSearchEntry(int index) {
  const std::vector<IndexEditSearchItem> entries = GetSearchEntries();
  if (index < 0 || (size_t)index >= entries.size()) return false;
  const IndexEditSearchItem& entry = entries[(size_t)index];
  TavChartLog::LogNormal("[ORBVerdanRptNavigate::OnSelectSearchIndex] Open %s, guid path %s", entry.nodeName.c_str(),
                         entry.guidpath.c_str());
  // The walk starts again at the root with every key of the path still to visit, replacing any
  // walk in progress.
  m_openPath = ReportView::TreeIndexData::SplitGuidPath(entry.guidpath);
  m_openItem = TVI_ROOT;
  ContinueOpenPath();
  return true;
}

bool ORBVerdanRptNavigate::IsFolderLoaded(HTREEITEM item) const {
  for (HTREEITEM child : m_tree.GetChildren(item))
    if (item == TVI_ROOT || m_tree.GetItemData(child) != 0) return true;
  return false;
}

HTREEITEM ORBVerdanRptNavigate::FindChildByKey(HTREEITEM parent, const utility::string_t& key) const {
  for (HTREEITEM child : m_tree.GetChildren(parent)) {
    ReportNodeDataPtr node = NodeFromItem(child);
    if (node && node->key == key) return child;
  }
  return nullptr;
}

void ORBVerdanRptNavigate::ContinueOpenPath() {
  while (!m_openPath.empty()) {
    if (!IsFolderLoaded(m_openItem)) {
      // An unloaded folder is requested and the walk pauses; an indicator node has nothing to
      // load, so the walk ends there.
      ReportNodeDataPtr folder = m_openItem == TVI_ROOT ? nullptr : NodeFromItem(m_openItem);
      if (m_openItem == TVI_ROOT)
        DownLoadFolder(TVI_ROOT, kRootSection);
      else if (folder && !folder->isIndex)
        DownLoadFolder(m_openItem, SectionOf(Json::Value(folder->key)));
      else
        m_openPath.clear();
      return;  // goes on when the folder's reply has been handled
    }
    HTREEITEM child = FindChildByKey(m_openItem, m_openPath.front());
    // A key missing from a loaded folder ends the walk without selecting anything.
    if (!child) {
      TavChartLog::LogWarning("[ORBVerdanRptNavigate::OnSelectSearchIndex] %s not found", m_openPath.front().c_str());
      m_openPath.clear();
      return;
    }
    m_openPath.erase(m_openPath.begin());
    if (m_openItem != TVI_ROOT) m_tree.Expand(m_openItem, TVE_EXPAND);
    m_openItem = child;
  }
  // After the loop m_openItem is the item of the last key; selecting it, highlighting it and
  // scrolling to it show it as the chosen indicator.
  if (m_openItem && m_openItem != TVI_ROOT) {
    m_tree.SelectItem(m_openItem);
    m_tree.SelectDropTarget(m_openItem);
    m_tree.EnsureVisible(m_openItem);
  }
}

BOOL ORBVerdanRptNavigate::DownLoadFolder(HTREEITEM item, int sectionid) {
  // Duplicates are refused by section id alone, whichever tree item asked.
  if (m_current == sectionid) return FALSE;
  for (const auto& w : m_waiting)
    if (w.second == sectionid) return FALSE;
  m_waiting.push_back({item, sectionid});
  // Only an idle queue sends at once; otherwise the reply to the request in flight calls SendNext.
  if (m_current < 0) SendNext();
  return TRUE;
}

void ORBVerdanRptNavigate::SendNext() {
  while (m_current < 0 && !m_waiting.empty()) {
    std::pair<HTREEITEM, int> next = m_waiting.front();
    m_waiting.pop_front();
    const std::string body = Plan::TreeFolderBody(__logon_account__, next.second);
    const utility::string_t url = Plan::PlanServiceUrl(Plan::kPathTreeList);
    TavChartLog::LogNormal("[ORBVerdanRptNavigate::DownLoadData] url:%s. Post:\r\n%s", url.c_str(), body.c_str());
    // A request that cannot be sent is dropped and the loop tries the next waiting folder, so the
    // queue does not stall on it.
    if (!RequestHttpCtrl(url, m_hWnd, Plan::kMsgTreeFolder, 1, body, 1)) continue;
    m_current = next.second;
    m_currentItem = next.first;
  }
}

LRESULT ORBVerdanRptNavigate::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == Plan::kMsgTreeFolder) {
    HttpMsgData* data = reinterpret_cast<HttpMsgData*>(lp);
    const std::string body = data ? data->GetContent() : std::string();
    if (data) data->Release();
    OnFolderReply(body);
    return 0;
  }
  // The search results are read from m_search when GetSearchEntries is called, so nothing is done
  // on this notice.
  if (msg == kMsgSearchFinished) return 0;  // the list is read from the operation
  if (msg == WM_NOTIFY && lp) {
    const NMHDR* hdr = reinterpret_cast<const NMHDR*>(lp);
    if (hdr->idFrom == kTreeId && hdr->code == NM_CLICK) OnClickTree();
    if (hdr->idFrom == kTreeId && hdr->code == NM_DBLCLK) OnDblClickTree();
    return 0;
  }
  return TavModule9::OnMessage(msg, wp, lp);
}

void ORBVerdanRptNavigate::OnFolderReply(const std::string& body) {
  // The reply answers the request in flight; the next waiting folder goes out.
  const int section = m_current;
  HTREEITEM folder = m_currentItem;
  m_current = -1;
  m_currentItem = nullptr;
  SendNext();
  if (section < 0) return;
  ApplyFolderReply(folder, body);
  // A search result being opened goes on through this folder, or stops when the
  // folder could not be loaded.
  if (!m_openPath.empty() && m_openItem == folder) {
    if (IsFolderLoaded(folder)) {
      ContinueOpenPath();
    } else {
      TavChartLog::LogWarning("[ORBVerdanRptNavigate::OnSelectSearchIndex] folder %d could not be loaded", section);
      m_openPath.clear();
    }
  }
}

void ORBVerdanRptNavigate::ApplyFolderReply(HTREEITEM folder, const std::string& body) {
  Json::Value reply;
  if (!Plan::ParseReplyObject(body, reply)) {
    TavChartLog::LogWarning("[ORBVerdanRptNavigate::DownLoadData] reply is not JSON");
    return;
  }
  const Json::Value& result = reply["result"];
  const bool ok = reply["code"].isInt64() && reply["code"].asInt64() == 0 && result.isArray();
  if (!ok) return;
  // The folder item may have been deleted while its request waited; its reply is then dropped.
  if (folder != TVI_ROOT && !m_tree.IsItem(folder)) return;
  // Placeholders are removed before the children are added; children that carry node data stay.
  for (HTREEITEM child : m_tree.GetChildren(folder))
    if (m_tree.GetItemData(child) == 0) m_tree.DeleteItem(child);
  for (const Json::Value& element : result) {
    auto node = std::make_shared<ReportNodeData>();
    if (!node->Assign(element)) continue;
    const bool folderNode = ReportNodeData::KindOf(element) == ReportNodeData::ElementKind::Folder;
    node->isIndex = !folderNode;
    // The id goes into m_nodes and into the item's data, which is how NodeFromItem gets from an
    // item back to its node.
    node->nodeid = ReportView::TreeIndexData::NextReportNodeId();
    m_nodes[node->nodeid] = node;
    HTREEITEM item = m_tree.InsertItem(node->name, folder);
    m_tree.SetItemData(item, static_cast<uintptr_t>(node->nodeid));
    // A folder that may have children shows the placeholder until they are asked
    // for; without "hasson" it may (a click finds out).
    if (folderNode && (!element.isMember("hasson") || Truthy(element["hasson"])))
      m_tree.InsertItem(kRptNavigatePlaceholder, item);
  }
  // The root has no item to expand; any other folder opens to show what arrived.
  if (folder != TVI_ROOT) m_tree.Expand(folder, TVE_EXPAND);
}

ReportNodeDataPtr ORBVerdanRptNavigate::NodeFromItem(HTREEITEM item) const {
  // An item without node data, such as the placeholder, maps to no node.
  auto it = m_nodes.find(static_cast<int>(m_tree.GetItemData(item)));
  return it == m_nodes.end() ? nullptr : it->second;
}

void ORBVerdanRptNavigate::OnClickTree() {
  UINT flags = 0;
  HTREEITEM hit = m_tree.HitTest(m_tree.GetLastInputPoint(), &flags);
  if (!hit) return;
  m_tree.SelectItem(hit);
  ReportNodeDataPtr node = NodeFromItem(hit);
  // Indicators have nothing to load; a folder is requested only while it still has a placeholder
  // child.
  if (!node || node->isIndex) return;
  for (HTREEITEM child : m_tree.GetChildren(hit))
    if (m_tree.GetItemData(child) == 0) {  // placeholder: not loaded yet
      DownLoadFolder(hit, SectionOf(Json::Value(node->key)));
      return;
    }
}

void ORBVerdanRptNavigate::OnDblClickTree() {
  ReportNodeDataPtr node = NodeFromItem(m_tree.GetSelectedItem());
  // Only indicators are posted; the pointer in the message points into a node that m_nodes keeps
  // alive.
  if (!node || !node->isIndex) return;
  PanelPostMessage(ReportView::TreeIndexData::kMsgAddIndex, 0, reinterpret_cast<LPARAM>(node.get()));
}

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
