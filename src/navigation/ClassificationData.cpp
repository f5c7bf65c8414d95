/*
 * Loads classification trees from JSON files under the main home directory. Each tree records its
 * file path, reads and parses the file, builds NaviTreeItem nodes with name and code indexes, and
 * swaps the finished set in under its mutex, so readers see either the old tree or the new one.
 * The three tag trees give every node a security list that gathers its whole subtree. The industry
 * tree instead loads each node's securities file on background threads once the tree is in place.
 * LoadAllClassificationData, installed as a start-up step, loads all four holders in parallel and
 * waits for them, but it does not wait for that background industry load.
 */
#include "navigation/ClassificationData.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <unordered_set>

#include "frame/FrameMenu.h"
#include "host/Environment.h"
#include "host/Log.h"
#include "host/SysKit.h"
#include "module/Config.h"
#include "module/StartupHooks.h"
#include "navigation/NaviJson.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {
namespace Classification {

// IsIndustryClassification accepts exactly these names, and every one of them maps to the single
// industry holder.
const char* const kIndustryNames[6] = {"岚峰行业分类",        "岚峰行业分类-沪深新三板路演", "岚峰行业分类-沪深",
                                       "岚峰行业分类-新三板", "岚峰行业分类-港股",           "岚峰行业分类-海外"};

// Uses the steady clock, so differences between two calls measure elapsed time even if the wall
// clock changes; only such differences are logged.
int64_t TickCountMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

namespace {

// Whole file, or the system's error text.
bool ReadWholeFile(const std::string& path, std::string& out, std::string& error) {
  // Binary mode hands the bytes to the parser unchanged, with no newline translation.
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    error = std::strerror(errno);
    return false;
  }
  out.clear();
  // Reads 64 KiB chunks until fread returns 0. ferror then tells a read error apart from a normal
  // end of file.
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  bool ok = !std::ferror(f);
  if (!ok) error = std::strerror(errno);
  std::fclose(f);
  return ok;
}

// A missing member or a member that is not a string gives an empty string. On a const value,
// operator[] returns a null value for a missing member and adds nothing.
utility::string_t TextMember(const Json::Value& object, const char* name) {
  const Json::Value& v = object[name];
  return v.isString() ? v.asString() : utility::string_t();
}

}  // namespace

// ---- ClassificationTree ----

std::string ClassificationTree::GetFilePath() const {
  // Each getter copies under the lock. Callers therefore get a consistent snapshot, and because
  // the nodes are shared pointers they stay alive even if another load replaces the tree.
  std::lock_guard<std::mutex> lock(mutex_);
  return filePath_;
}

std::vector<NaviTreeItemPtr> ClassificationTree::GetRoots() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return tree_.roots;
}

std::vector<NaviTreeItemPtr> ClassificationTree::GetNodes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return tree_.nodes;
}

size_t ClassificationTree::GetNodeCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return tree_.nodes.size();
}

NaviTreeItemPtr ClassificationTree::FindByName(const utility::string_t& name) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = tree_.byName.find(name);
  return it == tree_.byName.end() ? nullptr : it->second;
}

NaviTreeItemPtr ClassificationTree::FindByCode(const utility::string_t& code) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = tree_.byCode.find(code);
  return it == tree_.byCode.end() ? nullptr : it->second;
}

// The whole built set (roots, nodes and both indexes) is replaced in one assignment, so the three
// never disagree.
void ClassificationTree::Adopt(Built&& built) {
  std::lock_guard<std::mutex> lock(mutex_);
  tree_ = std::move(built);
}

void ClassificationTree::Clear() { Adopt(Built()); }

// The path is recorded before reading, so GetFilePath names the file even when the read fails. The
// result is false on a read error, on a parse error, or when the parsed document is null. startMs
// is returned so the caller can time later steps.
bool ClassificationTree::ReadDocument(const char* tag, Json::Value& document, int64_t& startMs) {
  std::string path = Quillon::Path::Make(Config::kClassificationFile, __main_home__.c_str(), name_.c_str());
  {
    std::lock_guard<std::mutex> lock(mutex_);
    filePath_ = path;
  }
  TavChartLog::LogNormal("%s start load file=%s", tag, path.c_str());
  startMs = TickCountMs();
  std::string text, error;
  if (!ReadWholeFile(path, text, error)) {
    TavChartLog::LogWarning("%s open file failed. error:%s. file:%s", tag, error.c_str(), path.c_str());
    return false;
  }
  bool parsed = ParseJsonText(text, document, &error);
  // The logged time covers both reading and parsing.
  TavChartLog::LogNormal("%s read to json. file=%s, ticket=%d", tag, path.c_str(), (int)(TickCountMs() - startMs));
  if (!parsed) {
    TavChartLog::LogWarning("%s parse json failed. error:%s. file:%s", tag, Quillon::Text::Trim(error).c_str(),
                            path.c_str());
    return false;
  }
  return !document.isNull();
}

