// The host's quote table document.
#include "window/QuoteTable.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "host/JsonText.h"
#include "host/NetJson.h"
#include "host/Quotes.h"
#include "host/Securities.h"
#include "window/HostTableModule.h"

namespace Quillon {
namespace Host {

namespace {

// Function-local statics, created on first use. The base URL is read and written only under this
// mutex, so setting it and building the URL may run on different threads.
std::mutex& BaseMutex() {
  static std::mutex m;
  return m;
}
std::string& Base() {
  static std::string base;
  return base;
}

// Strips carriage returns, spaces and tabs from the end, but only spaces and tabs from the front.
// This lets CRLF lines compare cleanly.
std::string Trimmed(std::string s) {
  while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t')) s.pop_back();
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  return s.substr(i);
}

}  // namespace

// Empty until SetQuoteServiceBase has stored a non-empty base. RequestQuotes then sends nothing.
std::string QuoteServiceUrl() {
  std::lock_guard<std::mutex> lock(BaseMutex());
  return Base().empty() ? std::string() : Base() + "/verdan/quotes";
}

// Only the first Key= line decides: an unknown key returns None at once. A file that cannot be
// read, or has no such line, also gives None.
QuoteSheet QuoteSheetOfWorkspaceFile(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    line = Trimmed(line);
    // A line shorter than four characters compares unequal and is skipped.
    if (line.compare(0, 4, "Key=") != 0) continue;
    const std::string key = Trimmed(line.substr(4));
    if (key == "hq/hs_quote.vws") return QuoteSheet::ChinaStocks;
    if (key == "hq/hk_quote.vws") return QuoteSheet::HongKongStocks;
    if (key == "hq/global_index.vws") return QuoteSheet::Indexes;
    return QuoteSheet::None;
  }
  return QuoteSheet::None;
}

// Every trailing slash is dropped, so "B//" and "B" give the same URL.
void SetQuoteServiceBase(const std::string& apiBase) {
  std::string base = apiBase;
  while (!base.empty() && base.back() == '/') base.pop_back();
  std::lock_guard<std::mutex> lock(BaseMutex());
  Base() = base;
}

// ---- the table ----

namespace {

using Q = QuoteRow;

// format must take exactly one double. Output longer than the 64-byte buffer is cut.
std::string Fixed(const char* format, double v) {
  char buf[64];
  snprintf(buf, sizeof buf, format, v);
  return buf;
}
std::string Price(double v) { return Fixed("%.2f", v); }
// Red above the previous close, green below.
COLORREF Against(const Q& r, double v) { return r.quoted && r.preClose > 0 ? ChangeColor(v - r.preClose) : 0; }

bool Always(const Q&) { return true; }
bool IsQuoted(const Q& r) { return r.quoted; }
// Ratio divides by preClose and is reached only through HasChange, which requires preClose > 0.
// Text calls show only when has holds, and the sort compares values only when both rows have one.
bool HasChange(const Q& r) { return r.quoted && r.preClose > 0; }
double Change(const Q& r) { return r.price - r.preClose; }
double Ratio(const Q& r) { return (r.price - r.preClose) / r.preClose; }

// Column order must match QuoteTable's indices, which the module uses through kCode and kName.
// Worked example: price 10.5 and preClose 10 show a change of "+0.50" and a ratio of "+5.00%". A
// change of zero shows "0.00". Volume is shown divided by 100 but sorted by the raw value, which
// gives the same order.
const HostColumn<Q> kQuoteColumns[QuoteTable::kColumnCount] = {
    {"代码", 80, true, Always, nullptr, [](const Q& r) { return r.code; }, nullptr},
    {"名称", 140, true, Always, nullptr, [](const Q& r) { return r.name; }, nullptr},
    {"最新", 80, false, IsQuoted, [](const Q& r) { return r.price; }, [](const Q& r) { return Price(r.price); },
     [](const Q& r) { return Against(r, r.price); }},
    {"涨跌", 80, false, HasChange, Change,
     [](const Q& r) { return Fixed(Change(r) > 0 ? "+%.2f" : "%.2f", Change(r)); },
     [](const Q& r) { return Against(r, r.price); }},
    {"涨幅", 80, false, HasChange, Ratio,
     [](const Q& r) { return Fixed(Ratio(r) > 0 ? "+%.2f%%" : "%.2f%%", Ratio(r) * 100); },
     [](const Q& r) { return Against(r, r.price); }},
    {"今开", 80, false, IsQuoted, [](const Q& r) { return r.open; }, [](const Q& r) { return Price(r.open); },
     [](const Q& r) { return Against(r, r.open); }},
    {"最高", 80, false, IsQuoted, [](const Q& r) { return r.high; }, [](const Q& r) { return Price(r.high); },
     [](const Q& r) { return Against(r, r.high); }},
    {"最低", 80, false, IsQuoted, [](const Q& r) { return r.low; }, [](const Q& r) { return Price(r.low); },
     [](const Q& r) { return Against(r, r.low); }},
    {"昨收", 80, false, IsQuoted, [](const Q& r) { return r.preClose; }, [](const Q& r) { return Price(r.preClose); },
     nullptr},
    {"成交量(手)", 110, false, IsQuoted, [](const Q& r) { return r.volume; },
     [](const Q& r) { return LargeNumberText(r.volume / 100); }, nullptr},
    {"成交额", 110, false, IsQuoted, [](const Q& r) { return r.amount; },
     [](const Q& r) { return LargeNumberText(r.amount); }, nullptr},
};

}  // namespace

// A row's own order is its id, so ties and rows without a value stay in id order under any sort.
QuoteTable::QuoteTable()
    : HostRows<QuoteRow>(kQuoteColumns, kColumnCount, [](const QuoteRow& r) -> int64_t { return r.id; }) {}

// None accepts no security, which leaves the table empty.
void QuoteTable::Fill(const IQuotesData& tables, QuoteSheet sheet) {
  FillWhere(tables, [sheet](const tagStockIndex& s) {
    bool take = false;
    switch (sheet) {
      case QuoteSheet::ChinaStocks:
        take = s.attrMarket == kQuoteMarketChina && s.attrKind == kKindStock;
        break;
      case QuoteSheet::HongKongStocks:
        take = s.attrMarket == kQuoteMarketHongKong && s.attrKind == kKindStock;
        break;
      case QuoteSheet::Indexes:
        take = s.attrKind == kKindIndex;
        break;
      case QuoteSheet::None:
        break;
    }
    return take;
  });
}

// Rows follow the order of the market tables, not of symbols. Repeated symbols collapse in the
// set, and a symbol in no table gives no row.
void QuoteTable::FillSymbols(const IQuotesData& tables, const std::vector<std::string>& symbols) {
  std::unordered_set<std::string> wanted(symbols.begin(), symbols.end());
  FillWhere(tables, [&wanted](const tagStockIndex& s) { return wanted.count(s.Symbol()) != 0; });
}

// Replaces every row, so quotes held before are gone. Each new row carries only id, symbol, code
// and name. Entries that are not present are skipped. Resort keeps the column and direction chosen
// before.
void QuoteTable::FillWhere(const IQuotesData& tables, const std::function<bool(const tagStockIndex&)>& take) {
  rows_.clear();
  for (int m = 0; m < tables.GetMarketCount(); ++m)
    for (const tagStockIndex& s : tables.GetMarketTable(m)) {
      if (!s.IsPresent() || !take(s)) continue;
      Row r;
      r.id = s.id;
      r.symbol = s.Symbol();
      r.code = s.Code();
      r.name = s.Name();
      rows_.push_back(r);
    }
  Resort();
}

// first is clamped at 0, but first + count stays the end. So (-2, 5) yields rows 0 to 2, and a
// range past the end is cut at Count.
std::vector<std::string> QuoteTable::Symbols(int first, int count) const {
  std::vector<std::string> out;
  for (int i = std::max(first, 0); i < Count() && i < first + count; ++i) out.push_back(rows_[(size_t)i].symbol);
  return out;
}

// Returns -1 when the whole reply is unusable: not JSON, not an object, code not the integer 0, or
// no quotes array. Otherwise it returns the number of rows whose values changed.
int QuoteTable::Apply(const std::string& body) {
  Json::Value reply;
  if (!JsonText::Parse(body, reply) || !reply.isObject() || !reply["code"].isInt() || reply["code"].asInt() != 0 ||
      !reply["quotes"].isArray())
    return -1;
  // Each symbol maps to its row index for one lookup per quote. With repeated symbols, emplace
  // keeps the first row, so only that row is updated.
  std::unordered_map<std::string, size_t> at;
  for (size_t i = 0; i < rows_.size(); ++i) at.emplace(rows_[i].symbol, i);
  int changed = 0;
  for (const Json::Value& q : reply["quotes"]) {
    // Entries without a string code and numeric price and preclose are skipped, as are codes not
    // in the table.
    if (!q.isObject() || !q["code"].isString() || !q["price"].isNumeric() || !q["preclose"].isNumeric()) continue;
    auto it = at.find(q["code"].asString());
    if (it == at.end()) continue;
    Row& r = rows_[it->second];
    // Works on a copy so the new values can be compared with the old before anything is written.
    Row next = r;
    next.quoted = true;
    next.price = q["price"].asDouble();
    next.preClose = q["preclose"].asDouble();
    auto number = [&q](const char* key, double fallback) { return q[key].isNumeric() ? q[key].asDouble() : fallback; };
    // Missing open, high and low fall back to the price, and missing volume and amount to 0. A
    // quote with only price 10 and preclose 9.8 gives open = high = low = 10.
    next.open = number("open", next.price);
    next.high = number("high", next.price);
    next.low = number("low", next.price);
    next.volume = number("volume", 0);
    next.amount = number("amount", 0);
    // An already quoted row with all eight values equal is not counted, so a repeated reply
    // returns 0 and the module neither resorts nor repaints. A first quote always counts.
    if (r.quoted && r.price == next.price && r.preClose == next.preClose && r.open == next.open &&
        r.high == next.high && r.low == next.low && r.volume == next.volume && r.amount == next.amount)
      continue;
    r = next;
    ++changed;
  }
  return changed;
}

// ---- the module ----

bool RequestQuotes(const std::vector<std::string>& symbols, HWND window, UINT message) {
  // A false return leaves inFlight_ false in Request, so the next poll or scroll tries again.
  const std::string url = QuoteServiceUrl();
  if (url.empty() || symbols.empty()) return false;
  Json::Value body(Json::objectValue);
  Json::Value codes(Json::arrayValue);
  for (const std::string& s : symbols) codes.append(s);
  body["codes"] = codes;
  // The reply comes back to window as message, where HostTableModule passes it to TakeReplyBody
  // and QuoteTable::Apply.
  return RequestHttpCtrl(url, window, message, 1, JsonText::Compact(body), 1) != 0;
}

namespace {

constexpr UINT kMsgWantQuotes = WM_USER + 0x3811;  // rows in sight without quotes
constexpr UINT kMsgWorkspaceStockChanged = 25856;  // the quote context's security for the workspace
// The container attribute of a document over given securities: their symbols, comma separated.
constexpr const char* kSymbolsAttribute = "symbols";

// Shows one sheet, or the securities in the container's symbols attribute. It asks for quotes only
// for rows in sight, unless the table is sorted by a quote.
class QuoteTableModule : public HostTableModule<QuoteTable> {
 public:
  QuoteTableModule() : HostTableModule("HostQuoteTable", "QuoteTable") {}

  LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp) override {
    if (msg == kMsgWorkspaceStockChanged) {
      ShowCurrentSecurity();
      return 1;
    }
    if (msg != kMsgWantQuotes) return HostTableModule::OnMessage(msg, wp, lp);
    // Cleared before asking, so rows drawn afterwards can post once more.
    wantPosted_ = false;
    RequestInSight();
    return 1;
  }

  // A cell of a row without quotes was drawn: ask for the rows in sight soon.
  void Wanted() {
    // Called while drawing, so it only posts; the request runs later from the message queue. All
    // unquoted cells of one paint give a single message, and none is posted while a reply is on
    // its way.
    if (wantPosted_ || inFlight_) return;
    wantPosted_ = true;
    PostMessage(m_hWnd, kMsgWantQuotes, 0, 0);
  }

 private:
  // An unknown or missing sheet attribute falls back to the symbols attribute. Without the quote
  // data the table stays empty.
  void Fill() override {
    const std::string sheet = m_pContainer ? m_pContainer->GetAttributeEx("sheet") : std::string();
    sheet_ = sheet == "china"   ? QuoteSheet::ChinaStocks
             : sheet == "hk"    ? QuoteSheet::HongKongStocks
             : sheet == "index" ? QuoteSheet::Indexes
                                : QuoteSheet::None;
    IQuotesData* tables = HQInterface::GetInstance()->GetQuotesData();
    if (!tables) return;
    if (sheet_ != QuoteSheet::None)
      table_.Fill(*tables, sheet_);
    else if (m_pContainer)
      table_.FillSymbols(*tables, QuoteTablePanelSymbols(*m_pContainer));
  }

