// Quote records, the market tables, security orders, stock lists and history
// capital objects of the reference host.
#include "host/Quotes.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <set>
#include <unordered_map>

#include "host/Log.h"
#include "host/SysKit.h"

namespace {

// Copies text into a fixed field, cut so that it fits with its terminator and no
// UTF-8 sequence is split.
template <size_t N>
void CopyField(char (&dst)[N], const std::string& src) {
  // Cuts only when src does not fit in N - 1 bytes. For example, with N = 4 and src = 'a' followed
  // by a three-byte character, n starts at 3 and steps back over two continuation bytes to 1, so
  // only "a" is copied.
  size_t n = std::min(src.size(), N - 1);
  if (n < src.size()) {
    // Step back over continuation bytes to the start of the cut sequence.
    while (n > 0 && ((unsigned char)src[n] & 0xC0) == 0x80) --n;
  }
  std::memcpy(dst, src.data(), n);
  // Zero-fills the rest, so the field is always terminated and holds no stale bytes.
  std::memset(dst + n, 0, N - n);
}

// The 15 market tables of one securities universe.
class QuotesData : public IQuotesData {
 public:
  // Skips records that fail IsValidSecurity and records whose code or id was already kept, logging
  // a warning for each. The first record wins on a repeat.
  explicit QuotesData(const std::vector<Quillon::Host::SecurityRecord>& records) {
    std::set<std::string> codes;
    std::set<int32_t> ids;
    for (const auto& r : records) {
      std::string why;
      if (!Quillon::Host::IsValidSecurity(r, &why) || !codes.insert(r.code).second || !ids.insert(r.id).second) {
        TavChartLog::LogWarning("[QuotesData] security %s left out: %s", r.code.c_str(),
                                why.empty() ? "repeated" : why.c_str());
        continue;
      }
      tables_[r.table].push_back(Quillon::Host::MakeStockIndex(r));
    }
    // Indexes are built after the tables stop growing, so the pointers stay valid.
    for (int t = 0; t < Quillon::Host::kMarketTableCount; ++t) {
      for (const tagStockIndex& s : tables_[t]) {
        bySymbol_.emplace(s.Symbol(), &s);
        // A bare code can occur in several tables, and emplace never overwrites, so the first in
        // table order is kept.
        byBareCode_.emplace(s.Code(), &s);  // keeps the first in table order
        byId_.emplace(s.id, &s);
      }
    }
  }

  int GetMarketCount() const override { return Quillon::Host::kMarketTableCount; }
  const std::vector<tagStockIndex>& GetMarketTable(int market) const override {
    static const std::vector<tagStockIndex> empty;
    // A market out of range gets a shared empty table instead of an error.
    return market >= 0 && market < Quillon::Host::kMarketTableCount ? tables_[market] : empty;
  }
  const tagStockIndex* GetIndex(const utility::string_t& code) const override {
    // Text containing a dot is looked up as a full symbol, and anything else as a bare code.
    const auto& index = code.find('.') == std::string::npos ? byBareCode_ : bySymbol_;
    auto it = index.find(code);
    return it == index.end() ? nullptr : it->second;
  }
  const tagStockIndex* GetIndexByID(int32_t id) const override {
    auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : it->second;
  }
  // Counts the kept entries, since each kept id is unique.
  int GetStockCount() const override { return (int)byId_.size(); }

 private:
  std::vector<tagStockIndex> tables_[Quillon::Host::kMarketTableCount];
  std::unordered_map<std::string, const tagStockIndex*> bySymbol_;
  std::unordered_map<std::string, const tagStockIndex*> byBareCode_;
  std::unordered_map<int32_t, const tagStockIndex*> byId_;
};

}  // namespace

// ---- records ----

BOOL GetStockAttribute(const tagStockIndex* stock, int* market, int* kind) {
  // Fails for null, absent or kKindUnknown entries. Either output pointer may be null.
  if (!stock || !stock->IsPresent() || stock->attrKind == Quillon::Host::kKindUnknown) return FALSE;
  if (market) *market = stock->attrMarket;
  if (kind) *kind = stock->attrKind;
  return TRUE;
}

// ---- StockOrder ----

StockOrder::StockOrder() {
  // The atomic counter gives every order its own id, even when orders are built on several
  // threads.
  static std::atomic<int> next{1};
  id_ = next++;
}

BOOL StockOrder::AddStock(const tagStockIndex& stock) {
  // positions_ maps a stock id to its index in stocks_. Both grow together, so absent or repeated
  // stocks are refused.
  if (!stock.IsPresent() || positions_.count(stock.id)) return FALSE;
  positions_.emplace(stock.id, (int)stocks_.size());
  stocks_.push_back(stock);
  return TRUE;
}

const tagStockIndex* StockOrder::GetStock(int index) const {
  return index >= 0 && index < (int)stocks_.size() ? &stocks_[index] : nullptr;
}

int StockOrder::Find(const tagStockIndex& stock) const {
  if (!stock.IsPresent()) return -1;
  auto it = positions_.find(stock.id);
  return it == positions_.end() ? -1 : it->second;
}

