// The host's board table document.
#include "window/BoardTable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <unordered_map>

#include "host/MDI.h"
#include "host/MessageData.h"
#include "host/Quotes.h"
#include "window/HostTableModule.h"

namespace Quillon {
namespace Host {

namespace {

// A ratio as shown, to 0.01%: a tiny fall is "0.00%", not "-0.00%".
double Shown(double ratio) { return std::round(ratio * 10000) / 10000 + 0.0; }  // -0 becomes 0

// A sign is written only for values still positive after rounding: 0.012345 gives "+1.23%", while
// -0.00004 rounds to -0, becomes 0 and prints "0.00%".
std::string Percent(double ratio) {
  ratio = Shown(ratio);
  char buf[32];
  snprintf(buf, sizeof buf, ratio > 0 ? "+%.2f%%" : "%.2f%%", ratio * 100);
  return buf;
}

}  // namespace

// Only lines starting exactly with "Board=" count, after trailing CR and spaces are trimmed:
// "Board=Banks|A.SH,B.SZ" gives board "Banks" with two symbols, and "Board=Banks" gives one with
// none. Empty names are skipped, and an unopenable file gives no boards.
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

namespace {

using B = BoardRow;

bool Always(const B&) { return true; }
bool IsQuoted(const B& r) { return r.quoted > 0; }
// kNoValueText is shown when no member has a usable quote.
std::string LeaderText(const B& r) { return r.leader >= 0 ? r.leaderName : kNoValueText; }

// Name and member count use Always, while the figures that need at least one quoted member use
// IsQuoted. Colors are computed from Shown values, so a change displayed as "0.00%" gets the same
// color as zero.
const HostColumn<B> kBoardColumns[BoardTable::kColumnCount] = {
    {"板块", 150, true, Always, nullptr, [](const B& r) { return r.name; }, nullptr},
    {"成员数", 90, false, Always, [](const B& r) { return (double)r.members.size(); },
     [](const B& r) { return std::to_string(r.members.size()); }, nullptr},
    {"平均涨幅", 90, false, IsQuoted, [](const B& r) { return r.average; },
     [](const B& r) { return Percent(r.average); }, [](const B& r) { return ChangeColor(Shown(r.average)); }},
    {"上涨家数", 90, false, IsQuoted, [](const B& r) { return (double)r.risers; },
     [](const B& r) { return std::to_string(r.risers); }, [](const B& r) { return r.risers ? ChangeColor(1) : 0; }},
    {"下跌家数", 90, false, IsQuoted, [](const B& r) { return (double)r.fallers; },
     [](const B& r) { return std::to_string(r.fallers); }, [](const B& r) { return r.fallers ? ChangeColor(-1) : 0; }},
    {"成交额", 90, false, IsQuoted, [](const B& r) { return r.amount; },
     [](const B& r) { return LargeNumberText(r.amount); }, nullptr},
    {"领涨股", 150, true, IsQuoted, nullptr, LeaderText,
     [](const B& r) { return r.leader >= 0 ? ChangeColor(Shown(r.leaderRatio)) : 0; }},
    {"领涨股涨幅", 90, false, IsQuoted, [](const B& r) { return r.leaderRatio; },
     [](const B& r) { return r.leader >= 0 ? Percent(r.leaderRatio) : std::string(kNoValueText); },
     [](const B& r) { return r.leader >= 0 ? ChangeColor(Shown(r.leaderRatio)) : 0; }},
};

}  // namespace

BoardTable::BoardTable()
    : HostRows<BoardRow>(kBoardColumns, kColumnCount, [](const BoardRow& r) -> int64_t { return r.order; }) {}

void BoardTable::Fill(const IQuotesData& tables, const std::vector<BoardMembers>& boards) {
  std::vector<std::string> all;
  // The symbols of every board go into one member table; emplace below keeps the first index if a
  // symbol repeats.
  for (const BoardMembers& b : boards) all.insert(all.end(), b.symbols.begin(), b.symbols.end());
  members_.FillSymbols(tables, all);
  std::unordered_map<std::string, int> at;
  for (int i = 0; i < members_.Count(); ++i) at.emplace(members_.At(i).symbol, i);
  rows_.clear();
  for (const BoardMembers& b : boards) {
    Row r;
    r.name = b.name;
    r.order = (int)rows_.size();
    for (const std::string& s : b.symbols) {
      auto it = at.find(s);
      // Symbols absent from the member table are dropped, and each member counts only once per
      // board.
      if (it != at.end() && std::find(r.members.begin(), r.members.end(), it->second) == r.members.end())
        r.members.push_back(it->second);
    }
    rows_.push_back(std::move(r));
  }
  Compute();
  Resort();
}

int BoardTable::Apply(const std::string& body) {
  // Figures are recomputed and re-sorted only when at least one quote changed.
  const int changed = members_.Apply(body);
  if (changed > 0) {
    Compute();
    Resort();
  }
  return changed;
}

void BoardTable::Compute() {
  for (Row& r : rows_) {
    r.quoted = r.risers = r.fallers = 0;
    r.average = r.amount = r.leaderRatio = 0;
    r.leader = -1;
    r.leaderName.clear();
    double sum = 0;
    for (int m : r.members) {
      const QuoteTable::Row& q = members_.At(m);
      // Unquoted members add nothing. Quoted members add their amount even without a positive
      // previous close, but only those with one count toward quoted, the average, risers, fallers
      // and leader; for example, price 10.5 on a close of 10 gives 0.05.
      if (!q.quoted) continue;
      r.amount += q.amount;
      // The negated test also skips a NaN close.
      if (!(q.preClose > 0)) continue;
      const double ratio = (q.price - q.preClose) / q.preClose;
      ++r.quoted;
      sum += ratio;
      if (q.price > q.preClose) ++r.risers;
      if (q.price < q.preClose) ++r.fallers;
      // The first counted member becomes leader, and only a strictly larger ratio replaces it, so
      // ties keep the earlier member.
      if (r.leader < 0 || ratio > r.leaderRatio) {
        r.leader = m;
        r.leaderRatio = ratio;
      }
    }
    // The average is unweighted: members at +2% and -1% give +0.5%.
    if (r.quoted) r.average = sum / r.quoted;
    if (r.leader >= 0) r.leaderName = members_.At(r.leader).name;
  }
}

std::vector<std::string> BoardTable::MemberSymbols(int row) const {
  std::vector<std::string> out;
  if (row < 0 || row >= Count()) return out;
  for (int m : rows_[(size_t)row].members) out.push_back(members_.At(m).symbol);
  return out;
}

std::string BoardTable::LeaderSymbol(int row) const {
  // An empty string is returned for an out-of-range row or a board with no leader.
  if (row < 0 || row >= Count() || rows_[(size_t)row].leader < 0) return std::string();
  return members_.At(rows_[(size_t)row].leader).symbol;
}

// ---- the module ----

namespace {

class BoardTableModule : public HostTableModule<BoardTable> {
 public:
  BoardTableModule() : HostTableModule("HostBoardTable", "BoardTable") {}