// Clearing first means a failed load leaves an empty tree rather than the previous one. BuildTree
// is the subclass's own version.
bool ClassificationTree::LoadTree(const char* tag) {
  Clear();
  Json::Value document;
  int64_t start = 0;
  if (!ReadDocument(tag, document, start)) return false;
  int64_t buildStart = TickCountMs();
  if (!BuildTree(document)) {
    TavChartLog::LogWarning("%s no tree in file:%s", tag, GetFilePath().c_str());
    return false;
  }
  TavChartLog::LogNormal("%s file=%s, ticket=%d", tag, GetFilePath().c_str(), (int)(TickCountMs() - buildStart));
  return true;
}

// Builds the tree recursively, depth first. Each node is appended to built.nodes before its
// children, so nodes ends up in pre-order. The code is taken from industrycode when that member
// exists, otherwise from tagcode; a member that is present but not a string gives an empty code.
NaviTreeItemPtr ClassificationTree::BuildNode(const Json::Value& object, bool tagTree, Built& built) {
  auto node = std::make_shared<NaviTreeItem>();
  node->SetName(TextMember(object, "name"));
  if (object.isMember("industrycode"))
    node->SetCode(TextMember(object, "industrycode"));
  else if (object.isMember("tagcode"))
    node->SetCode(TextMember(object, "tagcode"));
  built.nodes.push_back(node);
  // emplace does not overwrite, so with duplicate names or codes the first node in pre-order wins.
  // Nodes with empty codes are left out of the code index.
  built.byName.emplace(node->GetName(), node);
  if (!node->GetCode().empty()) built.byCode.emplace(node->GetCode(), node);

  // Only tag trees get a security list; in the industry tree, nodes get no list here.
  StockListPtr list;
  if (tagTree) {
    list = std::make_shared<HQ::StockList>();
    list->SetName(node->GetName());
    list->SetCode(node->GetCode());
    const Json::Value& symbols = object["symbols"];
    if (symbols.isArray())
      for (const Json::Value& s : symbols) {
        // Entries that are not objects, or that have no symbol, are skipped.
        if (!s.isObject()) continue;
        utility::string_t symbol = TextMember(s, "symbol");
        if (!symbol.empty()) list->AddStock(symbol, TextMember(s, "name"));
      }
    node->SetSecurities(list);
  }
  const Json::Value& child = object["child"];
  if (child.isArray())
    for (const Json::Value& c : child) {
      if (!c.isObject()) continue;
      node->AddChild(BuildNode(c, tagTree, built));
    }
  // Each child has already merged its own subtree. The node keeps its own securities first, then
  // appends those of its children in order, skipping any it already holds. Example: own {A,B},
  // child one {B,C}, child two {C,D} gives {A,B,C,D}.
  if (tagTree && !node->GetChildren().empty()) {
    // The node holds its whole subtree, each security once.
    std::unordered_set<utility::string_t> held;
    // Reserves room for twice the node's own count, to cut rehashing as the children's codes are
    // added.
    held.reserve((size_t)list->GetCount() * 2);
    for (int i = 0; i < list->GetCount(); ++i) held.insert(list->GetStock(i));
    for (const NaviTreeItemPtr& c : node->GetChildren()) {
      const HQ::StockList& cl = *c->GetSecurities();
      for (int i = 0; i < cl.GetCount(); ++i) {
        utility::string_t code = cl.GetStock(i);
        if (held.insert(code).second) list->AddStock(code, cl.GetStockName(i));
      }
    }
  }
  return node;
}

// ---- ClassificationData ----

ClassificationData::ClassificationData(const utility::string_t& name) : ClassificationTree(name) {}

// Needs an object document with an object "tree" member; anything else clears the tree and returns
// false. The md5 text comes from the document's top-level "md5" member.
bool ClassificationData::BuildTree(const Json::Value& document) {
  // Using nullSingleton avoids calling operator[] on a document that is not an object.
  const Json::Value& root = document.isObject() ? document["tree"] : Json::Value::nullSingleton();
  if (!root.isObject()) {
    Clear();
    return false;
  }
  Built built;
  built.roots.push_back(BuildNode(root, true, built));
  {
    std::lock_guard<std::mutex> lock(mutex_);
    md5_ = TextMember(document, "md5");
  }
  Adopt(std::move(built));
  return true;
}

