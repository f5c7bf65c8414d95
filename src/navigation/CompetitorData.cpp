/*
 * Keeps one process-wide CompetitorData holder behind a mutex-guarded shared pointer and replaces
 * it as a whole on reload. Reload and ReloadInBackground each take a sequence number and build a
 * fresh holder, from the API or, failing that, from the cache file. They hand it to Install, which
 * keeps it only if no later-started reload is in force and then posts kMsgCompetitorsReloaded to
 * the registered windows. ParseJson turns a document's "result" groups into the groups and blocks
 * collections, which the getters read under the holder's own mutex. UpdateData writes accepted API
 * replies to the cache file that LoadJsonFile reads, and a start-up hook fills the first holder
 * from that file.
 */
#include "navigation/CompetitorData.h"

#include <algorithm>
#include <atomic>
#include <set>

#include "frame/FrameMenu.h"
#include "host/JsonText.h"
#include "host/Log.h"
#include "host/SysKit.h"
#include "host/Window.h"
#include "module/Config.h"
#include "module/StartupHooks.h"
#include "net/NetRequest.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {

namespace {

// Guards the holder in force (InstanceSlot), the listeners and g_reloadInstalled.
std::mutex& InstanceMutex() {
  // Function-local statics are built on first use, so the mutex and slot exist whatever the order
  // of static initialisation.
  static std::mutex m;
  return m;
}

std::shared_ptr<CompetitorData>& InstanceSlot() {
  // The first holder starts empty; the start-up hook below fills it from the cache file, and each
  // Install replaces it.
  static std::shared_ptr<CompetitorData> instance = std::make_shared<CompetitorData>();
  return instance;
}

std::vector<HWND>& Listeners() {
  static std::vector<HWND> listeners;
  return listeners;
}

// Each reload takes the next value as its sequence number when it starts, so precedence follows
// start order, not finish order.
std::atomic<uint64_t> g_reloadsStarted{0};
uint64_t g_reloadInstalled = 0;  // guarded by InstanceMutex

// Makes a reload's holder the one in force unless a later-started reload is in force
// already; tells the listeners. False when discarded.
bool Install(uint64_t seq, const std::shared_ptr<CompetitorData>& fresh) {
  std::vector<HWND> notify;
  {
    std::lock_guard<std::mutex> lock(InstanceMutex());
    // Example: reloads 1 and 2 start, reload 2 installs first and sets g_reloadInstalled to 2,
    // then reload 1 finds 1 < 2 and is dropped.
    if (seq < g_reloadInstalled) return false;
    g_reloadInstalled = seq;
    InstanceSlot() = fresh;
    // The listeners are copied under the lock and posted to after it is released, so posting never
    // holds the lock and AddListener or RemoveListener can run meanwhile.
    notify = Listeners();
  }
  for (HWND h : notify) PostMessage(h, kMsgCompetitorsReloaded, 0, 0);
  return true;
}

// Initialisation fills the holder from the cache file.
StartupHookRegistrar g_loadCompetitors(StartupHook::LoadCompetitorData,
                                       [] { CompetitorData::GetInstance()->LoadJsonFile(); });

}  // namespace

std::shared_ptr<CompetitorData> CompetitorData::GetInstance() {
  std::lock_guard<std::mutex> lock(InstanceMutex());
  return InstanceSlot();
}

std::shared_ptr<CompetitorData> CompetitorData::Reload() {
  uint64_t seq = ++g_reloadsStarted;
  auto fresh = std::make_shared<CompetitorData>();
  // Any result but 1 falls back to the cache file, so a failed refresh still yields the cached
  // groups, or an empty holder when the cache is missing too.
  if (fresh->UpdateData() != 1) fresh->LoadJsonFile();
  Install(seq, fresh);
  // Returns the holder built here whether or not Install kept it.
  return fresh;
}

void CompetitorData::ReloadInBackground() {
  // The sequence number is taken on the calling thread before the task is queued, so the order of
  // calls decides which reload wins.
  uint64_t seq = ++g_reloadsStarted;
  Host::TaskPool::Run([seq] {
    // An exception leaves the holder in force unchanged; its sequence number is simply never
    // installed.
    try {
      auto fresh = std::make_shared<CompetitorData>();
      if (fresh->UpdateData() != 1) fresh->LoadJsonFile();
      Install(seq, fresh);
    } catch (const std::exception& e) {
      TavChartLog::LogWarningA("[CompetitorData::UpdateData] exception:%s", e.what());
    } catch (...) {
      TavChartLog::LogWarning("[CompetitorData::UpdateData] exception");
    }
  });
}

void CompetitorData::AddListener(HWND hwnd) {
  std::lock_guard<std::mutex> lock(InstanceMutex());
  // A window added twice is kept once, so it gets one message per install.
  if (std::find(Listeners().begin(), Listeners().end(), hwnd) == Listeners().end()) Listeners().push_back(hwnd);
}

void CompetitorData::RemoveListener(HWND hwnd) {
  std::lock_guard<std::mutex> lock(InstanceMutex());
  Listeners().erase(std::remove(Listeners().begin(), Listeners().end(), hwnd), Listeners().end());
}

CompetitorData::CompetitorData() = default;

utility::string_t CompetitorData::GetCachePath() { return Path::Make(Config::kCompetitorCache, __main_home__.c_str()); }