  void Created() override {
    // Set only once the list exists. Each unquoted row that is drawn asks for quotes, so scrolling
    // to new rows fetches them.
    data_.OnRow([this](int row) {
      if (!table_.At(row).quoted) Wanted();
    });
  }

  void Resized() override { RequestInSight(); }

  void Poll() override {
    // Sorted by a quote, every row is polled so that the order stays true.
    if (QuoteSorted())
      Request(table_.Symbols(0, table_.Count()));
    else
      RequestInSight();
  }

  // A pending sort by a quote runs first, once every row has been asked for; it runs even on an
  // unreadable reply (-1), using the quotes held. Otherwise changed rows resort or only repaint. A
  // RequestAll that met a request in flight is sent now, and its sort waits for the next reply.
  void Quoted(int changed) override {
    if (sortAfterAll_ >= 0) {
      const int column = sortAfterAll_;
      sortAfterAll_ = -1;
      Sort(column);
    } else if (changed > 0 && QuoteSorted()) {
      table_.Resort();  // the order follows the moving quotes
      Refresh();
    } else if (changed > 0) {
      Repaint();
    }
    if (wantAll_ >= 0) RequestAll(wantAll_);
  }

  void HeaderClick(int column) override {
    // Code and name are held without quotes, so those columns sort at once.
    if (column == QuoteTable::kCode || column == QuoteTable::kName) return Sort(column);
    // Sorting by a quote needs the quotes of every row: asked once, sorted on arrival.
    RequestAll(column);
  }