 private:
  void Fill() override {
    // Without a container the path is empty, so the table gets no boards.
    const std::string file = m_pContainer ? m_pContainer->GetAttributeEx("file") : std::string();
    if (IQuotesData* tables = HQInterface::GetInstance()->GetQuotesData())
      table_.Fill(*tables, BoardsOfWorkspaceFile(file));
  }

  void Created() override { Poll(); }

  void Poll() override { Request(table_.Symbols()); }

  void Quoted(int changed) override {
    if (changed > 0) Refresh();
  }

  void HeaderClick(int column) override {
    table_.SortBy(column);
    Refresh();
  }

  void RowClick(int row) override {
    // The selection is kept by board name, so it follows the board through re-sorts and refills.
    selectedName_ = table_.At(row).name;
    Refresh();
    // The board's leading member becomes the workspace's current security.
    SetCurrentSecurity(table_.LeaderSymbol(row));
  }

  // The second press of a double click: the first selected the board.
  void DoubleClick() override {
    const int row = SelectedRow();
    const std::vector<std::string> members = table_.MemberSymbols(row);
    HWND frame = GetMainFrame();
    if (row < 0 || members.empty() || !frame) return;
    // Only an id is posted: the board name and comma-joined members wait in the message cache
    // until OpenBoardMembers pops them, and a failed post pops them at once so the record does not
    // linger.
    const int id = g_ORBMessageDataChace.GetNewIdentify();
    g_ORBMessageDataChace.AddMessageData(id, table_.At(row).name)
        ->SetKey(kBoardMembersSection, kBoardMembersKey, JoinOn(members, ','));
    if (!PostMessage(frame, kMsgOpenBoardMembers, (WPARAM)id, 0)) g_ORBMessageDataChace.PopMessageData(id);
  }

  int SelectedRow() const override {
    // The last row with a matching name wins, and -1 is returned when none matches or nothing is
    // selected.
    int selected = -1;
    for (int i = 0; i < table_.Count(); ++i)
      if (!selectedName_.empty() && table_.At(i).name == selectedName_) selected = i;
    return selected;
  }

  std::string selectedName_;
};

struct BoardTableRegistration {
  BoardTableRegistration() {
    // This static object registers the module factory during static initialization, before main
    // runs.
    RegisterHostTable<kBoardTablePanelKind>(kBoardTableType, []() -> TavModule9* { return new BoardTableModule(); });
  }
} g_boardTableRegistration;

}  // namespace

ORBPanelContainer* CreateBoardTablePanel(const std::string& file, const std::string& workspace, HWND parent,
                                         const RECT& rc, UINT id) {
  // A file without boards produces no panel.
  if (BoardsOfWorkspaceFile(file).empty()) return nullptr;
  return CreateHostTablePanel(kBoardTablePanelKind, kBoardTableType, workspace, "file", file, parent, rc, id);
}

TavMDIChildWnd* OpenBoardMembers(TavMDIFrameWnd& frame, UINT msg, WPARAM wp) {
  if (msg != kMsgOpenBoardMembers) return nullptr;
  // Popping removes the record, so a repeated message with the same id finds nothing and returns
  // null.
  std::shared_ptr<SysKit_keyvar> record = g_ORBMessageDataChace.PopMessageData((int)wp);
  if (!record) return nullptr;
  const std::string& board = record->GetName();
  const std::vector<std::string> members = SplitOn(record->GetKey(kBoardMembersSection, kBoardMembersKey), ',');
  if (board.empty() || members.empty()) return nullptr;
  const std::string title = "[" + board + "]";
  // The board's tab, when open, comes to the front (boards of another workspace may
  // share the name: the members tell them apart).
  for (const auto& doc : frame.Documents())
    if (doc->m_strTitle == title && doc->m_pContainer && QuoteTablePanelSymbols(*doc->m_pContainer) == members)
      return frame.ActivateDocument(doc.get()) ? doc.get() : nullptr;
  RECT rc{};
  GetClientRect(frame.m_hWndMDIClient, &rc);
  // Child ids run from 0x70000 to 0x7FFFF and wrap after 65536 panels.
  static UINT nextId = 0;
  ORBPanelContainer* c =
      CreateQuoteTablePanel(members, board, frame.m_hWndMDIClient, rc, 0x70000 + (nextId++ & 0xFFFF));
  if (!c) return nullptr;
  return frame.AddDocument(title, c, true);
}

}  // namespace Host
}  // namespace Quillon
