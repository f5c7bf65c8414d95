/*
 * Keeps each account's self-selected securities in memory, backed by a JSON file, and tells
 * registered listeners when the list changes. Open and Reload read the file through ParseDocument,
 * which skips bad or duplicate codes and caps the count. Add and Remove build a candidate list,
 * and Commit writes it through Save and MakeDocument before swapping it in, so memory never runs
 * ahead of a failed write. Open, Close, Reload and Commit each snapshot the old list before
 * replacing it and pass the snapshot to Changed, which calls listeners only when codes or names
 * actually differ.
 */
#include "host/SelfStock.h"

#include <cctype>
#include <set>

#include "host/JsonText.h"
#include "host/Log.h"
#include "host/OutputFile.h"
#include "host/SysKit.h"

namespace Quillon {
namespace Host {

namespace {

// A security code as the quote tables write it: "code.suffix", letters, digits and
// a few marks, at most 23 bytes (the quote record's code field with its suffix).
bool UsableCode(const std::string& code) {
  if (code.empty() || code.size() > 23) return false;
  // Only the last dot is checked, and it needs at least one byte on each side: "600000.SH" passes,
  // while ".SH" and "600000." fail; "A.B.C" passes, since dots are allowed anywhere else.
  const size_t dot = code.rfind('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 >= code.size()) return false;
  // Iterating as unsigned char keeps bytes above 127 from reaching isalnum as negative values.
  for (unsigned char c : code)
    if (!(isalnum(c) || c == '.' || c == '-' || c == '_')) return false;
  return true;
}

// The comparison is order-sensitive and looks only at code and name, so the same codes in a new
// order count as a change.
bool SameList(const std::vector<SelfStock>& a, const std::vector<SelfStock>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].code != b[i].code || a[i].name != b[i].name) return false;
  return true;
}

}  // namespace

SelfStockManager& SelfStockManager::GetInstance() {
  // The instance is built on first call, which C++11 makes thread-safe, and is never deleted, so
  // it stays usable during static destruction at exit.
  static SelfStockManager* instance = new SelfStockManager;
  return *instance;
}

std::string SelfStockManager::DefaultPath(const std::string& home, const std::string& account) {
  // With home "/h/" and account "u", this gives "/h/profile/u/selfstock.json".
  return Path::WithTrailingSeparator(home) + "profile/" + account + "/selfstock.json";
}

bool SelfStockManager::ParseDocument(const std::string& text, std::vector<SelfStock>& out, std::string* error) {
  // The list is cleared first, so on a false return the caller holds an empty list rather than
  // stale entries.
  out.clear();
  Json::Value doc;
  std::string why;
  if (!JsonText::Parse(text, doc, &why)) {
    if (error) *error = "not JSON: " + why;
    return false;
  }
  if (!doc.isObject() || !doc["stocks"].isArray()) {
    if (error) *error = "no \"stocks\" list";
    return false;
  }
  // Individual bad entries are skipped, not fatal: only non-JSON or a missing "stocks" array
  // returns false. For a repeated code the first entry wins.
  std::set<std::string> seen;
  for (const Json::Value& e : doc["stocks"]) {
    // The cap counts accepted entries only, so skipped entries do not use up slots.
    if (out.size() >= kMaxStocks) break;
    if (!e.isObject() || !e["code"].isString()) continue;
    SelfStock s;
    s.code = e["code"].asString();
    if (!UsableCode(s.code) || !seen.insert(s.code).second) continue;
    if (e["name"].isString()) s.name = Text::CutChars(e["name"].asString(), 50);
    out.push_back(std::move(s));
  }
  return true;
}

std::string SelfStockManager::MakeDocument(const std::vector<SelfStock>& stocks) {
  // The "name" member is written for other readers; ParseDocument ignores it.
  Json::Value doc(Json::objectValue);
  doc["name"] = kBlockName;
  Json::Value list(Json::arrayValue);
  for (const SelfStock& s : stocks) {
    Json::Value e(Json::objectValue);
    e["code"] = s.code;
    e["name"] = s.name;
    list.append(e);
  }
  doc["stocks"] = list;
  return JsonText::Compact(doc) + "\n";
}

bool SelfStockManager::Open(const std::string& path, std::string* error) {
  const std::vector<SelfStock> before = stocks_;
  path_ = path;
  // Clearing before the read means a missing file opens as an empty list and returns true, while
  // an unreadable file also leaves the list empty but returns false.
  stocks_.clear();
  bool ok = true;
  if (Path::Exists(path)) {
    std::string text, why;
    std::vector<SelfStock> read;
    if (!Path::ReadFile(path, text)) {
      why = "cannot read the file";
    } else if (ParseDocument(text, read, &why)) {
      stocks_ = std::move(read);
      why.clear();
    }
    if (!why.empty()) {
      // The next change replaces the file: what it held is kept beside it.
      if (!text.empty()) Path::WriteFileAtomic(path + ".unreadable", text);
      TavChartLog::LogWarning("[SelfStockManager::Open] %s: %s (kept as %s.unreadable)", path.c_str(), why.c_str(),
                              path.c_str());
      if (error) *error = why;
      ok = false;
    }
  }
  // Listeners are notified even when Open fails, since the list may have gone from full to empty.
  Changed(before);
  return ok;
}

void SelfStockManager::Close() {
  const std::vector<SelfStock> before = stocks_;
  path_.clear();
  stocks_.clear();
  Changed(before);
}

bool SelfStockManager::Reload(std::string* error) {
  if (path_.empty()) {
    if (error) *error = "no self-stock file";
    return false;
  }
  std::vector<SelfStock> read;
  std::string why;
  // A missing file reloads as an empty list, whereas a read or parse failure keeps the current
  // list untouched.
  if (Path::Exists(path_)) {
    std::string text;
    if (!Path::ReadFile(path_, text))
      why = "cannot read the file";
    else if (!ParseDocument(text, read, &why) && why.empty())
      why = "not a list of securities";
  }
  if (!why.empty()) {
    TavChartLog::LogWarning("[SelfStockManager::Reload] %s: %s; the list is kept", path_.c_str(), why.c_str());
    if (error) *error = why;
    return false;
  }
  const std::vector<SelfStock> before = stocks_;
  stocks_ = std::move(read);
  TavChartLog::LogNormal("[SelfStockManager::Reload] %d securities from %s", (int)stocks_.size(), path_.c_str());
  Changed(before);
  return true;
}

bool SelfStockManager::Save(const std::vector<SelfStock>& stocks, std::string* error) {
  if (path_.empty()) {
    if (error) *error = "no self-stock file";
    return false;
  }
  std::string why;
  if (!Path::CreateDirectories(Path::Parent(path_)))
    why = "cannot create " + Path::Parent(path_);
  else
    Path::WriteOutputFile(path_, MakeDocument(stocks), why, 0600);
  if (!why.empty()) {
    TavChartLog::LogWarning("[SelfStockManager::Save] cannot write %s: %s", path_.c_str(), why.c_str());
    if (error) *error = why;
    return false;
  }
  return true;
}

int SelfStockManager::Add(const std::vector<SelfStock>& stocks, std::string* error) {
  // Everything works on a copy, so one bad code anywhere in the call leaves both stocks_ and the
  // file unchanged.
  std::vector<SelfStock> next = stocks_;
  int added = 0;
  for (const SelfStock& s : stocks) {
    if (!UsableCode(s.code)) {
      if (error) *error = "not a security code: " + s.code;
      return -1;
    }
    bool present = false;
    // Checking against next rather than stocks_ means repeats within one call are added once:
    // adding "A.SH" twice counts 1.
    for (const SelfStock& have : next) present = present || have.code == s.code;
    if (present) continue;
    // The limit only stops new codes, so re-adding codes that are already listed to a full list
    // returns 0, not an error.
    if (next.size() >= kMaxStocks) {
      if (error) *error = "the list is full";
      return -1;
    }
    next.push_back(s);
    ++added;
  }
  return Commit(std::move(next), added, error);
}

int SelfStockManager::Commit(std::vector<SelfStock> next, int count, std::string* error) {
  // With nothing to change, nothing is written and no listener is notified.
  if (count == 0) return 0;
  // The file is written before the swap, so a failed write returns -1 and memory keeps the old
  // list.
  if (!Save(next, error)) return -1;
  const std::vector<SelfStock> before = stocks_;
  stocks_ = std::move(next);
  Changed(before);
  return count;
}

int SelfStockManager::Remove(const std::vector<std::string>& codes, std::string* error) {
  // Codes that are not listed are ignored: with 5 stocks, removing 2 listed codes and 1 absent
  // code returns 2.
  std::set<std::string> drop(codes.begin(), codes.end());
  std::vector<SelfStock> next;
  for (const SelfStock& s : stocks_)
    if (!drop.count(s.code)) next.push_back(s);
  const int removed = (int)(stocks_.size() - next.size());
  return Commit(std::move(next), removed, error);
}

bool SelfStockManager::Contains(const std::string& code) const {
  for (const SelfStock& s : stocks_)
    if (s.code == code) return true;
  return false;
}

std::shared_ptr<HQ::StockList> SelfStockManager::GetStockList() const {
  // A new list is built on each call, so later edits do not reach lists already handed out.
  auto list = std::make_shared<HQ::StockList>();
  list->SetName(kBlockName);
  list->SetCode("selfstock");
  for (const SelfStock& s : stocks_) list->AddStock(s.code, s.name);
  return list;
}

int SelfStockManager::AddListener(std::function<void()> listener) {
  const int id = nextListener_++;
  listeners_[id] = std::move(listener);
  return id;
}

void SelfStockManager::RemoveListener(int id) { listeners_.erase(id); }

void SelfStockManager::Changed(const std::vector<SelfStock>& before) {
  // A replacement with equal contents, such as reloading an unchanged file, fires no listener.
  if (SameList(before, stocks_)) return;
  // A listener may remove itself (or others) while it runs.
  std::vector<int> ids;
  // Ids are snapshotted so that a listener erasing entries cannot break the loop; erased ids fail
  // the find and are skipped, and listeners added during the round are not called.
  for (const auto& l : listeners_) ids.push_back(l.first);
  for (int id : ids) {
    auto it = listeners_.find(id);
    if (it != listeners_.end() && it->second) {
      // The callable is copied so it stays alive if the listener erases its own entry while
      // running.
      std::function<void()> f = it->second;
      f();
    }
  }
}

}  // namespace Host
}  // namespace Quillon
