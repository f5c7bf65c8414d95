// The host's board table document.
#include "window/BoardTable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <unordered_map>

#include "host/Chart.h"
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

std::vector<std::string> SplitOn(const std::string& s, char c) {
  std::vector<std::string> out;
  size_t from = 0;
  while (from <= s.size()) {
    size_t at = s.find(c, from);
    if (at == std::string::npos) at = s.size();
    if (at > from) out.push_back(s.substr(from, at - from));
    from = at + 1;
  }
  return out;
}

// A ratio as shown, to 0.01%: a tiny fall is "0.00%", not "-0.00%".
double Shown(double ratio) { return std::round(ratio * 10000) / 10000 + 0.0; }  // -0 becomes 0

std::string Percent(double ratio) {
  ratio = Shown(ratio);
  char buf[32];
  snprintf(buf, sizeof buf, ratio > 0 ? "+%.2f%%" : "%.2f%%", ratio * 100);
  return buf;
}

}  // namespace

std::vector<BoardMembers> BoardsOfWorkspaceFile(const std::string& path) {
  std::vector<BoardMembers> boards;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (line.compare(0, 6, "Board=") != 0) continue;
    const size_t bar = line.find('|', 6);
    BoardMembers b;
    b.name = line.substr(6, bar == std::string::npos ? std::string::npos : bar - 6);
    if (b.name.empty()) continue;
    if (bar != std::string::npos) b.symbols = SplitOn(line.substr(bar + 1), ',');
    boards.push_back(std::move(b));
  }
  return boards;
}

const char* BoardTable::Caption(int column) {
  static const char* captions[kColumnCount] = {"板块",     "成员数", "平均涨幅", "上涨家数",
                                               "下跌家数", "成交额", "领涨股",   "领涨股涨幅"};
  return column >= 0 && column < kColumnCount ? captions[column] : "";
}

int BoardTable::Width(int column) { return column == kName || column == kLeader ? 150 : 90; }

void BoardTable::Fill(const IQuotesData& tables, const std::vector<BoardMembers>& boards) {
  std::vector<std::string> all;
  for (const BoardMembers& b : boards) all.insert(all.end(), b.symbols.begin(), b.symbols.end());
  members_.FillSymbols(tables, all);
  std::unordered_map<std::string, int> at;
  for (int i = 0; i < members_.Count(); ++i) at.emplace(members_.At(i).symbol, i);
  rows_.clear();
  for (const BoardMembers& b : boards) {
    Row r;
    r.name = b.name;
    for (const std::string& s : b.symbols) {
      auto it = at.find(s);
      if (it != at.end() && std::find(r.members.begin(), r.members.end(), it->second) == r.members.end())
        r.members.push_back(it->second);
    }
    rows_.push_back(std::move(r));
  }
  Compute();
  if (order_.column >= 0) Sort();
}

int BoardTable::Apply(const std::string& body) {
  const int changed = members_.Apply(body);
  if (changed > 0) {
    Compute();
    if (order_.column >= 0) Sort();
  }
  return changed;
}

void BoardTable::Compute() {
  for (Row& r : rows_) {
    r.quoted = r.risers = r.fallers = 0;
    r.average = r.amount = r.leaderRatio = 0;
    r.leader = -1;
    double sum = 0;
    for (int m : r.members) {
      const QuoteTable::Row& q = members_.At(m);
      if (!q.quoted) continue;
      r.amount += q.amount;
      if (!(q.preClose > 0)) continue;
      const double ratio = (q.price - q.preClose) / q.preClose;
      ++r.quoted;
      sum += ratio;
      if (q.price > q.preClose) ++r.risers;
      if (q.price < q.preClose) ++r.fallers;
      if (r.leader < 0 || ratio > r.leaderRatio) {
        r.leader = m;
        r.leaderRatio = ratio;
      }
    }
    if (r.quoted) r.average = sum / r.quoted;
  }
}

