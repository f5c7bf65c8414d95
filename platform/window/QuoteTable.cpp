// The host's quote table document.
#include "window/QuoteTable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "host/Chart.h"
#include "host/JsonText.h"
#include "host/Log.h"
#include "host/Module.h"
#include "host/NetJson.h"
#include "host/Quotes.h"
#include "host/Securities.h"
#include "host/SysKit.h"
#include "host/Window.h"

namespace Quillon {
namespace Host {

namespace {

constexpr COLORREF kRise = 0x001D1DE0;  // red: above the previous close
constexpr COLORREF kFall = 0x00229922;  // green: below it
constexpr const char* kNoValue = "--";
constexpr const char* kArrowDown = "▼";
constexpr const char* kArrowUp = "▲";

std::mutex& BaseMutex() {
  static std::mutex m;
  return m;
}
std::string& Base() {
  static std::string base;
  return base;
}

std::string Trimmed(std::string s) {
  while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t')) s.pop_back();
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  return s.substr(i);
}

}  // namespace

std::string LargeNumberText(double v) {
  char buf[64];
  double a = std::fabs(v);
  if (a >= 1e8)
    snprintf(buf, sizeof buf, "%.2f亿", v / 1e8);
  else if (a >= 1e4)
    snprintf(buf, sizeof buf, "%.2f万", v / 1e4);
  else
    snprintf(buf, sizeof buf, "%.0f", v);
  return buf;
}

std::string QuoteServiceUrl() {
  std::lock_guard<std::mutex> lock(BaseMutex());
  return Base().empty() ? std::string() : Base() + "/verdan/quotes";
}

COLORREF ChangeColor(double change) { return change > 0 ? kRise : change < 0 ? kFall : 0; }

namespace {

std::string Fixed(const char* format, double v) {
  char buf[64];
  snprintf(buf, sizeof buf, format, v);
  return buf;
}

}  // namespace

QuoteSheet QuoteSheetOfWorkspaceFile(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    line = Trimmed(line);
    if (line.compare(0, 4, "Key=") != 0) continue;
    const std::string key = Trimmed(line.substr(4));
    if (key == "hq/hs_quote.vws") return QuoteSheet::ChinaStocks;
    if (key == "hq/hk_quote.vws") return QuoteSheet::HongKongStocks;
    if (key == "hq/global_index.vws") return QuoteSheet::Indexes;
    return QuoteSheet::None;
  }
  return QuoteSheet::None;
}

void SetQuoteServiceBase(const std::string& apiBase) {
  std::string base = apiBase;
  while (!base.empty() && base.back() == '/') base.pop_back();
  std::lock_guard<std::mutex> lock(BaseMutex());
  Base() = base;
}

// ---- the table ----

const char* QuoteTable::Caption(int column) {
  static const char* captions[kColumnCount] = {"代码", "名称", "最新", "涨跌",       "涨幅",  "今开",
                                               "最高", "最低", "昨收", "成交量(手)", "成交额"};
  return column >= 0 && column < kColumnCount ? captions[column] : "";
}

int QuoteTable::Width(int column) {
  switch (column) {
    case kCode:
      return 80;
    case kName:
      return 100;
    case kVolume:
    case kAmount:
      return 110;
    default:
      return 80;
  }
}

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

void QuoteTable::FillSymbols(const IQuotesData& tables, const std::vector<std::string>& symbols) {
  std::unordered_set<std::string> wanted(symbols.begin(), symbols.end());
  FillWhere(tables, [&wanted](const tagStockIndex& s) { return wanted.count(s.Symbol()) != 0; });
}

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
  if (order_.column >= 0) Sort();
}

std::vector<std::string> QuoteTable::Symbols(int first, int count) const {
  std::vector<std::string> out;
  for (int i = std::max(first, 0); i < Count() && i < first + count; ++i) out.push_back(rows_[(size_t)i].symbol);
  return out;
}

int QuoteTable::Apply(const std::string& body) {
  Json::Value reply;
  if (!JsonText::Parse(body, reply) || !reply.isObject() || !reply["code"].isInt() || reply["code"].asInt() != 0 ||
      !reply["quotes"].isArray())
    return -1;
  std::unordered_map<std::string, size_t> at;
  for (size_t i = 0; i < rows_.size(); ++i) at.emplace(rows_[i].symbol, i);
  int changed = 0;
  for (const Json::Value& q : reply["quotes"]) {
    if (!q.isObject() || !q["code"].isString() || !q["price"].isNumeric() || !q["preclose"].isNumeric()) continue;
    auto it = at.find(q["code"].asString());
    if (it == at.end()) continue;
    Row& r = rows_[it->second];
    Row next = r;
    next.quoted = true;
    next.price = q["price"].asDouble();
    next.preClose = q["preclose"].asDouble();
    auto number = [&q](const char* key, double fallback) { return q[key].isNumeric() ? q[key].asDouble() : fallback; };
    next.open = number("open", next.price);
    next.high = number("high", next.price);
    next.low = number("low", next.price);
    next.volume = number("volume", 0);
    next.amount = number("amount", 0);
    if (r.quoted && r.price == next.price && r.preClose == next.preClose && r.open == next.open &&
        r.high == next.high && r.low == next.low && r.volume == next.volume && r.amount == next.amount)
      continue;
    r = next;
    ++changed;
  }
  return changed;
}