// Records the API base and empties the md5 before loading, so a failed load leaves the md5 empty.
bool ClassificationData::LoadData() {
  const char* tag = "[ClassificationData::LoadData]";
  {
    std::lock_guard<std::mutex> lock(mutex_);
    apiBase_ = FrameMenu::GetInstance().GetApiBase();
    md5_.clear();
  }
  return LoadTree(tag);
}

utility::string_t ClassificationData::GetMd5() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return md5_;
}

utility::string_t ClassificationData::GetApiBase() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return apiBase_;
}

// ---- ClassificationDataNew ----

ClassificationDataNew::ClassificationDataNew() : ClassificationTree(kIndustryFileName) {}

// Joins the background securities load, whose thread holds this object's address, so the thread
// cannot outlive the object.
ClassificationDataNew::~ClassificationDataNew() { WaitNodeStock(); }

// Accepts "tree" either as one object, which becomes the single root, or as an array of top nodes.
bool ClassificationDataNew::BuildTree(const Json::Value& document) {
  const Json::Value& tree = document.isObject() ? document["tree"] : Json::Value::nullSingleton();
  Built built;
  if (tree.isObject()) {
    built.roots.push_back(BuildNode(tree, false, built));
  } else if (tree.isArray()) {
    // Several top nodes: they hang below one unnamed root.
    auto root = std::make_shared<NaviTreeItem>();
    built.roots.push_back(root);
    for (const Json::Value& c : tree)
      if (c.isObject()) root->AddChild(BuildNode(c, false, built));
  } else {
    Clear();
    return false;
  }
  Adopt(std::move(built));
  return true;
}

// Null when no tree is loaded.
NaviTreeItemPtr ClassificationDataNew::GetRoot() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return tree_.roots.empty() ? nullptr : tree_.roots.front();
}

// Waits for any earlier background load first, so two never overlap and none reads nodes while
// they are being replaced. The thread is started under taskMutex_ with the task count read under
// the same lock. Exceptions are caught inside the thread, because one escaping a thread would end
// the program.
bool ClassificationDataNew::LoadData() {
  const char* tag = "[ClassificationDataNew::LoadData]";
  WaitNodeStock();
  if (!LoadTree(tag)) return false;
  std::lock_guard<std::mutex> lock(taskMutex_);
  int tasks = nodeStockTasks_;
  nodeStockTask_ = std::thread([this, tasks]() {
    try {
      LoadNodeStock(tasks);
    } catch (const std::exception& e) {
      TavChartLog::LogWarningA("[ClassificationDataNew::LoadNodeStock] exception:%s", e.what());
    } catch (...) {
      TavChartLog::LogWarning("[ClassificationDataNew::LoadNodeStock] exception");
    }
  });
  return true;
}

// The thread is swapped out under the lock and joined outside it, so other callers are not blocked
// during the join. From the swap on, IsNodeStockLoading reports false.
void ClassificationDataNew::WaitNodeStock() {
  std::thread t;
  {
    std::lock_guard<std::mutex> lock(taskMutex_);
    t.swap(nodeStockTask_);
  }
  if (t.joinable()) t.join();
}

// A thread stays joinable after it finishes until it is waited for, so this stays true until
// WaitNodeStock runs.
bool ClassificationDataNew::IsNodeStockLoading() const {
  std::lock_guard<std::mutex> lock(taskMutex_);
  return nodeStockTask_.joinable();
}

