// The host's quote table: the document the host shows for its own quote
// workspaces (沪深行情, 港股行情, 全球指数). One row per security of the quote tables
// that the workspace lists, the latest quotes of the edition's quote service for
// the rows in sight (polled while the table is shown), a header click sorts, a
// click on a row makes its security the current one of the workspace quote
// context.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/Types.h"
#include "window/HostTable.h"

class IQuotesData;
class ORBPanelContainer;
struct tagStockIndex;

namespace Quillon {
namespace Host {

constexpr const char* kQuoteTableType = "__@Tutu_Host_QuoteTable__";
constexpr int kQuoteTablePanelKind = 60;

// The securities a quote workspace lists.
enum class QuoteSheet { None, ChinaStocks, HongKongStocks, Indexes };
// The sheet of a workspace file, from its "Key=" line ("hq/hs_quote.vws" Shanghai
// and Shenzhen stocks, "hq/hk_quote.vws" Hong Kong stocks, "hq/global_index.vws"
// indexes); None for any other file or one that cannot be read.
QuoteSheet QuoteSheetOfWorkspaceFile(const std::string& path);

// Where the quote tables ask for quotes: "<apiBase>/verdan/quotes".
void SetQuoteServiceBase(const std::string& apiBase);

// Where quotes are asked for ("<apiBase>/verdan/quotes"); empty before SetQuoteServiceBase.
std::string QuoteServiceUrl();

// Asks the quote service for the symbols' quotes; the reply (an HttpMsgData) comes
// to window as message. False when nothing was asked (no service, no symbols).
bool RequestQuotes(const std::vector<std::string>& symbols, HWND window, UINT message);

// A security of a quote table and its latest quote.
struct QuoteRow {
  int32_t id = 0;
  std::string symbol;  // "600000.sh"
  std::string code;    // "600000"
  std::string name;
  bool quoted = false;
  double preClose = 0, open = 0, high = 0, low = 0, price = 0;
  double volume = 0;  // shares
  double amount = 0;  // yuan
};

// The rows and what they show, apart from any window. A header click on a quote
// column sorts descending first, on code and name ascending; rows without a value
// for the column stay below the others, in table order. A cell shows "--" for a
// quote not received yet; prices above the previous close are red, below green.
class QuoteTable : public HostRows<QuoteRow> {
 public:
  using Row = QuoteRow;
  enum Column { kCode, kName, kPrice, kChange, kRatio, kOpen, kHigh, kLow, kPreClose, kVolume, kAmount, kColumnCount };

  QuoteTable();

  // The sheet's securities in the order of the quote tables.
  void Fill(const IQuotesData& tables, QuoteSheet sheet);
  // The given securities that are in the quote tables, in the order of the tables.
  void FillSymbols(const IQuotesData& tables, const std::vector<std::string>& symbols);
  // Symbols of rows [first, first + count) (clipped to the table).
  std::vector<std::string> Symbols(int first, int count) const;
  // A reply of the quote service: the rows it quotes take its values. The number of
  // rows whose values changed; -1 when the reply is not a quote reply.
  int Apply(const std::string& body);

 private:
  void FillWhere(const IQuotesData& tables, const std::function<bool(const tagStockIndex&)>& take);
};

// A quote table document: a panel container (kind kQuoteTablePanelKind) in parent
// at rc holding one quote table module for the sheet; the container's name is the
// workspace's. Null when the sheet is None.
ORBPanelContainer* CreateQuoteTablePanel(QuoteSheet sheet, const std::string& workspace, HWND parent, const RECT& rc,
                                         UINT id);
// The same document over the given securities (those in the quote tables, in the
// tables' order), named workspace. Null when symbols is empty.
ORBPanelContainer* CreateQuoteTablePanel(const std::vector<std::string>& symbols, const std::string& workspace,
                                         HWND parent, const RECT& rc, UINT id);
// The securities a quote table document over given securities shows (empty for a
// sheet's document or any other container).
std::vector<std::string> QuoteTablePanelSymbols(const ORBPanelContainer& container);

}  // namespace Host
}  // namespace Quillon
