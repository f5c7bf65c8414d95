/*
 * A catalogue panel with a search edit above a tree of folders and indicators, loaded one folder
 * at a time. DownLoadData sends an asynchronous request; its callback pushes a Reply into the
 * shared Inbox and posts kMsgFolderReply, and HandleReplies drains the queue on the UI thread.
 * Each item's data is a node id kept in m_mapNodes, while nodes are also indexed by key in
 * m_mapFolders or m_mapIndexes. Unloaded folders hold a placeholder child with data 0. Choosing a
 * search result walks its guid path with OpenGuidPath and ContinueOpenPath, pausing for each
 * folder that still has to load.
 */
#include "report/TreeIndexData.h"

#include <deque>
#include <mutex>

#include "frame/FrameMenu.h"
#include "host/Log.h"
#include "host/SysKit.h"
#include "host/Window.h"
#include "net/NetRequest.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {
namespace ReportView {
namespace TreeIndexData {

// Replies reach the panel through this queue, shared with the request tasks: a
// reply that arrives after the panel is gone only touches the queue.
namespace {
constexpr WPARAM kEditChange = 0x0300;  // EN_CHANGE
}  // namespace

// Shared through a shared_ptr by the panel and by every pending request callback, so it lives as
// long as the longest holder.
struct ORBTreeIndexData::Inbox {
  std::mutex mutex;  // guards replies (added by workers, taken on the UI thread)
  std::deque<Reply> replies;
};

ORBTreeIndexData::ORBTreeIndexData(const char* sectionId)
    : m_strSectionId(sectionId), m_inbox(std::make_shared<Inbox>()) {}

ORBTreeIndexData::~ORBTreeIndexData() = default;

BOOL ORBTreeIndexData::OnCreate() {
  RECT rc;
  GetClientRect(m_hWnd, &rc);
  m_controls.SetParent(m_hWnd);
  // The edit takes the top 40 pixels; the tree starts at y = 40.
  m_pSearchEdit = m_controls.CreateEdit("CHART_EXTEND_EDIT", "", kSearchEditId, 0, 0, 0, 40);
  if (m_pSearchEdit) m_pSearchEdit->SetBackgroundColor(0xFFFFFF);
  m_searchOperation.Bind(m_hWnd, m_strSectionId);
  RECT trc;
  trc.left = 1;
  trc.top = 40;
  // Clamped so the rectangle is never inverted when the client area is smaller than the margins.
  trc.right = rc.right > 1 ? rc.right - 1 : 1;
  trc.bottom = rc.bottom > 40 ? rc.bottom : 40;
  m_treeCtrl.Create(TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, trc, m_hWnd, kTreeCtrlId);
  m_treeCtrl.SetItemHeight(19);
  m_treeCtrl.SetBkColor(0xFFFFFF);
  m_treeCtrl.SetTextColor(0x333333);
  // The root folder is fetched as soon as the tree exists.
  DownLoadData(kRootName, m_strSectionId, TVI_ROOT);
  return TRUE;
}

void ORBTreeIndexData::OnSize(UINT, int cx, int cy) {
  m_controls.RepositionControls();
  m_treeCtrl.MoveWindow(1, 40, cx > 2 ? cx - 2 : 0, cy > 40 ? cy - 40 : 0);
}

// For WM_COMMAND the low word of wp is the control id and the high word is the notification code.
BOOL ORBTreeIndexData::OnCommand(WPARAM wp, LPARAM) {
  // The search box's text changed (EN_CHANGE).
  if ((wp & 0xFFFF) == kSearchEditId && ((wp >> 16) & 0xFFFF) == kEditChange && m_pSearchEdit) {
    OnSearchText(m_pSearchEdit->GetWindowTextW());
    return TRUE;
  }
  return FALSE;
}

void ORBTreeIndexData::OnSearchText(const utility::string_t& text) {
  // Keeps the edit in step when the text comes from elsewhere; comparing first avoids setting the
  // same text again.
  if (m_pSearchEdit && m_pSearchEdit->GetWindowTextW() != text) m_pSearchEdit->SetWindowTextW(text);
  if (text.empty()) {
    m_searchPending = false;
    return;
  }
  // While a search is still running the text is only marked pending; kMsgSearchFinished then
  // repeats the call with the edit's current text.
  if (!m_searchOperation.IsAsyncFinish()) {
    m_searchPending = true;
    return;
  }
  m_searchPending = false;
  // A new search is started only for changed text or an empty result list.
  if (text != m_searchOperation.GetSearchText() || m_searchOperation.GetEntries().empty())
    m_searchOperation.CreateDownloadTask(text);
}

// Drops queued replies so none is applied after the window goes away; callbacks still running only
// touch the queue.
void ORBTreeIndexData::OnNcDestory() {
  std::lock_guard<std::mutex> lock(m_inbox->mutex);
  m_inbox->replies.clear();
}

LRESULT ORBTreeIndexData::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
  // Tree notifications arrive as WM_NOTIFY carrying an NMHDR; clicks and double clicks are handled
  // here, and every other message falls through to the base class.
  if (msg == WM_NOTIFY && lp) {
    const NMHDR* hdr = reinterpret_cast<const NMHDR*>(lp);
    if (hdr->idFrom == kTreeCtrlId) {
      if (hdr->code == NM_CLICK) {
        OnClickTree();
        return 0;
      }
      if (hdr->code == NM_DBLCLK) {
        OnDblClickTree();
        return 0;
      }
    }
  } else if (msg == kMsgSearchEdit && wp == kSearchChosen) {
    OnSelectSearchIndex(static_cast<int>(lp));
    return 0;
  } else if (msg == kMsgFolderReply) {
    HandleReplies();
    return 0;
  } else if (msg == kMsgSearchFinished) {
    if (m_searchPending && m_pSearchEdit) OnSearchText(m_pSearchEdit->GetWindowTextW());
    return 0;
  }
  return TavModule9::OnMessage(msg, wp, lp);
}

void ORBTreeIndexData::DownLoadData(const utility::string_t& nodename, const utility::string_t& sectionid,
                                    HTREEITEM item) {
  // One request per item at a time; m_inFlight is cleared when its reply is taken from the queue.
  if (m_inFlight.count(item)) return;
  Net::Request r;
  r.tag = "[ORBTreeIndexData::DownLoadData]";
  r.baseUrl = FrameMenu::GetInstance().GetApiBase();
  r.path = kTreeListPath;
  r.method = Net::Method::PostText;
  r.postLog = Net::PostLog::None;
  // Both the JSON body and the ordered text form are set.
  r.body = FolderRequestBody(sectionid);
  r.bodyText = FolderRequestText(sectionid);
  TavChartLog::LogNormal("[ORBTreeIndexData::DownLoadData] nodename=%s, nodeguid=%s, url:%s. Post:\r\n%s",
                         nodename.c_str(), sectionid.c_str(), (r.baseUrl + "/" + r.path).c_str(), r.bodyText.c_str());
  m_inFlight.insert(item);
  auto json = std::make_shared<Json::Value>();
  // The parsed reply is copied into a shared value that the completion callback reads.
  r.onJson = [json](const Json::Value& v) { *json = v; };
  std::shared_ptr<Inbox> inbox = m_inbox;
  HWND hwnd = m_hWnd;
  // The callback captures only copies and shared pointers, never this, so it does not depend on
  // the panel still existing.
  Net::SendAsync(r, [inbox, hwnd, item, nodename, sectionid, json](const Net::Outcome& outcome) {
    {
      std::lock_guard<std::mutex> lock(inbox->mutex);
      // outcome.parsed records whether the reply was parsed; json stays a null value when it was
      // not.
      inbox->replies.push_back(Reply{item, nodename, sectionid, outcome.parsed, *json});
    }
    // The post only wakes the UI thread, and HandleReplies drains the whole queue, so several
    // replies may share one message.
    PostMessage(hwnd, kMsgFolderReply, 0, 0);
  });
}

void ORBTreeIndexData::HandleReplies() {
  for (;;) {
    Reply reply;
    {
      std::lock_guard<std::mutex> lock(m_inbox->mutex);
      // Only the pop happens under the lock; the reply is applied after the lock is released.
      if (m_inbox->replies.empty()) return;
      reply = std::move(m_inbox->replies.front());
      m_inbox->replies.pop_front();
    }
    // Cleared whether or not the reply succeeded, so a later click can request the folder again.
    m_inFlight.erase(reply.item);
    HandleFolderReply(reply);
    TavChartLog::LogNormal("[ORBTreeIndexData::DownLoadData] downlaod nodename=%s, nodeguid=%s finish.",
                           reply.nodename.c_str(), reply.sectionid.c_str());
    // A path walk waiting on this item resumes when the folder has children; if the reply left it
    // unloaded, the walk stops.
    if (!m_openPath.empty() && m_openItem == reply.item) {
      if (IsFolderLoaded(reply.item)) {
        ContinueOpenPath();
      } else {
        TavChartLog::LogWarning("[ORBTreeIndexData::OnSelectSearchIndex] folder %s could not be loaded",
                                reply.nodename.c_str());
        m_openPath.clear();
      }
    }
  }
}

void ORBTreeIndexData::HandleFolderReply(const Reply& reply) {
  if (reply.parsed) ApplyFolderReply(reply.item, reply.json);
}

bool ORBTreeIndexData::ApplyFolderReply(HTREEITEM folder, const Json::Value& reply) {
  // The item may have been deleted while its request was pending.
  if (folder != TVI_ROOT && !m_treeCtrl.IsItem(folder)) return false;
  const Json::Value* result = FolderReplyResult(reply);
  if (!result) return false;
  // Removes the placeholder (data 0) before the real children are inserted.
  for (HTREEITEM child : m_treeCtrl.GetChildren(folder))
    if (m_treeCtrl.GetItemData(child) == 0) m_treeCtrl.DeleteItem(child);
  for (const Json::Value& element : *result) {
    ReportNodeData::ElementKind kind = ReportNodeData::KindOf(element);
    if (kind == ReportNodeData::ElementKind::Other) continue;
    utility::string_t key = ReportNodeData::KeyOf(element);
    // Folders and indicators are keyed in separate maps, so a section id and a guid with the same
    // text do not collide.
    auto& index = kind == ReportNodeData::ElementKind::Folder ? m_mapFolders : m_mapIndexes;
    ReportNodeDataPtr& node = index[key];
    // A node keeps its id across reloads; only a key seen for the first time gets a new id and an
    // entry in m_mapNodes.
    if (!node) {
      node = std::make_shared<ReportNodeData>();
      node->nodeid = NextReportNodeId();
      m_mapNodes[node->nodeid] = node;
    }
    // Refreshes name and fields from the latest reply.
    node->Assign(element);
    HTREEITEM item = m_treeCtrl.InsertItem(node->name, folder);
    m_treeCtrl.SetItemData(item, static_cast<uintptr_t>(node->nodeid));
    // The placeholder gives a new folder an expand button before its children are loaded.
    if (kind == ReportNodeData::ElementKind::Folder) m_treeCtrl.InsertItem(kPlaceholderText, item);
  }
  // TVI_ROOT is not a real item, so it is never expanded.
  if (folder != TVI_ROOT) m_treeCtrl.Expand(folder, TVE_EXPAND);
  return true;
}

ReportNodeDataPtr ORBTreeIndexData::NodeFromItem(HTREEITEM item) const {
  auto it = m_mapNodes.find(static_cast<int>(m_treeCtrl.GetItemData(item)));
  return it == m_mapNodes.end() ? nullptr : it->second;
}

ReportNodeDataPtr ORBTreeIndexData::FindFolder(const utility::string_t& sectionid) const {
  auto it = m_mapFolders.find(sectionid);
  return it == m_mapFolders.end() ? nullptr : it->second;
}

ReportNodeDataPtr ORBTreeIndexData::FindIndex(const utility::string_t& guid) const {
  auto it = m_mapIndexes.find(guid);
  return it == m_mapIndexes.end() ? nullptr : it->second;
}

// A folder counts as loaded once any child carries a node id; this relies on node ids never being
// 0.
bool ORBTreeIndexData::IsFolderLoaded(HTREEITEM item) const {
  for (HTREEITEM child : m_treeCtrl.GetChildren(item))
    if (m_treeCtrl.GetItemData(child) != 0) return true;
  return false;
}

HTREEITEM ORBTreeIndexData::FindChildByKey(HTREEITEM parent, const utility::string_t& key) const {
  for (HTREEITEM child : m_treeCtrl.GetChildren(parent)) {
    ReportNodeDataPtr node = NodeFromItem(child);
    if (node && node->key == key) return child;
  }
  return nullptr;
}

// Climbs parents until GetParentItem returns null; a top-level item is its own ancestor.
HTREEITEM ORBTreeIndexData::TopLevelAncestor(HTREEITEM item) const {
  HTREEITEM top = item;
  for (HTREEITEM p = m_treeCtrl.GetParentItem(item); p; p = m_treeCtrl.GetParentItem(p)) top = p;
  return top;
}

void ORBTreeIndexData::OnClickTree() {
  UINT flags = 0;
  HTREEITEM hit = m_treeCtrl.HitTest(m_treeCtrl.GetLastInputPoint(), &flags);
  // Ignores clicks that land beside an item instead of on its label, icon or button.
  if (!hit || !(flags & (TVHT_ONITEM | TVHT_ONITEMBUTTON))) return;
  utility::string_t selText = m_treeCtrl.GetItemText(m_treeCtrl.GetSelectedItem());
  utility::string_t hitText = m_treeCtrl.GetItemText(hit);
  TavChartLog::LogNormal("[ORBTreeIndexData::OnClickTree] Click node strSelText=%s strHitText=%s", selText.c_str(),
                         hitText.c_str());
  m_treeCtrl.SelectItem(hit);
  m_treeCtrl.SelectDropTarget(hit);
  ReportNodeDataPtr node = NodeFromItem(hit);
  // Placeholder items have no node, and indicators have no children, so only unloaded folders are
  // requested.
  if (node && !node->isIndex && !IsFolderLoaded(hit)) DownLoadData(node->name, node->key, hit);
}

void ORBTreeIndexData::OnDblClickTree() {
  HTREEITEM item = m_treeCtrl.GetSelectedItem();
  ReportNodeDataPtr node = NodeFromItem(item);
  if (!node || !node->isIndex) return;
  // The group name is the text of the top-level folder above the indicator.
  m_strGroupName = m_treeCtrl.GetItemText(TopLevelAncestor(item));
  // The raw pointer stays owned by the shared node in m_mapNodes.
  PanelPostMessage(kMsgAddIndex, 0, reinterpret_cast<LPARAM>(node.get()));
}

void ORBTreeIndexData::OnSelectSearchIndex(int index) {
  IndexSearchEntry entry;
  if (!m_searchOperation.GetEntry(index, entry)) return;
  OpenGuidPath(entry.nodeName, entry.guidpath);
}

void ORBTreeIndexData::OpenGuidPath(const utility::string_t& nodeName, const utility::string_t& guidpath) {
  if (guidpath.empty()) return;
  TavChartLog::LogNormal("[ORBTreeIndexData::OnSelectSearchIndex] Open %s, guid path %s", nodeName.c_str(),
                         guidpath.c_str());
  // Example: "12/34/abc" gives keys 12, 34 and abc, found in turn below the root.
  m_openPath = SplitGuidPath(guidpath);
  m_openItem = TVI_ROOT;
  ContinueOpenPath();
}

void ORBTreeIndexData::ContinueOpenPath() {
  while (!m_openPath.empty()) {
    // If the current level has not been loaded, it is requested and the walk returns;
    // HandleReplies resumes it once the reply for m_openItem has been applied.
    if (!IsFolderLoaded(m_openItem)) {
      ReportNodeDataPtr folder = m_openItem == TVI_ROOT ? nullptr : NodeFromItem(m_openItem);
      if (m_openItem == TVI_ROOT)
        DownLoadData(kRootName, m_strSectionId, TVI_ROOT);
      else if (folder && !folder->isIndex)
        DownLoadData(folder->name, folder->key, m_openItem);
      else
        m_openPath.clear();
      return;  // continues when the folder's reply has been handled
    }
    // Matches the next key against each child's node key: a section id for folders, a guid for
    // indicators.
    HTREEITEM child = FindChildByKey(m_openItem, m_openPath.front());
    if (!child) {
      TavChartLog::LogWarning("[ORBTreeIndexData::OnSelectSearchIndex] %s not found", m_openPath.front().c_str());
      m_openPath.clear();
      return;
    }
    // The key is consumed before descending, so the loop ends on the item of the last key.
    m_openPath.erase(m_openPath.begin());
    if (m_openItem != TVI_ROOT) m_treeCtrl.Expand(m_openItem, TVE_EXPAND);
    m_openItem = child;
    // Only intermediate folders are expanded; the final item is selected below.
    if (!m_openPath.empty()) m_treeCtrl.Expand(child, TVE_EXPAND);
  }
  // Only a real item is selected; a walk that stopped early has cleared m_openPath and returned.
  if (m_openItem && m_openItem != TVI_ROOT) {
    m_treeCtrl.SelectItem(m_openItem);
    m_treeCtrl.SelectDropTarget(m_openItem);
    m_treeCtrl.EnsureVisible(m_openItem);
  }
}

}  // namespace TreeIndexData
}  // namespace ReportView
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