bool QuoteTable::HasValue(const Row& r, int column) const {
  if (column == kCode || column == kName) return true;
  if (!r.quoted) return false;
  if (column == kChange || column == kRatio) return r.preClose > 0;
  return true;
}

double QuoteTable::Value(const Row& r, int column) const {
  switch (column) {
    case kPrice:
      return r.price;
    case kChange:
      return r.price - r.preClose;
    case kRatio:
      return (r.price - r.preClose) / r.preClose;
    case kOpen:
      return r.open;
    case kHigh:
      return r.high;
    case kLow:
      return r.low;
    case kPreClose:
      return r.preClose;
    case kVolume:
      return r.volume;
    case kAmount:
      return r.amount;
    default:
      return 0;
  }
}

void QuoteTable::SortBy(int column) {
  if (column < 0 || column >= kColumnCount) return;
  order_.Click(column, column == kCode || column == kName);
  Sort();
}

void QuoteTable::Sort() {
  const int c = order_.column;
  const bool down = order_.descending;
  // Table order first, so that equal values and missing ones keep it.
  std::stable_sort(rows_.begin(), rows_.end(), [](const Row& a, const Row& b) { return a.id < b.id; });
  std::stable_sort(rows_.begin(), rows_.end(), [this, c, down](const Row& a, const Row& b) {
    const bool ha = HasValue(a, c), hb = HasValue(b, c);
    if (ha != hb) return ha;  // rows without a value go below
    if (!ha) return false;
    if (c == kCode || c == kName) {
      const std::string& x = c == kCode ? a.code : a.name;
      const std::string& y = c == kCode ? b.code : b.name;
      return down ? y < x : x < y;
    }
    const double x = Value(a, c), y = Value(b, c);
    return down ? x > y : x < y;
  });
}

std::string SortOrder::Header(int c, const char* caption) const {
  return std::string(caption) + (c != column ? "" : descending ? kArrowDown : kArrowUp);
}

std::string QuoteTable::Header(int column) const { return order_.Header(column, Caption(column)); }

std::string QuoteTable::Text(int row, int column) const {
  if (row < 0 || row >= Count()) return std::string();
  const Row& r = rows_[(size_t)row];
  if (column == kCode) return r.code;
  if (column == kName) return r.name;
  if (!HasValue(r, column)) return kNoValue;
  const double v = Value(r, column);
  switch (column) {
    case kChange:
      return Fixed(v > 0 ? "+%.2f" : "%.2f", v);
    case kRatio:
      return Fixed(v > 0 ? "+%.2f%%" : "%.2f%%", v * 100);
    case kVolume:
      return LargeNumberText(v / 100);
    case kAmount:
      return LargeNumberText(v);
    default:
      return Fixed("%.2f", v);
  }
}

COLORREF QuoteTable::Color(int row, int column) const {
  if (row < 0 || row >= Count()) return 0;
  const Row& r = rows_[(size_t)row];
  if (!r.quoted || !(r.preClose > 0)) return 0;
  double v = 0;
  switch (column) {
    case kPrice:
    case kChange:
    case kRatio:
      v = r.price;
      break;
    case kOpen:
      v = r.open;
      break;
    case kHigh:
      v = r.high;
      break;
    case kLow:
      v = r.low;
      break;
    default:
      return 0;
  }
  return ChangeColor(v - r.preClose);
}

UI::VirtualListItemBuffer* HostTableListData::GetItem(int row, int col) {
  if (row < 0 || row >= count_() || col < 0 || col >= columns_) return nullptr;
  cell_.Empty();
  if (row_) row_(row);
  UI::tagVirtualListItem item;
  item.text = text_(row, col);
  if (COLORREF colour = color_(row, col)) {
    item.flag = UI::VLIF_TEXTCOLOR;
    item.textColor = colour;
  }
  cell_.Add(item);
  return &cell_;
}

std::string TakeReplyBody(LPARAM lp) {
  auto* data = reinterpret_cast<HttpMsgData*>(lp);
  std::string body = data && data->GetStatus() == 200 ? data->GetContent() : std::string();
  if (data) data->Release();
  return body;
}

void RegisterHostTableModule(const char* type, TavModule9* (*create)()) {
  uwpMyRegister(
      type, create, [](TavModule9* m) { delete m; }, 0, 0);
}

