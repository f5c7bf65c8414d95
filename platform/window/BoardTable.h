// The host's board table: the document the host shows for its board workspaces
// (行业板块, 概念板块). The workspace file lists its boards, one line each:
//   Board=<name>|<symbol>,<symbol>,...
// A row per board with its member count and what the members' latest quotes give:
// the average change, how many rose and fell, the turnover and the member that rose
// most. The members' quotes are polled while the table is shown; a header click
// sorts; a click on a board makes its leading member the workspace's current
// security; a double click opens the board's members in a quote table of their own
// (a tab named after the board).
#pragma once

#include <string>
#include <vector>

#include "window/QuoteTable.h"

class TavMDIFrameWnd;
class TavMDIChildWnd;

namespace Quillon {
namespace Host {

constexpr const char* kBoardTableType = "__@Tutu_Host_BoardTable__";
constexpr int kBoardTablePanelKind = 61;

struct BoardMembers {
  std::string name;
  std::vector<std::string> symbols;
};
// The boards of a workspace file ("Board=" lines); empty for any other file.
std::vector<BoardMembers> BoardsOfWorkspaceFile(const std::string& path);

// A board and what its members' latest quotes give.
struct BoardRow {
  std::string name;
  int order = 0;             // place in the workspace file
  std::vector<int> members;  // rows of the member quote table
  int quoted = 0;            // members with a quote and a previous close
  double average = 0;        // mean change ratio of those
  int risers = 0, fallers = 0;
  double amount = 0;  // yuan
  int leader = -1;    // member row that rose most
  std::string leaderName;
  double leaderRatio = 0;
};

// The boards and what they show. A header click: the same column again turns the
// order round; the name sorts ascending first, figures descending. Boards without
// quotes stay below.
class BoardTable : public HostRows<BoardRow> {
 public:
  using Row = BoardRow;
  enum Column { kName, kMembers, kAverage, kRisers, kFallers, kAmount, kLeader, kLeaderRatio, kColumnCount };

  BoardTable();

  // Members not in the quote tables are left out (a board may end up empty).
  void Fill(const IQuotesData& tables, const std::vector<BoardMembers>& boards);
  // Every member of every board, once.
  std::vector<std::string> Symbols() const { return members_.Symbols(0, members_.Count()); }
  // The board's members (those in the quote tables), in the workspace file's order.
  std::vector<std::string> MemberSymbols(int row) const;
  // A reply of the quote service: the boards' figures follow it. -1 when it is not
  // a quote reply, else the number of members whose quote changed.
  int Apply(const std::string& body);
  // The symbol of the board's leading member; empty before quotes.
  std::string LeaderSymbol(int row) const;

 private:
  void Compute();

  QuoteTable members_;
};

// A double click on a board posts this to the main frame window: wParam is the
// number of a message-data record named after the board whose key
// kBoardMembersSection / kBoardMembersKey lists the members' symbols, comma
// separated.
constexpr UINT kMsgOpenBoardMembers = WM_USER + 0x3814;
constexpr const char* kBoardMembersSection = "Board";
constexpr const char* kBoardMembersKey = "Members";

// The frame's handling of kMsgOpenBoardMembers: the board's members in a quote
// table document titled with the board's name, or the tab that shows that board's
// members already brought to the front. The document, or null when msg is another
// message or the record is gone or lists no members.
TavMDIChildWnd* OpenBoardMembers(TavMDIFrameWnd& frame, UINT msg, WPARAM wp);

// A board table document (panel kind kBoardTablePanelKind) for the boards of a
// workspace file; null when the file lists none.
ORBPanelContainer* CreateBoardTablePanel(const std::string& file, const std::string& workspace, HWND parent,
                                         const RECT& rc, UINT id);

}  // namespace Host
}  // namespace Quillon
