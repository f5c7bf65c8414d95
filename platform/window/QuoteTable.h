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

#include "host/ChartData.h"
#include "host/Types.h"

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

// The rows and what they show, apart from any window.
class QuoteTable {
 public:
  enum Column { kCode, kName, kPrice, kChange, kRatio, kOpen, kHigh, kLow, kPreClose, kVolume, kAmount, kColumnCount };
  static const char* Caption(int column);
  static int Width(int column);

  struct Row {
    int32_t id = 0;
    std::string symbol;  // "600000.sh"
    std::string code;    // "600000"
    std::string name;
    bool quoted = false;
    double preClose = 0, open = 0, high = 0, low = 0, price = 0;
    double volume = 0;  // shares
    double amount = 0;  // yuan
  };

  // The sheet's securities in the order of the quote tables.
  void Fill(const IQuotesData& tables, QuoteSheet sheet);
  int Count() const { return (int)rows_.size(); }
  const Row& At(int row) const { return rows_[(size_t)row]; }
  // Symbols of rows [first, first + count) (clipped to the table).
  std::vector<std::string> Symbols(int first, int count) const;
  // A reply of the quote service: the rows it quotes take its values. The number of
  // rows whose values changed; -1 when the reply is not a quote reply.
  int Apply(const std::string& body);

  // A header click: the same column again turns the order round; another column
  // sorts descending for numbers, ascending for code and name. Rows without a
  // value for the column stay below the others, in table order.
  void SortBy(int column);
  // Sorts again by the same column and direction (after new quotes).
  void Resort() {
    if (sortColumn_ >= 0) Sort();
  }
  int SortColumn() const { return sortColumn_; }
  bool SortDescending() const { return descending_; }
  // The column's caption with the sort mark when it is the sorted column.
  std::string Header(int column) const;

  // The text of a cell ("--" for a quote not received yet) and its colour: prices
  // above the previous close red, below green (0x00BBGGRR), others 0.
  std::string Text(int row, int column) const;
  COLORREF Color(int row, int column) const;

 private:
  bool HasValue(const Row& r, int column) const;
  double Value(const Row& r, int column) const;
  void Sort();

  std::vector<Row> rows_;
  int sortColumn_ = -1;
  bool descending_ = false;
};

// The list's data source over a quote table: the cells of GetItem(row, col).
class QuoteTableListData : public UI::ChartData {
 public:
  explicit QuoteTableListData(const QuoteTable& table) : table_(table) {}
  UI::VirtualListItemBuffer* GetItem(int row, int col) override;
  int GetIndex(int row) override { return row + 1; }
  // Called when a row without quotes is asked for (it is about to be drawn).
  void OnUnquotedRow(std::function<void()> f) { unquoted_ = std::move(f); }

 private:
  const QuoteTable& table_;
  std::function<void()> unquoted_;
  UI::VirtualListItemBuffer cell_;
};

// A quote table document: a panel container (kind kQuoteTablePanelKind) in parent
// at rc holding one quote table module for the sheet; the container's name is the
// workspace's. Null when the sheet is None.
ORBPanelContainer* CreateQuoteTablePanel(QuoteSheet sheet, const std::string& workspace, HWND parent, const RECT& rc,
                                         UINT id);

}  // namespace Host
}  // namespace Quillon