ORBPanelContainer* CreateHostTablePanel(int panelKind, const char* type, const std::string& workspace,
                                        const char* attribute, const std::string& value, HWND parent, const RECT& rc,
                                        UINT id) {
  ORBPanelContainer* c = ORBPanelCreateFactory::CreateORBPanelContainer(panelKind);
  if (!c) return nullptr;
  c->SetName(workspace);
  c->SetAttributeEx(attribute, value);
  c->CreateContainerWindow(rc, parent, id);
  c->CreatePanelContent({{type, {}}}, 1);
  c->OnInitPanelRelation();
  return c;
}

// ---- the module ----

bool RequestQuotes(const std::vector<std::string>& symbols, HWND window, UINT message) {
  const std::string url = QuoteServiceUrl();
  if (url.empty() || symbols.empty()) return false;
  Json::Value body(Json::objectValue);
  Json::Value codes(Json::arrayValue);
  for (const std::string& s : symbols) codes.append(s);
  body["codes"] = codes;
  return RequestHttpCtrl(url, window, message, 1, JsonText::Compact(body), 1) != 0;
}

bool CreateHostList(UI::ChartContainer& chart, HWND window, const char* name, UI::ChartData* data,
                    UI::IExtendPainting*& list) {
  RECT rc{};
  GetClientRect(window, &rc);
  if (!chart.Create(window, rc, 1)) return false;
  chart.SetBorder(0, 0, 0, 0);
  list = chart.CreateChartExtendPaint(UI::CHART_EXTEND_MULTILINE_LIST_TYPE, name, data);
  if (!list) return false;
  list->SetAttribute("Chart_Extend_Left", 0);
  list->SetAttribute("Chart_Extend_Top", 0);
  list->SetAttribute("Chart_Extend_Right", -1);
  list->SetAttribute("Chart_Extend_bottom", -1);
  list->SetAttribute("CE_B_ExtendList_SIndex", 1);
  list->SetAttribute("CE_BG_Item_Bg_color2", (COLORREF)0xFAF8F6);
  return true;
}

namespace {

constexpr UINT kMsgQuotes = WM_USER + 0x3810;      // reply of the quote service
constexpr UINT kMsgWantQuotes = WM_USER + 0x3811;  // rows in sight without quotes
constexpr UINT kMsgListRowClick = 0x842D;          // (row, list)
constexpr UINT kMsgListHeaderClick = 0x8439;       // (column, list); a double click is (list, column)
constexpr UINT_PTR kTimerPoll = 1;
constexpr UINT kPollMs = 3000;

class QuoteTableModule : public TavModule9 {
 public:
  QuoteTableModule()
      : data_([this] { return table_.Count(); }, QuoteTable::kColumnCount,
              [this](int r, int c) { return table_.Text(r, c); }, [this](int r, int c) { return table_.Color(r, c); }) {
  }

  BOOL OnCreate() override {
    const std::string sheet = m_pContainer ? m_pContainer->GetAttributeEx("sheet") : std::string();
    sheet_ = sheet == "china"   ? QuoteSheet::ChinaStocks
             : sheet == "hk"    ? QuoteSheet::HongKongStocks
             : sheet == "index" ? QuoteSheet::Indexes
                                : QuoteSheet::None;
    if (IQuotesData* tables = HQInterface::GetInstance()->GetQuotesData()) table_.Fill(*tables, sheet_);
    if (!CreateHostList(chart_, m_hWnd, "HostQuoteTable", &data_, list_)) return FALSE;
    data_.OnRow([this](int row) {
      if (!table_.At(row).quoted) Wanted();
    });
    Refresh();
    SetTimer(m_hWnd, kTimerPoll, kPollMs);
    return TRUE;
  }

  void OnNcDestory() override { KillTimer(m_hWnd, kTimerPoll); }

  void OnSize(UINT, int cx, int cy) override {
    if (!chart_.GetSafeHwnd()) return;
    MoveWindow(chart_.GetSafeHwnd(), 0, 0, cx, cy, TRUE);
    chart_.SizeChange(cx, cy);
    chart_.RecalcLayout();
    RequestInSight();
  }

  void OnTimer(UINT_PTR id) override {
    if (id != kTimerPoll || !Shown()) return;
    // Sorted by a quote, every row is polled so that the order stays true.
    if (QuoteSorted())
      Request(table_.Symbols(0, table_.Count()));
    else
      RequestInSight();
  }

  LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp) override {
    switch (msg) {
      case kMsgQuotes: {
        const std::string body = TakeReplyBody(lp);
        inFlight_ = false;
        int changed = body.empty() ? -1 : table_.Apply(body);
        if (changed < 0 && !body.empty()) TavChartLog::LogWarning("[QuoteTable] unreadable quote reply");
        if (sortAfterAll_ >= 0) {
          const int column = sortAfterAll_;
          sortAfterAll_ = -1;
          Sort(column);
        } else if (changed > 0 && QuoteSorted()) {
          table_.Resort();  // the order follows the moving quotes
          Refresh();
        } else if (changed > 0) {
          InvalidateRect(chart_.GetSafeHwnd(), nullptr, FALSE);
        }
        if (wantAll_ >= 0) RequestAll(wantAll_);
        return 1;
      }
      case kMsgWantQuotes:
        wantPosted_ = false;
        RequestInSight();
        return 1;
      case kMsgListHeaderClick:
        if (reinterpret_cast<UI::IPainting*>(lp) == list_) HeaderClick((int)wp);
        return 1;
      case kMsgListRowClick:
        if (reinterpret_cast<UI::IPainting*>(lp) == list_) RowClick((int)wp);
        return 1;
      default:
        return TavModule9::OnMessage(msg, wp, lp);
    }
  }

  // A cell of a row without quotes was drawn: ask for the rows in sight soon.
  void Wanted() {
    if (wantPosted_ || inFlight_) return;
    wantPosted_ = true;
    PostMessage(m_hWnd, kMsgWantQuotes, 0, 0);
  }

 private:
  bool QuoteSorted() const {
    return table_.SortColumn() >= 0 && table_.SortColumn() != QuoteTable::kCode &&
           table_.SortColumn() != QuoteTable::kName;
  }

  bool Shown() const { return !m_pContainer || IsWindowVisible(m_pContainer->m_hWnd); }

  void Refresh() {
    list_->SetColumnCount(QuoteTable::kColumnCount);
    for (int c = 0; c < QuoteTable::kColumnCount; ++c) list_->SetColumn(c, table_.Header(c), QuoteTable::Width(c));
    list_->SetAttribute("V_List_Count", table_.Count());
    int selected = -1;
    for (int i = 0; i < table_.Count() && selectedId_; ++i)
      if (table_.At(i).id == selectedId_) selected = i;
    list_->SetAttribute("CE_L_Select_Index", selected);
    InvalidateRect(chart_.GetSafeHwnd(), nullptr, FALSE);
  }

  void Sort(int column) {
    table_.SortBy(column);
    Refresh();
    RequestInSight();
  }

  void HeaderClick(int column) {
    if (column < 0 || column >= QuoteTable::kColumnCount) return;
    if (column == QuoteTable::kCode || column == QuoteTable::kName) return Sort(column);
    // Sorting by a quote needs the quotes of every row: asked once, sorted on arrival.
    RequestAll(column);
  }

  void RowClick(int row) {
    if (row < 0 || row >= table_.Count()) return;
    const QuoteTable::Row& r = table_.At(row);
    selectedId_ = r.id;
    list_->SetAttribute("CE_L_Select_Index", row);
    InvalidateRect(chart_.GetSafeHwnd(), nullptr, FALSE);
    // The workspace quote context takes the security as the workspace's current one.
    if (IGlobalHQData* hq = HQInterface::GetInstance()->GetGlobalHQData())
      hq->SetStock(m_pContainer ? m_pContainer->GetName() : std::string(), m_strModuleName, r.symbol);
  }

  void Request(const std::vector<std::string>& symbols) {
    if (!inFlight_) inFlight_ = RequestQuotes(symbols, m_hWnd, kMsgQuotes);
  }

  void RequestInSight() {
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
    if (!inFlight_) {
      sortAfterAll_ = -1;
      Sort(sortColumn);
    }
  }

  QuoteSheet sheet_ = QuoteSheet::None;
  QuoteTable table_;
  HostTableListData data_;
  UI::ChartContainer chart_;
  UI::IExtendPainting* list_ = nullptr;
  int32_t selectedId_ = 0;
  bool inFlight_ = false;
  bool wantPosted_ = false;
  int wantAll_ = -1;
  int sortAfterAll_ = -1;
};

struct QuoteTableRegistration {
  QuoteTableRegistration() {
    RegisterHostTable<kQuoteTablePanelKind>(kQuoteTableType, []() -> TavModule9* { return new QuoteTableModule(); });
  }
} g_quoteTableRegistration;

}  // namespace

ORBPanelContainer* CreateQuoteTablePanel(QuoteSheet sheet, const std::string& workspace, HWND parent, const RECT& rc,
                                         UINT id) {
  if (sheet == QuoteSheet::None) return nullptr;
  return CreateHostTablePanel(kQuoteTablePanelKind, kQuoteTableType, workspace, "sheet",
                              sheet == QuoteSheet::ChinaStocks      ? "china"
                              : sheet == QuoteSheet::HongKongStocks ? "hk"
                                                                    : "index",
                              parent, rc, id);
}

}  // namespace Host
}  // namespace Quillon
