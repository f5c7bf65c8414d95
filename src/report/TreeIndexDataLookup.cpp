/*
 * Finds an indicator by guid in one market's catalogue by walking it depth-first, sending one
 * blocking folder request per folder, as the tree panel would download them. SectionIdOfMarket
 * supplies the root section id. The walk checks every indicator of a folder's reply before it goes
 * into that folder's subfolders, in catalogue order. It records the folder names on the way down
 * and counts the requests it makes. When the guid is not found, the error combines a not-found
 * message with the first request failure and, if the request cap was reached, that fact.
 */
#include "report/TreeIndexDataLookup.h"

#include <functional>
#include <set>

#include "frame/FrameMenu.h"
#include "host/SysKit.h"
#include "net/NetRequest.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {
namespace ReportView {
namespace TreeIndexData {

// Only these four names are known; any other market gives an empty id, which LookupIndexByGuid
// reports as an error before any request is made.
utility::string_t SectionIdOfMarket(const utility::string_t& market) {
  if (market == "沪深") return "1";
  if (market == "港股") return "2";
  if (market == "新三板") return "3";
  if (market == "海外") return "4001";
  return utility::string_t();
}

IndexLookupResult LookupIndexByGuid(const utility::string_t& market, const utility::string_t& guid,
                                    const utility::string_t& apiBase) {
  IndexLookupResult out;
  const utility::string_t root = SectionIdOfMarket(market);
  if (root.empty()) {
    out.error = "unknown market " + market + " (沪深, 港股, 新三板 or 海外)";
    return out;
  }
  if (guid.empty()) {
    out.error = "empty indicator guid";
    return out;
  }
  // An explicit apiBase wins; an empty one falls back to the frame's API base.
  const utility::string_t base = apiBase.empty() ? FrameMenu::GetInstance().GetApiBase() : apiBase;
  std::string failure;
  // A catalogue that fans out without end (or lists a folder under itself) would
  // have the walk ask forever: it asks each folder once, and at most so many.
  constexpr int kMaxFolderRequests = 2000;
  // Section ids already requested. A folder listed twice, or under itself, is requested only once;
  // its second visit returns false without sending anything.
  std::set<utility::string_t> asked;
  bool exhausted = false;
  // Depth-first, in catalogue order; returns true when the guid was found below.
  std::function<bool(const utility::string_t&, const utility::string_t&, int)> walk =
      [&](const utility::string_t& name, const utility::string_t& sectionid, int depth) -> bool {
    // The root is depth 0, so folders more than 32 levels below it are never requested.
    if (depth > 32) return false;  // a catalogue that loops
    if (!asked.insert(sectionid).second) return false;
    // foldersLoaded is raised before each send, so at most kMaxFolderRequests requests go out.
    // Setting exhausted also stops the sibling loops of every folder above this one.
    if (out.foldersLoaded >= kMaxFolderRequests) {
      exhausted = true;
      return false;
    }
    Net::Request r;
    r.tag = "[ORBTreeIndexData::DownLoadData]";
    r.baseUrl = base;
    r.path = kTreeListPath;
    r.method = Net::Method::PostText;
    r.postLog = Net::PostLog::None;
    r.body = FolderRequestBody(sectionid);
    r.bodyText = FolderRequestText(sectionid);
    Json::Value reply;
    r.onJson = [&reply](const Json::Value& v) { reply = v; };
    ++out.foldersLoaded;
    Net::Outcome o = Net::SendAndWait(r);
    // reply is filled only by the onJson callback. An unparsed reply, or one without a usable
    // result, ends this branch; only the first such failure is kept for the error text, and the
    // walk continues with the next sibling.
    const Json::Value* result = o.parsed ? FolderReplyResult(reply) : nullptr;
    if (!result) {
      if (failure.empty())
        failure = Quillon::Text::Format("folder %s (%s) could not be loaded (status %d%s%s)", name.c_str(),
                                        sectionid.c_str(), o.status, o.error.empty() ? "" : ", ", o.error.c_str());
      return false;
    }
    std::vector<std::pair<utility::string_t, utility::string_t>> subfolders;
    for (const Json::Value& element : *result) {
      switch (ReportNodeData::KindOf(element)) {
        case ReportNodeData::ElementKind::Indicator:
          if (ReportNodeData::KeyOf(element) == guid) {
            // A match gets a fresh node id, and the walk returns at once without looking at the
            // rest of the folder.
            out.node = std::make_shared<ReportNodeData>();
            out.node->nodeid = NextReportNodeId();
            out.node->Assign(element);
            return true;
          }
          break;
        case ReportNodeData::ElementKind::Folder:
          // A folder whose name is not a string is recorded with an empty name.
          subfolders.emplace_back(element["name"].isString() ? element["name"].asString() : utility::string_t(),
                                  ReportNodeData::KeyOf(element));
          break;
        default:
          break;
      }
    }
    for (const auto& f : subfolders) {
      if (exhausted) break;
      // out.folders works as a stack: a name is pushed before descending and popped when nothing
      // was found below it. For root → A → B, with the guid in B, it ends as ["A", "B"]; the
      // root's own name is never pushed.
      out.folders.push_back(f.first);
      if (walk(f.first, f.second, depth + 1)) return true;
      out.folders.pop_back();
    }
    return false;
  };
  out.found = walk(kRootName, root, 0);
  if (!out.found)
    out.error = "indicator " + guid + " is not in the " + market + " catalogue" +
                (failure.empty() ? std::string() : "; " + failure) +
                (exhausted ? Quillon::Text::Format("; the walk stopped after %d folder requests", out.foldersLoaded)
                           : std::string());
  return out;
}

}  // namespace TreeIndexData
}  // namespace ReportView
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