utility::string_t CompetitorData::GetApiBase() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return apiBase_;
}

// Both collections are built in locals and swapped in under the mutex at the end, so readers see
// the old or the new collections and never a partial one; an empty "result" array yields empty
// collections and true.
bool CompetitorData::ParseJson(const Json::Value& document) {
  if (!document.isObject() || !document["result"].isArray()) return false;
  Collection groups, blocks;
  for (const Json::Value& g : document["result"]) {
    // Groups that are not objects or lack a string "byname" are skipped, as are members without
    // string "seccode" and "secname".
    if (!g.isObject() || !g["byname"].isString()) continue;
    utility::string_t name = CONVERT_WIDE(g["byname"].asString());
    auto group = std::make_shared<HQ::StockList>();
    auto block = std::make_shared<HQ::StockList>();
    group->SetName(name);
    group->SetCode(name);
    block->SetName(name);
    block->SetCode(name);
    std::set<utility::string_t> inBlock;
    const Json::Value& list = g["list"];
    if (list.isArray()) {
      for (const Json::Value& m : list) {
        if (!m.isObject() || !m["seccode"].isString() || !m["secname"].isString()) continue;
        utility::string_t code = CONVERT_WIDE(m["seccode"].asString());
        utility::string_t secName = CONVERT_WIDE(m["secname"].asString());
        group->AddStock(code, secName);
        // The set keeps each code once in the block: for members A, B, A the group gets A, B, A
        // and the block gets A, B.
        if (inBlock.insert(code).second) block->AddStock(code, secName);
      }
    }
    groups.ordered.push_back(group);
    // emplace keeps the first group of a name in byName while ordered keeps every group, so a
    // repeated name appears twice by index but once by name.
    groups.byName.emplace(name, group);
    blocks.ordered.push_back(block);
    blocks.byName.emplace(name, block);
  }
  std::lock_guard<std::mutex> lock(mutex_);
  groups_ = std::move(groups);
  blocks_ = std::move(blocks);
  return true;
}

bool CompetitorData::LoadJsonFile() {
  Json::Value document;
  std::string text;
  if (Path::ReadFile(GetCachePath(), text)) {
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errs;
    // A parse failure resets the document to null, so it goes the same way as a missing file:
    // ParseJson fails and the collections are cleared.
    if (!reader->parse(text.data(), text.data() + text.size(), &document, &errs)) document = Json::Value();
  }
  if (ParseJson(document)) return true;
  std::lock_guard<std::mutex> lock(mutex_);
  groups_ = Collection();
  blocks_ = Collection();
  return false;
}

int CompetitorData::SaveJsonFile(const Json::Value& document) {
  utility::string_t path = GetCachePath();
  TavChartLog::LogNormal("[CompetitorData::SaveJsonFile] save file:%s", path.c_str());
  if (!Path::WriteFileAtomic(path, Quillon::JsonText::Compact(document))) {
    TavChartLog::LogWarning("[CompetitorData::SaveJsonFile] cannot write %s", path.c_str());
    return 0;
  }
  return 1;
}

int CompetitorData::UpdateData() {
  utility::string_t base = FrameMenu::GetInstance().GetApiBase();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The API base is recorded before sending, so GetApiBase reports it even when the request
    // fails.
    apiBase_ = base;
  }
  bool stored = false;
  Net::Request r;
  r.tag = "[CompetitorData::UpdateData]";
  r.baseUrl = base;
  r.path = Config::kCompetitorPath;
  r.method = Net::Method::PostJson;
  r.body["userid"] = __logon_account__;
  // The callback writes stored by reference and relies on SendAndWait finishing before this frame
  // returns.
  r.onJson = [this, &stored](const Json::Value& document) {
    // A reply that is not a competitor document keeps the holder and the cache.
    if (!ParseJson(document)) {
      TavChartLog::LogWarning("[CompetitorData::UpdateData] reply is not a competitor list");
      return;
    }
    // The collections are already replaced here, so a failed cache write still returns 1 with the
    // new groups in force.
    SaveJsonFile(document);
    stored = true;
  };
  Net::SendAndWait(r);
  return stored ? 1 : 0;
}

CompetitorData::StockListPtr CompetitorData::At(const Collection& c, int index) {
  // A negative or too-large index gives null; the size is cast to int to compare with the signed
  // index.
  return index >= 0 && index < (int)c.ordered.size() ? c.ordered[index] : nullptr;
}

CompetitorData::StockListPtr CompetitorData::Named(const Collection& c, const utility::string_t& name) {
  auto it = c.byName.find(name);
  return it == c.byName.end() ? nullptr : it->second;
}

int CompetitorData::GetGroupCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return (int)groups_.ordered.size();
}

CompetitorData::StockListPtr CompetitorData::GetGroup(int index) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return At(groups_, index);
}

CompetitorData::StockListPtr CompetitorData::GetGroup(const utility::string_t& name) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return Named(groups_, name);
}

int CompetitorData::GetBlockCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return (int)blocks_.ordered.size();
}

CompetitorData::StockListPtr CompetitorData::GetBlock(int index) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return At(blocks_, index);
}

CompetitorData::StockListPtr CompetitorData::GetBlock(const utility::string_t& name) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return Named(blocks_, name);
}

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