std::string BoardTable::LeaderSymbol(int row) const {
  if (row < 0 || row >= Count() || rows_[(size_t)row].leader < 0) return std::string();
  return members_.At(rows_[(size_t)row].leader).symbol;
}

bool BoardTable::HasValue(const Row& r, int column) const {
  return column == kName || column == kMembers || r.quoted > 0;
}

double BoardTable::Value(const Row& r, int column) const {
  switch (column) {
    case kMembers:
      return (double)r.members.size();
    case kAverage:
      return r.average;
    case kRisers:
      return r.risers;
    case kFallers:
      return r.fallers;
    case kAmount:
      return r.amount;
    case kLeaderRatio:
      return r.leaderRatio;
    default:
      return 0;
  }
}

void BoardTable::SortBy(int column) {
  if (column < 0 || column >= kColumnCount) return;
  order_.Click(column, column == kName || column == kLeader);
  Sort();
}

void BoardTable::Sort() {
  const int c = order_.column;
  const bool down = order_.descending;
  auto text = [this, c](const Row& r) {
    return c == kName ? r.name : r.leader >= 0 ? members_.At(r.leader).name : std::string();
  };
  std::stable_sort(rows_.begin(), rows_.end(), [&](const Row& a, const Row& b) {
    const bool ha = HasValue(a, c), hb = HasValue(b, c);
    if (ha != hb) return ha;
    if (!ha) return false;
    if (c == kName || c == kLeader) return down ? text(b) < text(a) : text(a) < text(b);
    return down ? Value(a, c) > Value(b, c) : Value(a, c) < Value(b, c);
  });
}

std::string BoardTable::Header(int column) const { return order_.Header(column, Caption(column)); }

std::string BoardTable::Text(int row, int column) const {
  if (row < 0 || row >= Count()) return std::string();
  const Row& r = rows_[(size_t)row];
  if (column == kName) return r.name;
  if (column == kMembers) return std::to_string(r.members.size());
  if (!HasValue(r, column)) return "--";
  switch (column) {
    case kAverage:
      return Percent(r.average);
    case kRisers:
      return std::to_string(r.risers);
    case kFallers:
      return std::to_string(r.fallers);
    case kAmount:
      return LargeNumberText(r.amount);
    case kLeader:
      return r.leader >= 0 ? members_.At(r.leader).name : "--";
    case kLeaderRatio:
      return r.leader >= 0 ? Percent(r.leaderRatio) : "--";
    default:
      return std::string();
  }
}

COLORREF BoardTable::Color(int row, int column) const {
  if (row < 0 || row >= Count()) return 0;
  const Row& r = rows_[(size_t)row];
  if (!r.quoted) return 0;
  if (column == kAverage) return ChangeColor(Shown(r.average));
  if (column == kLeaderRatio || column == kLeader) return r.leader >= 0 ? ChangeColor(Shown(r.leaderRatio)) : 0;
  if (column == kRisers && r.risers) return ChangeColor(1);
  if (column == kFallers && r.fallers) return ChangeColor(-1);
  return 0;
}

// ---- the module ----

namespace {

constexpr UINT kMsgQuotes = WM_USER + 0x3812;  // reply of the quote service
constexpr UINT kMsgListRowClick = 0x842D;      // (row, list)
constexpr UINT kMsgListHeaderClick = 0x8439;   // (column, list)
constexpr UINT_PTR kTimerPoll = 1;
constexpr UINT kPollMs = 3000;

class BoardTableModule : public TavModule9 {
 public:
  BoardTableModule()
      : data_([this] { return table_.Count(); }, BoardTable::kColumnCount,
              [this](int r, int c) { return table_.Text(r, c); }, [this](int r, int c) { return table_.Color(r, c); }) {
  }

  BOOL OnCreate() override {
    const std::string file = m_pContainer ? m_pContainer->GetAttributeEx("file") : std::string();
    if (IQuotesData* tables = HQInterface::GetInstance()->GetQuotesData())
      table_.Fill(*tables, BoardsOfWorkspaceFile(file));
    if (!CreateHostList(chart_, m_hWnd, "HostBoardTable", &data_, list_)) return FALSE;
    Refresh();
    Poll();
    SetTimer(m_hWnd, kTimerPoll, kPollMs);
    return TRUE;
  }