  // The selection is kept by id, not by row number, so it follows the row through resorts and
  // refills. SelectedRow maps it back to a row.
  void RowClick(int row) override {
    const QuoteTable::Row& r = table_.At(row);
    selectedId_ = r.id;
    list_->SetAttribute("CE_L_Select_Index", row);
    Repaint();
    SetCurrentSecurity(r.symbol);
  }

  // The workspace's security changed (the keyboard wizard's choice, a tab brought
  // to the front): its row is selected and scrolled into sight; a security the
  // table does not list leaves the selection as it is.
  void ShowCurrentSecurity() {
    IGlobalHQData* hq = HQInterface::GetInstance()->GetGlobalHQData();
    const tagStockIndex* current =
        hq ? hq->GetStock(m_pContainer ? m_pContainer->GetName() : std::string(), m_strModuleName) : nullptr;
    if (!current || !current->IsPresent() || !list_) return;
    int row = -1;
    for (int i = 0; i < table_.Count() && row < 0; ++i)
      if (table_.At(i).id == current->id) row = i;
    if (row < 0) return;
    selectedId_ = current->id;
    int first = 0, count = 0;
    list_->GetVisibleRows(first, count);
    if (row < first || row >= first + count) {
      // Centres the row where possible, clamped so the page ends at the last row. With 100 rows,
      // 20 in sight and row 95: max(0, min(85, 80)) = 80.
      const int top = std::max(0, std::min(row - count / 2, table_.Count() - count));
      list_->SetAttribute("CE_L_DataOffset", top);
    }
    Refresh();
    RequestInSight();
  }