BOOL StockOrder::Step(const tagStockIndex& stock, int delta, tagStockIndex& out) const {
  int pos = Find(stock);
  int n = (int)stocks_.size();
  // Fails for a stock that is not in the order and for orders with fewer than two stocks.
  if (pos < 0 || n < 2) return FALSE;
  // Wraps around. For n = 5, stepping back from position 0 gives (0 - 1 + 5) % 5 = 4.
  out = stocks_[(pos + delta + n) % n];
  return TRUE;
}

BOOL StockOrder::GetNextStock(const tagStockIndex& stock, tagStockIndex& next) const { return Step(stock, 1, next); }
BOOL StockOrder::GetPrevStock(const tagStockIndex& stock, tagStockIndex& prev) const { return Step(stock, -1, prev); }

void StockOrder::Clear() {
  stocks_.clear();
  positions_.clear();
}

// ---- StockList ----

namespace HQ {

utility::string_t StockList::GetStock(int index) const {
  return index >= 0 && index < (int)stocks_.size() ? stocks_[index].first : utility::string_t();
}

utility::string_t StockList::GetStockName(int index) const {
  return index >= 0 && index < (int)stocks_.size() ? stocks_[index].second : utility::string_t();
}

void StockList::AddStock(const utility::string_t& code, const utility::string_t& name) {
  // Repeated codes are kept as separate entries.
  stocks_.emplace_back(code, name);
}

utility::string_t StockList::GetValue(const utility::string_t& key) const {
  auto it = values_.find(key);
  return it == values_.end() ? utility::string_t() : it->second;
}

}  // namespace HQ

// ---- HistoryStockData ----

int HistoryStockData::SetHistoryCapitalData(const tagHistoryCapital* data, int count) {
  // Clears first, so null data or a count of zero or less leaves the history empty. The date and
  // capital are copied by byte offset with memcpy, so the source records need no particular
  // alignment.
  items_.clear();
  if (!data || count <= 0) return 0;
  items_.reserve(count);
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(data);
  for (int i = 0; i < count; ++i) {
    Item it;
    std::memcpy(&it.date, bytes + i * sizeof(tagHistoryCapital) + offsetof(tagHistoryCapital, date), 4);
    std::memcpy(&it.capital, bytes + i * sizeof(tagHistoryCapital) + offsetof(tagHistoryCapital, capital), 8);
    items_.push_back(it);
  }
  // The stable sort keeps equal dates in their input order. GetCapital relies on this date order.
  std::stable_sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) { return a.date < b.date; });
  return (int)items_.size();
}

BOOL HistoryStockData::GetItem(int index, int32_t* date, int64_t* capital) const {
  if (index < 0 || index >= (int)items_.size()) return FALSE;
  if (date) *date = items_[index].date;
  if (capital) *capital = items_[index].capital;
  return TRUE;
}

int64_t HistoryStockData::GetCapital(int32_t yyyymmdd) const {
  // Returns the capital of the last item dated on or before the day. With items dated 20200101 and
  // 20210101 and a query of 20200601, upper_bound lands on 20210101, so the 20200101 capital is
  // returned. A day before the first item gives 0.
  auto it = std::upper_bound(items_.begin(), items_.end(), yyyymmdd,
                             [](int32_t d, const Item& item) { return d < item.date; });
  return it == items_.begin() ? 0 : (it - 1)->capital;
}

// ---- HQInterface ----

HQInterface* HQInterface::GetInstance() {
  static HQInterface instance;
  return &instance;
}

const tagStockIndex* HQInterface::GetStock(const utility::string_t& code) const {
  // Returns null while no quote tables are installed.
  return quotes_ ? quotes_->GetIndex(code) : nullptr;
}

// ---- loading ----

namespace Quillon {
namespace Host {

tagStockIndex MakeStockIndex(const SecurityRecord& r) {
  tagStockIndex s{};
  s.market = (uint8_t)r.table;
  s.attrMarket = (uint8_t)r.market;
  s.attrKind = (uint8_t)r.kind;
  s.present = 1;
  s.id = r.id;
  std::string bare = BareCode(r.code);
  // The code field holds the bare code, or the whole code when BareCode yields nothing. The suffix
  // is empty for a table out of range. Long text is cut by CopyField.
  CopyField(s.code, bare.empty() ? r.code : bare);
  CopyField(s.suffix, r.table >= 0 && r.table < kMarketTableCount ? kMarketTableSuffix[r.table] : "");
  CopyField(s.name, r.name);
  return s;
}

int InstallQuoteTables(const std::vector<SecurityRecord>& records) {
  auto data = std::make_shared<QuotesData>(records);
  // Counted before the move. The count covers only the records kept after validation and duplicate
  // checks.
  int n = data->GetStockCount();
  HQInterface::GetInstance()->SetQuotesData(std::move(data));
  return n;
}

bool LoadQuoteTables(const std::string& home) {
  std::string path = SecuritiesFilePath(home);
  std::vector<SecurityRecord> records;
  if (!LoadSecuritiesFile(path, records)) {
    // A failed load removes the installed tables, so stale securities are not left behind.
    RemoveQuoteTables();
    TavChartLog::LogWarning("[QuotesData::Load] no securities file %s", path.c_str());
    return false;
  }
  int n = InstallQuoteTables(records);
  TavChartLog::LogNormal("[QuotesData::Load] Count=%d,Path=%s", n, path.c_str());
  return true;
}

void RemoveQuoteTables() { HQInterface::GetInstance()->SetQuotesData(nullptr); }

}  // namespace Host
}  // namespace Quillon
