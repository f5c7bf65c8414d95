/*
 * Resolves what a user types (a GUID, a folder path or part of a name) to indicators of one
 * market's catalogue, read over the network. Load fetches one folder per section id and caches it
 * in loaded_, so ListBelow, WalkPath and Search share replies and requests_ counts only real
 * fetches. Find tries a GUID lookup, then an exact path walk from the market's root, then the
 * server's name search; Resolve narrows a search to exact names. ChoiceProblem and DescribeEntries
 * turn an unusable choice into terminal text.
 */
#include "app/IndicatorCatalogue.h"

#include <algorithm>
#include <functional>

#include "frame/FrameMenu.h"
#include "host/JsonText.h"
#include "host/SysKit.h"
#include "net/NetRequest.h"
#include "report/IndexSearchOperation.h"
#include "report/TreeIndexDataLookup.h"

namespace verdan_app {

namespace V = Quillon::ORB::VERDAN;

namespace {

// A catalogue request as the indicator panel sends it, to the given API base (the
// module's when empty).
V::Net::Request CatalogueRequest(const char* tag, const char* path, const std::string& apiBase) {
  V::Net::Request r;
  r.tag = tag;
  // An empty API base falls back to the module's own, read when the request is built.
  r.baseUrl = apiBase.empty() ? V::FrameMenu::GetInstance().GetApiBase() : apiBase;
  r.path = path;
  r.method = V::Net::Method::PostText;
  r.postLog = V::Net::PostLog::None;
  return r;
}

// Why a catalogue request brought nothing usable.
std::string RequestFailure(const char* what, const V::Net::Request& r, const V::Net::Outcome& o,
                           const Json::Value& reply) {
  // Status 200 means a reply came without the expected shape, shown as the first 200 bytes of its
  // compact JSON. Status 0 means no reply at all, shown with the transport's error.
  if (o.status == 200) return std::string(what) + " answered " + Quillon::JsonText::Compact(reply).substr(0, 200);
  return Quillon::Text::Format(
      "%s at %s answered %s", what, r.baseUrl.c_str(),
      o.status ? ("HTTP status " + std::to_string(o.status)).c_str() : ("no reply: " + o.error).c_str());
}

}  // namespace

std::string CatalogueEntry::Path() const {
  const std::string name = node ? node->name : std::string();
  // Indicators at the root have an empty folder path and show their bare name.
  return folderPath.empty() ? name : folderPath + "/" + name;
}

// Accepts exactly five hex groups of 8, 4, 4, 4 and 12 digits joined by '-': 36 characters,
// nothing before or after. Braces fail.
bool LooksLikeGuid(const std::string& text) {
  static const size_t groups[] = {8, 4, 4, 4, 12};
  size_t at = 0;
  for (size_t g = 0; g < 5; ++g) {
    if (g > 0 && (at >= text.size() || text[at++] != '-')) return false;
    for (size_t i = 0; i < groups[g]; ++i, ++at)
      if (at >= text.size() || !isxdigit((unsigned char)text[at])) return false;
  }
  return at == text.size();
}

std::string ParameterSummary(const TI::ReportNodeData& node) {
  std::string out;
  for (const auto& p : node.parameters) {
    out += (out.empty() ? "" : " ") + p.paramname + "(" + p.displayname + ")";
  }
  return out;
}

std::string DescribeEntries(const std::vector<CatalogueEntry>& entries, const char* indent) {
  // Columns line up on a terminal: CJK characters take two cells.
  auto width = [](const std::string& s) {
    // Each byte below 0x80 takes one cell and every other character two: "A/指标" has 4 characters,
    // 2 of them ASCII, so it is 2 + 2 × 2 = 6 cells wide.
    size_t ascii = (size_t)std::count_if(s.begin(), s.end(), [](char c) { return (unsigned char)c < 0x80; });
    return ascii + 2 * (Quillon::Text::CharCount(s) - ascii);
  };
  size_t pathWidth = 0;
  for (const auto& e : entries) pathWidth = std::max(pathWidth, width(e.Path()));
  std::string out;
  for (const auto& e : entries) {
    std::string path = e.Path();
    path.append(pathWidth - width(path), ' ');
    std::string params = ParameterSummary(*e.node);
    out += indent + path + "  " + e.node->key + (params.empty() ? "" : "  " + params) + "\n";
  }
  return out;
}

// Returns an empty string only for a choice of exactly one indicator; otherwise a message ending
// in a line break.
std::string ChoiceProblem(const IndexChoice& choice, const std::string& text, const std::string& market) {
  switch (choice.kind) {
    case IndexChoice::kFailed:
      return choice.error + "\n";
    case IndexChoice::kFolder:
      return "\"" + text + "\" is a folder of the " + market + " catalogue, not an indicator; \"verdan indicators " +
             text + "\" lists what is in it\n";
    case IndexChoice::kNone: {
      // For a GUID-shaped text, the lookup's own error says why it was not found.
      if (LooksLikeGuid(text)) return choice.error + "\n";
      if (choice.matches.empty())
        return "no indicator named \"" + text + "\" in the " + market +
               " catalogue; \"verdan indicators\" lists them, \"verdan indicators PART-OF-A-NAME\" searches\n";
      // At most 10 names are listed: 14 matches show 10 and "... and 4 more".
      const size_t shown = std::min<size_t>(choice.matches.size(), 10);
      std::vector<CatalogueEntry> some(choice.matches.begin(), choice.matches.begin() + (long)shown);
      std::string more = shown < choice.matches.size()
                             ? Quillon::Text::Format("  ... and %zu more\n", choice.matches.size() - shown)
                             : std::string();
      return "no indicator named \"" + text + "\" in the " + market + " catalogue; names that contain it:\n" +
             DescribeEntries(some) + more;
    }
    case IndexChoice::kIndicators:
      break;
  }
  if (choice.matches.size() == 1) return std::string();
  // When every match lies in the same folder their paths are identical, so only the GUID tells
  // them apart.
  bool oneFolder = true;
  for (const auto& m : choice.matches) oneFolder = oneFolder && m.folderPath == choice.matches[0].folderPath;
  return Quillon::Text::Format("\"%s\" names %zu indicators of the %s catalogue; give one by its %s:\n", text.c_str(),
                               choice.matches.size(), market.c_str(), oneFolder ? "GUID" : "folder path or GUID") +
         DescribeEntries(choice.matches);
}

IndicatorCatalogue::IndicatorCatalogue(const std::string& market, const std::string& apiBase)
    : market_(market), apiBase_(apiBase), root_(TI::SectionIdOfMarket(market)) {}

bool IndicatorCatalogue::Known(std::string& error) const {
  if (!root_.empty()) return true;
  error = "no indicator catalogue for the market " + market_ + " (沪深, 港股, 新三板 or 海外)";
  return false;
}

CatalogueFolderEntry IndicatorCatalogue::Root() const {
  CatalogueFolderEntry root;
  root.sectionid = root_;
  return root;
}

const IndicatorCatalogue::Folder* IndicatorCatalogue::Load(const std::string& sectionid, std::string& error) {
  auto it = loaded_.find(sectionid);
  // Only successful loads are cached, so a folder that failed is fetched again on the next call.
  if (it != loaded_.end()) return &it->second;
  // The folder request of the indicator tree.
  V::Net::Request r = CatalogueRequest("[ORBTreeIndexData::DownLoadData]", TI::kTreeListPath, apiBase_);
  r.body = TI::FolderRequestBody(sectionid);
  r.bodyText = TI::FolderRequestText(sectionid);
  Json::Value reply;
  r.onJson = [&reply](const Json::Value& v) { reply = v; };
  ++requests_;
  V::Net::Outcome o = V::Net::SendAndWait(r);
  const Json::Value* result = o.parsed ? TI::FolderReplyResult(reply) : nullptr;
  if (!result) {
    error = RequestFailure(("the catalogue's folder " + sectionid).c_str(), r, o, reply);
    return nullptr;
  }
  Folder f;
  for (const Json::Value& element : *result) {
    auto node = std::make_shared<TI::ReportNodeData>();
    // Elements that do not assign are skipped. A folder keeps only its name and section id, which
    // the walks load in turn; each indicator gets a fresh node id.
    if (!node->Assign(element)) continue;
    if (TI::ReportNodeData::KindOf(element) == TI::ReportNodeData::ElementKind::Folder) {
      f.folders.emplace_back(node->name, node->key);
    } else {
      node->nodeid = TI::NextReportNodeId();
      f.indicators.push_back(node);
    }
  }
  // The returned pointer into the map stays valid while later folders are inserted.
  return &(loaded_[sectionid] = std::move(f));
}

bool IndicatorCatalogue::ListBelow(const CatalogueFolderEntry& top, std::vector<CatalogueFolderEntry>& folders,
                                   std::vector<CatalogueEntry>& indicators, std::string& error) {
  // A catalogue that lists a folder below itself is read once per folder.
  std::vector<std::string> open;
  std::function<bool(const CatalogueFolderEntry&, int)> walk = [&](const CatalogueFolderEntry& at, int depth) {
    // Past depth 32, or when a section id is already on the current path, the branch is skipped
    // without error, which ends a loop of folders that list each other.
    if (depth > 32 || std::find(open.begin(), open.end(), at.sectionid) != open.end()) return true;
    const Folder* f = Load(at.sectionid, error);
    if (!f) return false;
    open.push_back(at.sectionid);
    // The starting folder at the root has an empty path and is not listed itself, though its
    // indicators are. Outputs are appended to, not cleared, and the first failed load stops the
    // walk with error set.
    if (!at.path.empty()) {
      folders.push_back(at);
      folders.back().indicators = (int)f->indicators.size();
    }
    for (const auto& node : f->indicators) indicators.push_back({at.path, node});
    for (const auto& sub : f->folders) {
      CatalogueFolderEntry child;
      child.path = at.path.empty() ? sub.first : at.path + "/" + sub.first;
      child.sectionid = sub.second;
      if (!walk(child, depth + 1)) return false;
    }
    open.pop_back();
    return true;
  };
  return walk(top, 0);
}

bool IndicatorCatalogue::Search(const std::string& text, std::vector<CatalogueEntry>& out, std::string& error) {
  // The search box's request.
  V::Net::Request r = CatalogueRequest("[IndexSearchOperation::CreateDownloadTask]", TI::kNodePathPath, apiBase_);
  // The fields go in this fixed order, as compact JSON text: user, searched text and the market's
  // root section.
  r.bodyText = TI::OrderedJsonObject({{"userid", TI::CompactJsonText(Json::Value(__logon_account__))},
                                      {"indexname", TI::CompactJsonText(Json::Value(text))},
                                      {"sectionid", TI::CompactJsonText(Json::Value(root_))}});
  Json::Value reply;
  r.onJson = [&reply](const Json::Value& v) { reply = v; };
  V::Net::Outcome o = V::Net::SendAndWait(r);
  if (!o.parsed || !reply.isObject() || !reply["nodepath"].isArray()) {
    error = RequestFailure("the indicator search", r, o, reply);
    return false;
  }
  for (const TI::IndexSearchEntry& e : TI::IndexSearchOperation::ParseReply(reply)) {
    // "folder/folder/guid": the indicator is read from its own folder.
    std::vector<std::string> keys;
    // "A/B/G" splits into A, B and G: G is the indicator's GUID and B the folder to load. A path
    // of only "G" loads the root.
    for (size_t start = 0;;) {
      size_t slash = e.guidpath.find('/', start);
      keys.push_back(e.guidpath.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
      if (slash == std::string::npos) break;
      start = slash + 1;
    }
    const std::string guid = keys.back();
    const std::string folder = keys.size() > 1 ? keys[keys.size() - 2] : root_;
    const Folder* f = Load(folder, error);
    if (!f) return false;
    for (const auto& node : f->indicators) {
      if (node->key != guid) continue;
      // The folder path is the shown name without the indicator's own name (which
      // may hold a "/" itself).
      const std::string tail = "/" + node->name;
      // For a shown name "X/Y/Name" and indicator name "Name" the folder path is "X/Y". A shown
      // name that does not end that way is cut at its last '/', and one without '/' gives an empty
      // path. A hit whose GUID is not in its folder adds nothing.
      std::string path = e.nodeName;
      if (path.size() > tail.size() && path.compare(path.size() - tail.size(), tail.size(), tail) == 0)
        path.resize(path.size() - tail.size());
      else
        path = path.substr(0, path.rfind('/') == std::string::npos ? 0 : path.rfind('/'));
      out.push_back({path, node});
      break;
    }
  }
  return true;
}

IndexChoice IndicatorCatalogue::ByGuid(const std::string& guid) {
  IndexChoice out;
  TI::IndexLookupResult found = TI::LookupIndexByGuid(market_, guid, apiBase_);
  // Folders that the lookup loaded count as requests, though they bypass this catalogue's cache.
  requests_ += found.foldersLoaded;
  if (!found.found || !found.node) {
    out.kind = IndexChoice::kNone;
    out.error = found.error;
    return out;
  }
  std::string path;
  for (const auto& f : found.folders) path += (path.empty() ? "" : "/") + f;
  out.kind = IndexChoice::kIndicators;
  out.matches.push_back({path, found.node});
  return out;
}

void IndicatorCatalogue::WalkPath(const std::string& sectionid, const std::string& path, const std::string& rest,
                                  IndexChoice& out, std::string& error) {
  const Folder* f = Load(sectionid, error);
  if (!f) return;
  // At each level the remaining text is matched whole against indicator names, which may hold "/",
  // and as "folder/rest" against subfolders. So "行业/银行" finds an indicator of that name here, and
  // also "银行" inside the folder "行业".
  for (const auto& node : f->indicators)
    if (node->name == rest) out.matches.push_back({path, node});
  for (const auto& sub : f->folders) {
    const std::string subPath = path.empty() ? sub.first : path + "/" + sub.first;
    if (sub.first == rest) {
      CatalogueFolderEntry folder;
      folder.path = subPath;
      folder.sectionid = sub.second;
      out.folders.push_back(folder);
    } else if (rest.size() > sub.first.size() && rest.compare(0, sub.first.size() + 1, sub.first + "/") == 0) {
      WalkPath(sub.second, subPath, rest.substr(sub.first.size() + 1), out, error);
    }
    // The first failed load stops the walk; from then on error is non-empty.
    if (!error.empty()) return;
  }
}

IndexChoice IndicatorCatalogue::Find(const std::string& text) {
  IndexChoice out;
  if (!Known(out.error)) {
    out.kind = IndexChoice::kFailed;
    return out;
  }
  if (LooksLikeGuid(text)) return ByGuid(text);
  WalkPath(root_, "", text, out, out.error);
  if (!out.error.empty()) {
    out.kind = IndexChoice::kFailed;
    return out;
  }
  // Indicators named by the path win over folders of the same name, which are dropped.
  if (!out.matches.empty()) {
    out.folders.clear();
    out.kind = IndexChoice::kIndicators;
    return out;
  }
  if (!out.folders.empty()) {
    out.kind = IndexChoice::kFolder;
    return out;
  }
  // Only when the path names nothing does the server search run, and only then is searched set.
  if (!Search(text, out.matches, out.error)) {
    out.kind = IndexChoice::kFailed;
    return out;
  }
  out.searched = true;
  out.kind = out.matches.empty() ? IndexChoice::kNone : IndexChoice::kIndicators;
  return out;
}

IndexChoice IndicatorCatalogue::Resolve(const std::string& text) {
  IndexChoice found = Find(text);
  // A GUID or a path names its indicators exactly; a search finds every name that
  // holds the text, of which only the same name counts.
  if (found.kind != IndexChoice::kIndicators || !found.searched) return found;
  std::vector<CatalogueEntry> same;
  // Only search hits whose name EqualsNoCase the text count: a search for "PE" that finds "PE" and
  // "PE TTM" keeps "PE".
  for (const auto& m : found.matches)
    if (Quillon::Text::EqualsNoCase(m.node->name, text)) same.push_back(m);
  if (same.empty()) {
    // The hits that merely contain the text stay in matches, and ChoiceProblem lists them under
    // "names that contain it".
    found.kind = IndexChoice::kNone;
    return found;
  }
  found.matches = same;
  return found;
}

}  // namespace verdan_app
