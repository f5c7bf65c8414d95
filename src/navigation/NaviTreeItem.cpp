/*
 * Sorts node securities into six market lists by symbol suffix and keeps them per tree node. Both
 * SortIntoMarketLists overloads build fresh lists, from a parsed document or from arrays read
 * straight from the text. SetMarketLists swaps them in under listsMutex_. LoadSecuritiesFile fills
 * them from the node's file on disk. UpdateData fetches the same document from the file storage,
 * writes it to that file and then swaps the lists. A process-wide base address, with its own
 * mutex, chooses where refreshes come from.
 */
#include "navigation/NaviTreeItem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

#include "frame/FrameMenu.h"
#include "host/Log.h"
#include "host/SysKit.h"
#include "module/Config.h"
#include "module/JsonArrayCursor.h"
#include "module/PlainJsonReader.h"
#include "navigation/NaviJson.h"
#include "net/NetRequest.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {
namespace Classification {

namespace {

// Guards the file-storage address StorageBase() holds.
std::mutex& StorageMutex() {
  // Function-local statics are built on first use, whatever the static initialisation order.
  static std::mutex m;
  return m;
}
utility::string_t& StorageBase() {
  static utility::string_t base;
  return base;
}

// `needle` occurs somewhere after the first character of s.
bool ContainsAfterFirst(const utility::string_t& s, const char* needle) {
  // Searching from index 1 ignores a needle at the very start: ".sh" alone does not match,
  // "600000.sh" does.
  return s.size() > 1 && s.find(needle, 1) != utility::string_t::npos;
}

// The whole file in one allocation of its size.
bool ReadWholeFile(const std::string& path, std::string& out) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  // A failed fstat or a zero size starts the buffer at one byte; the loop still reads everything.
  size_t expected = ::fstat(fd, &st) == 0 && st.st_size > 0 ? (size_t)st.st_size : 0;
  out.resize(expected + 1);  // the spare byte lets the end-of-file read happen without growing
  size_t got = 0;
  bool ok = true;
  for (;;) {
    // A full buffer doubles: from one byte it grows to 2, 4, 8 and so on while data keeps coming.
    if (got == out.size()) out.resize(out.size() * 2);
    ssize_t r = ::read(fd, &out[got], out.size() - got);
    if (r < 0) {
      // A read interrupted by a signal is retried; any other error fails the call after the file
      // is closed.
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    if (r == 0) break;
    got += (size_t)r;
  }
  ::close(fd);
  out.resize(got);
  return ok;
}

}  // namespace

// The first matching test wins, so "x.sh-1" goes to shsz, not fg. A symbol with no dot and no dash
// goes to road. One with a dot but no known suffix or dash gets no list.
MarketPlacement PlaceSymbol(const utility::string_t& symbol) {
  MarketPlacement p;
  if (symbol.empty()) return p;
  if (ContainsAfterFirst(symbol, ".sh") || ContainsAfterFirst(symbol, ".sz")) {
    p.list = kShsz;
  } else if (ContainsAfterFirst(symbol, ".oc")) {
    p.list = kOc;
  } else if (ContainsAfterFirst(symbol, ".hk")) {
    p.list = kHk;
  } else if (ContainsAfterFirst(symbol, "-")) {
    p.list = kFg;
    // For "AB-C.zg" the prefix "AB-C" is also kept for the zg list.
    size_t zg = symbol.find(".zg", 1);
    if (zg != utility::string_t::npos) p.zgSymbol = symbol.substr(0, zg);
  } else if (symbol.find('.') == utility::string_t::npos && symbol.find('-') == utility::string_t::npos) {
    p.list = kRoad;
  }
  return p;
}

int MarketListIndex(const utility::string_t& name) {
  for (int i = 0; i < kMarketListCount; ++i)
    if (Quillon::Text::EqualsNoCase(name, kMarketListNames[i])) return i;
  return -1;
}

void SetFileStorageBase(const utility::string_t& base) {
  std::lock_guard<std::mutex> lock(StorageMutex());
  StorageBase() = base;
}

// The lock covers only the copy; the menu fallback runs after it is released.
utility::string_t GetFileStorageBase() {
  {
    std::lock_guard<std::mutex> lock(StorageMutex());
    if (!StorageBase().empty()) return StorageBase();
  }
  return FrameMenu::GetInstance().GetApiBase();
}

void NaviTreeItem::AddChild(const NaviTreeItemPtr& child) {
  if (!child) return;
  // The child keeps only a weak pointer back, so the two never keep each other alive.
  // shared_from_this needs this node to be owned by a shared_ptr already.
  child->parent_ = shared_from_this();
  children_.push_back(child);
}

StockListPtr NaviTreeItem::GetMarketList(const utility::string_t& name) const {
  int i = MarketListIndex(name);
  if (i < 0) return nullptr;
  std::lock_guard<std::mutex> lock(listsMutex_);
  // The shared_ptr is copied under the lock, so the caller keeps its list even if a worker
  // replaces lists_ next.
  return lists_[(size_t)i];
}

void NaviTreeItem::SetMarketList(const utility::string_t& name, StockListPtr list) {
  int i = MarketListIndex(name);
  if (i < 0) return;
  std::lock_guard<std::mutex> lock(listsMutex_);
  lists_[(size_t)i] = std::move(list);
}

void NaviTreeItem::SetMarketLists(std::array<StockListPtr, kMarketListCount> lists) {
  // Null entries are filled before locking, so a full replace never exposes a null list.
  for (size_t i = 0; i < lists.size(); ++i)
    if (!lists[i]) lists[i] = std::make_shared<HQ::StockList>();
  std::lock_guard<std::mutex> lock(listsMutex_);
  lists_ = std::move(lists);
}

namespace {

// Each sort starts all six lists afresh with the node's code and name, so even an empty or
// malformed document yields six empty lists.
void NewMarketLists(const utility::string_t& code, const utility::string_t& name,
                    std::array<StockListPtr, kMarketListCount>& lists) {
  for (int i = 0; i < kMarketListCount; ++i) {
    lists[(size_t)i] = std::make_shared<HQ::StockList>();
    lists[(size_t)i]->SetCode(code);
    lists[(size_t)i]->SetName(name);
  }
}

// One pair: the symbol placed by its market (skipped when empty or of no market),
// with its display name (empty when the name is not a string).
bool StorePair(const char* symbolBegin, const char* symbolEnd, const char* nameBegin, const char* nameEnd,
               utility::string_t& symbol, utility::string_t& display,
               std::array<StockListPtr, kMarketListCount>& lists) {
  if (!symbolBegin || symbolBegin == symbolEnd) return false;
  symbol.assign(symbolBegin, symbolEnd);
  MarketPlacement p = PlaceSymbol(symbol);
  if (p.list < 0) return false;
  if (nameBegin)
    display.assign(nameBegin, nameEnd);
  else
    display.clear();
  lists[(size_t)p.list]->AddStock(symbol, display);
  // An overseas ".zg" symbol lands twice: the full symbol in fg and its prefix in zg, with the
  // same display name.
  if (!p.zgSymbol.empty()) lists[kZg]->AddStock(p.zgSymbol, display);
  return true;
}

}  // namespace

size_t NaviTreeItem::SortIntoMarketLists(const Json::Value& document, const utility::string_t& code,
                                         const utility::string_t& name,
                                         std::array<StockListPtr, kMarketListCount>& lists) {
  NewMarketLists(code, name, lists);
  if (!document.isObject()) return 0;
  const Json::Value& symbols = document["symbols"];
  const Json::Value& names = document["names"];
  if (!symbols.isArray() || !names.isArray()) return 0;
  // Pairs past the shorter array are ignored: 5 symbols with 3 names store at most 3.
  Json::ArrayIndex n = std::min(symbols.size(), names.size());
  size_t stored = 0;
  JsonArrayCursor symbolAt(symbols), nameAt(names);
  utility::string_t symbol, display;
  for (Json::ArrayIndex i = 0; i < n; ++i) {
    const Json::Value& entry = symbolAt.At(i);
    const char* begin = nullptr;
    const char* end = nullptr;
    // A non-string symbol is skipped uncounted. A non-string name still stores its symbol, with an
    // empty display name.
    if (!entry.isString() || !entry.getString(&begin, &end)) continue;
    const Json::Value& entryName = nameAt.At(i);
    const char* nameBegin = nullptr;
    const char* nameEnd = nullptr;
    if (!entryName.isString() || !entryName.getString(&nameBegin, &nameEnd)) nameBegin = nameEnd = nullptr;
    if (StorePair(begin, end, nameBegin, nameEnd, symbol, display, lists)) ++stored;
  }
  return stored;
}

size_t NaviTreeItem::SortIntoMarketLists(bool present, const std::vector<std::string_view>& symbols,
                                         const std::vector<std::string_view>& names, const utility::string_t& code,
                                         const utility::string_t& name,
                                         std::array<StockListPtr, kMarketListCount>& lists) {
  NewMarketLists(code, name, lists);
  if (!present) return 0;
  const size_t n = std::min(symbols.size(), names.size());
  size_t stored = 0;
  utility::string_t symbol, display;
  for (size_t i = 0; i < n; ++i) {
    const std::string_view& s = symbols[i];
    const std::string_view& d = names[i];
    // A name view with a null data pointer reaches StorePair as no name. A null or empty symbol
    // view is skipped.
    if (StorePair(s.data(), s.data() + s.size(), d.data(), d.data() + d.size(), symbol, display, lists)) ++stored;
  }
  return stored;
}

std::string NaviTreeItem::SecuritiesFilePath(const std::string& home) const {
  // Both LoadSecuritiesFile and UpdateData treat this empty result as failure before touching any
  // file.
  if (!Quillon::Path::IsSafeComponent(code_)) return std::string();
  return Quillon::Path::Make(Config::kClassificationFile, home.c_str(), code_.c_str());
}

bool NaviTreeItem::LoadSecuritiesFile(const std::string& home) {
  std::string path = SecuritiesFilePath(home);
  if (path.empty()) return false;
  std::string text;
  if (!ReadWholeFile(path, text)) return false;
  std::array<StockListPtr, kMarketListCount> lists;
  // The two arrays straight from the text; a file outside the plain form is read
  // with the library, with the same outcome.
  PlainObjectMembers arrays({{"symbols", PlainObjectMembers::Strings}, {"names", PlainObjectMembers::Strings}});
  // When present is false because either member is missing, six empty lists are still installed
  // and the call returns true.
  if (PlainJsonReader::ReadObjectMembers(text, arrays)) {
    const bool present = arrays[0].isArray && arrays[1].isArray;
    SortIntoMarketLists(present, arrays[0].strings, arrays[1].strings, code_, name_, lists);
  } else {
    Json::Value document;
    // Text neither reader accepts leaves the current lists as they were.
    if (!ParseJsonText(text, document)) return false;
    SortIntoMarketLists(document, code_, name_, lists);
  }
  SetMarketLists(std::move(lists));
  return true;
}

void NaviTreeItem::UpdateData(std::function<void(bool)> done) {
  const char* tag = "[NaviTreeItem::UpdateData]";
  std::string home = __main_home__;
  // An unsafe code fails at once, with done(false) run on the calling thread.
  if (SecuritiesFilePath(home).empty()) {
    TavChartLog::LogWarning("%s unsafe node code skipped. node :%s", tag, code_.c_str());
    if (done) done(false);
    return;
  }
  Net::Request r;
  r.tag = tag;
  r.baseUrl = GetFileStorageBase();
  r.path = Quillon::Text::Format("cache/newblock/%s.json", code_.c_str());
  r.method = Net::Method::Get;
  r.postLog = Net::PostLog::None;
  std::shared_ptr<NaviTreeItem> self = shared_from_this();
  // Set by onJson only after the file is written and the lists are swapped; the completion
  // callback hands it to done.
  auto refreshed = std::make_shared<bool>(false);
  r.onJson = [self, home, refreshed](const Json::Value& document) {
    // Every throw in this handler comes before the swap, so refreshed stays false and the old
    // lists remain.
    if (!document.isObject()) throw std::runtime_error("reply is not a node securities document");
    std::array<StockListPtr, kMarketListCount> lists;
    SortIntoMarketLists(document, self->code_, self->name_, lists);
    std::string path = self->SecuritiesFilePath(home);
    Quillon::Path::CreateDirectories(Quillon::Path::Parent(path));
    // The file is written before the swap, so a failed write leaves the node on its old lists.
    if (!Quillon::Path::WriteFileAtomic(path, WriteCompactJson(document)))
      throw std::runtime_error("cannot write " + path);
    self->SetMarketLists(std::move(lists));
    *refreshed = true;
  };
  Net::SendAsync(r, [self, tag, refreshed, done](const Net::Outcome& outcome) {
    // Statuses 0 and 200 are not logged. done runs in every case with whatever refreshed holds.
    if (outcome.status != 0 && outcome.status != 200)
      TavChartLog::LogWarning("%s failed. status code :%d.  node :%s", tag, outcome.status, self->code_.c_str());
    if (done) done(*refreshed);
  });
}

}  // namespace Classification
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