// Works on a snapshot of the nodes split into contiguous ranges of n / tasks nodes, with the last
// range taking the remainder. Example: 10 nodes over 3 tasks gives [0,3), [3,6) and [6,10). With
// fewer nodes than tasks every earlier range is empty and the last range takes all of them.
// Returns how many files loaded.
size_t ClassificationDataNew::LoadNodeStock(int tasks) {
  const char* tag = "[ClassificationDataNew::LoadNodeStock]";
  int64_t start = TickCountMs();
  std::vector<NaviTreeItemPtr> nodes = GetNodes();
  std::string home = __main_home__;
  if (tasks < 1) tasks = 1;
  size_t n = nodes.size();
  size_t q = n / (size_t)tasks;
  std::vector<size_t> loaded((size_t)tasks, 0);
  // Each range counts into its own slot of loaded, so no lock is needed. The captured references
  // stay valid because every worker is joined before the function returns.
  auto loadRange = [&nodes, &home, &loaded, tag](size_t slot, size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) {
      NaviTreeItem& node = *nodes[i];
      if (node.GetCode().empty()) continue;
      if (node.SecuritiesFilePath(home).empty()) {
        TavChartLog::LogWarning("%s unsafe node code skipped:%s", tag, node.GetCode().c_str());
        continue;
      }
      if (node.LoadSecuritiesFile(home)) ++loaded[slot];
    }
  };
  std::vector<std::thread> workers;
  for (int t = 0; t < tasks; ++t) {
    size_t from = q * (size_t)t;
    size_t to = t == tasks - 1 ? n : q * (size_t)(t + 1);
    // The calling thread runs the last range after starting the others.
    if (t == tasks - 1) {
      loadRange((size_t)t, from, to);  // the calling thread takes the last range
    } else {
      workers.emplace_back([&loadRange, t, from, to]() {
        try {
          loadRange((size_t)t, from, to);
        } catch (const std::exception& e) {
          TavChartLog::LogWarningA("[ClassificationDataNew::LoadNodeStock] exception:%s", e.what());
        }
      });
    }
  }
  for (std::thread& w : workers) w.join();
  size_t total = 0;
  for (size_t c : loaded) total += c;
  TavChartLog::LogNormal("%s ticket=%d", tag, (int)(TickCountMs() - start));
  // Published only after every range has finished.
  g_ORBEnvirormentVariables.AddVariables(Config::kEnvNaviData, 1);
  return total;
}

// ---- holders and look-ups ----

namespace {

// Three tag trees, named from the configuration, and one industry tree. Each is created with the
// holder and never replaced.
struct Holders {
  ClassificationDataPtr tag = std::make_shared<ClassificationData>(Config::kClassTag);
  ClassificationDataPtr tagNeeq = std::make_shared<ClassificationData>(Config::kClassTagNeeq);
  ClassificationDataPtr tagHs = std::make_shared<ClassificationData>(Config::kClassTagHs);
  ClassificationDataNewPtr industry = std::make_shared<ClassificationDataNew>();
};

Holders& H() {
  static Holders holders;
  return holders;
}

// The holders exist from library load.
const bool g_holdersBuilt = (H(), true);

// The load's bool result is ignored; only exceptions are logged, labelled with what.
void RunLoad(const char* what, const std::function<bool()>& load) {
  try {
    load();
  } catch (const std::exception& e) {
    TavChartLog::LogWarningA("[LoadAllClassificationData] %s exception:%s", what, e.what());
  } catch (...) {
    TavChartLog::LogWarning("[LoadAllClassificationData] %s exception", what);
  }
}

// Installs the classification start-up step when the library loads.
StartupHookRegistrar g_loadHook(StartupHook::LoadClassificationData, []() { LoadAllClassificationData(); });

}  // namespace

// Matches names exactly and gives null for any other name; industry names are served by
// GetClassificationDataNew.
ClassificationDataPtr GetClassificationData(const utility::string_t& name) {
  if (name == Config::kClassTag) return H().tag;
  if (name == Config::kClassTagNeeq) return H().tagNeeq;
  if (name == Config::kClassTagHs) return H().tagHs;
  return nullptr;
}

bool IsIndustryClassification(const utility::string_t& name) {
  for (const char* n : kIndustryNames)
    if (name == n) return true;
  return false;
}

ClassificationDataNewPtr GetClassificationDataNew(const utility::string_t& name) {
  return IsIndustryClassification(name) ? H().industry : nullptr;
}

// Runs one thread per holder and joins them all. The holders live in a function-local static, so
// capturing h by reference stays valid. The industry tree's per-node securities load may still be
// running after this returns.
void LoadAllClassificationData() {
  TavChartLog::LogNormal("[LoadAllClassificationData] start .....");
  Holders& h = H();
  std::vector<std::thread> tasks;
  tasks.emplace_back([&h]() { RunLoad(Config::kClassTag, [&h]() { return h.tag->LoadData(); }); });
  tasks.emplace_back([&h]() { RunLoad(Config::kClassTagNeeq, [&h]() { return h.tagNeeq->LoadData(); }); });
  tasks.emplace_back([&h]() { RunLoad(Config::kClassTagHs, [&h]() { return h.tagHs->LoadData(); }); });
  tasks.emplace_back([&h]() { RunLoad(kIndustryFileName, [&h]() { return h.industry->LoadData(); }); });
  for (std::thread& t : tasks) t.join();
  TavChartLog::LogNormal("[LoadAllClassificationData] end.");
}

}  // namespace Classification
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