  void OnNcDestory() override { KillTimer(m_hWnd, kTimerPoll); }

  void OnSize(UINT, int cx, int cy) override {
    if (!chart_.GetSafeHwnd()) return;
    MoveWindow(chart_.GetSafeHwnd(), 0, 0, cx, cy, TRUE);
    chart_.SizeChange(cx, cy);
    chart_.RecalcLayout();
  }

  void OnTimer(UINT_PTR id) override {
    if (id == kTimerPoll && (!m_pContainer || IsWindowVisible(m_pContainer->m_hWnd))) Poll();
  }

  LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp) override {
    switch (msg) {
      case kMsgQuotes: {
        const std::string body = TakeReplyBody(lp);
        inFlight_ = false;
        const int changed = body.empty() ? -1 : table_.Apply(body);
        if (changed < 0 && !body.empty()) TavChartLog::LogWarning("[BoardTable] unreadable quote reply");
        if (changed > 0) Refresh();
        return 1;
      }
      case kMsgListHeaderClick:
        if (reinterpret_cast<UI::IPainting*>(lp) == list_ && (int)wp >= 0 && (int)wp < BoardTable::kColumnCount) {
          table_.SortBy((int)wp);
          Refresh();
        }
        return 1;
      case kMsgListRowClick:
        if (reinterpret_cast<UI::IPainting*>(lp) == list_) RowClick((int)wp);
        return 1;
      default:
        return TavModule9::OnMessage(msg, wp, lp);
    }
  }

 private:
  void Poll() {
    if (!inFlight_) inFlight_ = RequestQuotes(table_.Symbols(), m_hWnd, kMsgQuotes);
  }

  void Refresh() {
    list_->SetColumnCount(BoardTable::kColumnCount);
    for (int c = 0; c < BoardTable::kColumnCount; ++c) list_->SetColumn(c, table_.Header(c), BoardTable::Width(c));
    list_->SetAttribute("V_List_Count", table_.Count());
    int selected = -1;
    for (int i = 0; i < table_.Count(); ++i)
      if (!selectedName_.empty() && table_.At(i).name == selectedName_) selected = i;
    list_->SetAttribute("CE_L_Select_Index", selected);
    InvalidateRect(chart_.GetSafeHwnd(), nullptr, FALSE);
  }

  void RowClick(int row) {
    if (row < 0 || row >= table_.Count()) return;
    selectedName_ = table_.At(row).name;
    Refresh();
    // The board's leading member becomes the workspace's current security.
    const std::string leader = table_.LeaderSymbol(row);
    IGlobalHQData* hq = HQInterface::GetInstance()->GetGlobalHQData();
    if (hq && !leader.empty())
      hq->SetStock(m_pContainer ? m_pContainer->GetName() : std::string(), m_strModuleName, leader);
  }

  BoardTable table_;
  HostTableListData data_;
  UI::ChartContainer chart_;
  UI::IExtendPainting* list_ = nullptr;
  std::string selectedName_;
  bool inFlight_ = false;
};

struct BoardTableRegistration {
  BoardTableRegistration() {
    RegisterHostTable<kBoardTablePanelKind>(kBoardTableType, []() -> TavModule9* { return new BoardTableModule(); });
  }
} g_boardTableRegistration;

}  // namespace

ORBPanelContainer* CreateBoardTablePanel(const std::string& file, const std::string& workspace, HWND parent,
                                         const RECT& rc, UINT id) {
  if (BoardsOfWorkspaceFile(file).empty()) return nullptr;
  return CreateHostTablePanel(kBoardTablePanelKind, kBoardTableType, workspace, "file", file, parent, rc, id);
}

}  // namespace Host
}  // namespace Quillon