  // selectedId_ 0 means none, and then the loop does not run at all.
  int SelectedRow() const override {
    int selected = -1;
    for (int i = 0; i < table_.Count() && selectedId_; ++i)
      if (table_.At(i).id == selectedId_) selected = i;
    return selected;
  }

  bool QuoteSorted() const {
    return table_.SortColumn() >= 0 && table_.SortColumn() != QuoteTable::kCode &&
           table_.SortColumn() != QuoteTable::kName;
  }

  // SortBy turns the order round when the same column comes again.
  void Sort(int column) {
    table_.SortBy(column);
    Refresh();
    RequestInSight();
  }

  void RequestInSight() {
    // Nothing is asked before the list exists or while a reply is on its way. The next poll covers
    // the gap.
    if (!list_ || inFlight_) return;
    int first = 0, count = 0;
    list_->GetVisibleRows(first, count);
    Request(table_.Symbols(first, count));
  }

  void RequestAll(int sortColumn) {
    if (inFlight_) {
      wantAll_ = sortColumn;  // after the reply on its way
      return;
    }
    wantAll_ = -1;
    sortAfterAll_ = sortColumn;
    Request(table_.Symbols(0, table_.Count()));
    // Request leaves inFlight_ false when nothing could be sent, for example with no service base
    // or an empty table. Then the sort runs at once on the quotes already held.
    if (!inFlight_) {
      sortAfterAll_ = -1;
      Sort(sortColumn);
    }
  }

  QuoteSheet sheet_ = QuoteSheet::None;
  // 0 means no row is selected.
  int32_t selectedId_ = 0;
  bool wantPosted_ = false;
  // -1 means no request for every row is waiting behind the one in flight.
  int wantAll_ = -1;
  // -1 means no sort is waiting for a reply.
  int sortAfterAll_ = -1;
};

// A namespace-scope object, so the module type and the panel kind are registered while the
// program's statics are initialised.
struct QuoteTableRegistration {
  QuoteTableRegistration() {
    RegisterHostTable<kQuoteTablePanelKind>(kQuoteTableType, []() -> TavModule9* { return new QuoteTableModule(); });
  }
} g_quoteTableRegistration;

}  // namespace

ORBPanelContainer* CreateQuoteTablePanel(QuoteSheet sheet, const std::string& workspace, HWND parent, const RECT& rc,
                                         UINT id) {
  // None gives no panel. The value written is what QuoteTableModule::Fill maps back to the sheet.
  if (sheet == QuoteSheet::None) return nullptr;
  return CreateHostTablePanel(kQuoteTablePanelKind, kQuoteTableType, workspace, "sheet",
                              sheet == QuoteSheet::ChinaStocks      ? "china"
                              : sheet == QuoteSheet::HongKongStocks ? "hk"
                                                                    : "index",
                              parent, rc, id);
}

ORBPanelContainer* CreateQuoteTablePanel(const std::vector<std::string>& symbols, const std::string& workspace,
                                         HWND parent, const RECT& rc, UINT id) {
  // An empty list gives no panel. QuoteTablePanelSymbols splits the same attribute on commas and
  // drops empty parts.
  if (symbols.empty()) return nullptr;
  return CreateHostTablePanel(kQuoteTablePanelKind, kQuoteTableType, workspace, kSymbolsAttribute, JoinOn(symbols, ','),
                              parent, rc, id);
}

std::vector<std::string> QuoteTablePanelSymbols(const ORBPanelContainer& container) {
  return SplitOn(container.GetAttributeEx(kSymbolsAttribute), ',');
}

}  // namespace Host
}  // namespace Quillon
